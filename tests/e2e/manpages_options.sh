#!/bin/sh
# Every option that a program's --help lists is described in its manual page.
# Usage: manpages_options.sh PROGRAM PAGE [PROGRAM PAGE]...
set -eu
status=0
while [ $# -ge 2 ]; do
    for opt in $("$1" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u); do
        # In roff every hyphen is written \-.
        grep -qF -- "$(echo "$opt" | sed 's/-/\\-/g')" "$2" ||
            { echo "$(basename "$2"): $opt of $(basename "$1") --help is not described"; status=1; }
    done
    shift 2
done
exit $status
