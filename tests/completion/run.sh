#!/usr/bin/env bash
# The bash completions of packaging/completion against the programs built in BUILD: every command that
# `qdxtool --help` lists and every option each command's --help names is offered, the model names after
# `new`, and each command's files by extension; radiosim's and qdx71r's options likewise.
# Usage: run.sh BUILD
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
completions="$here/../../packaging/completion"
fail=0
# shellcheck source=/dev/null
source "$completions/qdxtool"
# shellcheck source=/dev/null
source "$completions/radiosim"
# shellcheck source=/dev/null
source "$completions/qdx71r"

# What completing LINE offers (the cursor at its end; a trailing blank starts a new word), one per line.
offered() {
  local line=$1 function=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect_offered() {
  local line=$1 function=$2 word=$3
  if ! offered "$line" "$function" | grep -qxF -- "$word"; then
    echo "'$line' does not offer $word (offers: $(offered "$line" "$function" | tr '\n' ' '))"
    fail=1
  fi
}

expect_exactly() {
  local line=$1 function=$2 expected=$3
  local got
  got=$(offered "$line" "$function" | tr '\n' ' ')
  if [[ $got != "$expected" ]]; then
    echo "'$line' offers '$got', not '$expected'"
    fail=1
  fi
}

# Every command of `qdxtool --help`, and every option in the usage line and option list of its --help.
tool="$build/qdxtool"
commands=$("$tool" --help | grep -oE '^(usage:)? +qdxtool [a-z]+' | awk '{print $NF}' | sort -u)
[[ -n $commands ]] || { echo "qdxtool --help lists no commands"; fail=1; }
for command in $commands; do
  expect_offered "qdxtool " _qdxtool "$command"
  options=$("$tool" "$command" --help | grep -E '^usage:|^  +-' | grep -oE '(^|[ [,])--?[a-z][a-z-]*' |
            grep -oE -- '--?[a-z][a-z-]*' | sort -u)
  for option in $options; do expect_offered "qdxtool $command -" _qdxtool "$option"; done
done

# The model names after new, as the help names them.
models=$("$tool" --help | sed -n 's/^MODEL is one of \(.*\)\.$/\1/p' | tr -d ',')
[[ -n $models ]] || { echo "qdxtool --help names no models"; fail=1; }
expect_exactly "qdxtool new " _qdxtool "$(printf '%s\n' $models | sort | tr '\n' ' ')"

# Files by what the command takes.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir FLEET
touch A.810 B.91S c.41s D.yaml E.csv F.txt G.pdf qdx.tmp
expect_exactly "qdxtool check " _qdxtool "A.810 B.91S FLEET c.41s qdx.tmp "
expect_exactly "qdxtool report " _qdxtool "A.810 FLEET qdx.tmp "
expect_exactly "qdxtool new 800 " _qdxtool "A.810 FLEET qdx.tmp "
expect_exactly "qdxtool write --port /dev/null " _qdxtool "A.810 D.yaml FLEET qdx.tmp "
expect_exactly "qdxtool import " _qdxtool "D.yaml FLEET "
expect_exactly "qdxtool import D.yaml " _qdxtool "A.810 FLEET qdx.tmp "
expect_exactly "qdxtool import --csv " _qdxtool "E.csv FLEET "
expect_exactly "qdxtool report A.810 --pdf " _qdxtool "FLEET G.pdf "
expect_exactly "qdxtool diff A.810 " _qdxtool "A.810 FLEET qdx.tmp "

# radiosim: every option of its --help; its model codes and memory files.
for option in $("$build/radiosim" --help | grep -oE '^  +--[a-z][a-z-]*' | sort -u); do
  expect_offered "radiosim -" _radiosim "$option"
done
expect_offered "radiosim --model " _radiosim M210B
expect_exactly "radiosim --image " _radiosim "A.810 FLEET "

# qdx71r and qdxprn: their two options.
for program in qdx71r qdxprn; do
  for option in $("$build/$program" --help | grep -oE '^  +--[a-z][a-z-]*' | sort -u); do
    expect_offered "$program -" _qdx71r "$option"
  done
done

[ $fail -eq 0 ] && echo "completion: every command, option, model and file kind is offered"
exit $fail
