#!/usr/bin/env bash
# The Windows program under wine, run as a Windows user runs it: piped sessions typed with LF
# and with CR LF, compared byte for byte with what the screen and the listing file must hold
# (CR LF line ends on the screen, the listing exactly as on Linux), with the exit status and an
# empty standard error; the batch modes' statuses and messages; a read-only file refused; a file
# of two names written in place, and never cut by a Ctrl-C during that; and encode then decode
# of random bytes, which must give them back.
#   check_windows.sh WINE offsetdb.exe
set -uo pipefail
wine=$1
program=$2
[ -x "$wine" ] || { echo "wine is not installed"; exit 1; }
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(dirname "$program")/wineprefix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$wine" "$program" --version >/dev/null 2>&1  # makes the prefix on a first run

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# expect_run WHAT INPUT STATUS SCREEN [LISTING] [ARGS...]: the screen as printf prints it.
expect_run() {
  local what=$1 input=$2 status=$3 screen=$4 listing=${5-} got
  shift 5 2>/dev/null || shift $#
  rm -f Wenlowe.txt
  printf "$input" | "$wine" "$program" "$@" >screen.out 2>errors.out
  got=$?
  [ "$got" -eq "$status" ] || fail "$what: status $got, not $status"
  printf "$screen" >screen.expected
  cmp -s screen.out screen.expected || fail "$what: screen differs: $(od -c screen.out | head -4)"
  [ ! -s errors.out ] || fail "$what: standard error: $(cat errors.out)"
  if [ -n "$listing" ]; then
    printf "$listing" >listing.expected
    cmp -s Wenlowe.txt listing.expected || fail "$what: listing differs"
  elif [ -e Wenlowe.txt ]; then
    fail "$what: a listing was saved"
  fi
}

banner='Program by Hollowmere\r\nType your text here (finish with @ character):\r\n'
question='\r\n\r\nDo you want to save results [Y/N]'
saved='\r\nData saved to '\''Wenlowe.txt'\''.'
hello="${banner}You typed 6 characters\r\n\r\n72, 100, 106, 105, 107${question}"
hello_listing='VarName\tDB\t72,100,106,105,107'
two_lines="${banner}You typed 9 characters\r\n\r\n72, 104, 8, 113, 100, 96, 108, 94${question}"

expect_run "typical run, LF" 'Hello@\ny\n\n' 0 "$hello$saved" "$hello_listing"
expect_run "typical run, CR LF" 'Hello@\r\ny\r\n\r\n' 0 "$hello$saved" "$hello_listing"
expect_run "text over two lines, LF" 'Hi\nthere@\ny\n\n' 0 "$two_lines$saved" \
  'VarName\tDB\t72,104,8,113,100,96,108,94'
expect_run "text over two lines, CR LF" 'Hi\r\nthere@\r\ny\r\n\r\n' 0 "$two_lines$saved" \
  'VarName\tDB\t72,104,8,113,100,96,108,94'
expect_run "answer no, CR LF" 'Hello@\r\nn\r\n\r\n' 0 "$hello" ""
expect_run "Ctrl-Z ends the input" 'Hello\032\r\n' 0 \
  "${banner}You typed 5 characters\r\n\r\n72, 100, 106, 105, 107${question}" ""
expect_run "nothing typed" '' 0 "${banner}You typed 0 characters\r\n\r\n${question}" ""
expect_run "another file, label and syntax" 'abc@y\r\n\r\n' 0 \
  "${banner}You typed 4 characters\r\n\r\n97, 97, 97${question}\r\nData saved to 'm.asm'." "" \
  -o m.asm -n Msg -s nasm
printf 'Msg db 97,97,97\n' | cmp -s m.asm - || fail "nasm listing differs"

# A save that cannot be written says why, and the previous file stays.
mkdir Wenlowe.txt
printf 'Hello@y\n\n' | "$wine" "$program" >screen.out 2>errors.out
printf "$hello"'\r\nData not saved to '\''Wenlowe.txt'\'': Is a directory.' >screen.expected
cmp -s screen.out screen.expected || fail "failed save: $(od -c screen.out | tail -3)"
rmdir Wenlowe.txt

# The batch modes: exact bytes, statuses and messages.
printf 'Hello' >text
"$wine" "$program" text >listing.out 2>errors.out || fail "encode: status $?"
printf "$hello_listing" | cmp -s listing.out - || fail "encode: listing differs"
"$wine" "$program" nope.txt >out 2>errors.out
[ $? -eq 1 ] || fail "missing file: status"
printf 'offsetdb: nope.txt: No such file or directory\r\n' | cmp -s errors.out - ||
  fail "missing file: $(od -c errors.out | head -3)"
"$wine" "$program" -c 0 text >out 2>errors.out
[ $? -eq 2 ] && [ ! -s out ] || fail "usage error: status or output"
printf 'V DB 1,x' | "$wine" "$program" -d >out 2>errors.out
[ $? -eq 1 ] || fail "bad listing: status"
printf 'offsetdb: standard input:1:8: expected a value\r\n' | cmp -s errors.out - ||
  fail "bad listing: $(od -c errors.out | head -3)"
"$wine" "$program" -o text text 2>errors.out || fail "-o text text: status $?"
printf "$hello_listing" | cmp -s text - || fail "-o text text: listing differs"

# A read-only file is refused, in the batch modes and the dialogue, and stays as it was.
printf 'old' >ro.inc
chmod 444 ro.inc
"$wine" "$program" -o ro.inc text >out 2>errors.out
[ $? -eq 1 ] || fail "read-only target: status"
printf 'offsetdb: ro.inc: Permission denied\r\n' | cmp -s errors.out - ||
  fail "read-only target: $(od -c errors.out | head -3)"
printf 'old' | cmp -s ro.inc - || fail "read-only target: changed"
printf 'old' >Wenlowe.txt
chmod 444 Wenlowe.txt
printf 'Hello@y\n\n' | "$wine" "$program" >screen.out 2>errors.out
printf "$hello"'\r\nData not saved to '\''Wenlowe.txt'\'': Permission denied.' >screen.expected
cmp -s screen.out screen.expected || fail "read-only save: $(od -c screen.out | tail -3)"
printf 'old' | cmp -s Wenlowe.txt - || fail "read-only save: changed"
rm -f ro.inc Wenlowe.txt

# A file of two names is written in place, growing and shrinking, both names seeing it.
head -c 70000 /dev/urandom >big.bin
"$wine" "$program" big.bin >big.inc 2>errors.out || fail "encode big.bin: status"
printf 'old' >first.inc
ln first.inc second.inc
"$wine" "$program" -o second.inc big.bin 2>errors.out || fail "two names, growing: status"
cmp -s first.inc big.inc || fail "two names, growing: listing differs"
printf 'Hello' >hello.txt
"$wine" "$program" -o second.inc hello.txt 2>errors.out || fail "two names, shrinking: status"
printf "$hello_listing" | cmp -s first.inc - || fail "two names, shrinking: listing differs"
[ "$(ls -A | grep -c offsetdb-)" -eq 0 ] || fail "two names: a temporary file was left"

# Ctrl-C (wine makes one of SIGINT) once the copy into a file of two names has begun, at once
# and a little later: it waits until the copy is done, and the file is never cut.
head -c 10000000 /dev/urandom >large.bin
"$wine" "$program" large.bin >large.inc 2>errors.out || fail "encode large.bin: status"
for delay in 0 0.02; do
  printf 'old' >first.inc
  rm -f second.inc
  ln first.inc second.inc
  before=$(stat -c %Z.%s.%b first.inc)
  "$wine" "$program" -o second.inc large.bin 2>errors.out &
  running=$!
  while kill -0 "$running" 2>/dev/null && [ "$(stat -c %Z.%s.%b first.inc)" = "$before" ]; do :; done
  sleep "$delay"
  kill -INT "$running" 2>/dev/null
  wait "$running"
  cmp -s first.inc large.inc || printf 'old' | cmp -s first.inc - ||
    fail "Ctrl-C after $delay s of the copy: cut at $(stat -c %s first.inc) bytes"
  [ "$(ls -A | grep -c offsetdb-)" -eq 0 ] || fail "Ctrl-C during the copy: a temporary file was left"
done
rm -f large.bin large.inc first.inc second.inc

# Random bytes, zero bytes, CR, LF and Ctrl-Z among them, through encode and decode.
for length in 0 1 100 101 256 257 70000; do
  head -c "$length" /dev/urandom >random.bin
  "$wine" "$program" random.bin >random.inc 2>errors.out || fail "encode $length: status"
  "$wine" "$program" -d random.inc >random.back 2>>errors.out || fail "decode $length: status"
  cmp -s random.bin random.back || fail "round trip of $length bytes"
  "$wine" "$program" - <random.bin | "$wine" "$program" -d | cmp -s random.bin - ||
    fail "piped round trip of $length bytes"
  [ ! -s errors.out ] || fail "round trip $length: $(cat errors.out)"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "offsetdb.exe under wine: as expected"
