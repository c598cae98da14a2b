#!/usr/bin/env bash
# Installs what is missing, builds a release build in build/package and the Debian package
# vantrell-planner_<version>_<architecture>.deb beside it, and tells how to install it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/ensure-deps.sh

package="$(scripts/build-package.sh build/package)"
package="${package#"$PWD/"}"
echo "Built $package"
echo "Install it with:  sudo apt install ./$package"
