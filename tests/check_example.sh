#!/bin/sh
# Builds and runs one example program of examples/ as its opening comment says, in a fresh
# directory holding only msg.txt and the example: the line that begins "offsetdb" makes the unit,
# "Build:" (or "Build on Linux:") builds the program, "Run:" runs it (./hello when it says
# nothing), a command going on in the next line after a trailing "&&", and "where FILE reads"
# writes FILE from the lines indented under it. What the program shows must be the text of
# msg.txt, as the simulator that runs it shows a text. The example must also be shown, byte for
# byte, in the README or a page of docs/. Without one of the tools it names it is skipped
# (status 77), or failed under CI=true, where every tool is installed.
#   check_example.sh PROGRAM SOURCE_DIR EXAMPLE
set -eu
program=$(realpath "$1")
source_dir=$(realpath "$2")
example=$3
name=${example#"$source_dir"/examples/}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$name: $*"; exit 1; }
message=$source_dir/examples/msg.txt

# The opening comment, its markers taken off: the lines up to the first that no comment opens.
awk 'NR == 1 && /^\/\*/ { c = 1 }
  c { line = $0; sub(/^\/\* ?/, "", line); sub(/^   /, "", line); end = sub(/ *\*\/$/, "", line)
      print line; if (end) exit; next }
  /^(#|;|\/\/|@)/ { line = $0; sub(/^(#|;|\/\/|@) ?/, "", line); print line; next }
  { exit }' "$example" > "$work/comment"

# The command after KEY, with the lines it goes on in.
command_after() {
  awk -v key="$1" 'found && going { going = /&& *$/; text = text " " $0; next }
    found { exit }
    index($0, key) == 1 { found = 1; text = substr($0, length(key) + 1); going = /&& *$/ }
    END { sub(/, where .*/, "", text); gsub(/  +/, " ", text); sub(/^ /, "", text); print text }' \
    "$work/comment"
}
unit=$(grep -m 1 '^ *offsetdb ' "$work/comment" | sed 's/^ *//') || fail "no line makes its unit"
build=$(command_after 'Build on Linux:')
[ -n "$build" ] || build=$(command_after 'Build:')
[ -n "$build" ] || fail "no Build: line"
run=$(command_after 'Run:')
[ -n "$run" ] || run=./hello

# Every tool its lines name, in turn.
for command in $(printf '%s\n' "$build && $run" | sed 's/&&/\n/g' | awk '{ print $1 }'); do
  case $command in ./*) continue ;; esac
  if ! command -v "$command" > /dev/null; then
    echo "$name: $command is not installed"
    [ "${CI-}" = true ] && exit 1
    exit 77
  fi
done

mkdir "$work/run"
cd "$work/run"
cp "$message" "$example" .
# A file the comment spells out: "where FILE reads", then its lines, indented further.
awk 'file && /^         / { sub(/^ +/, ""); print > file; next } file { exit }
  match($0, /where [^ ]+ reads$/) { file = substr($0, RSTART + 6, RLENGTH - 12) }' "$work/comment"
PATH=$(dirname "$program"):$PATH sh -c "$unit" || fail "'$unit' failed"
# A warning of a tool fails it too: an example builds cleanly.
output=$(sh -c "$build" 2>&1) || fail "'$build' failed: $output"
[ -z "$output" ] || fail "'$build' said: $output"

# What the run shows, as the text it stands for.
tool=${run%% *}
case $tool in
  dosbox)
    # Headless, in one session that runs the program into a file and records its status.
    program_file=$(printf '%s\n' "${run#dosbox }" | tr 'a-z' 'A-Z')
    cat > "$work/dosbox.conf" << EOF
[sdl]
output=surface
[mixer]
nosound=true
[autoexec]
mount c "$work/run"
c:
$program_file > OUT.TXT
if errorlevel 1 echo failed > STATUS.TXT
exit
EOF
    HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 \
      dosbox -conf "$work/dosbox.conf" < /dev/null > "$work/dosbox.log" 2>&1 ||
      fail "dosbox did not finish: $(cat "$work/dosbox.log")"
    [ ! -s STATUS.TXT ] || fail "'$run' ended with a status other than 0"
    cp OUT.TXT "$work/shown"
    cp "$message" "$work/expected"
    ;;
  spim)
    # spim's own lines end with the one that names the exception handler it loaded.
    timeout 120 sh -c "$run" < /dev/null > "$work/out" 2>&1 || fail "'$run' failed"
    at=$(grep -abo -m 1 'exceptions\.s$' "$work/out" | cut -d: -f1) ||
      fail "spim showed no line of its own: $(cat "$work/out")"
    tail -c +$((at + 14)) "$work/out" > "$work/shown"
    cp "$message" "$work/expected"
    ;;
  simavr)
    # simavr shows each line once it ends, every control byte but the line feed as '.', its
    # line feed as '.' too, and then its own lines.
    timeout 60 sh -c "$run" < /dev/null 2>&1 | sed 's/\x1b\[[0-9;]*m//g' | grep -v '^Loaded ' \
      > "$work/shown"
    { cat "$message"; echo; } | tr '\000-\011\013-\037' '.' | sed 's/$/./' > "$work/expected"
    ;;
  sz80)
    # ucsim's dump: an address, then the bytes in hexadecimal, then them as characters.
    timeout 60 sh -c "$run" < /dev/null > "$work/out" 2>&1 || fail "'$run' failed"
    awk -v n="$(wc -c < "$message")" '/^0x[0-9a-f]+ / {
        for (i = 2; i <= NF && shown < n && $i ~ /^[0-9a-f][0-9a-f]$/; i++) { printf "%s", $i; shown++ } }' \
      "$work/out" | perl -pe 's/(..)/chr hex $1/ge' > "$work/shown"
    cp "$message" "$work/expected"
    ;;
  *)
    timeout 120 sh -c "$run" > "$work/shown" || fail "'$run' failed"
    cp "$message" "$work/expected"
    ;;
esac
cmp -s "$work/shown" "$work/expected" ||
  fail "'$run' showed '$(cat "$work/shown")', not '$(cat "$work/expected")'"

# Shown as it is, in a page that names it.
shown=no
for page in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  if grep -qF "\`examples/$name\`" "$page" &&
    awk -v file="$example" 'BEGIN { while ((getline line < file) > 0) want = want line "\n" }
      /^```/ { if (inside && block == want) found = 1; inside = !inside; block = ""; next }
      inside { block = block $0 "\n" }
      END { exit !found }' "$page"; then
    shown=yes
  fi
done
[ "$shown" = yes ] || fail "no page of docs/ nor the README names examples/$name and shows it"
echo "$name: built and run as its comment says: $build; $run"
