# fish completion for offsetdb(1): the options, their values where there are few, and files.
# The syntaxes and processors are those offsetdb --list-targets prints, which the suite checks.
complete -c offsetdb -s o -l output -r -F -d 'Write to FILE, replacing it whole once all is written'
complete -c offsetdb -s n -l label -x -d 'Label the listing NAME'
complete -c offsetdb -s c -l per-line -x -d 'End a line after every Nth code'
complete -c offsetdb -s s -l syntax -x -a 'masm nasm gas c ca65 sdas' -d 'Write for the tools of SYNTAX'
complete -c offsetdb -l decoder -d 'Write a unit with a routine that decodes the codes'
complete -c offsetdb -l cpu -x -a 'x86_64 amd64 i386 aarch64 arm64 arm armhf riscv64 6502 z80 avr' -d 'Write the routine for processor NAME'
complete -c offsetdb -s d -l decode -d 'Read a listing and write its bytes'
complete -c offsetdb -l list-targets -d 'Show the processors and the syntaxes of each, and exit'
complete -c offsetdb -l help -d 'Show the help and exit'
complete -c offsetdb -l version -d 'Show the version and exit'
