#!/usr/bin/env bash
# The Debian package: made by CPack from the build, installing into /usr with dependencies
# computed from the binary, free of lintian errors, and its program starting from a
# scratch root it is unpacked into. Usage: package.sh BUILD_DIR WORK_DIR
source "$(dirname "$0")/common.sh"
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null || fail "cpack"
deb=$(ls "$work"/project1_*.deb)

info=$(dpkg-deb --info "$deb")
grep -q '^ Package: project1$' <<<"$info" || fail "package name"
grep -q '^ Depends: .*libqt6widgets6' <<<"$info" || fail "no dependencies computed from the binary"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in ./usr/bin/Project1 ./usr/libexec/project1/Project1 ./usr/libexec/project1/502.gif \
            ./usr/share/applications/org.example.project1.desktop ./usr/share/metainfo/org.example.project1.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/org.example.project1.svg ./usr/share/doc/project1/copyright; do
  grep -qxF "$file" <<<"$contents" || fail "not in the package: $file"
done
grep -v -e '^./usr/' -e '^./$' <<<"$contents" && fail "the package installs outside /usr"

root=$work/root
dpkg-deb -x "$deb" "$root"
[ "$(exec_words "$root/usr/share/applications/org.example.project1.desktop")" = /usr/libexec/project1/Project1 ] \
  || fail "the entry's Exec is not the packaged program"
window_opens "$root/usr/bin/Project1" || fail "no window from the unpacked program"

errors=$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep '^E:' || true)
[ -z "$errors" ] || fail "lintian: $errors"
echo "package $(basename "$deb"): contents, dependencies and lintian checked; the program starts"
