#!/usr/bin/env bash
# scripts/screens.sh [BUILD_DIR]: screenshots of every screen of the compiled course at
# 1280 x 720 and 1920 x 1080, drawn by the application's renderer offscreen, into
# BUILD_DIR/screens/ (names: SCREEN-WIDTHxHEIGHT.png).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$build/screens
mkdir -p "$out"

# Each screen: a name and the course-sim commands that lead to it from a fresh start.
screens=(
  "opening|tick 19"
  "main|tick 210"
  "focus-ring|tick 210
key tab
key tab
key tab"
  "lesson-4-narrator|tick 210
click l1/lesson4
tick 10"
  "lesson-5-hotel-office|tick 210
click l1/lesson5
tick 10"
  "lesson-10-city|tick 210
click l1/lesson10
tick 10"
  "about|tick 210
click about
tick 30"
  "quiz-long-entry|tick 210
click quizee
tick 30
focus quizehome/levelqiz/input_txt1
type a much longer answer than the field has room for, typed on and on"
  "quiz-page-11|tick 210
click quizee
tick 30
$(for i in $(seq 10); do echo 'click quizehome/levelqiz/nextp'; done)"
  "grammar-topic|tick 210
click a1
tick 380
click grammar/grammer/movieClip_6/but6/button_6
tick 30"
  "read-along-line|tick 210
click l1/lesson2
tick 40"
  "read-along-orange|tick 210
click l1/lesson2
click color
click orangecolor
tick 40"
  "grammar-caption|tick 210
click a1
tick 380
click grammar/grammer/movieClip_6/but6/button_6
tick 30
click grammar/grammer/stageg/stageg1/gramar1/startg
tick 50"
  "grammar-turn|tick 210
click a1
tick 380
click grammar/grammer/movieClip_5/but1/button_5
tick 30
click grammar/grammer/stageg/stageg2/gramar2/startg
tick 950"
  "recorder|tick 210
click record
tick 30"
  "recorder-no-microphone|tick 210
mic none
click record
tick 30
click Recordd/rec_btn
tick 12"
  "recorder-playing|tick 210
click record
tick 30
click Recordd/rec_btn
tick 24
click Recordd/rec_btn
click Recordd/play_btn
tick 2"
  "vocabulary|tick 210
click l1/lesson3
click vocabulary
tick 40"
)

for entry in "${screens[@]}"; do
  name=${entry%%|*}
  steps=${entry#*|}
  {
    echo "$steps"
    echo "screenshot $out/$name-1280x720.png"
    echo "screenshot $out/$name-1920x1080.png 1920 1080"
  } | "$build/bin/course-sim" --course "$build/course"
  echo "$out/$name-1280x720.png $out/$name-1920x1080.png"
done
