#!/usr/bin/env bash
# The Debian package as a user gets it, in steps that share one work folder:
#   test_package.sh build    <build folder> <work>   makes the package with cpack into <work>
#                                                     and unpacks it into <work>/root
#   test_package.sh contents <work> <version>         its name, version, dependencies and files
#   test_package.sh validate <work>                   desktop entry and AppStream data pass their
#                                                     validators and name what the package holds
#   test_package.sh lintian  <work>                   lintian finds no error and no warning
#   test_package.sh hardened <work>                   the binary is built as Debian builds: PIE,
#                                                     BIND_NOW, RELRO, stack protector, FORTIFY
#   test_package.sh manual   <work>                   the manual page renders without warnings
#   test_package.sh start    <work> <probe> <netns>   the unpacked program starts in Chinese and
#                                                     in English, finds its translations below
#                                                     the prefix, records into the home folder,
#                                                     carries its icon and the package's version
#   test_package.sh users    <work> <probe> <netns>   two users (root only: setpriv) each keep
#                                                     their own settings, in their own folders,
#                                                     across an emptied /tmp, and write nothing
#                                                     there; a home that takes no folder says so
set -euo pipefail

mode="$1"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Each step a home of its own: what the tools it runs keep below HOME (caches, lintian's and
# cpack's) stays out of the home of whoever runs the suite.
HOME="$(mktemp -d "${TMPDIR:-/tmp}/qv-package-home.XXXXXX")"
export HOME XDG_CACHE_HOME="$HOME/.cache"
trap 'rm -rf "$HOME"' EXIT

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
        echo ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
        echo ./usr/share/man/man1/QuorvelView3D.1.gz
        echo ./usr/share/metainfo/$app_id.metainfo.xml
        echo ./usr/share/quorvelview3d/translations/Chinese.qm
        echo ./usr/share/quorvelview3d/translations/English.qm
    } | sort >"$expected"
    diff -u "$expected" "$work/files" || fail "the package's files"
    # Every icon is the size its folder says, and the scalable one is a drawing.
    for png in "$work"/root/usr/share/icons/hicolor/*/apps/*.png; do
        size="$(basename "$(dirname "$(dirname "$png")")")"
        w=$((0x$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
        h=$((0x$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
        [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
    done
    grep -q '<svg ' "$work/root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"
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
    out="$(lintian --fail-on error,warning "$work/package.deb" 2>&1)" || { echo "$out"; fail "lintian"; }
    echo "$out"
    if grep -Eq '^(E|W):' <<<"$out"; then fail "lintian reports errors or warnings"; fi
    ;;
hardened)
    work="$2"
    bin="$work/root/usr/bin/QuorvelView3D"
    readelf -h "$bin" | grep -q 'Type: *DYN' || fail "not a position-independent executable"
    readelf -d "$bin" | grep -q 'FLAGS_1).*PIE' || fail "no PIE flag"
    readelf -d "$bin" | grep -Eq '\(FLAGS\).*BIND_NOW|FLAGS_1\).*NOW' || fail "no BIND_NOW: symbols are bound lazily"
    readelf -lW "$bin" | grep -q 'GNU_RELRO' || fail "no GNU_RELRO segment"
    syms="$(readelf -sW --dyn-syms "$bin")"
    grep -q '__stack_chk_fail' <<<"$syms" || fail "no stack protector (__stack_chk_fail)"
    grep -Eq '__[a-z]+_chk@' <<<"$syms" || fail "no FORTIFY functions (__*_chk)"
    grep -Eo '__[a-z]+_chk@' <<<"$syms" | sort -u
    ;;
manual)
    work="$2"
    page="$work/root/usr/share/man/man1/QuorvelView3D.1.gz"
    [ -f "$page" ] || fail "no manual page"
    # As lintian reads it: man's warnings of the page's own, on an 80-column terminal.
    err="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    [ -z "$err" ] || { echo "$err"; fail "the manual page renders with warnings"; }
    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | tr -s "[:space:]" " ")"
    for word in "takes no options of its own" ".config/QuorvelView3D/QuorvelView3D.ini" \
        "QuorvelViewLog.txt" "XDG_RUNTIME_DIR" "translations" "LANG"; do
        grep -qF -- "$word" <<<"$text" || fail "the manual page does not say: $word"
    done
    ;;
start)
    work="$2" probe="$3" netns="$4"
    root="$work/root"
    program="$root/usr/bin/QuorvelView3D"
    [ ! -e "$root/usr/bin/translations" ] || fail "translations beside the installed program"
    (cd "$root" && find . | sort) >"$work/before"
    for lang in zh_CN.UTF-8 en_US.UTF-8; do
        run="$work/run-$lang"
        mkdir -p "$run/home" "$run/tmp" "$run/runtime"
        chmod 700 "$run/runtime"
        # As a user starts it: a home of its own with the settings in it, a temporary and a
        # runtime folder of its own, in a network namespace of its own, under the suite's X server.
        env -u LC_ALL -u LANGUAGE -u LC_MESSAGES -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
            HOME="$run/home" TMPDIR="$run/tmp" XDG_RUNTIME_DIR="$run/runtime" LANG="$lang" \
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
        # The windows carry the icon at every size rendered, the desktop matches them to the
        # menu entry, and the About box shows the package's version.
        expect "ICON=16,22,24,32,48,64,128,256"
        expect "DESKTOPFILE=$app_id"
        expect "VERSION=V$(dpkg-deb -f "$work/package.deb" Version)"
        expect "LOG=[ $([ "$lang" = zh_CN.UTF-8 ] && echo 日志信息 || echo "log infomation") ] $([ "$lang" = zh_CN.UTF-8 ] && echo 设置文件 || echo "settings file"): $run/home/.config/QuorvelView3D/QuorvelView3D.ini"
        [ -z "$(ls -A "$run/tmp")" ] || fail "$lang: the program wrote into its temporary folder: $(ls -A "$run/tmp")"
        grep -q "^RECORD=.*$run/home/QuorvelView3D/logdata/" "$run/out" || fail "$lang: no recording in the home folder"
        ls -d "$run"/home/QuorvelView3D/logdata/*/ >/dev/null 2>&1 || fail "$lang: no recording folder on disk"
    done
    (cd "$root" && find . | sort) >"$work/after"
    diff -u "$work/before" "$work/after" || fail "the program wrote into its install folder"
    ;;
users)
    work="$2" probe="$3" netns="$4"
    if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null ||
        ! unshare --mount --propagation private true 2>/dev/null; then
        echo "SKIP: starting the program as two users needs root, setpriv and a mount namespace"
        exit 77
    fi
    [ -n "${DISPLAY:-}" ] || fail "no X server"
    # Two ordinary accounts and a kiosk one, numbered as no account of the machine is.
    a=64101 b=64102 kiosk=64103
    # The users reach the program and their homes below /mnt/qv, a folder every account may
    # enter, in a mount namespace of this step's own: a checkout below /root, or below /tmp
    # (emptied there between the starts), is out of their way.
    stage="$work/users"
    rm -rf "$stage"
    mkdir -p "$stage"
    # The way to the users' homes is as a system keeps it, whatever umask made these folders: no
    # one else may write a folder on it (the program trusts its settings nowhere else).
    chmod 755 "$work" "$stage"
    cp "$probe" "$stage/probe.so"
    # The namespace helper too: a checkout below /tmp is hidden once /tmp is emptied.
    cp "$netns" "$stage/own_netns.sh"
    if [ -n "${XAUTHORITY:-}" ]; then cp "$XAUTHORITY" "$stage/cookie"; else : >"$stage/cookie"; fi
    for u in $a $b $kiosk; do
        mkdir -p "$stage/$u/home" "$stage/$u/run"
        cp "$stage/cookie" "$stage/$u/cookie"
        chown -R "$u:$u" "$stage/$u"
        chmod 700 "$stage/$u/home" "$stage/$u/run"
    done
    chmod -R a+rX "$stage/probe.so" "$stage/own_netns.sh" "$work/root"
    script='
set -eu
work="$1" netns="$2" display="$3" a="$4" b="$5" kiosk="$6"
fail() { echo "FAIL: $*" >&2; exit 1; }
mount -t tmpfs -o mode=755 qv /mnt
mkdir /mnt/qv /mnt/x11
mount --bind "$work" /mnt/qv
[ -d /tmp/.X11-unix ] && mount --bind /tmp/.X11-unix /mnt/x11
# A /tmp as a boot leaves it: empty but for the X server socket.
empty_tmp() {
    mount -t tmpfs -o mode=1777 qv /tmp
    mkdir /tmp/.X11-unix
    mount --bind /mnt/x11 /tmp/.X11-unix
}
# start <uid> <LANG> <home> [menu entry to pick]: the program as that user starts it from its
# menu entry: its own HOME and runtime folder, no TMPDIR, the suite X server.
start() {
    u="$1" lang="$2" home="$3" pick="${4:-}"
    out="/mnt/qv/users/$u/out.$lang.$(date +%s%N)"
    sh "$netns" setpriv --reuid="$u" --regid="$u" --clear-groups env -i PATH=/usr/bin:/bin \
        HOME="$home" XDG_RUNTIME_DIR="/mnt/qv/users/$u/run" LANG="$lang" DISPLAY="$display" \
        XAUTHORITY="/mnt/qv/users/$u/cookie" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
        LP_NUM_THREADS=0 QV_PROBE_PICK="$pick" LD_PRELOAD=/mnt/qv/users/probe.so \
        /mnt/qv/root/usr/bin/QuorvelView3D >"$out" 2>"$out.err" ||
        { cat "$out" "$out.err"; fail "user $u: the program ended with an error"; }
    left="$(ls -A /tmp | grep -vx .X11-unix || true)"
    [ -z "$left" ] || { cat "$out"; fail "user $u wrote into /tmp: $left"; }
    LAST="$out"
}
expect() { grep -Fxq "$1" "$LAST" || { cat "$LAST" "$LAST.err"; fail "no line: $1"; }; }
no_settings_warning() {
    if grep -E "^LOG=.*(cannot be written|无法写入)" "$LAST"; then fail "a settings warning in the log"; fi
    if grep -E "^WARN=.*(settings|设置)" "$LAST"; then fail "a settings warning"; fi
}
home_a=/mnt/qv/users/$a/home home_b=/mnt/qv/users/$b/home
empty_tmp
# Each picks the other language than its system gives: the choice is what shows next time.
start "$a" en_US.UTF-8 "$home_a" action_CN
expect "MENUS=data source|tool|help"
expect "WARN=warm|The Language configuration must be rebooted to take effect"
expect "LOG=[ log infomation ] settings file: $home_a/.config/QuorvelView3D/QuorvelView3D.ini"
no_settings_warning
start "$b" zh_CN.UTF-8 "$home_b" action_EN
expect "MENUS=数据源|工具|帮助"
no_settings_warning
for u in $a $b; do
    ini="/mnt/qv/users/$u/home/.config/QuorvelView3D/QuorvelView3D.ini"
    [ "$(stat -c %u:%a "$(dirname "$ini")")" = "$u:700" ] || fail "user $u: settings folder $(stat -c %u:%a "$(dirname "$ini")")"
    [ "$(stat -c %u "$ini")" = "$u" ] || fail "user $u: settings file owned by $(stat -c %u "$ini")"
done
# A reboot empties /tmp; each choice holds, each in its own user'"'"'s window.
empty_tmp
start "$a" en_US.UTF-8 "$home_a"
expect "MENUS=数据源|工具|帮助"
grep -q "^WARN=" "$LAST" && { cat "$LAST"; fail "user $a: a warning opened"; }
no_settings_warning
start "$b" zh_CN.UTF-8 "$home_b"
expect "MENUS=data source|tool|help"
grep -q "^WARN=" "$LAST" && { cat "$LAST"; fail "user $b: a warning opened"; }
no_settings_warning
grep -q "^Language = Chinese" "$home_a/.config/QuorvelView3D/QuorvelView3D.ini" || fail "user $a: the choice is not in the file"
grep -q "^Language = English" "$home_b/.config/QuorvelView3D/QuorvelView3D.ini" || fail "user $b: the choice is not in the file"
# A kiosk account whose home takes no folder: the first recording names the folder and why.
start "$kiosk" en_US.UTF-8 /
expect "WARN=error|The log save path is not exist!: the folder /QuorvelView3D cannot be made (Permission denied)"
'
    unshare --mount --propagation private bash -c "$script" bash "$work" /mnt/qv/users/own_netns.sh "$DISPLAY" $a $b $kiosk
    echo "two users kept their own settings across an emptied /tmp; the kiosk account was told why"
    ;;
*)
    fail "unknown step $mode"
    ;;
esac
