#!/usr/bin/env bash
# The program under a Wayland compositor: sway, headless, with a runtime folder of its own.
# It must start without a warning, take the compositor's own decorations, which sway offers
# (xdg-decoration), name its desktop entry as its app id, paint its handles, and end with status 0 when the compositor closes
# it. Skipped (77) where no compositor can start. With "floating", the window keeps its own
# size, as on a desktop that floats its windows; with "tiled", sway's own configuration on a
# 1920 x 1080 output tiles it, and its first picture is laid out for the tiled size; made
# floating then, at another size, it keeps that shape. With "moved", floating on one of two
# outputs, of scales 1 and 2, it is moved to the other, where it keeps its size and shows
# its whole picture at that output's scale.
# Usage: wayland.sh PROGRAM KEEP_LOADED_LIBRARY floating|tiled|moved
set -uo pipefail
program=$1 keep_loaded=$2 mode=$3
work=$(mktemp -d)
chmod 755 "$work"
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/program.log" ] && grep -v '^\[' "$work/program.log" | tail -5 >&2; exit 1; }

# sway refuses to run as root; as root, the compositor and the program run as nobody,
# from a copy of the program where nobody can read it.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  cp "$program" "$(dirname "$program")/502.gif" "$keep_loaded" "$work/"
  program=$work/$(basename "$program") keep_loaded=$work/$(basename "$keep_loaded")
  # And the sanitizers' suppressions, which the leak report reads as nobody too.
  if [[ ${LSAN_OPTIONS:-} =~ (^|:)suppressions=([^:]*) ]]; then
    suppressions=${BASH_REMATCH[2]}
    cp "$suppressions" "$work/"
    export LSAN_OPTIONS=${LSAN_OPTIONS/"$suppressions"/"$work/$(basename "$suppressions")"}
  fi
fi
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
mkdir -m 700 "$XDG_RUNTIME_DIR"
[ "$(id -u)" -eq 0 ] && chown nobody "$XDG_RUNTIME_DIR" "$work"
# The output the window opens on, and its scale, when the desktop has more than one.
outputs=1 first_output=()
if [ "$mode" = floating ]; then
  cat > "$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024 background #303030 solid_color
for_window [app_id=".*"] floating enable
CONF
elif [ "$mode" = moved ]; then
  outputs=2
  cat > "$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024 position 0 0 background #303030 solid_color
output HEADLESS-2 resolution 2560x2048 position 1280 0 scale 2 background #303030 solid_color
for_window [app_id=".*"] floating enable
CONF
else
  cat > "$work/sway.conf" <<'CONF'
include /etc/sway/config
output HEADLESS-1 resolution 1920x1080
CONF
fi
WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$outputs WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" sway --config "$work/sway.conf" > "$work/sway.log" 2>&1 &
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/wayland-1" ] && break
  sleep 0.1
done
if [ ! -S "$XDG_RUNTIME_DIR/wayland-1" ]; then
  echo "SKIP: no Wayland compositor could start here:" && tail -3 "$work/sway.log"
  exit 77
fi
export WAYLAND_DISPLAY=wayland-1 SWAYSOCK
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
swaymsg() { "${as_user[@]}" env SWAYSOCK="$SWAYSOCK" swaymsg "$@"; }
if [ "$mode" = tiled ]; then
  # On a user's desktop sway's bar is there before any program starts; here it comes a
  # moment after sway, and shrinks a window tiled before it.
  for _ in $(seq 100); do
    height=$(swaymsg -t get_workspaces 2> /dev/null | jq '.[0].rect.height // 0')
    [ "${height:-0}" -gt 0 ] && [ "$height" -lt 1080 ] && break
    sleep 0.1
  done
  [ "${height:-0}" -gt 0 ] && [ "$height" -lt 1080 ] || fail "sway's bar did not come"
fi

# Built with the sanitizers, the program keeps every library it loads to the end (see
# keep_loaded.cpp), so that sanitizer.supp can name the libraries whose leaks it lets pass.
preload=()
if [ -n "${ASAN_OPTIONS:-}" ]; then
  preload=(env "LD_PRELOAD=$(ldd "$program" | awk '/libasan/ {print $3}') $keep_loaded")
fi
# The protocol log on the same stream as Qt's warnings: lines that are not the log's are warnings.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "${as_user[@]}" "${preload[@]}" "$program" > "$work/program.log" 2>&1 &
pid=$!
# The window's place on the output, when it has one.
window_rect() {
  swaymsg -t get_tree | jq -r '.. | objects | select(.name? == "GDI+ Warp  マウス操作による領域設定")
    | "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"'
}
rect=""
for _ in $(seq 100); do
  rect=$(window_rect)
  [ -n "$rect" ] && break
  sleep 0.1
done
[ -n "$rect" ] || fail "no window"
read -r x y width height <<<"$rect"
if [ "$mode" != tiled ]; then
  [ "$width $height" = "869 607" ] || fail "the window is $width x $height"
else
  # The tile is what the output leaves beside sway's bar, less its borders.
  [ "$width" -gt 1800 ] && [ "$height" -gt 900 ] || fail "the window is $width x $height, not tiled"
fi
# The compositor ties the window to its desktop entry by its app id.
app_id=$(swaymsg -t get_tree | jq -r '.. | objects | select(.name? == "GDI+ Warp  マウス操作による領域設定") | .app_id')
[ "$app_id" = org.example.project1 ] || fail "the window's app id is $app_id"
# libwayland writes an object's id after @ (1.21) or # (1.23).
grep -q 'zxdg_toplevel_decoration_v1[@#][0-9]*\.configure(2)' "$work/program.log" \
  || fail "the compositor's decorations were not taken"

# Whether the handle at panel pixel ($1, $2) shows: its 2-pixel frame black around its
# corner; on the output named $3 at $4 device pixels a pixel, if given, else on the whole
# desktop at 1. The window's place is read again each time: the compositor may move it.
shot=$work/shot.ppm
handle_shown() {
  local scale=${4:-1} grab=(grim -t ppm) origin=0
  read -r x y width height <<<"$(window_rect)"
  if [ -n "${3:-}" ]; then
    grab+=(-o "$3")
    origin=$(swaymsg -t get_outputs | jq -r --arg name "$3" '.[] | select(.name == $name) | .rect.x')
  fi
  "${as_user[@]}" "${grab[@]}" "$shot" || return 1
  local header screen_width cx=$(((x - origin + 5 + $1) * scale)) cy=$(((y + 35 + $2) * scale))
  header=$(head -n 3 "$shot" | wc -c)  # "P6", the size, the largest value
  screen_width=$(sed -n 2p "$shot" | cut -d' ' -f1)
  for d in "-4 0" "3 0" "0 -4" "0 3" "-4 -4" "3 3"; do
    read -r dx dy <<<"$d"
    [ "$(od -An -tx1 -j $((header + ((cy + dy * scale) * screen_width + cx + dx * scale) * 3)) -N 3 "$shot" \
      | tr -d ' \n')" = 000000 ] || return 1
  done
}
# An output's scale, and the output other than it, of the two.
scale_of() { swaymsg -t get_outputs | jq -r --arg name "$1" '.[] | select(.name == $name) | .scale | floor'; }
other_than() { swaymsg -t get_outputs | jq -r --arg name "$1" '.[] | select(.name != $name) | .name'; }
if [ "$mode" = moved ]; then
  # sway opens the window on the output it has focused, which its version decides.
  opened_on=$(swaymsg -t get_workspaces | jq -r '.[] | select(.focused) | .output')
  first_output=("$opened_on" "$(scale_of "$opened_on")")
fi
# Waits for the handles at the layout's corners for a panel of $1 x $2 (the client area less
# the margins), which it prints.
laid_out_for() {
  local hw=$(($1 / 2)) hh=$(($2 / 2)) left top
  left=$((hw / 2)) top=$((hh / 2))
  for _ in $(seq 50); do
    handle_shown $((left + hw)) $((top + hh)) "${first_output[@]}" && handle_shown "$left" "$top" "${first_output[@]}" \
      && echo "$left $top" && return 0
    sleep 0.1
  done
  return 1
}
corner=$(laid_out_for $((width - 10)) $((height - 40))) || fail "no layout for the panel of the ${width} x $height window"
if [ "$mode" = tiled ]; then
  # A size the user gives it later keeps the shape: its upper-left corner stays.
  swaymsg '[app_id="org.example.project1"] floating enable, resize set 900 650' > "$work/float.log" 2>&1 \
    || fail "swaymsg floating: $(cat "$work/float.log")"
  read -r left top <<<"$corner"
  kept=""
  for _ in $(seq 50); do
    read -r x y width height <<<"$(window_rect)"
    [ "$width" -lt 1000 ] && handle_shown "$left" "$top" && kept=yes && break
    sleep 0.1
  done
  [ -n "$kept" ] || fail "floating at ${width} x $height, the window did not keep the tiled layout's upper-left corner"
fi

if [ "$mode" = moved ]; then
  # On the other output the window keeps its size in logical pixels, its corners where they
  # were in the panel, and shows each of them at that output's scale.
  to=$(other_than "$opened_on")
  scale=$(scale_of "$to")
  swaymsg "[app_id=\"org.example.project1\"] move container to output $to" > "$work/move.log" 2>&1 \
    || fail "swaymsg move: $(cat "$work/move.log")"
  read -r left top <<<"$corner"
  right=$((left + (width - 10) / 2)) bottom=$((top + (height - 40) / 2))
  whole=""
  for _ in $(seq 50); do
    handle_shown "$left" "$top" "$to" "$scale" && handle_shown "$right" "$bottom" "$to" "$scale" \
      && handle_shown "$right" "$top" "$to" "$scale" && handle_shown "$left" "$bottom" "$to" "$scale" && whole=yes && break
    sleep 0.1
  done
  read -r x y width height <<<"$(window_rect)"
  [ -n "$whole" ] || fail "moved from $opened_on to $to (scale $scale), at $x, $y, $width x $height, the window's corners did not all show there"
  [ "$width $height" = "869 607" ] || fail "on $to (scale $scale) the window is $width x $height"
fi

swaymsg '[title="^GDI"] kill' > "$work/kill.log" 2>&1 || fail "swaymsg kill: $(cat "$work/kill.log")"
# A watchdog ends the program if the compositor's close does not; away from the test's
# output, which it would otherwise hold open.
(sleep 20 && kill "$pid") >/dev/null 2>&1 &
watchdog=$!
wait "$pid"
status=$?
kill "$watchdog" 2>/dev/null
[ $status -eq 0 ] || fail "exit status $status after the compositor closed the window (143: it did not end)"
warnings=$(grep -v '^\[' "$work/program.log" || true)
[ -z "$warnings" ] || fail "warnings: $warnings"
echo "started, decorated by the compositor, painted ($mode) and closed with status 0 under sway"
