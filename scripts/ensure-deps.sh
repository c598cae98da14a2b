#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the planner and its Debian package
# need, when any is missing. Quiet and quick when everything is present.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev
    libsqlitecpp-dev libsqlite3-dev
    libcurl4-openssl-dev
    libcpp-httplib-dev
    libgtest-dev libgmock-dev
    libbenchmark-dev
    fonts-dejavu-core
    xvfb xauth
    # The Debian package: dpkg-shlibdeps, and file, with which CPack finds the binaries
    # to read; the validators its checks run.
    dpkg-dev file
    desktop-file-utils appstream lintian
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
