# Shared by the install and package tests, which run in an X server of their own.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts the command line given and waits for the program's window to show; then ends it.
window_opens() {
  "$@" &
  local program=$!
  local found
  found=$(timeout 20 xdotool search --sync --onlyvisible --name '^GDI\+ Warp  マウス操作による領域設定$' 2>/dev/null | head -1) || true
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  [ -n "$found" ]
}

# The Exec line of a desktop entry, as the words a launcher passes to exec: the entry
# quotes its one argument, and field codes are not used.
exec_words() {
  local line
  line=$(sed -n 's/^Exec=//p' "$1")
  [[ $line =~ ^\"([^\"\\\`\$]*)\"$ ]] || fail "Exec is not one quoted path: $line"
  printf '%s\n' "${BASH_REMATCH[1]}"
}

# Whether `man project1` finds the program's page under MAN_DIR, matching the name's case
# (man-db folds it by default, which would find Project1.1 alone).
finds_manual_page() {
  local page
  page=$(MANPATH="$1" man --match-case --where project1 2>/dev/null) && cmp -s "$page" "$1/man1/Project1.1.gz"
}
