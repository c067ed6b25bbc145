#!/usr/bin/env bash
# The shell completions made by the build, checked in each shell (run by ctest):
#   bash BUILD   the completion function, with bash-completion and without it,
#                on command lines split as readline splits them
#   zsh BUILD    the function loads through compinit, and Tab in an
#                interactive zsh (under tmux) completes
#   fish BUILD   the script loads and `complete -C` completes
# Each case is a command line, ' -> ' and what must be offered for its last
# word, separated by '|'. Exit 77 (skipped) when the shell is not installed.
set -euo pipefail
mode=$1
scripts=$(cd "$2" && pwd)/data/completions
[ -d "$scripts" ] || { echo "no completions in $2 (build first)"; exit 1; }

# Files to complete, and a command substitution that must never run.
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
cd "$fixture"
touch 'my shot.png' out.gif
mkdir dir
status=0
check() {  # LINE WANT GOT
  if [ "$3" != "$2" ]; then
    echo "'$1': offered '$3', want '$2'"
    status=1
  fi
}
check_nothing_ran() {
  if [ -e pwned ]; then
    echo "a completion ran text from the command line"
    status=1
  fi
}

case $mode in
  bash)
    bash_completion=/usr/share/bash-completion/bash_completion
    [ -r $bash_completion ] || { echo "bash-completion is not installed"; exit 77; }
    # Sourced in a child bash: prints what the function offers, joined by '|'.
    # COMP_WORDS is split as readline splits it: at blanks, and at = and :
    # (each a word of its own); the last word is the one completed.
    offered() {  # WITH_BASH_COMPLETION LINE
      bash --norc --noprofile -c '
        [ "$1" = yes ] && source "$2"
        source "$3"
        line=$4
        COMP_LINE=$line
        COMP_POINT=${#line}
        COMP_WORDS=()
        word=
        for ((i = 0; i < ${#line}; i++)); do
          c=${line:i:1}
          case $c in
            " ") [ -n "$word" ] && COMP_WORDS+=("$word"); word= ;;
            = | :) [ -n "$word" ] && COMP_WORDS+=("$word"); COMP_WORDS+=("$c"); word= ;;
            *) word+=$c ;;
          esac
        done
        [[ -n $word || $line == *" " ]] && COMP_WORDS+=("$word")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _tavorin
        (IFS="|"; printf "%s" "${COMPREPLY[*]}")
      ' bash "$1" $bash_completion "$scripts/bash/tavorin" "$2"
    }
    cases=(
      'tavorin --fro -> --frontend'
      'tavorin --fr -> --frames|--frontend'
      'tavorin --frontend  -> window|terminal|web|headless'
      'tavorin --frontend=te -> terminal'
      'tavorin --adapter e -> ega'
      'tavorin --headless --sh -> --shot|--shot-scaled'
      'tavorin --record o -> out.gif'
      'tavorin --wav d -> dir'
      'tavorin --shot 5:my -> my shot.png'
      'tavorin --shot=12:o -> out.gif'
      'tavorin --shot o -> '
      'tavorin --frames  -> '
      'tavorin --frontend `touch pwned` -> '
      'tavorin --shot 5:`touch pwned` -> '
    )
    for c in "${cases[@]}"; do
      line=${c%% -> *}
      check "$line" "${c#* -> }" "$(offered yes "$line")"
    done
    # Sourced by hand without bash-completion: whole words still complete.
    for c in 'tavorin --fro -> --frontend' 'tavorin --frontend  -> window|terminal|web|headless' 'tavorin --record o -> out.gif'; do
      line=${c%% -> *}
      check "$line (without bash-completion)" "${c#* -> }" "$(offered no "$line")"
    done
    check_nothing_ran
    ;;
  zsh)
    command -v zsh >/dev/null || { echo "zsh is not installed"; exit 77; }
    export ZDOTDIR=$fixture/zdotdir
    mkdir "$ZDOTDIR"
    cat >"$ZDOTDIR/.zshrc" <<EOF
PS1='%% '
fpath=("$scripts/zsh" \$fpath)
autoload -Uz compinit && compinit -u -d "$ZDOTDIR/.zcompdump"
EOF
    # compinit reads the #compdef line; autoload +X parses the function.
    zsh -i -c '[[ $_comps[tavorin] == _tavorin ]] || { echo "compinit did not take _tavorin for tavorin"; exit 1; }
      autoload +X _tavorin' </dev/null
    command -v tmux >/dev/null || { echo "tmux is not installed: Tab is not tried"; exit 0; }
    socket=tavorin-zsh-$$
    tmux -L "$socket" -f /dev/null new-session -d -x 120 -y 20 -c "$fixture" zsh -i
    trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$fixture"' EXIT
    # The line after Tab, once zsh has put it there.
    after_tab() {  # TYPED WANT
      tmux -L "$socket" send-keys -l "$1"
      tmux -L "$socket" send-keys Tab
      local line=
      for _ in $(seq 50); do
        line=$(tmux -L "$socket" capture-pane -p | grep '^% ' | tail -1)
        [ "$line" = "% $2" ] && break
        sleep 0.1
      done
      tmux -L "$socket" send-keys C-u C-l
      sleep 0.2
      check "$1" "% $2" "$line"
    }
    for _ in $(seq 50); do
      tmux -L "$socket" capture-pane -p | grep -q '^%' && break
      sleep 0.1
    done
    after_tab 'tavorin --fro' 'tavorin --frontend='
    after_tab 'tavorin --frontend h' 'tavorin --frontend headless'
    after_tab 'tavorin --shot 5:my' 'tavorin --shot 5:my\ shot.png'
    after_tab 'tavorin --record o' 'tavorin --record out.gif'
    check_nothing_ran
    ;;
  fish)
    command -v fish >/dev/null || { echo "fish is not installed"; exit 77; }
    offered() {  # LINE: the candidates, without their descriptions
      fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$scripts/fish/tavorin.fish" "$1" |
        cut -f1 | paste -sd'|'
    }
    cases=(
      'tavorin --fro -> --frontend'
      'tavorin --frontend  -> headless|terminal|web|window'
      'tavorin --frontend=t -> --frontend=terminal'
      'tavorin --term-graphics 2 -> 256'
      'tavorin --record o -> out.gif'
      'tavorin --shot 5:my -> 5:my shot.png'
      'tavorin --shot o -> '
      'tavorin --frames  -> '
      'tavorin o -> '
      'tavorin --shot 5:`touch pwned` -> '
    )
    for c in "${cases[@]}"; do
      line=${c%% -> *}
      check "$line" "${c#* -> }" "$(offered "$line")"
    done
    check_nothing_ran
    ;;
  *)
    echo "usage: $0 bash|zsh|fish BUILD" >&2
    exit 2
    ;;
esac
exit $status
