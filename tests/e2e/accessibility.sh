#!/usr/bin/env bash
# The window as a screen reader reads it over AT-SPI, on an accessibility bus of its own:
# a frame holding the button, with its Press action, and the panel, a group of the four
# corners as spin boxes, each showing where it is; Tab gives the keyboard to the first, and
# an arrow key moves it. Usage, in an X server and a D-Bus session: accessibility.sh PROGRAM
set -u
program=$1
tree() { /usr/bin/python3 "$(dirname "$0")/atspi_tree.py" "GDI+ Warp" "$1" || fail "no \"$1\" in the tree"; }
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
"$program" & pid=$!
# The mapped window: Qt names its unmapped group leader too, which takes no focus.
window=$(xdotool search --sync --onlyvisible --name '^GDI\+ Warp' | head -1)
# The keyboard goes to the active window, which a window manager would make it.
xdotool windowfocus --sync "$window"
tree 'frame "GDI+ Warp  マウス操作による領域設定"'
tree 'push button "リセット" focusable focused Press SetFocus'
tree 'panel "透視変形の楕円" focusable SetFocus'
tree 'spin button "右下の角" focusable Increase Decrease = "643, 424"'
xdotool key Tab
tree 'spin button "左上の角" focusable focused Increase Decrease = "214, 141"'
xdotool key Right
tree 'spin button "左上の角" focusable focused Increase Decrease = "215, 141"'
kill -TERM "$pid"
wait "$pid" || fail "the program ended with status $?"
echo "accessibility: the frame, the button's Press, and the panel's corners, their focus and places read over AT-SPI"
