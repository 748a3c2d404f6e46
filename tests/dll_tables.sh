#!/bin/sh
# The DLL exports exactly the two operations and imports only Windows system DLLs,
# so a host needs nothing else beside it.
set -eu
objdump=$1
dll=$2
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
exit $status
