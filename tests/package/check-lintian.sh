#!/usr/bin/env bash
# lintian finds no error in the package, and every warning it gives is named in
# the README with its reason.
# Usage: check-lintian.sh DEB_DIR VERSION README
set -euo pipefail
command -v lintian >/dev/null || { echo "SKIPPED: lintian is not installed (scripts/install-deps --tests)"; exit 77; }
deb=$(ls "$1"/zulan_"$2"_*.deb)
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "$report"
status=0
if grep -q '^E: ' <<<"$report"; then
    echo "lintian reports errors" >&2
    status=1
fi
while read -r tag; do
    [[ -z $tag ]] && continue
    if ! grep -qF -- "$tag" "$3"; then
        echo "lintian warning $tag is not named in the README" >&2
        status=1
    fi
done < <(grep '^W: ' <<<"$report" | awk '{print $3}' | sort -u)
exit $status
