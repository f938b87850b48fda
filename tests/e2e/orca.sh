#!/usr/bin/env bash
# What a screen reader says, heard through Orca itself on the test's own D-Bus session, its
# speech read from its debug log (no sound device needed): Tab into the panel names it, the
# corner and where it is, and says the panel's description once; each arrow key says the
# new place, and a key held down says only places the corner had, in the order it had them,
# ending where it stopped; Tab and Shift+Tab between corners say the corner and its place;
# Reset says that the corners are back, with the selected one's place. Each step waits for
# its words in the log; a sentence is heard when it holds each of the words given, in
# whatever order this Orca speaks them (Orca 43 says "リセット push button." and "左上の角
# 214, 141 spin button.", Orca 48 "リセット button." and "左上の角 spin button 214, 141.").
# Orca runs once for a user, so where another one runs for this user the test is skipped
# (77). Usage, in an X server and a D-Bus session: orca.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
orca=""
# Orca takes its time over SIGTERM; nothing of it needs keeping.
trap '[ -n "$orca" ] && kill -KILL "$orca" 2>/dev/null; kill $(jobs -p) 2>/dev/null; wait; rm -rf "$work"' EXIT
if pgrep -u "$(id -u)" -x orca > /dev/null; then
  echo "SKIP: another Orca runs for this user, and Orca runs once for a user"
  exit 77
fi
# Orca's settings, and those of the desktop's services it starts, in folders of the test's own.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Orca speaks through speech-dispatcher, whose espeak-ng module (which Debian installs with
# Orca) waits for a sound device that a test machine need not have: here it refuses to
# start, and what Orca says is read from its log alone.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
echo DisableAutoSpawn > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
log=$work/orca.log
fail() { echo "FAIL: $*"; echo "Orca said:"; spoken 0 | sed 's/^/  /'; exit 1; }
# What Orca has said since line $1 of its log, a line a sentence.
spoken() { tail -n +"$(($1 + 1))" "$log" 2>/dev/null | tr -d '\r' | sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)' *{.*/\1/p"; }
lines() { wc -l < "$log"; }
# Whether one of the sentences on standard input holds every word of $1 ("|" between words).
holds() {
  awk -v words="$1" 'BEGIN { n = split(words, w, "|") } { all = 1; for (i = 1; i <= n; ++i) if (!index($0, w[i])) all = 0; if (all) found = 1 } END { exit !found }'
}
# Waits until Orca has said, since line $1, a sentence holding every word of $2, for $3
# seconds at most (30 unless given).
hear() {
  local deadline=$(($(date +%s%N) + ${3:-30} * 1000000000))
  until spoken "$1" | holds "$2"; do
    kill -0 "$orca" 2>/dev/null || fail "Orca ended"
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "Orca did not say \"${2//|/ … }\" within ${3:-30} s"
    sleep 0.1
  done
}
# Presses keys, then waits for each expected sentence in turn.
step() {
  local keys=$1 from
  shift
  from=$(lines)
  xdotool key --delay 30 $keys
  for sentence in "$@"; do hear "$from" "$sentence"; done
  echo "$keys:"
  # Less Orca's echo of the keys themselves.
  spoken "$from" | grep -v ' $' | sed 's/^/  /'
}
# The places spoken since line $1, one a line, as "x, y".
places() { spoken "$1" | grep -oE '^-?[0-9]+, -?[0-9]+$'; }

# Orca writes its log a block at a time, except to a terminal, which it writes a line at a
# time: its log goes to a terminal of script(1)'s, which writes it to the file as it comes.
# script(1) runs the command through the user's $SHELL, which may stay between it and Orca
# (dash does): exec leaves Orca the terminal's child whatever the shell.
SHELL=/bin/sh script -qfc "exec orca --disable braille --debug-file=/dev/tty" "$log" > /dev/null 2>&1 &
terminal=$!
for _ in $(seq 300); do
  orca=$(pgrep -x orca -P "$terminal") && break
  sleep 0.1
done
[ -n "$orca" ] || fail "Orca did not start"
hear 0 "Screen reader on."
"$program" > "$work/program.log" 2>&1 & pid=$!
# The window once it is mapped: Qt names its unmapped group leader as well, which takes no
# focus (BadMatch), and a slow start (the sanitizers' build) finds that one first.
window=$(xdotool search --sync --onlyvisible --name '^GDI\+ Warp' | head -1)
from=$(lines)
xdotool windowfocus --sync "$window"
hear "$from" "リセット|button"

from=$(lines)
step Tab "透視変形の楕円|panel" "左上の角|214, 141|spin button"
# The panel's description, once.
description=四隅のハンドルをマウスでドラッグする
hear "$from" "$description"
[ "$(spoken "$from" | grep -o "$description" | wc -l)" -eq 1 ] || fail "the panel's description was said more than once"
step Right "215, 141"
step Down "215, 142"
step Tab "右上の角|643, 141|spin button"
step shift+Tab "左上の角|215, 142|spin button"
# A key held down: autorepeat is presses in a row, taking the corner from 216 to 235. Orca
# reads the place when it speaks, so each place spoken is one the corner had by then: never
# behind the one before (a slow program may still be there, and it is said again), ending
# at the last. A place kept stale, as Orca 48 keeps the text of what is not editable, fails
# at the first Right above, pressed just after the place was read.
from=$(lines)
step "$(printf 'Right %.0s' $(seq 20))" "235, 142"
previous=216
while read -r place; do
  x=${place%%,*}
  [ "$place" = "$x, 142" ] && [ "$x" -ge "$previous" ] && [ "$x" -le 235 ] \
    || fail "while the key was held, \"$place\" was spoken after $previous, 142"
  previous=$x
done < <(places "$from")
step "shift+Tab" "リセット|button"
step space "四隅を元に戻しました 左上の角 214, 141"
# A drag, in ten moves, of the corner that has the keyboard (Orca 43 says nothing of a press
# on another: it takes the object under the pointer for the focus silently, or reads the
# corner only once the drag is over): the moves say nothing; the release says, within a
# second, the corner's name and where it ended, once. A drag out of the panel says that the
# corner is outside it. The panel lies at (5, 35) in the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
drag() {
  local name=$1 x=$2 y=$3 to_x=$4 to_y=$5 words="$1|$4, $5" from place
  shift 5
  [ $# -eq 0 ] || words+="|$*"
  from=$(lines)
  xdotool mousemove $((X + 5 + x)) $((Y + 35 + y)) mousedown 1
  for k in $(seq 10); do
    xdotool mousemove $((X + 5 + x + (to_x - x) * k / 10)) $((Y + 35 + y + (to_y - y) * k / 10))
  done
  xdotool mouseup 1
  hear "$from" "$words" 1
  echo "drag of $name to $to_x, $to_y:"
  spoken "$from" | grep -v ' $' | sed 's/^/  /'
  while read -r place; do
    [ "$place" = "$to_x, $to_y" ] || fail "the drag of $name from $x, $y to $to_x, $to_y said \"$place\""
  done < <(spoken "$from" | grep -oE -- '-?[0-9]+, -?[0-9]+')
  [ "$(spoken "$from" | grep -c -- "$to_x, $to_y")" -eq 1 ] || fail "the drag of $name said $to_x, $to_y more than once"
}
step shift+Tab "右下の角|643, 424|spin button"
drag 右下の角 643 424 600 400
step "Tab Tab" "左上の角|214, 141|spin button"
drag 左上の角 214 141 -16 141 パネルの外
kill -TERM "$pid"
wait "$pid" || fail "the program ended with status $?"
echo "orca: the panel, its corners and their places, and Reset, spoken by Orca"
