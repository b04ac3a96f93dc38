#!/usr/bin/env bash
# Headless runs whose outputs must not change when code is only moved or restructured: the screen
# tour of bench_session_memory (screenshots, dump, log) and each level opened with --level N, beats
# dropped on the stage, audio recorded, screenshots and a dump taken; then a mix opened and
# rendered from the command line.
#   bench/identical_runs.sh BUILD_DIR OUT_DIR          make the runs
#   bench/identical_runs.sh --compare DIR_A DIR_B      cmp every file of A with B
set -euo pipefail

if [[ "${1:-}" == "--compare" ]]; then
    a=$2 b=$3 diff=0 n=0
    while IFS= read -r f; do
        n=$((n + 1))
        if ! cmp -s "$a/$f" "$b/$f"; then echo "differs: $f"; diff=1; fi
    done < <(cd "$a" && find . -type f | sort)
    [[ $(cd "$a" && find . -type f | wc -l) == $(cd "$b" && find . -type f | wc -l) ]] \
        || { echo "the two runs hold different files"; diff=1; }
    [[ $diff == 0 ]] && echo "identical: $n files"
    exit $diff
fi

build=$(realpath "$1")
out=$(realpath -m "$2")
bin="$build/looproom"
levels=${LEVELS:-8}
rm -rf "$out" && mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The tour, generated exactly as bench_session_memory.cpp writes it.
python3 - "$out/tour/script.txt" <<'PY'
import sys, os
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
L = "Main/Canvas/ListLevel/Container"
rows = ["Row1/Level1", "Row1/Level2", "Row2/Level3", "Row2/Level4", "Row3/Level5", "Row3/Level6", "Row4/Level7", "Row4/Level8"]
f = lambda x: "%.6f" % x  # std::to_string(double)
s = ("at 1 screenshot loading.png\nat 7.7 screenshot room1.png\nat 8 tap-object Main/RoomPopup/UI/TopBar/Right\n"
     "at 8.7 screenshot room2.png\nat 9 tap-object Main/RoomPopup/UI/TopBar/Right\nat 9.7 screenshot room3.png\n"
     "at 10 tap-object Main/RoomPopup/UI/TopBar/Shop\nat 11 screenshot shop.png\n"
     "at 11.5 tap-object Main/Canvas/RoomShopPopup/Panel/Close\nat 12 tap-object Main/RoomPopup/UI/TopBar/Close\n"
     "at 13.5 screenshot list.png\nat 14 tap-object " + L + "/Top/Settings\nat 14.8 screenshot settings.png\n"
     "at 15 tap-object " + L + "/Top/Settings\n")
t = 16.0
for n in range(1, 9):
    lv = "Main/Canvas/LevelRoot/Level_%d" % n
    at = lambda dt: "at " + f(t + dt) + " "
    if n >= 5:
        s += at(0) + "down 540 1500\n" + at(0.05) + "move 540 1000\n" + at(0.1) + "move 540 500\n" + at(0.12) + "up 540 500\n"
        t += 1.5
        if n <= 6:
            s += at(0) + "down 540 700\n"
            for i in range(1, 21):
                s += at(0.05 * i) + "move 540 %d\n" % (700 + 20 * i)
            s += at(1.4) + "up 540 1100\n"
            t += 2
    s += at(0) + "tap-object " + L + "/List/Viewport/Content/" + rows[n - 1] + "\n"
    if n == 6:
        s += at(1.2) + "screenshot rate.png\n" + at(3) + "tap-object Main/Canvas/RatePopup/Body/Close\n"
        t += 2
    s += at(1.5) + "screenshot level%d.png\n" % n
    for b in range(1, 4):
        s += at(1.5 + 0.6 * b) + "drag-object %s/Tray/Beat0%d %s/Stage/Slot0%d 0.3\n" % (lv, b, lv, b)
    s += at(4) + "screenshot level%d_dancing.png\n" % n + at(4.5) + "tap-object Main/Canvas/GamePlay/Top/Back\n"
    t += 6
s += "at " + f(t + 0.5) + " screenshot list_again.png\nat " + f(t + 1) + " dump state.json\nat " + f(t + 1.5) + " quit\n"
open(sys.argv[1], "w").write(s)
PY
(cd "$out/tour" && "$bin" --headless --seed 7 --data-dir data --script script.txt --log run.log \
    --record-audio tour.wav > stdout.log 2>&1) || { echo "tour failed, see $out/tour"; exit 1; }

# Every level: four beats placed one after another (the fourth muted by a second tap on its slot
# is left out: a plain placement is what every level has), then the loop heard for a while.
for n in $(seq 1 "$levels"); do
    d="$out/level$n" && mkdir -p "$d"
    lv="Main/Canvas/LevelRoot/Level_$n"
    {
        echo "at 2 screenshot start.png"
        for b in 1 2 3 4; do echo "at $((2 + b)) drag-object $lv/Tray/Beat0$b $lv/Stage/Slot0$b 0.3"; done
        echo "at 8 screenshot placed.png"
        echo "at 12 screenshot playing.png"
        echo "at 12 dump state.json"
        echo "at 14 quit"
    } > "$d/script.txt"
    (cd "$d" && "$bin" --headless --seed 7 --data-dir data --level "$n" --script script.txt --log run.log \
        --record-audio mix.wav > stdout.log 2>&1) || { echo "level $n failed, see $d"; exit 1; }
done
# The launch paths: a mix file and a damaged link opened at the start (screenshots and audio of the
# replay, the refusal on the level list), the same file as a square video's replay, and rendered.
d="$out/mixes" && mkdir -p "$d"
cat > "$d/groove.mix.json" <<'MIX'
{"format": "looproom-mix", "version": 1, "name": "First groove", "level": 1, "created": "2026-01-01T12:00:00Z",
 "countIn": [],
 "loops": [{"slots": "1 - - - - -"}, {"slots": "1 2 - - - -"},
           {"slots": "1 2 3 - - -", "changes": [{"at": 88200, "slots": "1 2m 3 - - -"}]},
           {"slots": "1m 2m 3m 4 - -", "solo": 4}]}
MIX
printf 'at 4 screenshot s4.png\nat 9 screenshot s9.png\nat 14 dump state.json\nat 16 quit\n' > "$d/script.txt"
for run in "open:--open-mix groove.mix.json" "square:--open-mix groove.mix.json --video-shape square" \
           "refused:--open-mix #mix=AAAA"; do
    name=${run%%:*} && mkdir -p "$d/$name"
    (cd "$d" && "$bin" --headless --seed 7 --data-dir "$name/data" --script script.txt --log "$name/run.log" \
        --record-audio "$name/mix.wav" ${run#*:} > "$name/stdout.log" 2>&1) || { echo "mix run $name failed"; exit 1; }
    for f in s4.png s9.png state.json; do mv "$d/$f" "$d/$name/$f"; done
done
(cd "$d" && "$bin" --seed 7 --render-mix groove.mix.json --out render.wav > render.log 2>&1) || { echo "render failed"; exit 1; }
# The data folders hold timestamps of the wall clock; the outputs above are what must match.
find "$out" -type d -name data -prune -exec rm -rf {} +
echo "runs in $out"
