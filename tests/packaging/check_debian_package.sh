#!/usr/bin/env bash
# check_debian_package.sh CHECK PACKAGE_BUILD_DIR VERSION
#
# The checks of the Debian package. "build" makes the package in PACKAGE_BUILD_DIR, a
# release build kept between runs so that later runs only rebuild what changed; every
# other check reads the package that build left there. A check whose tool is missing exits
# with 77, which CTest reports as skipped, and says which tool it lacks.
set -euo pipefail

usage="usage: check_debian_package.sh CHECK PACKAGE_BUILD_DIR VERSION"
check="${1:?$usage}"
build_dir="${2:?$usage}"
version="${3:?$usage}"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "Skipped: $tool is not installed (./test.sh installs it on Debian)."
            exit 77
        fi
    done
}

# Removed on exit, together with the processes the check started.
scratch=""
pids=()
clean_up() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$scratch" ]; then
        rm -rf "$scratch"
    fi
}
trap clean_up EXIT

make_scratch() {
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/vantrell-package-check.XXXXXX")"
}

the_package() {
    local packages=("$build_dir"/vantrell-planner_*.deb)
    if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
        fail "expected one vantrell-planner package in $build_dir, found: ${packages[*]}"
    fi
    echo "${packages[0]}"
}

extract_package() {
    make_scratch
    mkdir "$scratch/root"
    dpkg-deb --extract "$(the_package)" "$scratch/root"
}

# wait_until SECONDS MESSAGE COMMAND...: runs the command every tenth of a second until it
# succeeds; fails the check with the message once the seconds have passed.
wait_until() {
    local seconds="$1" message="$2"
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "$message (waited ${seconds} s)"
        fi
        sleep 0.1
    done
}

check_build() {
    require_tools dpkg-deb dpkg-buildflags dpkg-shlibdeps file
    local package expected
    package="$("$source_dir/scripts/build-package.sh" "$build_dir")"
    expected="vantrell-planner_${version}_$(dpkg --print-architecture).deb"
    [ "$(basename "$package")" = "$expected" ] \
        || fail "the package is named $(basename "$package"), not $expected"
}

# Every file of the package with its mode and owner. Programs and data under /usr only,
# documentation where Debian keeps it; nothing else, in particular nothing under
# /usr/local and nothing in /etc.
expected_contents() {
    cat <<'EOF'
-rwxr-xr-x root/root ./usr/bin/VantrellPlanner
-rwxr-xr-x root/root ./usr/bin/vantrell-market-service
-rw-r--r-- root/root ./usr/share/applications/vantrell-planner.desktop
-rw-r--r-- root/root ./usr/share/doc/vantrell-planner/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vantrell-planner/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/vantrell-planner.svg
-rw-r--r-- root/root ./usr/share/man/man1/VantrellPlanner.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/vantrell-market-service.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/example.vantrell.planner.metainfo.xml
EOF
}

check_contents() {
    require_tools dpkg-deb
    local package listing files folders
    package="$(the_package)"
    listing="$(dpkg-deb --contents "$package")"
    files="$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$listing" | sort)"
    if [ "$files" != "$(expected_contents | sort)" ]; then
        diff <(expected_contents | sort) <(echo "$files") >&2 || true
        fail "the package holds other files than expected (< expected, > found)"
    fi
    folders="$(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $6 }' <<<"$listing")"
    [ -z "$folders" ] || fail "folders without mode 755: $folders"
}

check_control() {
    require_tools dpkg-deb
    local package
    package="$(the_package)"
    local field expected actual
    while IFS='|' read -r field expected; do
        actual="$(dpkg-deb --field "$package" "$field")"
        [ "$actual" = "$expected" ] || fail "$field is \"$actual\", not \"$expected\""
    done <<EOF
Package|vantrell-planner
Version|$version
Architecture|$(dpkg --print-architecture)
Section|x11
Priority|optional
EOF
    for field in Maintainer Homepage Description; do
        [ -n "$(dpkg-deb --field "$package" "$field")" ] || fail "$field is empty"
    done

    # Versioned dependencies are what dpkg-shlibdeps writes from the libraries the
    # binaries link; a hand-written list would lack the versions or miss a library.
    local depends library
    depends="$(dpkg-deb --field "$package" Depends)"
    echo "Depends: $depends"
    for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libsqlite3-0 \
        libcurl4 libc6 libstdc++6; do
        [[ ", $depends" == *", $library (>= "* ]] \
            || fail "Depends lacks a versioned dependency on $library"
    done

    # No maintainer scripts: installing the package writes nothing besides its files.
    make_scratch
    dpkg-deb --control "$package" "$scratch/control"
    local members
    members="$(cd "$scratch/control" && ls | sort | tr '\n' ' ')"
    [ "$members" = "control md5sums " ] \
        || fail "the control archive holds $members instead of control and md5sums only"
}

# The change log and the AppStream releases are written by hand; their newest entry must be
# the version being packaged.
check_release_notes() {
    require_tools dpkg-deb dpkg-parsechangelog
    extract_package
    local root="$scratch/root" changelog_version release_version
    changelog_version="$(zcat "$root/usr/share/doc/vantrell-planner/changelog.gz" \
        | dpkg-parsechangelog -l - -S Version)"
    [ "$changelog_version" = "$version" ] \
        || fail "the newest change log entry is $changelog_version, not $version"
    release_version="$(grep -o -m 1 '<release version="[^"]*"' \
        "$root"/usr/share/metainfo/*.metainfo.xml | cut -d '"' -f 2)"
    [ "$release_version" = "$version" ] \
        || fail "the newest AppStream release is $release_version, not $version"
}

check_desktop_files() {
    require_tools dpkg-deb desktop-file-validate appstreamcli
    extract_package
    local root="$scratch/root"
    desktop-file-validate "$root/usr/share/applications/vantrell-planner.desktop" \
        || fail "desktop-file-validate found errors in the desktop entry"
    # Checks the metainfo file and that its launchable names an installed desktop entry.
    appstreamcli validate-tree --no-net "$root" \
        || fail "appstreamcli found problems in the installed AppStream metadata"
}

check_lintian() {
    require_tools dpkg-deb lintian
    # Warnings are printed for the log; only errors fail the check.
    lintian --fail-on error --display-info "$(the_package)" \
        || fail "lintian reported errors"
}

service_port() {
    sed -n 's#^vantrell-market-service listening on http://127\.0\.0\.1:\([0-9]*\)/.*#\1#p' \
        "$scratch/service.log"
}

service_listening() {
    [ -n "$(service_port)" ]
}

process_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# True once the planner's log holds ATEXT; fails the check at once when the planner ended
# before writing it.
planner_logged() {
    if grep -qF "$1" "$scratch/appdata/VantrellPlanner/Logs/VantrellPlanner.log" 2>/dev/null; then
        return 0
    fi
    if process_ended "$planner"; then
        fail "the planner ended before logging \"$1\": $(cat "$scratch/planner.out")"
    fi
    return 1
}

# The extracted programs run against the system's libraries: the stand-in service on a
# free port, the planner offscreen on a fresh data folder, closed by SIGTERM.
check_extracted_run() {
    require_tools dpkg-deb
    extract_package
    # Wherever the package puts its programs (the file list check pins where that is).
    local bin
    bin="$(dirname "$(find "$scratch/root" -type f -name vantrell-market-service -print -quit)")"
    [ -x "$bin/VantrellPlanner" ] || fail "the package holds no planner beside its market service"
    local service_path=/ISAPI/VantrellApi/VantrellApi.dll/api/v1
    "$bin/vantrell-market-service" --port 0 >"$scratch/service.log" 2>&1 &
    local service=$!
    pids+=("$service")
    wait_until 30 "the extracted market service did not start listening" service_listening

    mkdir -m 700 "$scratch/appdata" "$scratch/runtime"
    LOCALAPPDATA="$scratch/appdata" XDG_RUNTIME_DIR="$scratch/runtime" \
        VANTRELL_API_ORIGIN="http://127.0.0.1:$(service_port)" QT_QPA_PLATFORM=offscreen \
        "$bin/VantrellPlanner" >"$scratch/planner.out" 2>&1 &
    local planner=$!
    pids+=("$planner")
    # The health check and the first refresh of quotes are the last steps of the start.
    wait_until 60 "the planner did not report passed start-up checks" \
        planner_logged "Startup checks passed. API=1.3.1"
    wait_until 30 "the planner asked the extracted service for no prices" \
        grep -qF "GET $service_path/current-prices" "$scratch/service.log"
    if process_ended "$planner"; then
        fail "the planner ended on its own: $(cat "$scratch/planner.out")"
    fi
    local data="$scratch/appdata/VantrellPlanner"
    [ -e "$data/Data/VantrellPlanner.lock" ] || fail "the running planner holds no lock in $data"

    kill -TERM "$planner"
    wait_until 30 "the planner did not close after SIGTERM" process_ended "$planner"
    local status=0
    wait "$planner" || status=$?
    [ "$status" -eq 0 ] || fail "the planner ended with status $status: $(cat "$scratch/planner.out")"
    tail -n 1 "$data/Logs/VantrellPlanner.log" | grep -qF "Vantrell Planner closed." \
        || fail "the log does not end with the closing line"
    [ -s "$data/Data/VantrellPlanner.db" ] || fail "no database in $data/Data"
    [ ! -e "$data/Data/VantrellPlanner.lock" ] || fail "the closed planner left its lock behind"
}

case "$check" in
build) check_build ;;
contents) check_contents ;;
control) check_control ;;
release-notes) check_release_notes ;;
desktop-files) check_desktop_files ;;
lintian) check_lintian ;;
extracted-run) check_extracted_run ;;
*) fail "unknown check $check" ;;
esac
