#!/usr/bin/env bash
# piecetool reads a checksum file as GNU sha256sum -c reads it: each row below is a
# checksum file beside the pieces of a.bin, given to both. piecetool check must pass where
# sha256sum -c --ignore-missing passes, beside the pieces and beside the joined file, and
# assemble must refuse exactly the sets in which sha256sum finds a piece that does not
# match.
set -u
tool=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
gnu() { (cd "$1" && sha256sum -c --ignore-missing a.bin.sha256 >/dev/null 2>&1) && echo pass || echo fail; }

mkdir -p "$work/src" "$work/cut"
head -c 2500 /dev/urandom >"$work/src/a.bin"
run divide "$(win "$work/src")" "$(win "$work/cut")" 1K
sum() { sha256sum "$1" | cut -c1-64; }
h1=$(sum "$work/cut/a.003001bin") h2=$(sum "$work/cut/a.003002bin") h3=$(sum "$work/cut/a.003003bin")
hw=$(sum "$work/src/a.bin") x=$(printf 'another file' | sha256sum | cut -c1-64)
# The checksum file of a row, from its template: {p1} .. {p3} and {w} the names, {h1} ..
# {h3} and {hw} their checksums ({H1} .. uppercase), {x} one that matches nothing ({X}
# uppercase, {xm} mixed case, {x63} a digit short), {base} the lines piecetool writes.
# The rest is printf's: \n, \r, \t, \\, \000, \xHH.
file_of() {
  local text=$1
  text=${text//\{base\}/'{h1}  {p1}\n{h2}  {p2}\n{h3}  {p3}\n{hw}  {w}\n'}
  local token value
  for token in h1 h2 h3 hw x; do
    value=${!token}
    text=${text//\{$token\}/$value}
    text=${text//\{${token^^}\}/${value^^}}
  done
  local upper=${x^^}
  text=${text//\{xm\}/${x:0:32}${upper:32}}
  text=${text//\{x63\}/${x:1}}
  text=${text//\{p1\}/a.003001bin}
  text=${text//\{p2\}/a.003002bin}
  text=${text//\{p3\}/a.003003bin}
  text=${text//\{w\}/a.bin}
  printf "$text"
}
rows=(
  # label | the checksum file | sha256sum -c beside the pieces | beside the joined file ("-": nothing is joined)
  'as piecetool writes it|{base}|pass|pass'
  'binary marker|{h1} *{p1}\n{h2} *{p2}\n{h3} *{p3}\n{hw} *{w}\n|pass|pass'
  'uppercase hex, as Get-FileHash prints it|{H1}  {p1}\n{H2}  {p2}\n{H3}  {p3}\n{HW}  {w}\n|pass|pass'
  'an uppercase line that does not match|{base}{X}  {p2}\n|fail|-'
  'a mixed-case line that does not match|{base}{xm}  {p2}\n|fail|-'
  'CRLF line ends|{h1}  {p1}\r\n{h2}  {p2}\r\n{h3}  {p3}\r\n{hw}  {w}\r\n|pass|pass'
  'a CRLF line that does not match|{base}{x}  {p2}\r\n|fail|-'
  'two CRs: only one is the line end|{base}{x}  {p2}\r\r\n|pass|pass'
  'the last line without a line end|{base}{x}  {p2}|fail|-'
  'escaped lines|\\{h1}  {p1}\n\\{h2}  {p2}\n\\{h3}  {p3}\n\\{hw}  {w}\n|pass|pass'
  'an escaped line that does not match|{base}\\{x}  {p2}\n|fail|-'
  'an escaped backslash: another name|{base}\\{x}  {p2}\\\\\n|pass|pass'
  'an escaped line break: another name|{base}\\{x}  {p2}\\n\n|pass|pass'
  'an escaped CR: another name|{base}\\{x}  {p2}\\r\n|pass|pass'
  'an escape sha256sum does not know|{base}\\{x}  {p2}\\t\n|pass|pass'
  'a backslash in a name not escaped|{base}{x}  {p2}\\\n|pass|pass'
  'a NUL ends a name not escaped|{base}{x}  {p2}\000more\n|fail|-'
  'a NUL in an escaped name|{base}\\{x}  {p2}\000\n|pass|pass'
  'leading blanks and tabs|{base} \t{x}  {p2}\n|fail|-'
  'a tab after the checksum, then the binary marker|{base}{x}\t*{p2}\n|fail|-'
  'a tab after the checksum, then the name|{base}{x}\t{p2}\n|pass|pass'
  'one blank, as md5 -r writes it|{h1} {p1}\n{h2} {p2}\n{h3} {p3}\n{hw} {w}\n|pass|pass'
  'one blank, a line that does not match first|{x} {p2}\n{h1} {p1}\n{h2} {p2}\n{h3} {p3}\n{hw} {w}\n|fail|-'
  'one blank after lines of two|{base}{x} {p2}\n|pass|pass'
  'two blanks after lines of one: a name that starts with a blank|{h1} {p1}\n{h2} {p2}\n{h3} {p3}\n{hw} {w}\n{x}  {p2}\n|pass|pass'
  'tagged, as --tag writes it|SHA256 ({p1}) = {h1}\nSHA256 ({p2}) = {h2}\nSHA256 ({p3}) = {h3}\nSHA256 ({w}) = {hw}\n|pass|pass'
  'a tagged line that does not match|{base}SHA256 ({p2}) = {X}\n|fail|-'
  'tagged, without blanks|{base}SHA256({p2})={x}\n|fail|-'
  'tagged and escaped|{base}\\SHA256 ({p2}) = {x}\n|fail|-'
  'a tagged line leaves the blanks undecided|SHA256 ({p1}) = {h1}\n{h2} {p2}\n{h3} {p3}\n{hw} {w}\n{x} {p2}\n|fail|-'
  'a tag in lowercase|{base}sha256 ({p2}) = {x}\n|pass|pass'
  'the tag of another algorithm|{base}MD5 ({p2}) = {x}\n|pass|pass'
  'a comment|{base}#{x}  {p2}\n|pass|pass'
  'a blank before the #: neither a comment nor a checksum line|{base} #{x}  {p2}\n|pass|pass'
  'blank lines, and a line of blanks|\n{h1}  {p1}\n\n   \n{h2}  {p2}\r\n\r\n{h3}  {p3}\n{hw}  {w}\n|pass|pass'
  'a piece listed twice, the second line wrong|{base}{x}  {p2}\n|fail|-'
  'a piece listed twice, the first line wrong|{x}  {p2}\n{base}|fail|-'
  'the whole file listed twice, the second line wrong|{base}{X}  {w}\n|pass|fail'
  'the whole file tagged, wrong|{base}SHA256 ({w}) = {x}\n|pass|fail'
  'no line for the whole file|{h1}  {p1}\n{h2}  {p2}\n{h3}  {p3}\n|pass|fail'
  './ before the name|{base}{x}  ./{p2}\n|fail|-'
  './/  before the name|{base}{x}  .//{p2}\n|fail|-'
  '././ before the name|{base}{x}  ././{p2}\n|fail|-'
  'another letter case: another file|{base}{x}  A.003002BIN\n|pass|pass'
  'a blank after the name: another file|{base}{x}  {p2} \n|pass|pass'
  'a digit short|{base}{x63}  {p2}\n|pass|pass'
  'a digit too many|{base}{x}0  {p2}\n|pass|pass'
  'a byte-order mark|\xef\xbb\xbf{x}  {p2}\n{base}|pass|pass'
  'nothing sha256sum takes|{x63}  {p1}\n{x63}  {p2}\n|fail|fail'
)
n=0
for row in "${rows[@]}"; do
  IFS='|' read -r label template pieces joined <<<"$row"
  n=$((n + 1))
  dir=$work/row$n
  mkdir -p "$dir/pieces" "$dir/out"
  cp "$work/cut"/a.003* "$dir/pieces/"
  file_of "$template" >"$dir/pieces/a.bin.sha256"
  said=$(gnu "$dir/pieces")
  check "$label: sha256sum -c beside the pieces: $pieces" [ "$said" == "$pieces" ]
  run check "$(win "$dir/pieces")"
  check "$label: check agrees with sha256sum -c ($said)" [ "$([ "$status" -eq 0 ] && echo pass || echo fail)" == "$said" ]
  run assemble "$(win "$dir/pieces")" "$(win "$dir/out")"
  if [[ $joined == - ]]; then
    check "$label: assemble joins nothing" [ "$status" -eq 1 ] && [ -z "$(ls "$dir/out")" ]
    continue
  fi
  check "$label: assemble joins the file" cmp -s "$dir/out/a.bin" "$work/src/a.bin"
  # A joined file that matches gets the checksum file beside it, byte for byte; the test
  # puts it there for one that does not, to see both read it alike.
  if [[ $joined == pass ]]; then
    check "$label: the checksum file is copied as it is" cmp -s "$dir/pieces/a.bin.sha256" "$dir/out/a.bin.sha256"
  else
    check "$label: no checksum file beside a joined file that does not match it" [ ! -e "$dir/out/a.bin.sha256" ]
    cp "$dir/pieces/a.bin.sha256" "$dir/out/"
  fi
  said=$(gnu "$dir/out")
  check "$label: sha256sum -c beside the joined file: $joined" [ "$said" == "$joined" ]
  check "$label: assemble agrees with sha256sum -c ($said)" [ "$([ "$status" -eq 0 ] && echo pass || echo fail)" == "$said" ]
  run check "$(win "$dir/out")"
  check "$label: check beside the joined file agrees ($said)" [ "$([ "$status" -eq 0 ] && echo pass || echo fail)" == "$said" ]
done

finish_checks
