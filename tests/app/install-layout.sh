#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there.
# Usage: install-layout.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zulan-stat bin/zulan-collect share/applications/zulan-stat.desktop \
         share/icons/hicolor/scalable/apps/zulan-stat.svg share/mime/packages/zulan-stat.xml; do
    [[ -e "$prefix/$f" ]] || { echo "missing after install: $f" >&2; exit 1; }
done
[[ -x "$prefix/bin/zulan-stat" ]] || { echo "bin/zulan-stat is not executable" >&2; exit 1; }
[[ -x "$prefix/bin/zulan-collect" ]] || { echo "bin/zulan-collect is not executable" >&2; exit 1; }
desktop-file-validate "$prefix/share/applications/zulan-stat.desktop"
echo "install layout ok"
