#!/usr/bin/env bash
# Drives the bash completion of trawlix-cli the way bash does on <Tab>, with and without the
# bash-completion package's helpers, in a folder of awkward file names.
# Usage: completion_test.sh PATH-TO-COMPLETION-SCRIPT
set -uo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch "my site.tlx" "it's here.tlx" 'dollar $HOME.tlx' "plain.tlx" "notes.txt" "my.ini"
mkdir "a folder" "another"
failures=0

# complete WORDS...: the candidates, one a line, sorted, for the last word of WORDS.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _trawlix_cli trawlix-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local what=$1 expected=$2
    shift 2
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAIL ($what) ${*}: expected [$expected], got [$got]"
        failures=$((failures + 1))
    fi
}

run_cases() {
    local mode=$1
    expect "$mode" "my site.tlx" trawlix-cli --open "my"
    expect "$mode" "it's here.tlx" trawlix-cli --save "it"
    expect "$mode" 'dollar $HOME.tlx' trawlix-cli --open "dol"
    expect "$mode" "a folder" trawlix-cli --folder "a "
    expect "$mode" "my.ini" trawlix-cli --settings "my"
    expect "$mode" $'0\n1\n2' trawlix-cli --area ""
    expect "$mode" "--open" trawlix-cli --op
    registered=$(complete -p trawlix-cli)
    case "$registered" in
        *"-o filenames"*"-F _trawlix_cli"*) ;;
        *) echo "FAIL ($mode) registration: $registered"; failures=$((failures + 1)) ;;
    esac
}

(
    # shellcheck source=/dev/null
    source "$script"
    run_cases "plain bash"
    exit "$failures"
) || failures=$((failures + $?))

if [ -f /usr/share/bash-completion/bash_completion ]; then
    (
        # shellcheck source=/dev/null
        source /usr/share/bash-completion/bash_completion
        # shellcheck source=/dev/null
        source "$script"
        run_cases "bash-completion"
        exit "$failures"
    ) || failures=$((failures + $?))
else
    echo "bash-completion is not installed: only plain bash was tried"
fi

[ "$failures" -eq 0 ] && echo "completion: all cases passed"
exit "$failures"
