#!/usr/bin/env bash
# Every manual page renders at 80 columns without a warning from man or groff.
# Usage: check-man-pages.sh MAN_BUILD_DIR
set -euo pipefail
status=0
count=0
for page in "$1"/*/man1/*.1; do
    count=$((count + 1))
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        status=1
    fi
done
if [[ $count -ne 4 ]]; then
    echo "expected 4 manual pages (zulan-stat and zulan-collect, English and Russian), found $count" >&2
    exit 1
fi
exit $status
