#!/usr/bin/env bash
# Installing the build puts the program and callerid-devices, its desktop entry, its icons in the
# hicolor theme and its AppStream metadata in place, and the entry and the metadata pass their
# validators.
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$(dirname "$program")" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/callerid-test" ] || fail "no bin/callerid-test"
# The command that chooses the device the menu entry's program then starts with.
[ -x "$prefix/bin/callerid-devices" ] || fail "no bin/callerid-devices beside the program"

entry=$prefix/share/applications/callerid-test.desktop
[ -f "$entry" ] || fail "no share/applications/callerid-test.desktop"
for line in 'Name=Caller ID Test' 'Name[tr]=Caller ID Test' 'Icon=callerid-test' 'Exec=callerid-test'; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks '$line'"
done
desktop-file-validate "$entry" || fail "the desktop entry does not validate"

for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/callerid-test.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon has another size"
done

metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "not exactly one AppStream metadata file"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "${metainfo[0]}")
[ "$(basename "${metainfo[0]}")" = "$id.metainfo.xml" ] || fail "the metadata file is not named after its id '$id'"
grep -qF '<launchable type="desktop-id">callerid-test.desktop</launchable>' "${metainfo[0]}" \
    || fail "the metadata does not launch callerid-test.desktop"
appstreamcli validate --no-net "${metainfo[0]}" || fail "the AppStream metadata does not validate"
echo "installed tree complete"
