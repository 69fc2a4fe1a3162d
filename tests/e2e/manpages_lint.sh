#!/bin/sh
# Each manual page renders without a warning from mandoc's linter, groff
# and man itself. Usage: manpages_lint.sh PAGE...
set -eu
. "$(dirname "$0")/lib.sh"
need_tools mandoc groff man
status=0
for page in "$@"; do
    out=$( { mandoc -T lint -W warning "$page" 2>&1 || true
             groff -z -wall -man -Tutf8 "$page" 2>&1 || true
             MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true; } )
    if [ -n "$out" ]; then
        echo "$page:"
        echo "$out"
        status=1
    fi
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^EXIT STATUS' || { echo "$page: no EXIT STATUS"; status=1; }
done
exit $status
