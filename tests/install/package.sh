#!/usr/bin/env bash
# The Debian package: made by CPack from the build, installing into /usr with its texture a
# conffile under /etc, with dependencies computed from the binary and the button's font,
# free of lintian errors and warnings, its program starting from a scratch root it is
# unpacked into, where `man project1` finds its manual page, and the owner's picture kept
# by dpkg through a reinstall and removed with a purge; of a hardened build, with no
# lintian hardening tag either. Usage: package.sh BUILD_DIR WORK_DIR HARDENED (ON or OFF)
source "$(dirname "$0")/common.sh"
build=$1 work=$2 hardened=$3
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null || fail "cpack"
deb=$(ls "$work"/project1_*.deb)

info=$(dpkg-deb --info "$deb")
grep -q '^ Package: project1$' <<<"$info" || fail "package name"
grep -q '^ Depends: .*libqt6widgets6' <<<"$info" || fail "no dependencies computed from the binary"
grep -q '^ Depends: .*fonts-ipafont-gothic' <<<"$info" || fail "the Japanese font is not a dependency"
grep -q '^ Recommends: .*qt6-gtk-platformtheme' <<<"$info" || fail "the desktop's theme plugin is not recommended"
[ "$(dpkg-deb --info "$deb" conffiles)" = /etc/project1/502.gif ] || fail "the texture is not a conffile"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in ./usr/bin/Project1 ./usr/libexec/project1/Project1 ./usr/libexec/project1/502.gif ./etc/project1/502.gif \
            ./usr/share/applications/org.example.project1.desktop ./usr/share/metainfo/org.example.project1.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/org.example.project1.svg ./usr/share/doc/project1/copyright \
            ./usr/share/man/man1/Project1.1.gz ./usr/share/man/man1/project1.1.gz; do
  grep -qxF "$file" <<<"$contents" || fail "not in the package: $file"
done
grep -v -e '^./usr/' -e '^./etc/project1/' -e '^./$' -e '^./etc/$' <<<"$contents" && fail "the package installs outside /usr and /etc/project1"

root=$work/root
dpkg-deb -x "$deb" "$root"
[ "$(exec_words "$root/usr/share/applications/org.example.project1.desktop")" = /usr/libexec/project1/Project1 ] \
  || fail "the entry's Exec is not the packaged program"
[ "$(readlink "$root/usr/libexec/project1/502.gif")" = /etc/project1/502.gif ] || fail "the texture beside the program"
finds_manual_page "$root/usr/share/man" || fail "man project1 does not find the packaged manual page"
window_opens "$root/usr/bin/Project1" || fail "no window from the unpacked program"

tags=$(lintian -I --tag-display-limit 0 "$deb" 2>/dev/null || true)
findings=$(grep -E '^(E|W):' <<<"$tags" || true)
[ -z "$findings" ] || fail "lintian: $findings"
if [ "$hardened" = ON ]; then
  findings=$(grep -E ' hardening-' <<<"$tags" || true)
  [ -z "$findings" ] || fail "lintian: $findings"
fi

# Installed by dpkg into a root of its own: a picture the owner put in /etc stays through a
# reinstall of the package and a removal, and goes with a purge.
admin=$work/dpkg
mkdir -p "$admin/var/lib/dpkg/info" "$admin/var/lib/dpkg/updates" "$admin/var/lib/dpkg/triggers"
touch "$admin/var/lib/dpkg/status" "$admin/var/lib/dpkg/available"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
dpkg_in() { "${as_root[@]}" dpkg --root="$admin" --force-depends --force-not-root --log=/dev/null "$@" >/dev/null; }
dpkg_in --install "$deb" || fail "dpkg --install"
picture=$admin/etc/project1/502.gif
cmp -s "$picture" "$root/etc/project1/502.gif" || fail "dpkg installed another texture"
printf 'the owner'"'"'s picture' > "$picture"
dpkg_in --install "$deb" || fail "dpkg --install, again"
[ "$(cat "$picture")" = "the owner's picture" ] || fail "a reinstall replaced the owner's picture"
dpkg_in --remove project1 || fail "dpkg --remove"
[ "$(cat "$picture")" = "the owner's picture" ] || fail "a removal took the owner's picture"
dpkg_in --purge project1 || fail "dpkg --purge"
[ ! -e "$picture" ] || fail "a purge left the picture"
echo "package $(basename "$deb"): contents, dependencies, conffile and lintian checked; the program starts"
