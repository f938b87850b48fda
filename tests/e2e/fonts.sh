#!/usr/bin/env bash
# Where no installed font covers Japanese (a fontconfig of the test's own, with DejaVu's
# Latin faces alone), the program says so in one line on standard error, naming Debian's
# package that brings one, and runs on: its window shows, and SIGTERM ends it with status 0.
# With the fonts installed, it says nothing. Usage, in an X server: fonts.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cat > "$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>$work/cache</cachedir></fontconfig>
CONF
# Runs the program until its window shows, then ends it; what it wrote to standard error.
run() {
  "$@" "$program" 2> "$work/stderr" & local pid=$!
  xdotool search --sync --onlyvisible --name '^GDI\+ Warp' > /dev/null
  kill -TERM "$pid"
  wait "$pid" || fail "the program ended with status $?"
  cat "$work/stderr"
}
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
said=$(run env FONTCONFIG_FILE="$work/fonts.conf")
[ "$(printf '%s\n' "$said" | wc -l)" = 1 ] || fail "not one line: $said"
[[ $said == *"no font covers Japanese"*"fonts-ipafont-gothic"* ]] || fail "the line names no font package: $said"
said=$(run env)
[ -z "$said" ] || fail "with the fonts installed, it said: $said"
echo "fonts: a missing Japanese font named in one line, and the program ran on"
