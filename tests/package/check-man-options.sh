#!/usr/bin/env bash
# Every option that zulan-collect --help lists is documented in its manual page.
# The page may document options of work not yet in the program; only the
# reverse fails, so a new option without its page shows at once.
# Usage: check-man-options.sh ZULAN_COLLECT MAN_PAGE
set -euo pipefail
options() { grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' | sort -u; }
help_options=$("$1" --help | options)
# Hyphenation off, so that no option is split at a line end.
page_options=$(LC_ALL=C.UTF-8 MANWIDTH=200 MANROFFOPT='-rHY=0' man -l "$2" | options)
missing=$(comm -23 <(echo "$help_options") <(echo "$page_options"))
if [[ -z $help_options ]]; then
    echo "zulan-collect --help listed no options" >&2
    exit 1
fi
if [[ -n $missing ]]; then
    echo "options in zulan-collect --help that $2 does not document:" >&2
    echo "$missing" >&2
    exit 1
fi
echo "$(echo "$help_options" | wc -l) options of --help, all documented"
