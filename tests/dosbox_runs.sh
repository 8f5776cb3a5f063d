#!/usr/bin/env bash
# Sourced by the DOS checks: run_in_dosbox runs each program of runs in dosbox, in one session.
# runs holds NAME:... entries; the programs are $dos/NAME.COM and each leaves NAME.OUT, what it
# wrote, and NAME.RC, one line for each status up to its own, then "end".
run_in_dosbox() {
  local run name status
  # "if errorlevel K" holds for a status of K or more; ">" would empty the file even when it
  # does not hold, so each line appends. The programs run from a batch file (with DOS's line
  # ends): dosbox's own autoexec holds only a few dozen lines.
  for run in "${runs[@]}"; do
    name=${run%%:*}
    echo "$name.COM > $name.OUT"
    for status in 1 2 3 4 5 6 7 8; do echo "if errorlevel $status echo $status >> $name.RC"; done
    echo "echo end >> $name.RC"
  done | sed 's/$/\r/' > "$dos/RUN.BAT"
  cat > "$work/dosbox.conf" << CONF
[sdl]
output=surface
[cpu]
cycles=max
[midi]
mpu401=none
mididevice=none
[mixer]
nosound=true
[autoexec]
mount c "$dos"
c:
call RUN.BAT
exit
CONF
  (cd "$work" && HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 600 dosbox -conf "$work/dosbox.conf" < /dev/null > "$work/dosbox.log" 2>&1) ||
    fail "dosbox did not finish: $work/dosbox.log"
}
