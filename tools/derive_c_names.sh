#!/usr/bin/env bash
# Derives, for each processor, the names that its C compilers refuse as the label of a C unit,
# and the macros that its C preprocessor predefines for a GNU as unit kept as .S, from the
# compilers themselves, and writes src/targets/reserved_names_c.inc. Run it again when the
# tools change:
#   tools/derive_c_names.sh build/test/offsetdb
#
# The processors are the program's own (--list-targets); the Debian compilers of each, both byte
# orders where it has two, are its tool record's (c_compilers and cpp_compilers in targets.tsv,
# which the build writes beside the program).
# C: every macro that the standard headers define and the compilers predefine (as their own
# words, whatever they expand to), and every name under which an array fails to compile after
# all the standard headers the compiler has, in each mode of c_modes: the compiler's default,
# strict C (and C89 for cc65 and sdcc) and C++ (its tool record's cxx). The candidates are the
# identifiers of the preprocessed headers, and for cc65 and sdcc, which have keywords of their
# own, every word of the compiler's strings. A name is marked with the processors whose compilers refused it, a
# bit each in the order of c_cpus, and with its kind and the bits of the tools (1 gcc, of
# every processor; 2 g++; 4 cc65; 8 sdcc; 16 bcc) that refused it.
# GNU as kept as .S: gcc -c runs the C preprocessor first, so every name that the processor's
# C compilers predefine (-dM -E of assembler-with-cpp) and every standard macro that does not
# pass through to the object as a label is refused for gas, marked with the processors of
# cpp_cpus it holds for: for each member of the processor's family that its tool record names
# (family_flags: the 68000's, -m68040's mc68040 among them), a union.
set -euo pipefail
# shellcheck source=tools/reserved_tables.sh
. "$(dirname "$0")/reserved_tables.sh"
derive_setup "$1"
out=src/targets/reserved_names_c.inc

# Each processor's compilers are its tool record's (src/targets/toolchain_rows.hpp), from the
# table the build writes beside the program.
compilers_of() {  # compilers_of FIELD CPU: the processor's compilers of FIELD, one a line
  rows name "$1" |
    awk -F '\t' -v cpu="$2" '$1 == cpu { n = split($2, c, " "); for (i = 1; i <= n; i++) print c[i]; found = 1 }
      END { if (!found) { print "derive_c_names.sh: no compilers known for " cpu > "/dev/stderr"; exit 1 } }'
}
c_compilers() { compilers_of c_compilers "$1"; }      # its C compilers
cpp_compilers() { compilers_of cpp_compilers "$1"; }  # those that take its GNU as unit as .S

# The modes a C unit for CPU is compiled in with COMPILER, one a line: the tool's bit, a blank,
# the command. C++ is its tool record's (cxx in targets.tsv): g++ with the processor's flags
# where Debian has no cross g++, as the tests build it.
c_modes() {  # c_modes COMPILER CPU
  case $1 in
  cc65) printf '4 cc65 -t sim6502%s\n' '' ' --standard c89' ' --standard c99' ;;
  sdcc) printf '8 sdcc -mz80%s\n' '' ' --std-c89' ' --std-c11' ;;
  bcc) printf '16 bcc -ansi%s\n' ' -Md -0' ' -0' ;;  # for DOS, and for ELKS
  *)
    printf '1 %s\n' "$1 -Wall -Werror" "$1 -std=c11 -Wall -Wextra -pedantic -Werror"
    echo "2 $(rows name cxx | awk -F '\t' -v cpu="$2" '$1 == cpu { print $2 }') -Wall -Wextra -pedantic -Werror -x c++"
    ;;
  esac
}

preprocess() {  # preprocess MODE FILE: FILE (C) preprocessed, on standard output
  case $1 in
  cc65*) $1 -E -o /dev/stdout "$2" ;;
  *) $1 -E "$2" ;;
  esac
}

compile() {  # compile MODE FILE: compiles FILE (C) with MODE, its output in FILE's folder
  case $1 in
  cc65*) $1 -o "${2%.c}.s" "$2" ;;
  sdcc* | bcc*) $1 -c -o "${2%.c}.o" "$2" ;;
  *) $1 -fsyntax-only -fmax-errors=0 "$2" ;;
  esac
}

headers=(assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h
  math.h setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h
  stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h wctype.h)
implementation='^(__|_[A-Z])'  # refused by rule already

c_cpus=()
cpp_cpus=()
while read -r line; do
  cpu=${line%%[ :]*}
  [[ " ${line#*:} " == *" c "* ]] && c_cpus+=("$cpu")
  [[ " ${line#*:} " == *" gas "* ]] && cpp_cpus+=("$cpu")
done < <("$program" --list-targets | sed 's/;.*//')  # the syntaxes, not --const's

# --- C: each mode of each processor's compilers --------------------------------------------------
: > "$work/c_tagged"  # name, tool bit, processor bit, kind
mode_number=0
for ((p = 0; p < ${#c_cpus[@]}; ++p)); do
  cpu=${c_cpus[p]}
  cpu_bit=$((1 << p))
  while read -r compiler; do
    while read -r tool mode; do
      mode_number=$((mode_number + 1))
      dir=$work/mode$mode_number
      mkdir "$dir"
      # The standard headers this compiler has.
      : > "$dir/all.h"
      for header in "${headers[@]}"; do
        printf '#include <%s>\nint offsetdb_probe;\n' "$header" > "$dir/probe.c"
        if compile "$mode" "$dir/probe.c" > /dev/null 2>&1; then
          echo "#include <$header>" >> "$dir/all.h"
        fi
      done
      cp "$dir/all.h" "$dir/all.c"
      echo 'int offsetdb_probe;' >> "$dir/all.c"
      : > "$dir/macros"
      if [[ $mode != cc65* && $mode != bcc* ]]; then  # their refusals show their macros
        $mode -E -dM "$dir/all.c" |
          awk '$1 == "#define" { sub(/\(.*/, "", $2); print $2 }' | sort -u > "$dir/macros"
      fi
      # The candidates: the identifiers of the preprocessed headers and the macros; for cc65 and
      # sdcc the words of their strings too.
      {
        preprocess "$mode" "$dir/all.c" | grep -v '^#' || true
        cat "$dir/macros"
        if [[ $tool == 4 || $tool == 8 ]]; then
          strings -n 2 "$(readlink -f "$(command -v "${mode%% *}")")"
        elif [[ $tool == 16 ]]; then  # bcc is a driver: its words are its compiler's
          strings -n 2 /usr/lib/bcc/bcc-cc1 /usr/lib/bcc/bcc-cpp
        fi
        cat "$work/c_known" 2> /dev/null || true
      } | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | grep -vE "$implementation" | sort -u > "$dir/candidates"
      {
        sed 's/$/ macro/' "$dir/macros"
        if [[ $tool == 4 || $tool == 8 || $tool == 16 ]]; then
          # Each alone: after a syntax error cc65, sdcc and bcc lose their way.
          export mode dir
          export -f compile
          grep -E '^[A-Za-z_][A-Za-z0-9_]{0,30}$' "$dir/candidates" | xargs -P "$jobs" -I '{}' bash -c '
            one=$(mktemp -d "$dir/one.XXXXXX")
            { cat "$dir/all.h"; echo "signed char {}[] = {1};"; } > "$one/unit.c"
            if ! compile "$mode" "$one/unit.c" > /dev/null 2>&1; then
              echo "signed char {}[] = {1};" > "$one/alone.c"
              if compile "$mode" "$one/alone.c" > /dev/null 2>&1; then echo "{} declared"
              else echo "{} keyword"; fi
            fi
            rm -rf "$one"'
        else
          open= close= skip=$(wc -l < "$dir/all.h")
          if [[ $tool == 2 ]]; then
            open='extern "C" {' close='}' skip=$((skip + 1))
          fi
          {
            cat "$dir/all.h"
            [ -z "$open" ] || echo "$open"
            sed 's/.*/signed char &[] = {1};/' "$dir/candidates"
            [ -z "$close" ] || echo "$close"
          } > "$dir/unit.c"
          { compile "$mode" "$dir/unit.c" 2>&1 || true; } |
            sed -n 's/^[^:]*unit\.c:\([0-9]*\):[0-9]*: error:.*/\1/p' | sort -un |
            while read -r at; do sed -n "$((at - skip))p" "$dir/candidates"; done |
            sed 's/$/ declared/'
        fi
      } | grep -vE "$implementation" | sed "s/ / $tool $cpu_bit /" >> "$work/c_tagged"
      cut -d' ' -f1 "$work/c_tagged" | sort -u > "$work/c_known.new"
      mv "$work/c_known.new" "$work/c_known"
      echo "derive_c_names.sh: $cpu: $mode: $(grep -c " $tool $cpu_bit " "$work/c_tagged") so far" >&2
    done < <(c_modes "$compiler" "$cpu")
  done < <(c_compilers "$cpu")
done
# Each name's kind: a macro (5) where a mode defines it, else a keyword (3) where it fails
# without the headers, else a name the headers declare (6); the bits of its tools and of its
# processors.
awk '{ kind = $4 == "macro" ? 5 : $4 == "keyword" ? 3 : 6
       if (!($1 in kinds) || kind == 5 || (kind == 3 && kinds[$1] == 6)) kinds[$1] = kind
       if (!(($1, $2) in tools_seen)) { tools_seen[$1, $2]; tools[$1] += $2 }
       if (!(($1, $3) in cpus_seen)) { cpus_seen[$1, $3]; cpus[$1] += $3 } }
     END { for (n in kinds) print n, kinds[n] * 256 + tools[n], cpus[n] }' "$work/c_tagged" |
  sort > "$work/c_marked"

# --- GNU as kept as .S: each processor's preprocessor ---------------------------------------
standard_macros=(__FILE__ __LINE__ __DATE__ __TIME__ __TIMESTAMP__ __COUNTER__ __INCLUDE_LEVEL__
  __BASE_FILE__ __FILE_NAME__ __has_include __has_include_next __has_attribute
  __has_cpp_attribute __has_builtin _Pragma __VA_ARGS__ __VA_OPT__ defined)
: > "$work/cpp_tagged"
for ((p = 0; p < ${#cpp_cpus[@]}; ++p)); do
  cpu=${cpp_cpus[p]}
  "$program" -s gas --cpu="$cpu" -n "$placeholder" --decoder -o "$work/unit_$cpu.S" "$work/text"
  # Each member of the processor's family that its unit assembles for, or the default alone.
  read -r -a family < <(rows name family_flags | awk -F '\t' -v cpu="$cpu" '$1 == cpu { print $2 }')
  [ "${#family[@]}" -gt 0 ] || family=("")
  while read -r compiler; do
    for member in "${family[@]}"; do
      # shellcheck disable=SC2086  # no flag where the default is the only one
      "$compiler" $member -dM -E -x assembler-with-cpp /dev/null |
        awk '{ sub(/\(.*/, "", $2); print $2 }'
      for macro in "${standard_macros[@]}"; do
        dir=$(mktemp -d "$work/cpp.XXXXXX")
        sed "s/$placeholder/$macro/g" "$work/unit_$cpu.S" > "$dir/unit.S"
        # shellcheck disable=SC2086
        if ! "$compiler" $member -c -o "$dir/unit.o" "$dir/unit.S" 2> /dev/null ||
          ! nm "$dir/unit.o" | grep -qE " $macro\$"; then
          echo "$macro"
        fi
      done
    done
  done < <(cpp_compilers "$cpu") | sort -u | sed "s/\$/ $((1 << p))/" >> "$work/cpp_tagged"
done
awk '{ bits[$1] += $2 } END { for (n in bits) print n, bits[n] }' "$work/cpp_tagged" | sort \
  > "$work/cpp_marked"

table() {  # table NAME NAMES_ATTRIBUTES MARKED MARK_TYPE [SECOND_TYPE]: "name mark [second]" lines
  cut -d' ' -f1 "$3" > "$work/$1_names"
  cut -d' ' -f2 "$3" > "$work/$1_marks"
  if [ -n "${5-}" ]; then
    cut -d' ' -f3 "$3" > "$work/$1_processors"
    reserved_table "$1" "$2" OFFSETDB_WITH_THEM "$work/$1_names" marks "$4" "$work/$1_marks" \
      processors "$5" "$work/$1_processors"
  else
    reserved_table "$1" "$2" OFFSETDB_WITH_THEM "$work/$1_names" marks "$4" "$work/$1_marks"
  fi
}
# The GCCs of the processors that a driver here calls (yes), the cross compilers but gcc
# itself, or of the others (no).
gccs_of() {  # gccs_of yes|no
  rows compiler c_compilers | awk -F '\t' -v driven="$1" '($1 != "") == (driven == "yes") { print $2 }' |
    tr ' ' '\n' | grep -e '-gcc$' || true
}
{
  echo "// The names each processor's C compilers refuse as a label, derived from the compilers by"
  echo "// tools/derive_c_names.sh: do not edit. Each table is sorted. c_names are refused in a C"
  echo "// unit, as they are written, for the processors of c_cpus that c_processors marks, a bit each;"
  echo "// c_marks holds each name's kind (a ReservedKind) times 256 and the bits of the tools that"
  echo "// refused it (gcc, g++, cc65, sdcc, bcc). cpp_names are the macros that gcc -c of a .S file"
  echo "// predefines, each marked with a bit for each processor of cpp_cpus that it predefines it"
  echo "// for. The layout is reserved_names.inc's, and so are OFFSETDB_WITH_THEM and OFFSETDB_APART."
  # shellcheck disable=SC2046  # lists of words
  echo "// From: $(gcc --version | head -1); the cross compilers of gcc $(gcc_versions $(gccs_of yes));"
  echo "// $(for compiler in $(gccs_of no); do printf '%s %s; ' "$compiler" "$("$compiler" -dumpversion)"; done)$(
    cc65 --version 2>&1 | head -1); sdcc $(sdcc -v | sed -n 's/.* \([0-9][0-9.]*\) .*/\1/p' | head -1);"
  echo "// bcc $(dpkg-query -W -f='${Version}' bcc)."
  reserved_file_head
  echo "namespace offsetdb::reserved_names {"
  echo
  echo "inline constexpr const char* c_cpus[] = {"
  printf '    "%s",\n' "${c_cpus[@]}"
  echo "};"
  table c OFFSETDB_APART "$work/c_marked" uint16_t uint16_t
  echo "inline constexpr const char* cpp_cpus[] = {"
  printf '    "%s",\n' "${cpp_cpus[@]}"
  echo "};"
  table cpp OFFSETDB_WITH_THEM "$work/cpp_marked" uint32_t
  echo "}  // namespace offsetdb::reserved_names"
} > "$out"
wc -l "$work/c_marked" "$work/cpp_marked"
