#!/usr/bin/env bash
# Measures the decoding routines of the 8-bit units, in their simulators: each routine's size
# in bytes and the cycles it takes (sim65's count; ucsim's ticks, T-states; Timer1 counting
# every clock, in simavr), for the assembler unit and the C unit alike:
#   tools/measure_8bit.sh OFFSETDB [--const]
# With --const, the routines of the units whose codes lie in read-only memory, NAME_decode_to,
# decoding into a buffer of 2,000 bytes.
# A program that calls the routine once is measured
# against the same program without the call, so the figures are the call's alone; per code,
# from the difference between lengths: whole pages (256 to 512 codes), a part page (0 to 255
# codes), and 1999 codes over all.
set -euo pipefail
program=$(realpath "$1")
producer=("$program")
case ${2-} in
  "") kind=() routine=Msg_decode define=() ;;
  --const) kind=(--const) routine=Msg_decode_to define=(-DCONSTANT) ;;
  *) echo "usage: tools/measure_8bit.sh OFFSETDB [--const]" >&2; exit 2 ;;
esac
# The machines that tests/check_8bit.sh proves, from their rows and tool records; each one's
# tools are found by its C compiler's, cc65, sdcc or a GCC run under simavr.
declare -A c_compiler gnu_as
machines=()
while IFS=$'\t' read -r cpu syntaxes compiler assembler; do
  machines+=("$cpu:$syntaxes")
  c_compiler[$cpu]=$compiler gnu_as[$cpu]=$assembler
done < <("$(dirname "$0")/target_rows.sh" "$(dirname "$program")/targets.tsv" cpu name script \
  syntaxes c_compilers gnu_as | awk -F '\t' '$2 == "check_8bit.sh"' | cut -f 1,3-)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C

cat > measure.c << 'EOF'
/* Calls the routine once, with CALL; returns at once without. AVR: Timer1 counts the clocks
   around the call, and main writes them to USART0 in hexadecimal. */
#include <stddef.h>
#ifdef __AVR__
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#endif
#if !defined __AVR__ || !defined CONSTANT
#define PROGMEM
#else
#include <avr/pgmspace.h>
#endif
#ifdef __CC65__
#define ROUTINE __fastcall__
#else
#define ROUTINE
#endif

#ifdef CONSTANT
extern const signed char Msg[] PROGMEM;
void ROUTINE Msg_decode_to(char *text, const signed char *codes, size_t length);
char text[2000];
#else
extern signed char Msg[];
void ROUTINE Msg_decode(signed char *codes, size_t length);
#endif
extern const size_t Msg_len;

int main(void) {
#ifdef __AVR__
  unsigned int start, end;
  int shift;
  TCCR1B = 1 << CS10;
  UCSR0B = 1 << TXEN0;
  start = TCNT1;
#endif
#if defined CALL && defined CONSTANT
  Msg_decode_to(text, Msg, Msg_len);
#elif defined CALL
  Msg_decode(Msg, Msg_len);
#endif
#ifdef __AVR__
  end = TCNT1;
  for (shift = 12; shift >= 0; shift -= 4) {
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (char)("0123456789abcdef"[((end - start) >> shift) & 15]);
  }
  while (!(UCSR0A & (1 << UDRE0))) {
  }
  UDR0 = '\n';
  cli();
  sleep_mode();
#endif
  return 0;
}
EOF

# cycles CPU SYNTAX LENGTH CALL: the cycles of the program.
cycles() {
  head -c "$3" /dev/zero > text
  local unit=unit.s call=-DNOCALL
  [ "$2" = c ] && unit=unit.c
  [ "$4" = 1 ] && call=-DCALL
  "${producer[@]}" --cpu="$1" -s "$2" --decoder "${kind[@]}" -n Msg -o "$unit" text
  local compiler=${c_compiler[$1]}
  case $2 in
  ca65) ca65 -o unit.o unit.s ;;
  sdas) sdasz80 -o unit.rel unit.s ;;
  gas) ${gnu_as[$1]} -mmcu=atmega2560 -o unit.o unit.s ;;
  c)
    case $compiler in
    cc65) cl65 -t sim6502 -c -O -o unit.o unit.c ;;
    sdcc) sdcc -mz80 -c -o unit.rel unit.c ;;
    *) "$compiler" -mmcu=atmega2560 -Os -c -o unit.o unit.c ;;
    esac
    ;;
  esac
  case $compiler in
  cc65)
    cl65 -t sim6502 -O "$call" "${define[@]}" -m measure.map -o measure measure.c unit.o
    sim65 -c measure | sed -n 's/^\([0-9]*\) cycles$/\1/p'
    ;;
  sdcc)
    sdcc -mz80 --code-loc 0x200 --data-loc 0x8000 "$call" "${define[@]}" -o measure.ihx measure.c \
      unit.rel
    printf 'file "measure.ihx"\nrun\nquit\n' > commands
    sz80 -C commands < /dev/null 2>&1 | sed -n 's/^Simulated \([0-9]*\) ticks.*/\1/p'
    ;;
  *)
    "$compiler" -mmcu=atmega2560 -Os "$call" "${define[@]}" -o measure.elf measure.c unit.o
    simavr -m atmega2560 -f 16000000 measure.elf 2>&1 | sed 's/\x1b\[[0-9;]*m//g' |
      sed -n 's/^\([0-9a-f]\{4\}\)\.$/\1/p' | while read -r hex; do echo $((0x$hex)); done
    ;;
  esac
}

# The routine's size in bytes, from the unit's object or the program's link map.
size() {
  case ${c_compiler[$1]} in
  cc65) od65 --dump-segsize unit.o | awk '$1 == "CODE:" { print $2 }' ;;
  sdcc)
    # The routine ends where the next of the unit's names begins: sdcc puts the length, and the
    # read-only codes, after it in _CODE.
    local start end=65536 at
    start=$((0x$(awk -v r="_$routine" '$2 == r { print $1 }' measure.map)))
    while read -r at; do
      at=$((0x$at))
      [ "$at" -le "$start" ] || [ "$at" -ge "$end" ] || end=$at
    done < <(awk '$2 == "_Msg" || $2 == "_Msg_len" { print $1 }' measure.map)
    echo $((end - start))
    ;;
  *) echo $((0x$("${gnu_as[$1]%as}nm" -S unit.o | awk -v r="$routine" '$4 == r { print $2 }'))) ;;
  esac
}

# Each machine's assembler unit, then its C unit.
for machine in "${machines[@]}"; do
  cpu=${machine%%:*}
  # shellcheck disable=SC2086  # a list of words
  for syntax in $(printf '%s\n' ${machine#*:} | grep -vx c) c; do
    declare -A took=()
    for length in 0 255 256 512 1999; do
      took[$length]=$(($(cycles "$cpu" "$syntax" "$length" 1) - $(cycles "$cpu" "$syntax" "$length" 0)))
    done
    bytes=$(size "$cpu")
    awk -v pair="$cpu $syntax" -v bytes="$bytes" -v c0="${took[0]}" -v c255="${took[255]}" \
      -v c256="${took[256]}" -v c512="${took[512]}" -v c1999="${took[1999]}" 'BEGIN {
      printf "%-10s %5s bytes; no codes: %d cycles; per code: whole pages %.2f, part page %.2f, 1999 codes %.2f\n",
        pair, bytes, c0, (c512 - c256) / 256, (c255 - c0) / 255, (c1999 - c0) / 1999 }'
  done
done
