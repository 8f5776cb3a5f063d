#!/bin/sh
# Checks the documents against the processors, syntaxes and options the program knows, as its
# --list-targets and --help print them: the README and the manual page show --list-targets
# exactly; the manual page's --cpu and --syntax items name every processor, alias and syntax,
# its "Syntaxes" has an item for each syntax and no other, and its "Other processors" a
# paragraph for each processor but the default; the README's options table names every processor
# in its --cpu row and every syntax in its -s row; the README's table of targets has a row for
# each processor, with its syntaxes and its page, docs/NAME.md; every page of docs/ is a
# processor's or one the README lists under "Where to read on"; every option of --help has an
# item in the manual page and a row in the README, and every row there is an option of --help;
# every processor that --list-targets says takes --const has its row in the table of docs/units.md's
# "--const", and takes it only in syntaxes of its units; the reason the program gives for a pair
# that does not take it, where it gives one, is in the manual page's --const item; and every link
# between the README and the pages leads to a file and a heading that are there.
# (The completions are checked against it by their own tests, in their own shells.)
#   check_targets.sh PROGRAM SOURCE_DIR
set -eu
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

"$program" --list-targets > "$work/targets"
# Each line up to the syntaxes --const takes, after "; --const:".
sed 's/;.*//' "$work/targets" > "$work/units"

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
done < "$work/units"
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
done < "$work/units"

rows=$(sed -n '/^| NAME | syntaxes |/,/^$/p' "$source_dir/README.md" | grep -c '^| `')
[ "$rows" = "$(wc -l < "$work/targets")" ] ||
  fail "the README's table has $rows processors, --list-targets $(wc -l < "$work/targets")"

# The manual page's subsection TITLE, as the reader sees it.
subsection() {
  unroff < "$source_dir/man/offsetdb.1" | sed -n "/^\.SS $1\$/,/^\.S[SH] /p" | sed '$d'
}
# Each syntax has an item of its own under "Syntaxes", and every item there is a syntax.
cut -d: -f2 "$work/units" | tr ' ' '\n' | sed '/^$/d' | sort -u > "$work/syntaxes"
subsection Syntaxes | sed -n '/^\.TP$/{n;s/^\.B //p;}' | sort > "$work/syntax-items"
[ -s "$work/syntax-items" ] || fail "the manual page has no items under Syntaxes"
comm -23 "$work/syntaxes" "$work/syntax-items" | while IFS= read -r syntax; do
  fail "the manual page's Syntaxes has no item for $syntax"
done
comm -13 "$work/syntaxes" "$work/syntax-items" | while IFS= read -r item; do
  fail "the manual page's Syntaxes has an item for $item, which --list-targets does not name"
done
# Each processor but the default, which the --decoder item describes, opens a paragraph of its
# own under "Other processors".
"$program" --help > "$work/help"
default=$(sed -n 's/.*processor NAME: \([^ ]*\) (default).*/\1/p' "$work/help")
[ -n "$default" ] || fail "--help names no default processor"
subsection 'Other processors' | sed -n '/^\.PP$/{n;s/^\.B \([^ ]*\)$/\1/p;}' > "$work/cpu-paragraphs"
while IFS= read -r line; do
  cpu=${line%%[ :]*}
  [ "$cpu" = "$default" ] || grep -qx -- "$cpu" "$work/cpu-paragraphs" ||
    fail "the manual page's Other processors has no paragraph for $cpu"
done < "$work/units"

# Every option of --help: an item of the manual page's OPTIONS and a row of the README's table.
sed -n 's/^ *\(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' "$work/help" | sort -u > "$work/options"
[ -s "$work/options" ] || fail "--help names no options"
unroff < "$source_dir/man/offsetdb.1" | sed -n '/^\.SH OPTIONS$/,/^\.SH /p' |
  sed -n '/^\.TP$/{n;p;}' | tr -d ' "' > "$work/option-items"
sed -n '/^| option | what it does |$/,/^$/p' "$source_dir/README.md" | grep '^| `' |
  cut -d'|' -f2 > "$work/option-rows"
while IFS= read -r option; do
  grep -q -- "$option\\($\\|[=,]\\)" "$work/option-items" ||
    fail "the manual page has no item for $option"
  grep -q -- "$option\\([=\`,]\\)" "$work/option-rows" ||
    fail "the README's options table has no row for $option"
done < "$work/options"
grep -o -- '--[a-z-]*' "$work/option-rows" | sort -u | while IFS= read -r option; do
  grep -qx -- "$option" "$work/options" ||
    fail "the README's options table has a row for $option, which --help does not name"
done

# The processors --const takes: each has a row in the table of docs/units.md's "--const", and
# takes it only in syntaxes of its units.
sed -n '/^## `--const`$/,/^## /p' "$source_dir/docs/units.md" | grep '^| `' > "$work/const-rows" ||
  fail "docs/units.md's --const has no table of processors"
while IFS= read -r line; do
  case $line in *'; --const:'*) ;; *) continue ;; esac
  cpu=${line%%[ :]*}
  grep -qF "\`$cpu\`" "$work/const-rows" ||
    fail "docs/units.md's table of --const has no row for $cpu"
  units=" $(printf '%s\n' "${line%%;*}" | sed 's/^[^:]*://') "
  for syntax in ${line#*; --const:}; do
    case $units in *" $syntax "*) ;; *) fail "$cpu takes --const in $syntax, which it has no unit in" ;; esac
  done
done < "$work/targets"
unroff < "$source_dir/man/offsetdb.1" | sed -n '/^\.B --const$/,/^\.TP$/p' | sed 's/^\.[A-Z]* //' |
  tr '\n' ' ' > "$work/const-item"
[ -s "$work/const-item" ] || fail "the manual page has no item for --const"
while IFS= read -r line; do
  cpu=${line%%[ :]*}
  case $line in *'; --const:'*) taken=" ${line#*; --const:} " ;; *) taken=' ' ;; esac
  for syntax in $(printf '%s\n' "${line%%;*}" | sed 's/^[^:]*://'); do
    case $taken in *" $syntax "*) continue ;; esac
    reason=$("$program" --cpu="$cpu" -s "$syntax" --decoder --const -o /dev/null /dev/null 2>&1 |
      sed -n "1s/^offsetdb: processor '[^']*' has no --const unit in [^:]*: \(.*\)/\1/p" |
      sed 's/: write .* instead$//')
    [ -z "$reason" ] || case $(cat "$work/const-item") in
      *"$reason"*) ;;
      *) fail "the manual page's --const item does not say why $cpu has none in $syntax: $reason" ;;
    esac
  done
done < "$work/targets"

# The README's row of each processor leads to its page, and every page is a processor's or a
# topic the README lists.
while IFS= read -r line; do
  cpu=${line%%[ :]*}
  [ -f "$source_dir/docs/$cpu.md" ] || fail "docs/ has no page for $cpu"
  grep "^| \`$cpu\`" "$source_dir/README.md" | grep -qF "(docs/$cpu.md)" ||
    fail "the README's row for $cpu does not lead to docs/$cpu.md"
done < "$work/units"
sed -n '/^## Where to read on$/,/^## /p' "$source_dir/README.md" > "$work/topics"
for page in "$source_dir"/docs/*.md; do
  name=$(basename "$page" .md)
  grep -q "^$name[ :(]" "$work/targets" || grep -qF "(docs/$name.md)" "$work/topics" ||
    fail "docs/$name.md is no processor's page, and the README does not list it as a topic"
done

# A heading's anchor, as the pages' renderers make it.
anchors() {
  sed -n '/^```/,/^```/!s/^#\{1,6\} //p' "$1" | tr 'A-Z' 'a-z' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}
for page in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  where=$(dirname "$page")
  grep -o '\](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*://' |
    while IFS= read -r link; do
      file=${link%%#*}
      target=$page
      [ -z "$file" ] || target=$where/$file
      [ -e "$target" ] || fail "${page#"$source_dir"/} links to $link, which is not there"
      case $link in
        *'#'*) anchors "$target" | grep -qx -- "${link#*#}" ||
          fail "${page#"$source_dir"/} links to $link, a heading ${file:-it} does not have" ;;
      esac
    done
done
echo "targets: the documents name every processor, syntax and option the program prints, each processor has its page, and every link leads somewhere"
