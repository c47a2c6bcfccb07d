#!/usr/bin/env bash
# Builds the Debian package of a build into a temporary folder and has lintian check it: no error, and a
# manual page for every program the package puts on the PATH.   scripts/test-package.sh <build folder>
set -euo pipefail
build="$1"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/tovik-package-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
deb="$(ls "$tmp"/*.deb)"

contents="$(dpkg-deb -c "$deb")"
for program in $(grep -o '\./usr/bin/[^ ]*' <<<"$contents" | sed 's|.*/||'); do
  grep -q "usr/share/man/man1/$program.1.gz" <<<"$contents" || fail "no manual page for $program"
done

# Errors fail; warnings are printed for a person to read.
status=0
lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$tmp/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors on the package"
echo "package $(basename "$deb") passes lintian"
