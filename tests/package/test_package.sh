#!/usr/bin/env bash
# The Debian package as a user gets it, in steps that share one work folder:
#   test_package.sh build    <build folder> <work>   makes the package with cpack into <work>
#                                                     and unpacks it into <work>/root
#   test_package.sh contents <work> <version>         its name, version, dependencies and files
#   test_package.sh validate <work>                   desktop entry and AppStream data pass their
#                                                     validators and name what the package holds
#   test_package.sh lintian  <work>                   lintian finds no error
#   test_package.sh start    <work> <probe> <netns>   the unpacked program starts in Chinese and
#                                                     in English, finds its translations below
#                                                     the prefix and records into the home folder
set -euo pipefail

mode="$1"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

app_id=com.example.QuorvelView3D

case "$mode" in
build)
    build="$2" work="$3"
    rm -rf "$work"
    mkdir -p "$work/out"
    # cpack stages and writes below -B: the build folder itself only gets its install manifest.
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out"
    debs=("$work"/out/*.deb)
    [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
    ln -s "${debs[0]}" "$work/package.deb"
    dpkg-deb -x "$work/package.deb" "$work/root"
    ;;
contents)
    work="$2" version="$3"
    deb="$work/package.deb"
    [ "$(dpkg-deb -f "$deb" Package)" = quorvelview3d ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), project $version"
    [ "$(basename "$(readlink "$deb")")" = "quorvelview3d_${version}_amd64.deb" ] || fail "file name $(readlink "$deb")"
    depends="$(dpkg-deb -f "$deb" Depends)"
    echo "Depends: $depends"
    for p in qttranslations5-l10n libqt5widgets5 libvtk9.1-qt libpcap0.8 libc6; do
        grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p"
    done
    for f in Maintainer Description Section Priority; do
        [ -n "$(dpkg-deb -f "$deb" "$f")" ] || fail "no $f"
    done
    # Exactly these files, nothing of the tests, benchmarks or fuzz targets.
    (cd "$work/root" && find . -type f | sort) >"$work/files"
    expected="$work/expected"
    {
        echo ./usr/bin/QuorvelView3D
        echo ./usr/share/applications/$app_id.desktop
        echo ./usr/share/doc/quorvelview3d/changelog.gz
        echo ./usr/share/doc/quorvelview3d/copyright
        for s in 128 16 22 24 256 32 48 64; do echo "./usr/share/icons/hicolor/${s}x${s}/apps/$app_id.png"; done
        echo ./usr/share/metainfo/$app_id.metainfo.xml
        echo ./usr/share/quorvelview3d/translations/Chinese.qm
        echo ./usr/share/quorvelview3d/translations/English.qm
    } | sort >"$expected"
    diff -u "$expected" "$work/files" || fail "the package's files"
    # Every icon is the size its folder says.
    for png in "$work"/root/usr/share/icons/hicolor/*/apps/*.png; do
        size="$(basename "$(dirname "$(dirname "$png")")")"
        w=$((0x$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
        h=$((0x$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
        [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
    done
    # Stripped, no run path, executable; documents and data readable by all and not executable.
    bin="$work/root/usr/bin/QuorvelView3D"
    [ "$(stat -c %a "$bin")" = 755 ] || fail "binary mode $(stat -c %a "$bin")"
    if readelf -S "$bin" | grep -q '\.debug_info'; then fail "the binary is not stripped"; fi
    if readelf -d "$bin" | grep -Eq 'RPATH|RUNPATH'; then fail "the binary carries a run path"; fi
    while read -r f; do
        [ "$f" = ./usr/bin/QuorvelView3D ] && continue
        [ "$(stat -c %a "$work/root/$f")" = 644 ] || fail "$f has mode $(stat -c %a "$work/root/$f")"
    done <"$work/files"
    ;;
validate)
    work="$2"
    root="$work/root"
    desktop="$root/usr/share/applications/$app_id.desktop"
    desktop-file-validate "$desktop"
    appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
    # The entry starts the installed program and shows an installed icon, and the AppStream
    # data launches the entry.
    exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
    [ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not the installed program"
    icon="$(sed -n 's/^Icon=//p' "$desktop")"
    [ "$icon" = "$app_id" ] || fail "Icon=$icon"
    [ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no icon $icon"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
        "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the AppStream data launches another entry"
    grep -q '^Name\[zh_CN\]=.' "$desktop" || fail "no Chinese name"
    grep -q '^Comment\[zh_CN\]=.' "$desktop" || fail "no Chinese comment"
    ;;
lintian)
    work="$2"
    out="$(lintian --fail-on error "$work/package.deb" 2>&1)" || { echo "$out"; fail "lintian"; }
    echo "$out"
    if grep -q '^E:' <<<"$out"; then fail "lintian reports errors"; fi
    ;;
start)
    work="$2" probe="$3" netns="$4"
    root="$work/root"
    program="$root/usr/bin/QuorvelView3D"
    [ ! -e "$root/usr/bin/translations" ] || fail "translations beside the installed program"
    (cd "$root" && find . | sort) >"$work/before"
    for lang in zh_CN.UTF-8 en_US.UTF-8; do
        run="$work/run-$lang"
        mkdir -p "$run/home" "$run/tmp"
        # As a user starts it: a home of its own, the settings in its temporary folder, in a
        # network namespace of its own, under the suite's X server.
        env -u LC_ALL -u LANGUAGE -u LC_MESSAGES HOME="$run/home" TMPDIR="$run/tmp" LANG="$lang" \
            sh "$netns" env LD_PRELOAD="$probe" "$program" >"$run/out" 2>"$run/err" ||
            { cat "$run/out" "$run/err"; fail "$lang: the program ended with an error"; }
        cat "$run/out"
        expect() {
            grep -Fxq "$1" "$run/out" || { cat "$run/err"; fail "$lang: no line '$1'"; }
        }
        expect "TITLE=QuorvelView3D"
        if [ "$lang" = zh_CN.UTF-8 ]; then
            expect "MENUS=数据源|工具|帮助" # the menus' own texts are English: Chinese.qm is loaded
            expect "LOGLABEL=日志信息"
        else
            expect "MENUS=data source|tool|help"
            expect "LOGLABEL=Log information" # the form's text is Chinese: English.qm is loaded
        fi
        # The installed program's folder takes no recordings: the dialog shows the home folder's,
        # and the recording goes there.
        expect "LOGDIR=$run/home/QuorvelView3D"
        if grep -q '^WARN=' "$run/out"; then fail "$lang: a warning opened"; fi
        grep -q "^RECORD=.*$run/home/QuorvelView3D/logdata/" "$run/out" || fail "$lang: no recording in the home folder"
        ls -d "$run"/home/QuorvelView3D/logdata/*/ >/dev/null 2>&1 || fail "$lang: no recording folder on disk"
    done
    (cd "$root" && find . | sort) >"$work/after"
    diff -u "$work/before" "$work/after" || fail "the program wrote into its install folder"
    ;;
*)
    fail "unknown step $mode"
    ;;
esac
