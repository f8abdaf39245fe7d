#!/usr/bin/env bash
# Screenshots of every screen the game shows, at the three window shapes the game is checked at,
# from a fresh data folder and a fixed seed, so two builds can be compared picture for picture.
#   scripts/screens.sh TESK OUTDIR            pictures of one build into OUTDIR/WxH/
#   scripts/screens.sh --compare TESK_A TESK_B  both builds, then `cmp` of every pair; exit 1 on a difference
set -euo pipefail

sizes=(540x960 1080x2400 1280x720)

# The visit: consent, welcome, start, tutorial, settings, leaderboard, the board before and after a few
# swipes, the quit question, then swipes (down and left, now and then right) until the game-over screen
# or a milestone comes, with a picture of each as it shows.
write_script() {
  local out=$1
  {
    echo "wait 2"; echo "shot $out/01-consent.png"
    echo "click ConsentAccept"; echo "wait 1"; echo "shot $out/02-welcome.png"
    echo "click WelcomeClose"; echo "wait 1"; echo "shot $out/03-start.png"
    echo "click StartHowToPlay"; echo "wait 1"; echo "shot $out/04-tutorial.png"
    echo "click TutoNext"; echo "wait 1"; echo "shot $out/05-tutorial-page2.png"
    echo "click TutoClose"; echo "wait 1"
    echo "click StartSettings"; echo "wait 1"; echo "shot $out/06-settings.png"
    echo "click SettingsContinue"; echo "wait 1"
    echo "click StartLeaderboard"; echo "wait 1"; echo "shot $out/07-leaderboard.png"
    echo "click LeaderboardClose"; echo "wait 1"
    echo "click PlayButton"; echo "wait 1.5"; echo "shot $out/08-board.png"
    for move in left down right down left up; do echo "swipe $move"; echo "wait 0.4"; done
    echo "shot $out/09-board-after-swipes.png"
    echo "key escape"; echo "wait 1"; echo "shot $out/10-start-continue.png"
    echo "key escape"; echo "wait 1"; echo "shot $out/11-quit.png"
    echo "click QuitCancel"; echo "wait 1"
    echo "click PlayButton"; echo "wait 1.5"
    for k in $(seq 1 60); do
      for move in down left down left; do echo "swipe $move"; echo "wait 0.3"; done
      if [ $((k % 3)) -eq 0 ]; then echo "swipe right"; echo "wait 0.3"; fi
      if [ $((k % 7)) -eq 0 ]; then echo "swipe up"; echo "wait 0.3"; fi
      if [ $((k % 20)) -eq 0 ]; then echo "shot $out/12-play-$k.png"; fi
    done
    echo "wait 1"; echo "shot $out/13-game-over.png"
    echo "click LostTakeBack"; echo "wait 1"; echo "shot $out/14-taken-back.png"
    echo "quit"
  } > "$out/visit.txt"
  # Then from a saved board with two 128s side by side: the milestone screen and the board after it.
  {
    echo "wait 5"; echo "click PlayButton"; echo "wait 1.5"; echo "shot $out/15-saved-board.png"
    echo "swipe left"; echo "wait 1.5"; echo "shot $out/16-milestone.png"
    echo "click MilestoneClose"; echo "wait 1"; echo "shot $out/17-after-milestone.png"
    echo "quit"
  } > "$out/milestone.txt"
}

# Two 128s in the bottom row of a 4x4 board, at a score such tiles can have made.
kMilestoneBoard="128-128-0-0-0-2-0-0-0-0-4-0-0-0-0-8-1400"

shoot() {
  local tesk=$1 dir=$2
  for size in "${sizes[@]}"; do
    local out="$dir/$size"
    rm -rf "$out"; mkdir -p "$out"
    write_script "$out"
    "$tesk" --headless --seed 1 --window "$size" --data-dir "$out/data" --script "$out/visit.txt" >"$out/log.txt" 2>&1
    cp -r "$out/data" "$out/data2"
    sqlite3 "$out/data2/prefs.sqlite3" \
      "UPDATE prefs SET value = json_set(value, '$.l.0', '$kMilestoneBoard') WHERE key = 'json_history'"
    "$tesk" --headless --seed 1 --window "$size" --data-dir "$out/data2" --script "$out/milestone.txt" >>"$out/log.txt" 2>&1
  done
}

if [ "${1:-}" = "--compare" ]; then
  a=$2 b=$3
  work=$(mktemp -d)
  shoot "$a" "$work/a"
  shoot "$b" "$work/b"
  differ=0 same=0
  for pic in "$work"/a/*/*.png; do
    other="$work/b/${pic#"$work"/a/}"
    if cmp -s "$pic" "$other"; then same=$((same + 1)); else differ=$((differ + 1)); echo "differs: ${pic#"$work"/a/}"; fi
  done
  echo "$same pictures identical, $differ differ (pictures in $work)"
  [ "$differ" -eq 0 ]
else
  shoot "$1" "$2"
fi
