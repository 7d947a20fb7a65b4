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

(cd "$src" && DEB_BUILD_OPTIONS="parallel=${AMPORA_PACKAGE_JOBS:-3}" \
  dpkg-buildpackage --build=binary --no-sign)

deb=$(ls -t "$out"/ampora_*.deb | head -n 1)
echo "Built $deb"
# What it installs: the Linux layout, nothing of an app bundle.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$out/contents.txt"
for file in /usr/bin/ampora /usr/libexec/ampora/ampora-app /usr/libexec/ampora/ampora-commands \
    /usr/libexec/ampora/ampora-helper /usr/share/doc/ampora/UserGuide.html; do
  grep -qx "$file" "$out/contents.txt" || { echo "package.sh: the package lacks $file" >&2; exit 1; }
done
if grep -E '/(Contents|MacOS)(/|$)' "$out/contents.txt"; then
  echo "package.sh: the package holds an app bundle's folders" >&2
  exit 1
fi
# Every tag down to the pedantic ones fails the build, except those listed
# with their reasons in debian/lintian-ignored.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  --suppress-tags-from-file debian/lintian-ignored "$deb"
