# fish completion for offsetdb(1): the options, their values where there are few, and files.
# The syntaxes and processors are asked of the program itself (--list-targets), so that after
# --cpu only its syntaxes are offered for -s and after -s only the processors that have it; with
# --decoder and --const, only those of the units --const writes.

# Prints the value that the command line so far gives to --cpu (with argument cpu) or to -s.
function __offsetdb_value
    set -l tokens (commandline -opc)
    set -l value
    for i in (seq 2 (count $tokens))
        set -l token $tokens[$i]
        set -l next
        if test $i -lt (count $tokens)
            set next $tokens[(math $i + 1)]
        end
        if test $argv[1] = cpu
            switch $token
                case '--cpu=*'
                    set value (string replace -- --cpu= '' $token)
                case --cpu
                    set value $next
            end
        else
            switch $token
                case '--syntax=*'
                    set value (string replace -- --syntax= '' $token)
                case -s --syntax
                    set value $next
                case '--*'
                case '-s*'
                    set value (string sub -s 3 -- $token)
            end
        end
    end
    printf '%s\n' $value
end

# True when the command line so far holds -d (with argument decode), or an option that shapes a
# listing, which -d refuses: --per-line, --decoder, --const.
function __offsetdb_given
    for token in (commandline -opc)[2..]
        if test $argv[1] = decode
            contains -- $token -d --decode; and return 0
        else if string match -qr -- '^(-c|--per-line|--decoder|--const)' $token
            return 0
        end
    end
    return 1
end

# Prints the lines of --list-targets of the program being completed, each with the syntaxes of
# its units, or after --decoder and --const, with those --const takes, which follow "; --const:".
function __offsetdb_targets
    set -l program (commandline -opc)[1]
    set -l units '$1$2'
    set -l tokens (commandline -opc)
    if contains -- --decoder $tokens; and contains -- --const $tokens
        set units '$1$4'
    end
    begin
        command $program --list-targets 2>/dev/null; or command offsetdb --list-targets 2>/dev/null
    end | string replace -r -- '^([^:]*:)([^;]*)(; --const:(.*))?$' $units
end

# Prints the syntaxes of the processor given (all without one), each with the processors that
# have it.
function __offsetdb_syntaxes
    set -l cpu (__offsetdb_value cpu)
    set -l targets (__offsetdb_targets)
    set -l syntaxes
    for line in $targets
        set -l names (string split ' ' -- (string replace -ra '[(),:]' '' -- (string split -m1 : -- $line)[1]))
        if test -z "$cpu"; or contains -- $cpu $names
            set -a syntaxes (string split ' ' -- (string trim -- (string split -m1 : -- $line)[2]))
        end
    end
    for syntax in (printf '%s\n' $syntaxes | awk '!seen[$0]++')
        set -l with
        for line in $targets
            set -l parts (string split -m1 : -- $line)
            if contains -- $syntax (string split ' ' -- (string trim -- $parts[2]))
                set -a with (string split ' ' -- $parts[1])[1]
            end
        end
        printf '%s\tSyntax of %s\n' $syntax (string join ' ' -- $with)
    end
end

# Prints the names of the processors that have the syntax given (all without one), each with its
# syntaxes.
function __offsetdb_cpus
    set -l syntax (__offsetdb_value syntax)
    for line in (__offsetdb_targets)
        set -l parts (string split -m1 : -- $line)
        set -l syntaxes (string trim -- $parts[2])
        if test -z "$syntax"; or contains -- $syntax (string split ' ' -- $syntaxes)
            set -l names (string split ' ' -- (string replace -ra '[(),]' '' -- $parts[1]))
            printf '%s\tProcessor with %s\n' $names[1] $syntaxes
            for alias in $names[2..]
                printf '%s\tSame as %s, with %s\n' $alias $names[1] $syntaxes
            end
        end
    end
end

complete -c offsetdb -s o -l output -r -F -d 'Write to FILE, replacing it whole once all is written'
complete -c offsetdb -s n -l label -x -d 'Label the listing NAME'
complete -c offsetdb -s c -l per-line -x -n 'not __offsetdb_given decode' -d 'End a line after every Nth code'
# Each value line describes itself; the description given here is the option's.
complete -c offsetdb -s s -l syntax -x -a '(__offsetdb_syntaxes)' -d 'Write for the tools of SYNTAX'
complete -c offsetdb -l decoder -n 'not __offsetdb_given decode' -d 'Write a unit with a routine that decodes the codes'
complete -c offsetdb -l const -n 'not __offsetdb_given decode' -d 'Put the codes in read-only memory, with a routine that decodes them into a buffer'
complete -c offsetdb -l cpu -x -a '(__offsetdb_cpus)' -d 'Write the routine for processor NAME'
complete -c offsetdb -s d -l decode -n 'not __offsetdb_given decode; and not __offsetdb_given shape' -d 'Read a listing and write its bytes'
complete -c offsetdb -l list-targets -d 'Show the processors and the syntaxes of each, and exit'
complete -c offsetdb -l help -d 'Show the help and exit'
complete -c offsetdb -l version -d 'Show the version and exit'
