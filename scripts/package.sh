#!/usr/bin/env bash
# Installs what is missing, builds the program alone (no tests, benchmarks or fuzz targets) in
# build-package/, and makes the Debian package quorvelview3d_<version>_amd64.deb in the
# repository folder, checked by lintian. On another Debian 12 machine,
#   apt install ./quorvelview3d_<version>_amd64.deb
# installs it with what it needs to run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

qv_install_deps
qv_build build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
rm -rf build-package/deb
# The binary goes in stripped; cpack takes the libraries it links from dpkg-shlibdeps.
cpack --config build-package/CPackConfig.cmake -G DEB -B "$PWD/build-package/deb"
debs=(build-package/deb/*.deb)
cp "${debs[0]}" .
deb="$(basename "${debs[0]}")"
echo "lintian:"
lintian --fail-on error,warning "$deb"
echo "Package: $PWD/$deb ($(du -k "$deb" | cut -f1) kB)"
