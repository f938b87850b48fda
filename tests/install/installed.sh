#!/usr/bin/env bash
# `cmake --install` into a fresh prefix (with a blank in its name) and through a staging
# DESTDIR: the program with its texture in the settings folder and a link to it beside the
# program, the link on the path, the manual page (found by the package's name too), a valid desktop entry whose Exec starts
# the installed program and whose icon is there, and valid software-centre data.
# Usage: installed.sh BUILD_DIR WORK_DIR
source "$(dirname "$0")/common.sh"
build=$1 work=$2
rm -rf "$work"
prefix="$work/a prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

id=org.example.project1
for file in bin/Project1 libexec/project1/Project1 etc/project1/502.gif share/applications/$id.desktop \
            share/metainfo/$id.metainfo.xml share/doc/project1/copyright share/man/man1/Project1.1.gz \
            share/man/man1/project1.1.gz; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ "$(readlink "$prefix/bin/Project1")" = ../libexec/project1/Project1 ] || fail "bin/Project1 points elsewhere"
finds_manual_page "$prefix/share/man" || fail "man project1 does not find the manual page"
# The texture is the owner's to replace, in the prefix's settings folder, and read beside the program.
[ -f "$prefix/etc/project1/502.gif" ] && [ ! -L "$prefix/etc/project1/502.gif" ] || fail "etc/project1/502.gif is not a file"
[ "$(readlink "$prefix/libexec/project1/502.gif")" = "$prefix/etc/project1/502.gif" ] \
  || fail "libexec/project1/502.gif does not point to the settings folder's picture"
entry=$prefix/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null \
  || fail "the software-centre data is not valid"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -e "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the entry's icon $icon is not installed"
for size in 16 24 32 48 64 128 256; do
  [ -e "$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png" ] || fail "no $size x $size picture of the icon"
done
# Desktops tie the window to the entry by its X11 instance name, which is the entry's name.
[ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = "$id" ] || fail "StartupWMClass is not $id"

program=$(exec_words "$entry")
[ "$program" = "$prefix/libexec/project1/Project1" ] || fail "Exec names $program"
window_opens "$program" || fail "no window from the entry's Exec"

# Staged: everything under DESTDIR, and the entry names the program where it will be.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/project1 >/dev/null || fail "staged install"
staged=$work/stage/opt/project1
[ -x "$staged/libexec/project1/Project1" ] || fail "staged program"
# The settings folder of a prefix under /opt is under /etc/opt, and the link is made for where it will be.
[ -f "$work/stage/etc/opt/project1/project1/502.gif" ] || fail "staged texture"
[ "$(readlink "$staged/libexec/project1/502.gif")" = /etc/opt/project1/project1/502.gif ] || fail "staged texture link"
[ "$(exec_words "$staged/share/applications/$id.desktop")" = /opt/project1/libexec/project1/Project1 ] \
  || fail "the staged entry's Exec names the staging folder"
echo "installed, valid, and started from its entry"
