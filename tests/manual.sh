#!/usr/bin/env bash
# The manual page says what the README says of the program's use: each of the facts below,
# in the same words, in both (the page as groff renders it, a paragraph a line; the README
# without its markdown), whatever the lines' breaks. Usage: manual.sh README MANUAL_PAGE
set -u
readme=$1 page=$2
flat() { tr "\n" " " | sed "s/‐/-/g; s/−/-/g" | tr -s " "; }
said_in_readme=$(sed 's/\*\*//g; s/`//g' "$readme" | flat)
said_in_page=$(groff -man -Tutf8 -rLL=5000n -rHY=0 -P-cbou "$page" | flat)
facts=(
  "Drag a handle with any mouse button"
  "two handles lie on one spot, the first of upper-left, upper-right, lower-left, lower-right wins"
  "Space, Return and Enter press it"
  "Tab moves into the panel and selects the upper-left corner (Shift+Tab, the lower-right)"
  "step through the corners (upper-left, upper-right, lower-left, lower-right) and leave the panel past either end"
  "The arrow keys move the selected corner by a pixel, Shift+arrow by ten"
  "A press on a handle selects its corner and gives the panel the keyboard"
  "During a drag the arrow keys do nothing; Esc puts the corner back where the drag began and ends the drag"
  "Ctrl+Z undoes the last change of the corners (a drag, a run of arrow keys on one corner, a Reset), and Ctrl+Shift+Z or Ctrl+Y redoes it; a new change drops what could be redone"
  "a black ring edged in white marks the selected handle"
  "an arrow inside its edge points to it"
  "透視変形の楕円"
  "a group of its four corners, each a spin box named for its corner and showing where it is"
  "左上の角 214, 141"
  "Tab into the panel, and Tab and Shift+Tab between corners, say the corner and where it is"
  "an arrow key says the new place"
  "a drag says the corner and where it ended once, when the button is released, and Esc during a drag the corner and where it is back"
  "a place outside the panel says so"
  "左上の角 -16, 141（パネルの外）"
  "Reset says that the corners are back, with the selected corner's place"
  "leaves the shape where it is until the next Reset"
  "The window keeps at least 200"
  "on a screen too small for its designed size it opens as large as fits"
  "It opens centred on the primary screen, wherever that screen lies among others"
  "keeps its size when moved to a screen of another scale"
  "the first picture is laid out for the size the desktop gives the window"
  "SIGTERM, SIGINT (Ctrl+C)"
  "SIGHUP"
  "status 0"
  "status 1"
  "the usage, the keys and where the texture lives"
  "--version"
  "with no display needed"
  "Qt's own options, such as -platform NAME, go to Qt"
  "any other argument is refused in one line on standard error naming it, with status 2"
  "/etc/project1/502.gif"
  "the window shows the new picture at once"
  "missing, cut short or not"
  "the quadrilateral's outline and the handles, with no fill and no message"
  "no installed font covers Japanese, it shows as boxes, and one line on standard error says so and names Debian's package that brings one"
  "fonts-ipafont-gothic"
)
missing=0
for fact in "${facts[@]}"; do
  for where in readme page; do
    text=said_in_$where
    if [[ ${!text} != *"$fact"* ]]; then
      echo "FAIL: the $where does not say: $fact"
      missing=1
    fi
  done
done
[ $missing = 0 ] && echo "manual: the manual page and the README say the same ${#facts[@]} facts"
exit $missing
