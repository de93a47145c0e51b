#!/usr/bin/env bash
# Plays the whole game with the autoplay player for a set of seeds, once buying
# nothing and once spending the coins in the shop, and prints per level how many
# battles were won and lost. Anyone can repeat a table with the same seeds.
#
#   tools/balance/balance.sh [BINARY] [SEEDS] [BATTLES]
#   tools/balance/balance.sh build/release/humanwall 20 60
set -eu
bin=${1:-build/release/humanwall}
seeds=${2:-20}
battles=${3:-60}
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # mode seed
    local mode=$1 seed=$2
    "$bin" --headless --autoplay --autoplay-shop "$mode" --battles "$battles" --seed "$seed" \
        --prefs "$work/$mode-$seed.sqlite3" 2>/dev/null | grep '^battle ' > "$work/$mode-$seed.txt" || true
}
export -f run
export bin battles work
for mode in none cheapest; do
    for s in $(seq 1 "$seeds"); do echo "$mode $s"; done
done | xargs -P "$jobs" -n 2 bash -c 'run "$0" "$1"'

printf '%-6s %-22s %-22s\n' level "buy nothing (won/lost)" "spend coins (won/lost)"
for level in $(seq 1 15); do
    row=$(printf '%-6s' "$level")
    for mode in none cheapest; do
        won=$(cat "$work"/$mode-*.txt | awk -v l="$level" '$4 == l && $5 == "victory"' | wc -l)
        lost=$(cat "$work"/$mode-*.txt | awk -v l="$level" '$4 == l && $5 == "defeat"' | wc -l)
        row="$row $(printf '%-22s' "$won / $lost")"
    done
    echo "$row"
done
for mode in none cheapest; do
    finished=$(for f in "$work"/$mode-*.txt; do awk '$4 == 15 && $5 == "victory" {print FILENAME; exit}' "$f"; done | wc -l)
    echo "$mode: $finished of $seeds runs won the last level within $battles battles"
done
