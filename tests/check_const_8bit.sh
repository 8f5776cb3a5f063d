#!/usr/bin/env bash
# Proves the 8-bit machines' units with read-only codes (--decoder --const) with their own tools
# and simulators:
#   tests/check_const_8bit.sh OFFSETDB
# The pairs are those whose tool records name this script (targets.tsv, beside the program). For
# random bytes and a printable text of 0, 1, 255, 256, 257, 1999 and 5000 codes, each unit is
# built by its pair's tools, warnings failing it, linked with its machine's driver and the
# harness of its convention, and run in its simulator (sim65, ucsim's sz80, simavr): the routine
# decodes the codes into a buffer between guard bytes, at an odd address 15 bytes before a page
# ends, keeping what the convention keeps and leaving the stack as it says (6502: both pointers
# popped; Z80: the pushed length removed by the routine); the codes are unchanged afterwards and,
# copied to RAM, decode onto themselves (not on the AVR, where codes is a flash address); and
# they lie in read-only memory: 6502: in RODATA, by the link map; Z80: in the image, below
# 0x8000, nothing copied at start; AVR: NAME below 0x800000 with the codes in flash, the driver
# and harness asking for no .data, the program's .data the length alone.
# Once: a mutant of each routine, one for each concern of its harness, must be caught; the AVR's
# GNU as unit assembles for every core from avr2 up and not for the reduced core, for which its C
# unit compiles. Prints a line a failure and a mutant caught, and a count; the status is 1 when
# any check failed, and 77 (skipped) when a tool is missing, except under CI=true.
# Not -e: each check tells its own failure, and the others still run.
set -uo pipefail
program=$(realpath "$1")
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/require_tools.sh
. "$tests/require_tools.sh"
require_tools ca65 cl65 sim65 sdasz80 sdcc sz80 objcopy avr-as avr-gcc avr-g++ avr-objcopy \
  avr-objdump avr-nm simavr
pairs=$("$tests/../tools/target_rows.sh" "$(dirname "$program")/targets.tsv" cpu name \
  const_script const_script_syntaxes) || exit 1
pairs=$(awk -F '\t' -v me="$(basename "$0")" '$2 == me {
  n = split($3, syntaxes, " "); for (i = 1; i <= n; i++) print $1 "_" syntaxes[i] }' <<< "$pairs")
# shellcheck source=tests/check_8bit_common.sh
. "$tests/check_8bit_common.sh"

# As run, and the command must say nothing: a warning fails the build.
quiet() {
  run "$@" || return 1
  [ ! -s log ] || { fail "$where: $* says: $(head -c 600 log)"; return 1; }
}
# unit CPU SYNTAX FILE: the --const unit of the case's text, labelled Msg.
unit() {
  run "$program" --cpu="$1" -s "$2" --decoder --const -n Msg -o "$3" text
}

bytes_of() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | sed '/^$/d'; }
write_bytes() { awk '{ printf "%c", $1 }'; }
codes_of() { bytes_of "$1" | awk '{ print ($1 - (NR - 1) % 256 + 256) % 256 }' | write_bytes; }
from_hex() {
  awk '{ for (i = 1; i <= length($0); i += 2) {
           high = index("0123456789abcdef", substr($0, i, 1)) - 1
           printf "%c", high * 16 + index("0123456789abcdef", substr($0, i + 1, 1)) - 1 } }'
}
random_text() { awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }
printable_text() { yes 'Pack my box with five dozen liquor jugs: 0123456789 ~!@#$%^&*()' | head -c "$1"; }

# --- the 6502: main's value is sim65's status --------------------------------------------------
# cl65 writes an object beside its source: the sources are copies in the case's folder.
run_6502() {  # run_6502 UNIT_OBJECT
  { echo '#define CONST'; cat "$tests/decoder_driver_6502.c"; } > drv.c && cp "$tests/harness/cc65_6502.s" harness.s &&
    run cl65 -t sim6502 -DLABEL=Msg -m drv.map -o drv drv.c harness.s "$1" || return 1
  checks=$((checks + 1))
  local status=0
  timeout 60 sim65 drv > out 2> errors || status=$?
  # The driver's statuses: 3 a kept register or the C stack, 4 a write outside the text, 5 the
  # copy decoded otherwise, 6 the codes changed.
  [ "$status" = 0 ] || { fail "$where: sim65 status $status: $(cat errors)"; return 1; }
  same out text "the 6502 program's text"
  checks=$((checks + 1))
  awk '/^Segment list:/ { segments = 1 } segments && $1 == "RODATA" { start = $2; end = $3 }
       /^Exports list/ { segments = 0 }
       { for (i = 1; i < NF; i++) if ($i == "_Msg" && $(i + 1) ~ /^[0-9A-F]+$/) at = $(i + 1) }
       END { exit !(start != "" && at != "" && at >= start && at <= end) }' drv.map ||
    fail "$where: the link map does not put _Msg in RODATA"
}
prove_6502_ca65() {
  unit 6502 ca65 unit.s && quiet ca65 -o unit.o unit.s && run_6502 unit.o
}
prove_6502_c() {
  unit 6502 c unit.c && quiet cl65 -t sim6502 -c -o unit.o unit.c && run_6502 unit.o
}

# --- the Z80: the driver leaves its verdict in status and the text in copy, which ucsim dumps -
run_z80() {  # run_z80 UNIT_OBJECT
  run sdasz80 -o harness.rel "$tests/harness/sdcc_z80.s" &&
    run sdcc -mz80 --code-loc 0x200 --data-loc 0x8000 -DLABEL=Msg -o drv.ihx \
      -DCONST "$tests/decoder_driver_z80.c" "$1" harness.rel || return 1
  checks=$((checks + 3))
  awk '/^:/ && substr($0, 8, 2) == "00" && substr($0, 4, 4) >= "8000" { found = 1 }
       END { exit found }' drv.ihx || fail "$where: the Z80 image has bytes in RAM"
  [ "$(awk '$2 == "l__INITIALIZER" { print $1 }' drv.map)" = 00000000 ] ||
    fail "$where: crt0 copies data at start"
  local status_at copy_at msg_at length
  status_at=$(awk '$2 == "_status" { print $1 }' drv.map)
  copy_at=$(awk '$2 == "_copy" { print $1 }' drv.map)
  msg_at=$(awk '$2 == "_Msg" { print $1 }' drv.map)
  length=$(wc -c < text)
  if [ -z "$msg_at" ] || [ "$((0x$msg_at + length))" -gt $((0x8000)) ]; then
    fail "$where: _Msg is at 0x$msg_at, not below 0x8000"
  else
    # objcopy's image starts at the lowest address, which is crt0's 0x0000.
    [ "$(awk '/^:/ && substr($0, 8, 2) == "00" { print substr($0, 4, 4) }' drv.ihx | sort | head -n 1)" = 0000 ] ||
      fail "$where: the Z80 image does not start at 0x0000"
    run objcopy -I ihex -O binary --gap-fill 0 drv.ihx image.bin &&
      tail -c +$((0x$msg_at + 1)) image.bin | head -c "$length" > in_image &&
      same in_image codes "the codes in the image"
  fi
  {
    echo 'file "drv.ihx"'
    echo run
    echo "dump /h rom 0x$status_at 0x$status_at 16"
    [ "$length" = 0 ] || echo "dump /h rom 0x$copy_at $(printf '0x%x' $((0x$copy_at + length - 1))) 16"
    echo quit
  } > commands
  timeout 60 sz80 -C commands < /dev/null > out 2>&1 || true
  rm -f status.hex decoded.hex
  # Each dump line is the address, up to 16 bytes in hexadecimal, and their characters.
  awk -v length_="$length" '/^dump / { dumps++; left = dumps == 1 ? 1 : length_; next }
       left > 0 && /^0x/ { n = left < 16 ? left : 16; line = ""
         for (i = 2; i <= n + 1; i++) line = line $i
         print line > (dumps == 1 ? "status.hex" : "decoded.hex"); left -= n }' out
  # The driver's statuses as the 6502's, and 0x11 when main did not end.
  [ "$(cat status.hex 2> /dev/null)" = 00 ] ||
    { fail "$where: the Z80 program's status is '$(cat status.hex 2> /dev/null)'"; return 1; }
  from_hex < <(cat decoded.hex 2> /dev/null) > decoded
  same decoded text "the Z80 program's text"
}
prove_z80_sdas() {
  unit z80 sdas unit.s && quiet sdasz80 -o unit.rel unit.s && run_z80 unit.rel
}
prove_z80_c() {
  unit z80 c unit.c && quiet sdcc -mz80 --Werror -c -o unit.rel unit.c && run_z80 unit.rel
}

# --- the AVR: the driver writes the text in hexadecimal lines and "s NN" to USART0, which
# simavr shows on standard error, coloured, each control character as '.' -------------------
run_avr() {  # run_avr UNIT_OBJECT
  run avr-gcc -mmcu=atmega2560 -Os -Wall -Wextra -Werror -DLABEL=Msg -c -o drv.o \
    "$tests/decoder_driver_avr_const.c" &&
    run avr-gcc -mmcu=atmega2560 -c -o harness.o "$tests/harness/avr_gcc.S" &&
    run avr-gcc -mmcu=atmega2560 -Wl,--fatal-warnings -o drv.elf drv.o harness.o "$1" || return 1
  checks=$((checks + 4))
  local object data_size at
  for object in drv.o harness.o; do
    avr-objdump -h "$object" | awk '$2 ~ /^\.(data|rodata)/ && $3 !~ /^0+$/ { found = 1 }
      END { exit found }' || fail "$where: $object asks for data in RAM"
  done
  data_size=$(avr-objdump -h drv.elf | awk '$2 == ".data" { print $3 }')
  [ "$((0x${data_size:-0}))" = 2 ] ||
    fail "$where: the program's .data is 0x$data_size bytes, not the length's 2"
  at=$(avr-nm drv.elf | awk '$3 == "Msg" { print $1 }')
  if [ -z "$at" ] || [ "$((0x$at))" -ge $((0x800000)) ]; then
    fail "$where: Msg is at 0x$at, not in flash"
  else
    run avr-objcopy -O binary -j .text drv.elf flash.bin &&
      tail -c +$((0x$at + 1)) flash.bin | head -c "$(wc -c < codes)" > in_flash &&
      same in_flash codes "the codes in flash"
  fi
  timeout 60 simavr -m atmega2560 -f 16000000 drv.elf > out 2>&1 || true
  sed 's/\x1b\[[0-9;]*m//g; s/\.$//' out > plain
  # The driver's statuses: 3 a kept register, the stack pointer or r1, 4 a write outside the text.
  [ "$(sed -n 's/^s //p' plain)" = 00 ] ||
    { fail "$where: the AVR program's status: $(grep '^s ' plain || head -c 300 plain)"; return 1; }
  sed -n '/^[0-9a-f]*$/p' plain | from_hex > decoded
  same decoded text "the AVR program's text"
}
# avr2: the classic core without movw and mul, which every core from it up runs.
prove_avr_gas() {
  unit avr gas unit.s && quiet avr-as -mmcu=avr2 --fatal-warnings -o unit2.o unit.s &&
    quiet avr-as -mmcu=atmega2560 --fatal-warnings -o unit.o unit.s && run_avr unit.o
}
prove_avr_c() {
  local flags=(-mmcu=atmega2560 -Os -Wall -Wextra -pedantic -Werror -c)
  unit avr c unit.c && quiet avr-gcc "${flags[@]}" -std=c89 -o c89.o unit.c &&
    quiet avr-g++ "${flags[@]}" -x c++ -o cxx.o unit.c &&
    quiet avr-gcc "${flags[@]}" -std=c11 -o unit.o unit.c && run_avr unit.o
}

for pair in $pairs; do
  declare -F "prove_$pair" > /dev/null || fail "no proof known for the --const unit of ${pair/_/ }"
done
for length in 0 1 255 256 257 1999 5000; do
  for kind in random printable; do
    mkdir "$work/$kind$length"
    cd "$work/$kind$length" || exit 1
    if [ "$kind" = random ]; then random_text "$length" "$length" > text; else printable_text "$length" > text; fi
    codes_of text > codes
    for pair in $pairs; do
      where="${pair/_/ } $kind $length"
      declare -F "prove_$pair" > /dev/null && "prove_$pair"
    done
  done
done

# --- once each: a mutant must fail where the routine it came from passes -----------------------
mkdir "$work/once"
cd "$work/once" || exit 1
random_text 257 7 > text
codes_of text > codes
mutant() {  # mutant WHAT CPU SYNTAX SED BUILD RUN
  where="mutant: $1"
  checks=$((checks + 1))
  unit "$2" "$3" unit.s || return 0
  cp unit.s original.s
  sed -i -e "$4" unit.s
  cmp -s unit.s original.s && { fail "$where: the edit changed nothing"; return 0; }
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
mutants_6502_ca65() {
  local build='run ca65 -o unit.o unit.s'
  mutant "the 6502 routine changes the register bank" 6502 ca65 \
    's/^\(        .importzp ptr1, ptr2, tmp1, tmp2\)$/\1, regbank/; s/^@done:  rts$/@done:  inc     regbank+5\n        rts/' \
    "$build" 'run_6502 unit.o'
  mutant "the 6502 routine leaves the text's address on the C stack" 6502 ca65 \
    's/^        jsr     popax$/        jsr     popax\n        jsr     decsp2/; s/^\(        .import popax, popptr1\)$/\1, decsp2/' \
    "$build" 'run_6502 unit.o'
  mutant "the 6502 routine writes a byte past the text" 6502 ca65 \
    's/^@part:  ldy     tmp1$/@part:  inc     tmp1\n        ldy     tmp1/' "$build" 'run_6502 unit.o'
  mutant "the 6502 codes are in DATA" 6502 ca65 '0,/^        \.rodata$/s//        .data/' \
    "$build" 'run_6502 unit.o'
}
mutants_z80_sdas() {
  local build='run sdasz80 -o unit.rel unit.s'
  mutant "the Z80 routine changes IY" z80 sdas 's/^\(        jr      nz, 1\$\)$/\1\n        inc     iy/' \
    "$build" 'run_z80 unit.rel'
  mutant "the Z80 routine changes IX" z80 sdas 's/^\(        jr      nz, 1\$\)$/\1\n        dec     ix/' \
    "$build" 'run_z80 unit.rel'
  mutant "the Z80 routine leaves its length on the stack" z80 sdas \
    's/^        pop     af              ; the rounds gone.*$/        pop     af\n        pop     hl\n        push    hl\n        push    hl/' \
    "$build" 'run_z80 unit.rel'
  mutant "the Z80 routine writes a byte past the text" z80 sdas \
    's/^\(        ld      b, a\)$/        inc     a\n\1/' "$build" 'run_z80 unit.rel'
  mutant "the Z80 codes are copied to RAM at start" z80 sdas \
    's/^        \.area   _CODE$/        .area   _INITIALIZER/' "$build" 'run_z80 unit.rel'
}
mutants_avr_gas() {
  local build='run avr-as -mmcu=atmega2560 -o unit.o unit.s'
  local at_end='s/^\(\.LMsg_done:\)$/\1\n        inc     '
  mutant "the AVR routine changes r2" avr gas "${at_end}r2/" "$build" 'run_avr unit.o'
  mutant "the AVR routine changes r17" avr gas "${at_end}r17/" "$build" 'run_avr unit.o'
  mutant "the AVR routine changes r29" avr gas "${at_end}r29/" "$build" 'run_avr unit.o'
  mutant "the AVR routine leaves r1 not zero" avr gas "${at_end}r1/" "$build" 'run_avr unit.o'
  mutant "the AVR routine writes a byte past the text" avr gas \
    's/^\(        tst     r20\)$/        inc     r20\n\1/' "$build" 'run_avr unit.o'
  mutant "the AVR routine reads the codes from RAM" avr gas 's/^        lpm$/        ld      r0, Z/' \
    "$build" 'run_avr unit.o'
  mutant "the AVR routine forgets the offset's carry into a page" avr gas \
    's/^\(\.LMsg_part:\)$/        inc     r24\n\1/' "$build" 'run_avr unit.o'
  mutant "the AVR codes are in .data" avr gas \
    's/^        \.section \.progmem\.data,"a",@progbits$/        .data/' "$build" 'run_avr unit.o'
}
for pair in $pairs; do
  ! declare -F "mutants_$pair" > /dev/null || "mutants_$pair"
done

# The AVR's cores, as its page says: the GNU as unit assembles for every one from avr2 up and not
# for the reduced core, for which the C unit compiles.
if grep -qx avr_gas <<< "$pairs"; then
  where="the AVR's cores"
  unit avr gas cores.s && unit avr c cores.c && {
    for core in avr2 avr25 avr3 avr31 avr35 avr4 avr5 avr51 avr6 avrxmega2 avrxmega3 avrxmega4 \
      avrxmega5 avrxmega6 avrxmega7; do
      quiet avr-gcc -mmcu="$core" -c -o cores.o cores.s
    done
    checks=$((checks + 1))
    ! avr-gcc -mmcu=attiny10 -c -o cores.o cores.s 2> /dev/null ||
      fail "$where: the GNU as unit assembles for the reduced core"
    quiet avr-gcc -mmcu=attiny10 -Os -std=c11 -Wall -Wextra -pedantic -Werror -c -o cores.o cores.c
  }
fi

echo "check_const_8bit: $(wc -w <<< "$pairs") pairs, $checks checks, $failures failed"
[ "$failures" = 0 ]
