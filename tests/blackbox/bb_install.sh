#!/usr/bin/env bash
# Installing the build puts the programs (callerid-test, callerid-decode, callerid-devices,
# callerid-history) with a manual page each, the copyright file, the desktop entry, the icons in
# the hicolor theme and the AppStream metadata in place, and the entry and the metadata pass
# their validators. The modules go to the library folder, where the installed programs find them;
# without one, a recording is refused with a Turkish message, in the message panel too.
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
build=$(dirname "$program")
source "$here/xsession.sh"
mkdir -p "$shots"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"; stop_xsession' EXIT

cmake --install "$(dirname "$program")" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/callerid-test" ] || fail "no bin/callerid-test"
# The command that chooses the device the menu entry's program then starts with.
[ -x "$prefix/bin/callerid-devices" ] || fail "no bin/callerid-devices beside the program"
[ -x "$prefix/bin/callerid-history" ] || fail "no bin/callerid-history beside it"

# A manual page for every installed command, and each one renders without a warning.
for command in "$prefix"/bin/*; do
    name=$(basename "$command")
    page=$prefix/share/man/man1/$name.1
    [ -f "$page" ] || fail "no manual page for $name"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page of $name has warnings: $warnings"
    grep -q "^$name " <(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | sed -n '/^NAME/,/^$/p' | sed 's/^ *//') ||
        fail "the manual page of $name does not name it"
done

copyright=$prefix/share/doc/callerid-test/copyright
[ -f "$copyright" ] || fail "no share/doc/callerid-test/copyright"
grep -qx 'License: GPL-3.0-or-later' "$copyright" || fail "the copyright file names no GPL-3.0-or-later licence"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$here/../../LICENSE" && grep -q 'Version 3' "$here/../../LICENSE" ||
    fail "LICENSE is not the GPL version 3"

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
for element in '<project_license>GPL-3.0-or-later</project_license>' '<url type="homepage">' '<screenshot type="default">'; do
    grep -qF "$element" "${metainfo[0]}" || fail "the metadata lacks $element"
done
# The screenshot that the metadata names is the one kept with the sources.
shot=$(sed -n 's:.*<image>.*/\([^/]*\)</image>.*:\1:p' "${metainfo[0]}")
[ -f "$here/../../resources/screenshots/$shot" ] || fail "no resources/screenshots/$shot for the metadata's screenshot"
appstreamcli validate --no-net "${metainfo[0]}" || fail "the AppStream metadata does not validate"
# The modules, each in the library folder: the installed decoder reads a recording (libsndfile)
# and its calls' fields (spandsp) through them, the build folder's own out of its reach.
for module in tone spandsp sndfile alsa mqtt modem; do
    found=("$prefix"/lib*/callerid-test/libcallerid-$module.so)
    [ -f "${found[0]}" ] || fail "no libcallerid-$module.so in the library folder"
done
recording=$prefix/calls.wav
"$build/make-test-recording" --count 2 --lines 1 --seed 5 "$recording" >/dev/null
decoded=$("$prefix/bin/callerid-decode" "$recording") || fail "the installed callerid-decode failed: $decoded"
[ "$(wc -l <<<"$decoded")" = 2 ] || fail "the installed callerid-decode read: $decoded"

# Without its module a recording is refused, in Turkish, and nothing crashes.
rm "$prefix"/lib*/callerid-test/libcallerid-sndfile.so
missing="Kayıt $recording okunamıyor: program bileşeni libcallerid-sndfile.so bulunamadı, program eksik kurulmuş"
code=0
refusal=$("$prefix/bin/callerid-decode" "$recording" 2>&1) || code=$?
[ "$code" = 1 ] && [ "$refusal" = "$missing" ] || fail "callerid-decode without its module: $code, $refusal"
start_xsession
CALLERID_DEVICE="wav:$recording" "$prefix/bin/callerid-test" >"$shots/install-missing-module.log" 2>&1 &
APP_PID=$!
panel_tells() {
    screen_state show | grep -q "^  panel: .*libcallerid-sndfile.so bulunamadı, program eksik kurulmuş"
}
wait_for 150 panel_tells || fail "the message panel does not tell of the missing module: $(screen_state show)"
import -window root "$shots/install-missing-module.png"
close_main_window
echo "installed tree complete"
