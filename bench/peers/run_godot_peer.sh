#!/usr/bin/env bash
# Runs the Godot 3 belt peer (godot_belt/, headless godot3-server) and the
# project's twin (bench_peers, BM_BeltTwin) interleaved - peer, twin, peer,
# twin ... - at 50, 150, 500 and 2000 pieces, and prints per size the median
# time per frame of each, the median of the pair-by-pair ratios twin / peer
# with its spread, and both sides' work counters per 1000 frames (recycled
# pieces, cup entries, hammer strikes), which must agree.
# Installs Debian's godot3-server when it is missing (with sudo when not
# root). A benchmark, not a test: nothing runs it on its own.
#   bench/peers/run_godot_peer.sh [runs per size, default 7]
# BUILD names the build folder (default build/release; bench_peers is built
# there when missing).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-$root/build/release}"
runs="${1:-7}"

if ! command -v godot3-server > /dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends godot3-server
fi
if [ ! -x "$build/bench/bench_peers" ]; then
    cmake --build "$build" --target bench_peers
fi

peer_run() {  # pieces -> "us recycled cups strikes"
    godot3-server --path "$here/godot_belt" --fixed-fps 60 --disable-render-loop -- "pieces=$1" frames=1200 warm=120 \
        2> /dev/null | awk '/^peer /{for (i = 2; i <= NF; i++) {split($i, kv, "="); v[kv[1]] = kv[2]}
            print v["us_per_frame"], v["recycled"], v["cup_entries"], v["strikes"]}'
}
twin_run() {  # pieces -> "us recycled cups strikes"
    "$build/bench/bench_peers" --benchmark_filter="BM_BeltTwin/$1/" 2> /dev/null | awk '/^BM_BeltTwin/{
        t = $2; if ($3 == "ns") t /= 1000; if ($3 == "ms") t *= 1000
        for (i = 1; i <= NF; i++) {split($i, kv, "="); if (kv[2] != "") v[kv[1]] = kv[2]}
        print t, v["recycled"], v["cup_entries"], v["strikes"]}'
}
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf '%-7s %12s %12s %10s %16s   %s\n' pieces peer_us twin_us ratio "ratio min-max" \
    "work per 1000 frames, peer | twin (recycled cups strikes)"
for n in 50 150 500 2000; do
    peer_t=() twin_t=() ratios=()
    peer_work="" twin_work=""
    for ((r = 0; r < runs; r++)); do
        read -r pt pr pc ps < <(peer_run "$n")
        read -r tt tr tc ts < <(twin_run "$n")
        peer_t+=("$pt") twin_t+=("$tt")
        ratios+=("$(awk -v a="$tt" -v b="$pt" 'BEGIN {printf "%.4f", a / b}')")
        peer_work="$pr $pc $ps" twin_work="$tr $tc $ts"
    done
    pm=$(printf '%s\n' "${peer_t[@]}" | median)
    tm=$(printf '%s\n' "${twin_t[@]}" | median)
    rm=$(printf '%s\n' "${ratios[@]}" | median)
    rmin=$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)
    rmax=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)
    printf '%-7s %12.2f %12.2f %10.4f %16s   %s | %s\n' "$n" "$pm" "$tm" "$rm" "$rmin-$rmax" "$peer_work" "$twin_work"
done
