#!/usr/bin/env bash
# Measures the decoding routines of the processors a C driver calls here (x86-64, i386 and the
# others under qemu-user), in place (NAME_decode) and with read-only codes (NAME_decode_to), in
# each assembler syntax of theirs: the routine's size in bytes, and the instructions it runs a
# code, counted by qemu-user one instruction a block (-singlestep -d exec,nochain) over a static
# program that calls it once on 1000 codes and once on 2000: the difference over 1000.
#   tools/measure_hosted.sh OFFSETDB
# The processors, their compilers and qemu come from targets.tsv beside the program.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C

cat > caller.c << 'EOF'
/* Calls the unit's routine once on all its codes. */
#include <stddef.h>
#ifdef MICROSOFT_X64
#define CONVENTION __attribute__((ms_abi))
#else
#define CONVENTION
#endif
#ifdef DECORATED
#define SYMBOL(name) __asm__("_" name)
#else
#define SYMBOL(name)
#endif
extern signed char Msg[] SYMBOL("Msg");
extern const size_t Msg_len SYMBOL("Msg_len");
#ifdef CONST
void CONVENTION Msg_decode_to(char *text, const signed char *codes, size_t length)
    SYMBOL("Msg_decode_to");
static char text[2000];
int main(void) {
  Msg_decode_to(text, Msg, Msg_len);
  return 0;
}
#else
void CONVENTION Msg_decode(signed char *codes, size_t length) SYMBOL("Msg_decode");
int main(void) {
  Msg_decode(Msg, Msg_len);
  return 0;
}
#endif
EOF
head -c 2000 /dev/urandom > text.2000
head -c 1000 text.2000 > text.1000

# object CPU BITS COMPILER SYNTAX UNIT: UNIT.o from the unit in UNIT.
object() {
  local cpu=$1 bits=$2 compiler=$3 syntax=$4 unit=$5
  case $syntax in
    masm)
      cp "$unit" "$unit.asm"
      llvm-ml-14 "-m$bits" /c "/Fo$unit.obj" "$unit.asm" > /dev/null
      objcopy -O "$([ "$bits" = 64 ] && echo elf64-x86-64 || echo elf32-i386)" "$unit.obj" "$unit.o"
      ;;
    nasm) nasm -f "elf$bits" -o "$unit.o" "$unit" ;;
    gas) "$compiler" -c -x assembler -o "$unit.o" "$unit" ;;
  esac
}

# count CPU BITS COMPILER QEMU SYNTAX KIND N: the instructions the whole program runs.
count() {
  local cpu=$1 bits=$2 compiler=$3 qemu=$4 syntax=$5 kind=$6 n=$7
  local unit=$cpu.$syntax.$kind.$n flags=() options=(--decoder)
  [ "$kind" = const ] && options+=(--const) flags+=(-DCONST)
  "$program" --cpu="$cpu" -s "$syntax" "${options[@]}" -n Msg -o "$unit" "text.$n"
  object "$cpu" "$bits" "$compiler" "$syntax" "$unit"
  [ "$syntax" = masm ] && flags+=(-z noexecstack "$([ "$bits" = 64 ] && echo -DMICROSOFT_X64 || echo -DDECORATED)")
  "$compiler" -static -O1 "${flags[@]}" -o "$unit.program" caller.c "$unit.o"
  "$qemu" -singlestep -d exec,nochain -D "$unit.log" "./$unit.program"
  grep -c 'Trace' "$unit.log"
}

# bytes FILE NAME: the routine NAME's size, or where its unit gives none (MASM, nasm), from it to
# the end of its section, which it ends in every unit.
bytes() {
  local value size index end
  read -r value size index < <(readelf -sW "$1" | awk -v name="$2" '$8 == name { print $2, $3, $7 }')
  if [ "$size" != 0 ]; then
    echo "$size"
    return
  fi
  end=$(readelf -SW "$1" | sed -n 's/^ *\[ *\([0-9]*\)\] */\1 /p' |
    awk -v wanted="$index" '$1 == wanted { print $6 }')
  echo $((16#$end - 16#$value))
}

printf '%-8s %-5s %-9s %6s %14s\n' cpu unit kind bytes "instr. a code"
while IFS='|' read -r cpu syntaxes const_syntaxes bits compiler run; do
  [ -n "$compiler" ] || continue
  qemu=${run:-qemu-$cpu}
  for syntax in masm nasm gas; do
    for kind in in_place const; do
      list=$syntaxes
      [ "$kind" = const ] && list=$const_syntaxes
      case " $list " in *" $syntax "*) ;; *) continue ;; esac
      c1=$(count "$cpu" "$bits" "$compiler" "$qemu" "$syntax" "$kind" 1000)
      c2=$(count "$cpu" "$bits" "$compiler" "$qemu" "$syntax" "$kind" 2000)
      name=Msg_decode
      [ "$kind" = const ] && name=Msg_decode_to
      [ "$syntax" = masm ] && [ "$bits" = 32 ] && name=_$name
      printf '%-8s %-5s %-9s %6s %14s\n' "$cpu" "$syntax" "$kind" \
        "$(bytes "$cpu.$syntax.$kind.1000.o" "$name")" "$(((c2 - c1) / 1000))"
    done
  done
done < <("$here/target_rows.sh" "$(dirname "$program")/targets.tsv" cpu name syntaxes \
  const_syntaxes size_bits compiler run | tr '\t' '|')  # a tab run would read as one
