#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the planner need, when any is
# missing. Quiet and quick when everything is present.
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
