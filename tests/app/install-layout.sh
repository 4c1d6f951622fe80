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
grep -qx 'Exec=zulan-stat %f' "$prefix/share/applications/zulan-stat.desktop" \
    || { echo "the desktop entry does not pass the file it opens" >&2; exit 1; }
if grep -q 'x-sylk' "$prefix/share/applications/zulan-stat.desktop" "$prefix/share/mime/packages/zulan-stat.xml"; then
    echo "SYLK is claimed, though the program cannot open it" >&2; exit 1
fi
# The caches are rebuilt for the prefix, so the file manager knows a .zls at once.
if command -v update-mime-database >/dev/null; then
    grep -q 'application/x-zulan-dump' "$prefix/share/mime/globs2" \
        || { echo "the MIME database under the prefix was not updated" >&2; exit 1; }
fi
if command -v update-desktop-database >/dev/null; then
    grep -q 'application/x-zulan-dump=zulan-stat.desktop' "$prefix/share/applications/mimeinfo.cache" \
        || { echo "the desktop database under the prefix was not updated" >&2; exit 1; }
fi
echo "install layout ok"
