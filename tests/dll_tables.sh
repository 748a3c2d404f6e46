#!/bin/sh
# The DLL exports exactly the two operations and imports only Windows system DLLs,
# asks for the Windows its imports need,
# so a host needs nothing else beside it; and its link took in no exception or thread
# runtime, whose per-thread state, mutexes and unwinder registration a host that loads
# and unloads the DLL would be left with.
set -eu
objdump=$1
dll=$2
map=$3
tables=$("$objdump" -p "$dll")

exports=$(printf '%s\n' "$tables" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Table/ {print $NF}' | sort | tr '\n' ' ')
imports=$(printf '%s\n' "$tables" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
echo "exports: $exports"
echo "imports: $imports"

status=0
if [ "$exports" != "_ASSEMBLEFILE _DIVIDEFILE " ]; then
  echo "FAIL: the export table must hold exactly _ASSEMBLEFILE and _DIVIDEFILE" >&2
  status=1
fi
for dll_name in $imports; do
  case $(printf '%s' "$dll_name" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll) ;;
    *) echo "FAIL: imports $dll_name, which is not a Windows system DLL" >&2; status=1 ;;
  esac
done
[ -n "$imports" ] || { echo "FAIL: no import table found" >&2; status=1; }

# The oldest Windows with every call it imports, Windows 7 (6.1), is the one it asks for.
for field in MajorOSystemVersion MajorSubsystemVersion; do
  [ "$(printf '%s\n' "$tables" | awk -v f="$field" '$1 == f {print $2}')" = 6 ] ||
    { echo "FAIL: $field must be 6 (Windows 7)" >&2; status=1; }
done
for field in MinorOSystemVersion MinorSubsystemVersion; do
  [ "$(printf '%s\n' "$tables" | awk -v f="$field" '$1 == f {print $2}')" = 1 ] ||
    { echo "FAIL: $field must be 1 (Windows 7)" >&2; status=1; }
done

runtimes=$(grep -oE '(libstdc\+\+|libsupc\+\+|libgcc_eh|libwinpthread|libpthread)\.a\([^)]*\)' "$map" | sort -u || true)
if [ -n "$runtimes" ]; then
  echo "FAIL: the DLL links runtime code that raises exceptions or keeps threads:" >&2
  printf '  %s\n' $runtimes >&2
  status=1
fi
echo "runtime members linked: ${runtimes:-none}"
exit $status
