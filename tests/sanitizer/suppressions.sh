#!/usr/bin/env bash
# The leak suppressions let Qt's own start-up objects pass and nothing of ours: a program
# that starts Qt's X11 platform and drops a block of its own ends with the leak report,
# which names that block's function and none of the suppressed constructors.
# Usage, in an X server, with the sanitizers' environment: suppressions.sh PROGRAM
set -u
report=$("$1" 2>&1 >/dev/null)
status=$?
fail() { echo "FAIL: $*"; echo "$report" | head -40; exit 1; }
[ "$status" -ne 0 ] || fail "the program's own leak ended with status 0"
grep -q 'DropBlockOfOurs' <<<"$report" || fail "the leak report does not name the program's own block"
grep -q 'QGenericUnixServices' <<<"$report" && fail "the report holds a leak the suppressions name"
echo "suppressions: the program's own leak reported (status $status), Qt's start-up let pass"
