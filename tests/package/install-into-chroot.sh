#!/usr/bin/env bash
# Installs the package with apt into a bare Debian 12 (debootstrap, minbase) and
# checks that it runs and that a purge takes all of it away again:
#   apt-get install ./zulan_*.deb pulls every dependency from the mirror;
#   zulan-collect --version prints the package's version;
#   zulan-stat opens its window on an X server (Xvfb on this host);
#   the systemd units and the service user (in dialout) are in place;
#   apt-get purge leaves no file, user or database entry of the package.
# The bare system is cached as a tarball in WORK_DIR, the downloaded packages
# beside it, so that a rerun costs the unpacking only.
# Usage: install-into-chroot.sh DEB_DIR VERSION WORK_DIR
# Exits 77 (skipped) where the machine cannot: not root, no debootstrap, no network.
set -euo pipefail
deb_dir=$1
version=$2
work=$3
mirror=${ZULAN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security_mirror=${ZULAN_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
suite=bookworm

skip() { echo "SKIPPED: $*"; exit 77; }
step() { echo "[$(date +%T) +$((SECONDS))s] $*"; }

[[ $(id -u) -eq 0 ]] || skip "needs root for debootstrap, chroot and mount (CI runs as root)"
for tool in debootstrap Xvfb xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps --tests installs it)"
done
mirror_host=${mirror#*://}
mirror_host=${mirror_host%%/*}
getent hosts "$mirror_host" >/dev/null || skip "no network: $mirror_host does not resolve"

deb=$(ls "$deb_dir"/zulan_"$version"_*.deb)
root=$work/root
tarball=$work/$suite-minbase.tar
archives=$work/apt-archives
mkdir -p "$work" "$archives"

xvfb_pid=
stat_pid=
cleanup() {
    [[ -n $stat_pid ]] && kill "$stat_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    if mountpoint -q "$root/proc"; then
        umount "$root/proc" || umount -l "$root/proc"
    fi
    # Never delete through a mount that is still there.
    if ! mountpoint -q "$root/proc"; then
        rm -rf "$root"
    fi
}
trap cleanup EXIT

if [[ ! -f $tarball ]]; then
    step "debootstrap $suite (minbase) from $mirror, once; cached as $tarball"
    rm -rf "$work/bootstrap"
    debootstrap --variant=minbase "$suite" "$work/bootstrap" "$mirror" >"$work/debootstrap.log" 2>&1 \
        || { tail -20 "$work/debootstrap.log"; echo "debootstrap failed" >&2; exit 1; }
    tar -C "$work/bootstrap" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
    rm -rf "$work/bootstrap"
fi

step "fresh bare system from $tarball"
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$tarball"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security_mirror $suite-security main
SOURCES
find "$archives" -maxdepth 1 -name '*.deb' -exec cp -t "$root/var/cache/apt/archives/" {} +
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

step "apt-get install ./$(basename "$deb")"
in_root apt-get update -qq
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 \
    || { tail -30 "$work/install.log"; echo "apt-get install failed" >&2; exit 1; }
grep -E '^(Need to get|After this operation)' "$work/install.log" || true
cp -n "$root"/var/cache/apt/archives/*.deb "$archives/" 2>/dev/null || true

failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

version_printed() { [[ $(in_root zulan-collect --version) == "zulan-collect $version" ]]; }
in_dialout() { in_root id -nG zulan | grep -qw dialout; }
user_gone() { ! grep -qw zulan "$root/etc/passwd" "$root/etc/group" "$root/etc/shadow" "$root/etc/gshadow"; }
caches_clean() { ! grep -rqs -e x-zulan -e zulan-stat "$root/usr/share/mime" "$root/usr/share/applications"; }

step "what the package installed"
check "zulan-collect --version prints $version" version_printed
for unit in system/zulan-collect.timer system/zulan-collect.service user/zulan-collect.timer user/zulan-collect.service; do
    check "unit $unit in place" test -f "$root/usr/lib/systemd/$unit"
done
every_quarter() { grep -qx 'OnCalendar=\*:0/15' "$1" && grep -qx 'Persistent=true' "$1"; }
check "system timer runs every 15 minutes, persistent" every_quarter "$root/usr/lib/systemd/system/zulan-collect.timer"
check "system timer not enabled" test ! -e "$root/etc/systemd/system/timers.target.wants/zulan-collect.timer"
check "service user zulan in group dialout" in_dialout
check "service user's home /var/lib/zulan" test -d "$root/var/lib/zulan"
for page in man1/zulan-collect.1.gz man1/zulan-stat.1.gz ru/man1/zulan-collect.1.gz ru/man1/zulan-stat.1.gz; do
    check "manual page $page" test -f "$root/usr/share/man/$page"
done
check "MIME database knows the dump type" test -f "$root/usr/share/mime/application/x-zulan-dump.xml"

step "zulan-stat under Xvfb"
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
display=$(head -1 "$work/display")
[[ -n $display ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
mkdir -p "$root/tmp/home"
# The X server's abstract socket reaches into the chroot: it shares this network namespace.
chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/tmp/home DISPLAY=":$display" \
    zulan-stat >"$work/zulan-stat.log" 2>&1 &
stat_pid=$!
if DISPLAY=":$display" timeout 60 xdotool search --sync --onlyvisible --class zulan-stat >/dev/null; then
    check "zulan-stat's window appears and the program keeps running" kill -0 "$stat_pid"
else
    check "zulan-stat's window appears within 60 s" false
    cat "$work/zulan-stat.log" >&2
fi
kill "$stat_pid" 2>/dev/null || true
wait "$stat_pid" 2>/dev/null || true
stat_pid=
rm -rf "$root/tmp/home"

step "apt-get purge zulan"
in_root dpkg-query -L zulan >"$work/package-files.txt"
in_root apt-get purge -y -q zulan >"$work/purge.log" 2>&1 \
    || { tail -30 "$work/purge.log"; echo "apt-get purge failed" >&2; exit 1; }
left=()
while read -r path; do
    [[ -e $root$path || -L $root$path ]] || continue
    # A folder other packages still use stays, rightly.
    if [[ -d $root$path ]] && in_root dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
    fi
    left+=("$path")
done <"$work/package-files.txt"
check "no file of the package left (${left[*]:-none})" test ${#left[@]} -eq 0
named=$(cd "$root" && find . -xdev -iname '*zulan*' -not -path './tmp/*')
check "nothing named zulan left (${named:-none})" test -z "$named"
check "service user and group gone" user_gone
check "MIME and desktop caches rebuilt without the package" caches_clean

step "done: $failures failed"
[[ $failures -eq 0 ]]
