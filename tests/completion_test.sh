#!/usr/bin/env bash
# The bash completion (completion/karvelo): its function called as bash
# calls it, with COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as
# readline sets them for a line and a cursor, the program on PATH being the
# one just built. Usage: completion_test.sh KARVELO SOURCE_DIR
set -u
karvelo=$1 source_dir=$2
main=/usr/share/bash-completion/bash_completion
if [[ ! -r $main ]]; then
    echo "FAIL: $main missing: bash-completion is not installed (scripts/deps.sh installs it)"
    exit 1
fi
export LC_ALL=C
BASH_COMPLETION_USER_FILE=/dev/null
# shellcheck source=/dev/null
source "$main"
# shellcheck source=../completion/karvelo
source "$source_dir/completion/karvelo"
PATH=$(dirname "$karvelo"):$PATH

# compopt works only in a completion bash itself started: what is asked of
# it is kept here instead.
compopt() { asked+=" $*"; }

# COMP_WORDS and COMP_CWORD for LINE with the cursor at POINT: words end at
# blanks, and "=" and ":" (in COMP_WORDBREAKS) are words of their own; the
# cursor's word is the one it ends or stands in, else a new empty one.
split_line() {
    local line=$1 point=$2 i c word="" start=0
    local -a starts=() ends=()
    COMP_WORDS=()
    for ((i = 0; i <= ${#line}; i++)); do
        c=${line:i:1}
        if [[ $i -eq ${#line} || $c == [[:space:]=:] ]]; then
            if [[ $word ]]; then COMP_WORDS+=("$word") starts+=("$start") ends+=("$i"); fi
            word=""
            if [[ $c == [=:] ]]; then COMP_WORDS+=("$c") starts+=("$i") ends+=("$((i + 1))"); fi
        else
            [[ $word ]] || start=$i
            word+=$c
        fi
    done
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        if ((starts[i] < point && point <= ends[i])); then
            COMP_CWORD=$i
            return
        fi
        if ((starts[i] >= point)); then
            COMP_WORDS=("${COMP_WORDS[@]:0:i}" "" "${COMP_WORDS[@]:i}")
            COMP_CWORD=$i
            return
        fi
    done
    COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

failures=0
# check BEFORE AFTER EXPECTED [nospace]: completing with the cursor after
# BEFORE (AFTER follows it) offers EXPECTED (in any order), and
# asks for no blank after a completion exactly when "nospace" is given.
check() {
    local before=$1 after=$2 space=${4-} expected
    expected=$(printf '%s\n' $3 | sort | paste -sd ' ')
    COMP_LINE=$before$after
    COMP_POINT=${#before}
    split_line "$COMP_LINE" "$COMP_POINT"
    COMPREPLY=()
    asked=""
    _karvelo karvelo "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    local nospace=""
    [[ $asked == *nospace* ]] && nospace=nospace
    if [[ $got != "$expected" || $nospace != "$space" ]]; then
        printf 'FAIL: "%s|%s"\n  expected: [%s] %s\n  got:      [%s] %s\n' \
            "$before" "$after" "$expected" "$space" "$got" "$nospace"
        failures=$((failures + 1))
    fi
}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
cp "$source_dir/examples/customer.dbf" CUSTOMER.DBF
cp "$source_dir/examples/phones.dbf" cities.dbf
cp "$source_dir/examples/parts.dbf" Old.Dbf
echo notes >notes.txt
mkdir sub
cp "$source_dir/examples/parts.dbf" sub/inner.DBF
mkfifo sub/pipe.dbf

# Options: "=" and no blank after one that takes a value; one already given
# is not offered again; after "--" only tables.
check 'karvelo --fi' '' '--fields=' nospace
check 'karvelo --f' '' '--fields= --force --format=' nospace
check 'karvelo --for' '' '--force --format='
check 'karvelo --form' '' '--format=' nospace
check 'karvelo --v' '' '--values --version'
check 'karvelo --codepage=auto --c' '' '--check'
check 'karvelo --force' '' '--force'
check 'karvelo -- --c' '' ''

# Code pages: auto and names as FROM, names after the ":" as TO.
check 'karvelo --codepage=' '' "auto $_karvelo_code_pages"
check 'karvelo --codepage=a' '' 'auto'
check 'karvelo --codepage=125' '' '1250 1251 1252 1253 1254 1255 1256 1257'
check 'karvelo --codepage=auto:85' '' '850 852 857'
check 'karvelo --codepage=1252:U' '' 'UTF-8'
check 'karvelo --codepage=1252:a' '' ''

# The formats after --format=.
check 'karvelo --format=' '' 'rec csv'
check 'karvelo --format=c' '' 'csv'

# Field names of the table on the line, before or after the cursor, named as
# the program takes it (any case, .DBF added); those listed are not offered.
check 'karvelo CUSTOMER.DBF --fields=' '' 'ACTIVE AMOUNT CITY NAME SINCE STREET VISITS ZIP' nospace
check 'karvelo --fields=NAME,C' ' customer' 'NAME,CITY' nospace
check 'karvelo --fields=street,s' ' ./Customer' 'street,SINCE' nospace
check 'karvelo --fields=' '' ''
check 'karvelo --fields=' ' nosuch' ''
# A FIFO is not read: its bytes are the conversion's.
check 'karvelo --fields=' ' sub/pipe.dbf' ''

# Tables (.dbf in any case) and folders; any file after --output=.
check 'karvelo ' '' 'CUSTOMER.DBF Old.Dbf cities.dbf sub'
check 'karvelo --values c' '' 'cities.dbf'
check 'karvelo --fields ' '' 'CUSTOMER.DBF Old.Dbf cities.dbf sub'
check 'karvelo sub/' '' 'sub/inner.DBF sub/pipe.dbf'
check 'karvelo --output=' '' 'CUSTOMER.DBF Old.Dbf cities.dbf notes.txt sub'

if ((failures)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "all completion cases passed"
