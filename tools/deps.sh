#!/usr/bin/env bash
# Installs what building and testing piecefile needs on Debian, when it is missing:
# the mingw-w64 cross compilers, Wine (32- and 64-bit), GoogleTest's sources, CMake,
# LLVM's dlltool, clang and lld (the MSVC import library and its test), tmux (the status
# line's test in a terminal), zip (the test bundle and the release zips), pkgconf and gdb
# (the release tests read the pkg-config file and the DLL's debug file with them),
# par2 (par2cmdline, the PAR2 client the recovery tests run as the peer), zlib for
# mingw-w64 (CRC-32 for the recovery data, linked statically), the host's g++ with
# OpenSSL's and zlib's headers (the PAR 2.0 library's native build and its tests),
# the Japanese locale the double-byte code page tests run in, and npm, which fetches the
# Windows Node.js and koffi that one test host runs on; Free Pascal's compiler and its
# sources, from which the Pascal host test builds its Windows units (without the
# recommended IDE, documentation and GUI libraries).
# As root it installs with apt-get; otherwise it prints what to run.
set -euo pipefail

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 googletest cmake make locales
          llvm clang lld tmux zip pkgconf gdb par2 libz-mingw-w64-dev g++ libssl-dev zlib1g-dev)
plain_packages=(fp-compiler fpc-source)

installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]; }
missing=() missing_plain=()
for package in "${packages[@]}"; do installed "$package" || missing+=("$package"); done
for package in "${plain_packages[@]}"; do installed "$package" || missing_plain+=("$package"); done
command -v npm >/dev/null || missing+=(npm)
need_locale=0
locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' || need_locale=1

if ((${#missing[@]} == 0 && ${#missing_plain[@]} == 0 && need_locale == 0)); then
  exit 0
fi

install_commands=()
if ((${#missing[@]} + ${#missing_plain[@]} > 0)); then
  install_commands+=("dpkg --add-architecture i386" "apt-get update")
fi
if ((${#missing[@]} > 0)); then
  install_commands+=("DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}")
fi
if ((${#missing_plain[@]} > 0)); then
  install_commands+=("DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing_plain[*]}")
fi
install_commands+=("localedef -i ja_JP -f UTF-8 ja_JP.UTF-8")

if [[ $(id -u) -ne 0 ]]; then
  echo "piecefile needs packages or a locale that this machine lacks. As root, run:" >&2
  printf '  %s\n' "${install_commands[@]}" >&2
  exit 1
fi

echo "Installing what is missing: ${missing[*]:-} ${missing_plain[*]:-} ja_JP.UTF-8 locale"
for command in "${install_commands[@]}"; do
  echo "+ $command"
  eval "$command"
done
