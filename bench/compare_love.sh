#!/usr/bin/env bash
# Our sprite benchmark against LÖVE 11.4 doing the same work, on the same machine in one run, alternating
# the two programs so that the machine's load falls on both alike:
#   bench_sprites --mode ordinary   vs  LÖVE, one draw call per sprite (MODE=each)
#   bench_sprites --mode optimized  vs  LÖVE, one SpriteBatch (MODE=batch)
# for each sprite count, several rounds, once per llvmpipe thread setting (the same LP_NUM_THREADS for
# both programs). Prints every figure, the median per case, the ratio ours / LÖVE per case, the world
# step's cost per character at several counts (bench_sprites --step-only), and the load average at the
# start and the end.
#
# It builds nothing: build bench_sprites first (cmake --build build --target bench_sprites) or name the
# binary in BENCH_SPRITES. LÖVE's side is the peer script ../shared/peers/love-sprites/run.sh beside the
# repository (found from a git worktree too, or named in LOVE_SPRITES_DIR); it apt-installs the `love`
# package when it is missing. Headless: SDL's offscreen driver on Mesa's llvmpipe.
#
# Settings (environment):
#   BENCH_SPRITES     the bench binary (default: build/bench/bench_sprites, then build-*/bench/...)
#   LOVE_SPRITES_DIR  the folder holding run.sh (default: <repo>/../shared/peers/love-sprites)
#   COUNTS            sprite counts (default "1000 6000 20000")
#   ROUNDS            rounds per case (default 3)
#   FRAMES            frames per run (default 300)
#   THREADS           llvmpipe thread settings; "default" leaves LP_NUM_THREADS unset (default "1 default")
#   STEP_COUNTS       counts for the step-only cost per character (default "1000 6000 20000 40000";
#                     empty skips it)
#
# Example: COUNTS="1000 20000" ROUNDS=5 bench/compare_love.sh
set -u

repo=$(cd "$(dirname "$0")/.." && pwd)

fail() {
    echo "compare_love.sh: $*" >&2
    exit 1
}

# ---- the programs -----------------------------------------------------------------------------------------
bench=${BENCH_SPRITES:-}
if [ -z "$bench" ]; then
    for candidate in "$repo"/build/bench/bench_sprites "$repo"/build-*/bench/bench_sprites; do
        if [ -x "$candidate" ]; then
            bench=$candidate
            break
        fi
    done
fi
[ -n "$bench" ] && [ -x "$bench" ] ||
    fail "no bench_sprites binary: build it (cmake --build build --target bench_sprites) or set BENCH_SPRITES"

peers=${LOVE_SPRITES_DIR:-}
if [ -z "$peers" ]; then
    peers=$repo/../shared/peers/love-sprites
    if [ ! -x "$peers/run.sh" ]; then
        # In a git worktree the shared folder sits beside the main checkout.
        common=$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
        [ -n "$common" ] && peers=$(dirname "$common")/../shared/peers/love-sprites
    fi
fi
run_love=$peers/run.sh
[ -x "$run_love" ] || fail "LÖVE's script not found at $run_love (set LOVE_SPRITES_DIR to the folder holding run.sh)"

counts=${COUNTS:-"1000 6000 20000"}
rounds=${ROUNDS:-3}
frames=${FRAMES:-300}
threads_list=${THREADS:-"1 default"}
step_counts=${STEP_COUNTS-"1000 6000 20000 40000"}

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

if ! command -v love >/dev/null; then
    echo "installing LÖVE through $run_love"
    "$run_love" 10 each 2 >/dev/null || fail "LÖVE could not be installed or run"
fi

# ---- helpers ----------------------------------------------------------------------------------------------
# The median of the numbers given.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan"; exit }
        if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0 && a != "nan") printf "%.2f", a / b; else print "n/a" }'
}

# Runs with LP_NUM_THREADS set as asked ("default": unset).
with_threads() {
    local t=$1
    shift
    if [ "$t" = default ]; then
        env -u LP_NUM_THREADS "$@"
    else
        LP_NUM_THREADS=$t "$@"
    fi
}

# Our fps: the last line "fps <value>".
ours() {
    local t=$1 n=$2 mode=$3 out
    out=$(with_threads "$t" "$bench" --count "$n" --frames "$frames" --mode "$mode" --split-frames 0 2>&1)
    printf '%s\n' "$out" | tail -n 1 | awk '$1 == "fps" { print $2; ok = 1 } END { if (!ok) print "nan" }'
}

# LÖVE's fps: "love MODE N=.. frames=.. fps=..".
love_fps() {
    local t=$1 n=$2 mode=$3 out
    out=$(with_threads "$t" "$run_love" "$n" "$mode" "$frames" 2>&1)
    printf '%s\n' "$out" | sed -n 's/.*fps=\([0-9.]*\).*/\1/p' | tail -n 1 | grep . || echo nan
}

# ---- the run ----------------------------------------------------------------------------------------------
echo "bench: $bench"
echo "LÖVE:  $run_love ($(love --version 2>/dev/null | head -n 1))"
echo "counts: $counts; rounds: $rounds; frames: $frames; LP_NUM_THREADS: $threads_list"
echo "load at start: $(uptime)"

declare -A figures
cases="ordinary:each optimized:batch"
for t in $threads_list; do
    for n in $counts; do
        for r in $(seq 1 "$rounds"); do
            for c in $cases; do
                mode=${c%%:*}
                peer=${c##*:}
                a=$(ours "$t" "$n" "$mode")
                b=$(love_fps "$t" "$n" "$peer")
                figures["$t|$n|$mode"]+="$a "
                figures["$t|$n|$peer"]+="$b "
                printf 'LP_NUM_THREADS=%-7s N=%-6s round %d: ours %-9s %8s fps   LÖVE %-5s %8s fps\n' \
                    "$t" "$n" "$r" "$mode" "$a" "$peer" "$b"
            done
        done
    done
done

echo
echo "medians of $rounds rounds (fps) and ratio ours / LÖVE:"
printf '%-8s %-7s %-16s %10s %10s %7s\n' threads N case ours LÖVE ratio
for t in $threads_list; do
    for n in $counts; do
        for c in $cases; do
            mode=${c%%:*}
            peer=${c##*:}
            # shellcheck disable=SC2086
            a=$(median ${figures["$t|$n|$mode"]})
            # shellcheck disable=SC2086
            b=$(median ${figures["$t|$n|$peer"]})
            printf '%-8s %-7s %-16s %10s %10s %7s\n' "$t" "$n" "$mode/$peer" "$a" "$b" "$(ratio "$a" "$b")"
        done
    done
done

if [ -n "$step_counts" ]; then
    echo
    echo "world step alone (bench_sprites --step-only, ordinary), median of $rounds runs:"
    first=""
    for n in $step_counts; do
        values=""
        for r in $(seq 1 "$rounds"); do
            v=$("$bench" --step-only --count "$n" --frames "$frames" 2>&1 |
                sed -n 's/.* \([0-9.]*\) ns\/character.*/\1/p')
            values+="${v:-nan} "
        done
        # shellcheck disable=SC2086
        m=$(median $values)
        [ -z "$first" ] && first=$m
        printf 'N=%-6s %8s ns/character (runs: %s)  x%s of N=%s\n' "$n" "$m" "${values% }" \
            "$(ratio "$m" "$first")" "${step_counts%% *}"
    done
fi

echo
echo "load at end: $(uptime)"
