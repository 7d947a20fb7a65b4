#!/usr/bin/env bash
# Builds the Debian package of Ampora from the working tree and checks it
# with lintian. The package lands in build/package/.
#   tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package

out=build/package
src=$out/ampora
rm -rf "$src"
mkdir -p "$src"
# The files git knows, as they are now (committed or not).
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$src"

(cd "$src" && DEB_BUILD_OPTIONS="parallel=${AMPORA_PACKAGE_JOBS:-4}" \
  dpkg-buildpackage --build=binary --no-sign)

deb=$(ls -t "$out"/ampora_*.deb | head -n 1)
echo "Built $deb"
# Errors fail the build; the warnings kept are listed (with reasons) in
# debian/lintian-notes.md.
lintian --fail-on error --suppress-tags-from-file debian/lintian-ignored "$deb"
