#!/usr/bin/env bash
# Proves the listings and units for the 8-bit machines with their own tools:
#   tests/check_8bit.sh OFFSETDB
# For random bytes and a printable text of 0, 1, 255, 256, 257 and 1999 bytes:
# - the listings of -s ca65 (ca65 + ld65), -s sdas (sdasz80 + sdldz80) and of GNU as read by
#   avr-as give the codes byte for byte;
# - each unit (6502: ca65 and C; Z80: sdas and C; AVR: GNU as and C) is built by the machine's
#   tools, linked with its C driver and the harness of its convention, and run in its
#   simulator (sim65, ucsim's sz80, simavr): the text comes back, decoded in place and in a
#   copy between guard bytes, with every kept register and the stack as the convention says;
#   the codes are in RAM at run time, put there as the machine's C puts initialised data;
# and, once each: a routine that clobbers a kept register, or misplaces its codes, is caught;
# 65,536 codes are refused and 65,535 assemble; the C unit builds as C89 under cc65 and as C
# and C++ with the flags and compilers of the suite; the GNU as unit assembles for the AVR's
# cores; and the AVR example shows a text without a line feed (tests/check_example.sh builds and
# runs every example as its own lines say). Prints a line per failure, one per mutant caught, and a count; the status is 1 when
# any check failed, and 77 (skipped) when a tool is missing, except under CI=true, where every
# tool is installed and a missing one fails.
# Not -e: each check tells its own failure, and the others still run.
set -uo pipefail
program=$(realpath "$1")
tests=$(cd "$(dirname "$0")" && pwd)
producer=("$program")
# shellcheck source=tests/require_tools.sh
. "$tests/require_tools.sh"
require_tools ca65 cl65 ld65 sim65 sdasz80 sdldz80 sdcc sz80 avr-as avr-gcc avr-objcopy simavr \
  objcopy gcc g++
# shellcheck source=tests/check_8bit_common.sh
. "$tests/check_8bit_common.sh"
per_line=100

produce() {
  run "${producer[@]}" "$@"
}

# The decimal bytes of a file, one a line, and back.
bytes_of() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | sed '/^$/d'; }
write_bytes() { awk '{ printf "%c", $1 }'; }
codes_of() { bytes_of "$1" | awk '{ print ($1 - (NR - 1) % 256 + 256) % 256 }' | write_bytes; }
# The bytes of hexadecimal pairs, read from standard input.
from_hex() {
  awk '{ for (i = 1; i <= length($0); i += 2) {
           high = index("0123456789abcdef", substr($0, i, 1)) - 1
           printf "%c", high * 16 + index("0123456789abcdef", substr($0, i + 1, 1)) - 1 } }'
}

random_text() { awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }
printable_text() { yes 'Pack my box with five dozen liquor jugs: 0123456789 ~!@#$%^&*()' | head -c "$1"; }

cat > "$work/raw.cfg" << 'EOF'
MEMORY { ALL: start = $0000, size = $10000, file = %O; }
SEGMENTS { CODE: load = ALL, type = rw; }
EOF

# --- the listings -----------------------------------------------------------------------------
check_listings() {
  produce -s ca65 -c "$per_line" -n Msg -o ca65.s text &&
    run ca65 -o ca65.o ca65.s && run ld65 -C "$work/raw.cfg" -o ca65.bin ca65.o &&
    same ca65.bin codes "the ca65 listing's bytes"
  produce -s sdas -c "$per_line" -n Msg -o sdas.s text &&
    run sdasz80 -o sdas.rel sdas.s && run sdldz80 -n -i sdas.ihx sdas.rel && {
    # sdldz80 writes no file for no bytes.
    if [ -f sdas.ihx ]; then run objcopy -I ihex -O binary sdas.ihx sdas.bin; else : > sdas.bin; fi
    same sdas.bin codes "the sdas listing's bytes"
  }
  produce --cpu=avr -s gas -c "$per_line" -n Msg -o avr.s text &&
    run avr-as -mmcu=avr2 -o avr.o avr.s && run avr-objcopy -O binary -j .text avr.o avr.bin &&
    same avr.bin codes "the GNU as listing's bytes under avr-as"
}

# --- the units --------------------------------------------------------------------------------
# The 6502: main's value is sim65's status; the link map must put _Msg in DATA.
# cl65 writes an object beside its source: the sources are copies in the case's folder.
run_6502() {  # run_6502 UNIT_OBJECT
  cp "$tests/decoder_driver_6502.c" drv.c && cp "$tests/harness/cc65_6502.s" harness.s &&
    run cl65 -t sim6502 -DLABEL=Msg -m drv.map -o drv drv.c harness.s "$1" || return 1
  checks=$((checks + 1))
  local status=0
  timeout 60 sim65 drv > out 2> errors || status=$?
  [ "$status" = 0 ] || { fail "$where: sim65 status $status: $(cat errors)"; return 1; }
  same out text "the 6502 program's text"
  checks=$((checks + 1))
  awk '/^Segment list:/ { segments = 1 } segments && $1 == "DATA" { start = $2; end = $3 }
       /^Exports list/ { segments = 0 }
       { for (i = 1; i < NF; i++) if ($i == "_Msg" && $(i + 1) ~ /^[0-9A-F]+$/) at = $(i + 1) }
       END { exit !(start != "" && at != "" && at >= start && at <= end) }' drv.map ||
    fail "$where: the link map does not put _Msg in DATA"
}

# The Z80: the image must have no byte in RAM (0x8000 up); the driver leaves its verdict in
# status and the text in Msg, which ucsim dumps.
run_z80() {  # run_z80 UNIT_OBJECT
  run sdasz80 -o harness.rel "$tests/harness/sdcc_z80.s" &&
    run sdcc -mz80 --code-loc 0x200 --data-loc 0x8000 -DLABEL=Msg -o drv.ihx \
      "$tests/decoder_driver_z80.c" "$1" harness.rel || return 1
  checks=$((checks + 1))
  awk '/^:/ && substr($0, 8, 2) == "00" && substr($0, 4, 4) >= "8000" { found = 1 }
       END { exit found }' drv.ihx || fail "$where: the Z80 image has bytes in RAM"
  local status_at msg_at length
  status_at=$(awk '$2 == "_status" { print $1 }' drv.map)
  msg_at=$(awk '$2 == "_Msg" { print $1 }' drv.map)
  length=$(wc -c < text)
  {
    echo 'file "drv.ihx"'
    echo run
    echo "dump /h rom 0x$status_at 0x$status_at 16"
    [ "$length" = 0 ] || echo "dump /h rom 0x$msg_at $(printf '0x%x' $((0x$msg_at + length - 1))) 16"
    echo quit
  } > commands
  timeout 60 sz80 -C commands < /dev/null > out 2>&1 || true
  # Each dump line is the address, up to 16 bytes in hexadecimal, and their characters.
  awk -v length_="$length" '/^dump / { dumps++; left = dumps == 1 ? 1 : length_; next }
       left > 0 && /^0x/ { n = left < 16 ? left : 16; line = ""
         for (i = 2; i <= n + 1; i++) line = line $i
         print line > (dumps == 1 ? "status.hex" : "decoded.hex"); left -= n }' out
  checks=$((checks + 1))
  [ "$(cat status.hex 2> /dev/null)" = 00 ] ||
    { fail "$where: the Z80 program's status is '$(cat status.hex 2> /dev/null)'"; return 1; }
  from_hex < <(cat decoded.hex 2> /dev/null) > decoded
  same decoded text "the Z80 program's text in RAM"
}

# The AVR: the driver writes the text in hexadecimal lines and "s NN" to USART0, which simavr
# shows on standard error, coloured, each control character as '.'.
run_avr() {  # run_avr UNIT_OBJECT
  run avr-gcc -mmcu=atmega2560 -Os -Wall -Wextra -Werror -DLABEL=Msg -o drv.elf \
    "$tests/decoder_driver_avr.c" "$tests/harness/avr_gcc.S" "$1" || return 1
  timeout 60 simavr -m atmega2560 -f 16000000 drv.elf > out 2>&1 || true
  sed 's/\x1b\[[0-9;]*m//g; s/\.$//' out > plain
  checks=$((checks + 1))
  [ "$(sed -n 's/^s //p' plain)" = 00 ] ||
    { fail "$where: the AVR program's status: $(grep '^s ' plain || head -c 300 plain)"; return 1; }
  sed -n '/^[0-9a-f]*$/p' plain | from_hex > decoded
  same decoded text "the AVR program's text"
}

check_units() {
  produce --cpu=6502 -s ca65 --decoder -n Msg -o unit.s text &&
    run ca65 -o unit.o unit.s && run_6502 unit.o
  produce --cpu=6502 -s c --decoder -n Msg -o unit.c text &&
    run cl65 -t sim6502 -c -o unit.o unit.c && run_6502 unit.o
  produce --cpu=z80 -s sdas --decoder -n Msg -o unit.s text &&
    run sdasz80 -o unit.rel unit.s && run_z80 unit.rel
  produce --cpu=z80 -s c --decoder -n Msg -o unit.c text &&
    run sdcc -mz80 -c -o unit.rel unit.c && run_z80 unit.rel
  # avr2: the classic core without movw and mul, which every core from it up runs.
  produce --cpu=avr -s gas --decoder -n Msg -o unit.s text &&
    run avr-as -mmcu=avr2 -o unit2.o unit.s &&
    run avr-as -mmcu=atmega2560 -o unit.o unit.s && run_avr unit.o
  produce --cpu=avr -s c --decoder -n Msg -o unit.c text &&
    run avr-gcc -mmcu=atmega2560 -Os -std=c11 -Wall -Wextra -pedantic -Werror -c -o unit.o \
      unit.c && run_avr unit.o
}

for length in 0 1 255 256 257 1999; do
  for kind in random printable; do
    where="$kind $length"
    mkdir "$work/$kind$length"
    cd "$work/$kind$length" || exit 1
    if [ "$kind" = random ]; then random_text "$length" "$length" > text; else printable_text "$length" > text; fi
    codes_of text > codes
    check_listings
    check_units
  done
done

# --- once each ----------------------------------------------------------------------------
mkdir "$work/once"
cd "$work/once" || exit 1
random_text 257 7 > text

# A mutant must fail where the routine it came from passes: one SED script on the unit.
mutant() {  # mutant WHAT CPU SYNTAX SED BUILD RUN
  where="mutant: $1"
  checks=$((checks + 1))
  produce --cpu="$2" -s "$3" --decoder -n Msg -o unit.s text || return 0
  sed -i -e "$4" unit.s
  local before=$failures
  $5 || return 0
  quiet=1 first_failure=
  $6
  quiet=
  if [ "$failures" = "$before" ]; then
    fail "$where: not caught"
  else
    failures=$before
    echo "caught: $1 (${first_failure#"$where: "})"
  fi
}
mutant "the 6502 routine changes the register bank" 6502 ca65 \
  's/^\(        .importzp ptr1, tmp1\)$/\1, regbank/; s/^@done:  rts$/@done:  inc     regbank+5\n        rts/' \
  'run ca65 -o unit.o unit.s' 'run_6502 unit.o'
mutant "the 6502 routine leaves its argument on the C stack" 6502 ca65 \
  's/^\(        .import popptr1\)$/\1, decsp2/; s/^\(        jsr     popptr1.*\)$/\1\n        jsr     decsp2/' \
  'run ca65 -o unit.o unit.s' 'run_6502 unit.o'
mutant "the 6502 codes are not in DATA" 6502 ca65 's/^        \.data$/        .rodata/' \
  'run ca65 -o unit.o unit.s' 'run_6502 unit.o'
mutant "the Z80 routine changes IY" z80 sdas 's/^\(        jr      nz, 1\$\)$/\1\n        inc     iy/' \
  'run sdasz80 -o unit.rel unit.s' 'run_z80 unit.rel'
mutant "the Z80 routine changes IX" z80 sdas 's/^\(        jr      nz, 1\$\)$/\1\n        dec     ix/' \
  'run sdasz80 -o unit.rel unit.s' 'run_z80 unit.rel'
mutant "the Z80 codes are .db in _DATA" z80 sdas \
  's/^        \.area   _INITIALIZER$/        .area   _DATA/; s/^__xinit__Msg:/_Msg:/; /^        \.area   _INITIALIZED$/,/^        \.ds/d' \
  'run sdasz80 -o unit.rel unit.s' 'run_z80 unit.rel'
mutant "the AVR routine changes r17" avr gas 's/^\(\.LMsg_done:\)$/\1\n        inc     r17/' \
  'run avr-as -mmcu=atmega2560 -o unit.o unit.s' 'run_avr unit.o'
mutant "the AVR routine changes r28" avr gas 's/^\(\.LMsg_done:\)$/\1\n        inc     r28/' \
  'run avr-as -mmcu=atmega2560 -o unit.o unit.s' 'run_avr unit.o'
mutant "the AVR routine leaves r1 not zero" avr gas 's/^\(\.LMsg_done:\)$/\1\n        inc     r1/' \
  'run avr-as -mmcu=atmega2560 -o unit.o unit.s' 'run_avr unit.o'
mutant "the AVR routine writes a code past the end" avr gas \
  's/^\(        tst     r22\)$/        inc     r22\n\1/' \
  'run avr-as -mmcu=atmega2560 -o unit.o unit.s' 'run_avr unit.o'
mutant "the AVR unit does not ask for __do_copy_data" avr gas '/__do_copy_data/d' \
  'run avr-as -mmcu=atmega2560 -o unit.o unit.s' 'run_avr unit.o'

# Lines of one code and of a thousand: the assemblers take both.
where="per line"
random_text 1999 11 > long
for per_line in 1 1000; do
  where="$per_line a line"
  cp long text
  codes_of text > codes
  check_listings
done

# At most 65,535 codes: one more is refused with status 1 and nothing written.
where="65535 codes"
random_text 65536 3 > big
head -c 65535 big > most
for pair in 6502:ca65 z80:sdas avr:gas 6502:c z80:c avr:c; do
  cpu=${pair%:*} syntax=${pair#*:}
  checks=$((checks + 1))
  status=0
  "${producer[@]}" --cpu="$cpu" -s "$syntax" --decoder -n Msg -o refused big 2> errors || status=$?
  if [ "$status" != 1 ] || [ -e refused ] || [ ! -s errors ]; then
    fail "$cpu $syntax: 65,536 codes gave status $status"
  fi
  produce --cpu="$cpu" -s "$syntax" --decoder -n Msg -o "most.$syntax" most || continue
  case $pair in
  6502:ca65) run ca65 -o most.o most.ca65 ;;
  z80:sdas) run sdasz80 -o most.rel most.sdas ;;
  avr:gas) run avr-as -mmcu=avr2 -o most.o most.gas ;;
  esac
done

# The C unit: C89 for cc65, and C and C++ for the compilers and with the flags of the suite.
where="the C unit"
produce --cpu=6502 -s c --decoder -n Msg -o c89.c text
run gcc -std=c89 -Wall -Wextra -pedantic -Werror -c -o c89.o c89.c
run gcc -std=c11 -Wall -Wextra -pedantic -Werror -c -o c11.o c89.c
run g++ -std=c++20 -Wall -Wextra -pedantic -Werror -x c++ -c -o cxx.o c89.c
run gcc -Wall -Werror -DLABEL=Msg -o program "$tests/decoder_driver.c" \
  "$tests/harness/system_v_x86_64.S" c11.o && ./program > out && same out text "the C unit's text"
# The other processors' compilers: those their tool records name (targets.tsv, beside the
# program).
cross=$("$tests/../tools/target_rows.sh" "$(dirname "$program")/targets.tsv" cpu compiler |
  sed '/^$/d; /^gcc$/d')
[ -n "$cross" ] || fail "the C unit: no other processor's compiler in targets.tsv"
for compiler in $cross; do
  if command -v "$compiler" > /dev/null; then
    run "$compiler" -std=c11 -Wall -Wextra -pedantic -Werror -c -o cross.o c89.c
  fi
done

mkdir "$work/examples"
cd "$work/examples" || exit 1
examples=$tests/../examples
message=$examples/msg.txt
# The cores the documents name: the GNU as unit assembles for every one from avr2 up and not
# for the reduced core, for which the C unit compiles.
where="the AVR's cores"
produce --cpu=avr -s gas --decoder -n Msg -o cores.s "$message" &&
  produce --cpu=avr -s c --decoder -n Msg -o cores.c "$message" && {
  for core in avr2 avr25 avr3 avr31 avr35 avr4 avr5 avr51 avr6 avrxmega2 avrxmega3 avrxmega4 \
    avrxmega5 avrxmega6 avrxmega7; do
    run avr-gcc -mmcu="$core" -c -o cores.o cores.s
  done
  checks=$((checks + 1))
  ! avr-gcc -mmcu=attiny10 -c -o cores.o cores.s 2> /dev/null ||
    fail "$where: the GNU as unit assembles for the reduced core, which the documents deny"
  run avr-gcc -mmcu=attiny10 -Os -std=c11 -Wall -Wextra -pedantic -Werror -c -o cores.o cores.c
}

# simavr shows each line the program writes once it ends, its line feed and every other control
# byte as '.', and its own lines after them; the example ends the text with a line feed, so
# that a text without one shows too (check_example.sh runs it with examples/msg.txt).
text=$work/unended.txt
printf 'Gr\303\274\303\237e, Zo\303\253' > "$text"
where="the AVR example, with $(basename "$text")"
produce --cpu=avr -s gas --decoder -n msg -o msg.s "$text" &&
  run avr-gcc -mmcu=atmega2560 -Os -o hello.elf "$examples/avr/hello.c" msg.s && {
  timeout 60 simavr -m atmega2560 -f 16000000 hello.elf 2>&1 | sed 's/\x1b\[[0-9;]*m//g' |
    grep -v '^Loaded ' > out
  { cat "$text"; echo; } | tr '\000-\011\013-\037' '.' | sed 's/$/./' > expected
  same out expected "what simavr shows of its output"
}

echo "check_8bit: $checks checks, $failures failed"
[ "$failures" = 0 ]
