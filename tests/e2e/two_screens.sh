#!/usr/bin/env bash
# Runs a command in an X server of two screens side by side, as a desktop of two monitors
# has them: Xorg with its dummy driver (Xvfb has one output), the primary screen 1920 x 1200
# on the left and one of 2048 x 1536 on its right. Looks for a free display from the given
# number on, as xvfb-run -a does.
# Usage: two_screens.sh XORG FIRST_DISPLAY COMMAND...
set -uo pipefail
xorg=$1 first=$2
shift 2
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; wait; rm -rf "$work"' EXIT
mkdir "$work/xorg.conf.d"
cat > "$work/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3968 1536
  EndSubSection
EndSection
CONF

for display in $(seq "$first" $((first + 50))); do
  [ -e "/tmp/.X$display-lock" ] && continue
  "$xorg" ":$display" -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" -noreset -nolisten tcp \
    -logfile "$work/xorg.log" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "/tmp/.X11-unix/X$display" ] && kill -0 "$server" 2>/dev/null && break
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
done
if [ -z "$server" ]; then
  echo "FAIL: no X server of two screens could start:" >&2
  tail -5 "$work/xorg.log" >&2
  exit 1
fi
export DISPLAY=:$display
# The dummy driver has outputs enough, all but the first unconnected until given a mode.
xrandr --addmode DUMMY1 2048x1536 &&
  xrandr --output DUMMY0 --mode 1920x1200 --pos 0x0 --primary --output DUMMY1 --mode 2048x1536 --pos 1920x0 ||
  { echo "FAIL: xrandr could not lay out the two screens" >&2; exit 1; }
"$@"
