#!/bin/sh
# Runs the shell examples of the README and the manual page, and the fish step of docs/install.md,
# as a reader would copy them, with the built program first on PATH, in a fresh directory
# holding the files they name; where a document shows what a command prints, the output must be
# exactly that. The make rule docs/batch.md and the manual page give must work for file names
# that make poor labels, and for one with a blank.
#   check_documents.sh PROGRAM SOURCE_DIR
set -eu
program=$(realpath "$1")
source_dir=$(realpath "$2")
PATH=$(dirname "$program"):$PATH
export PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

prepare() {  # a fresh directory with the files the examples name
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$source_dir/examples/msg.txt" "$source_dir/examples/nasm/hello.asm" "$work/run/"
  head -c 5000 /dev/urandom > "$work/run/msg.bin"
  cp "$work/run/msg.bin" "$work/run/m.bin"
}

# The manual page's text as a reader sees it in an example.
unroff() {
  sed -e 's/\\f[BIRP]//g' -e "s/\\\\(aq/'/g" -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\&//g'
}

# Runs the "$ command" lines of a stream of examples, each block ended by a line "--end--";
# the lines after a command, up to the next command or the block's end, are what it prints.
run_transcripts() {
  command= expected= shown=no
  flush() {
    [ -n "$command" ] || return 0
    got=$(cd "$work/run" && sh -c "$command" 2>&1) || fail "'$command' failed: $got"
    if [ "$shown" = yes ] && [ "$got" != "$expected" ]; then
      fail "'$command' printed '$got', where the document shows '$expected'"
    fi
    printf "ran: %s\n" "$command"
    command= expected= shown=no
  }
  while IFS= read -r line; do
    case $line in
      '$ offsetdb') command= ;;  # the session at a terminal, which terminal_test types
      '$ '*) flush; command=${line#\$ } ;;
      --end--) flush ;;
      *) if [ -n "$command" ]; then
           expected=${expected:+$expected
}$line
           shown=yes
         fi ;;
    esac
  done
}

prepare
sed -n '/^\.EX$/,/^\.EE$/p' "$source_dir/man/offsetdb.1" | unroff | sed 's/^\.EE$/--end--/' |
  grep -v '^\.EX$' > "$work/man-examples"
run_transcripts < "$work/man-examples"

# The README's commands, with a command of the user's own that prints a text.
prepare
printf '#!/bin/sh\nprintf Hello\n' > "$work/some-command"
chmod +x "$work/some-command"
sed -n '/^## The command line/,/^```$/p' "$source_dir/README.md" | sed -n '/^```sh$/,/^```$/p' |
  grep -v '^```' > "$work/readme-commands"
while IFS= read -r line; do
  (cd "$work/run" && PATH=$work:$PATH sh -c "$line") > /dev/null || fail "'$line' failed"
  echo "ran: $line"
done < "$work/readme-commands"

# The make rule, from each document that gives it, for names that are no labels as they stand.
for from in docs/batch.md man; do
  if [ $from = docs/batch.md ]; then
    sed -n '/^```make$/,/^```$/p' "$source_dir/docs/batch.md" | grep -v '^```' > "$work/Makefile"
  else
    sed -n '/^%\.inc: %\.txt$/,/^\.EE$/p' "$source_dir/man/offsetdb.1" | grep -v '^\.EE$' |
      unroff > "$work/Makefile"
  fi
  grep -q '^%.inc: %.txt$' "$work/Makefile" || fail "no make rule in the $from"
  prepare
  printf '%s\n' my-msg:msg_my_msg 9lives:msg_9lives data:msg_data 'two words:msg_two_words' \
    > "$work/names"
  while IFS=: read -r name label; do
    printf 'Hi' > "$work/run/$name.txt"
    make -s -C "$work/run" -f "$work/Makefile" "$name.inc" > /dev/null ||
      fail "the make rule of $from failed for '$name.txt'"
    printf '%s\tDB\t72,104' "$label" > "$work/expected"
    cmp -s "$work/run/$name.inc" "$work/expected" ||
      fail "the make rule of $from wrote '$(cat "$work/run/$name.inc")' for '$name.txt'"
  done < "$work/names"
  echo "ran: the make rule of $from"
done
# The fish step of docs/install.md, after an install into ~/.local, on an account that never ran fish.
step=$(sed -n '/^- \*\*fish\*\*: `/,/`\.$/p' "$source_dir/docs/install.md" | tr '\n' ' ' |
  sed -e 's/^- \*\*fish\*\*: `//' -e 's/`\. *$//')
mkdir -p "$work/home/.local/share/fish/vendor_completions.d"
cp "$source_dir/completion/offsetdb.fish" "$work/home/.local/share/fish/vendor_completions.d/"
HOME=$work/home sh -c "$step" || fail "the fish step of docs/install.md failed: $step"
cmp -s "$work/home/.config/fish/completions/offsetdb.fish" "$source_dir/completion/offsetdb.fish" ||
  fail "the fish step of docs/install.md put no completion where fish looks: $step"
echo "ran: the fish step of docs/install.md"
echo "documents: every example runs as shown"
