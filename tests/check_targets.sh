#!/bin/sh
# Checks the documents against the processors and syntaxes the program knows, as its
# --list-targets prints them: the README and the manual page show that output exactly, the
# manual page's --cpu and --syntax items name every processor, alias and syntax, the README's
# options table names every processor in its --cpu row and every syntax in its -s row, and the
# README's table of processors has a row for each, with its syntaxes. (The completions are
# checked against it by their own tests, in their own shells.)
#   check_targets.sh PROGRAM SOURCE_DIR
set -eu
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

"$program" --list-targets > "$work/targets"

# The manual page's text as a reader sees it.
unroff() {
  sed -e 's/\\f[BIRP]//g' -e "s/\\\\(aq/'/g" -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\&//g'
}

# What a document shows after "$ offsetdb --list-targets", up to the end of its block.
sed -n '/^```console$/,/^```$/p' "$source_dir/README.md" |
  sed -n '/^\$ offsetdb --list-targets$/,/^```$/p' | sed '1d;$d' > "$work/readme"
unroff < "$source_dir/man/offsetdb.1" | sed -n '/^\$ offsetdb --list-targets$/,/^\.EE$/p' |
  sed '1d;$d' > "$work/man"
for document in readme man; do
  cmp -s "$work/targets" "$work/$document" ||
    fail "the $document shows '$(cat "$work/$document")' for --list-targets, not '$(cat "$work/targets")'"
done

# The manual page's item of an option: its lines up to the next item, as words.
item() {
  unroff < "$source_dir/man/offsetdb.1" | sed -n "/^\.BI $1/,/^\.TP/p" |
    sed -e 's/^\.[A-Z]* //' -e 's/[",;:()]/ /g' | tr ' ' '\n' | sed '/^$/d'
}
item '-s " syntax"' > "$work/syntax-item"
item '--cpu= name' > "$work/cpu-item"
while IFS= read -r line; do
  names=$(printf '%s\n' "${line%%:*}" | tr -d '(),')
  for name in $names; do
    grep -qx -- "$name" "$work/cpu-item" || fail "the manual page's --cpu does not name $name"
  done
  syntaxes=${line#*: }
  for syntax in $syntaxes; do
    grep -qx -- "$syntax" "$work/syntax-item" ||
      fail "the manual page's --syntax does not name $syntax"
  done
  # The README's row: | `NAME` ... | syntax, syntax | ...
  cpu=${line%%[ :]*}
  row=$(grep "^| \`$cpu\`" "$source_dir/README.md") || fail "the README has no row for $cpu"
  listed=$(printf '%s\n' "$row" | cut -d'|' -f3 | tr -d ' ' | tr ',' ' ')
  [ "$listed" = "$syntaxes" ] ||
    fail "the README gives $cpu the syntaxes '$listed', not '$syntaxes'"
done < "$work/targets"
# The README's options table: the -s row names every syntax, the --cpu row every processor.
option_row() {
  grep "^| \`$1" "$source_dir/README.md" | cut -d'|' -f3
}
syntax_row=$(option_row '-s, --syntax=SYNTAX`')
cpu_row=$(option_row '--cpu=NAME`')
while IFS= read -r line; do
  cpu=${line%%[ :]*}
  case $cpu_row in *"\`$cpu\`"*) ;; *) fail "the README's --cpu row does not name $cpu" ;; esac
  for syntax in ${line#*: }; do
    case $syntax_row in
      *"\`$syntax\`"*) ;;
      *) fail "the README's -s row does not name $syntax" ;;
    esac
  done
done < "$work/targets"

rows=$(sed -n '/^| NAME | syntaxes |/,/^$/p' "$source_dir/README.md" | grep -c '^| `')
[ "$rows" = "$(wc -l < "$work/targets")" ] ||
  fail "the README's table has $rows processors, --list-targets $(wc -l < "$work/targets")"
echo "targets: the documents name every processor and syntax --list-targets prints"
