# Sourced by the scripts that run Windows programs: one persistent wineserver for the
# prefix in the build tree, with Wine's background services started up front and
# detached (they keep the output of the first program of a session open otherwise).
wine_session_start() {
  export WINEPREFIX="$1/build/wineprefix" WINEDEBUG=-all
  # The wineserver keeps a Unix descriptor for every file a Windows program holds open,
  # and an assembly with deletion holds every piece of a set (up to 999) until its file is
  # in place: raise the usual soft limit of 1024 for this run, as far as the hard limit goes.
  ulimit -Sn "$(ulimit -Hn)" 2>/dev/null || ulimit -Sn 4096 2>/dev/null || true
  mkdir -p "$WINEPREFIX"
  wineserver -p 2>/dev/null || true  # non-zero when one already runs for this prefix: fine
  [[ -f $WINEPREFIX/system.reg ]] || echo "Creating the Wine prefix (once)..."
  wine wineboot --init </dev/null >/dev/null 2>&1
  # Windows Node.js (a test host) starts only on a Windows that reports version 10.
  grep -q '^"CurrentVersion"="10.0"' "$WINEPREFIX/system.reg" 2>/dev/null ||
    wine winecfg -v win10 </dev/null >/dev/null 2>&1
}

wine_session_stop() { wineserver -k 2>/dev/null || true; }

# A Linux path as Wine's drive Z: sees it.
win() { printf 'Z:%s' "$1" | sed 's|/|\\|g'; }
