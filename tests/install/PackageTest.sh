#!/usr/bin/env bash
# Builds the Debian package from the build's install rules, as "make package" does, and checks
# what apt and dpkg make of it: its files, the size it says it takes, Debian's own checks
# (lintian, pedantic and informational tags included, so missing hardening shows too), and an
# install and a purge in a dpkg root of its own that leave nothing behind.
#   PackageTest.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
debs=("$work"/package/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: packages: ${debs[*]}" >&2; exit 1; }
deb="${debs[0]}"

# The files, an install's and lintian's overrides.
dpkg-deb --contents "$deb" > "$work/contents"
awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' "$work/contents" | sort > "$work/packaged"
{ cat "$source/tests/install/installed-files.txt"; echo /usr/share/lintian/overrides/vorpel; } \
  | sort > "$work/expected"
diff -u "$work/expected" "$work/packaged" || fail "packaged files differ from the list"
grep -q '^l.* \./usr/bin/vorpel-batch -> \.\./lib/vorpel/vorpel-batch$' "$work/contents" \
  || fail "/usr/bin/vorpel-batch is not a link to the program"

# Installed-Size, in KiB, as dpkg counts it: every regular file rounded up to whole KiB, at most
# one KiB more for each link and folder. The links in /usr/bin take no room of their programs'.
read -r files_kib others < <(awk '$1 ~ /^-/ { kib += int(($3 + 1023) / 1024) } $1 !~ /^-/ { n++ }
                                  END { print kib, n }' "$work/contents")
size="$(dpkg-deb --field "$deb" Installed-Size)"
[ "$size" -ge "$files_kib" ] && [ "$size" -le $((files_kib + others + 1)) ] \
  || fail "Installed-Size $size KiB; its files take $files_kib KiB, with $others links and folders"

# Debian's checks, every level shown (its remarks about how it was run go to standard error).
if command -v lintian >/dev/null; then
  lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" > "$work/lintian" \
    2> "$work/lintian-run" || { cat "$work/lintian-run" >&2; fail "lintian: exit status $?"; }
  [ ! -s "$work/lintian" ] || { cat "$work/lintian" >&2; fail "lintian has something to say"; }
else
  fail "lintian is not installed (scripts/deps.sh installs it)"
fi

# Installed and purged in a dpkg database of its own: the Japanese manual pages are where man
# looks for them, and the purge leaves no file and no folder.
target="$work/target"
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
touch "$target/var/lib/dpkg/status"
# dpkg gives the files to root: a user who is not runs it under fakeroot.
as_root=(); [ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
dpkg_root() {
  "${as_root[@]}" dpkg --root="$target" --log="$work/dpkg-actions.log" --force-not-root \
    --force-depends "$@" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg $*"; }
}
dpkg_root --install "$deb"
for page in /usr/share/man/ja/man1/vorpel-batch.1.gz /usr/share/man/ja/man1/vorpel.1.gz; do
  [ -s "$target$page" ] || fail "installed package lacks $page"
done
[ -x "$target/usr/lib/vorpel/vorpel-batch" ] || fail "installed package lacks the program"
# Every installed file as the package's sums say.
dpkg --root="$target" --verify vorpel > "$work/verify" 2>&1 || fail "dpkg --verify: $(cat "$work/verify")"
[ ! -s "$work/verify" ] || fail "dpkg --verify: $(cat "$work/verify")"
dpkg_root --purge vorpel
left="$(cd "$target" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg' \
  ! -path './var/lib/dpkg/*')"
[ -z "$left" ] || fail "left after the purge: $left"
ls "$target/var/lib/dpkg/info" | grep -q '^vorpel\.' && fail "dpkg still knows files of vorpel"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "package $(basename "$deb"), Installed-Size $size KiB: all checks passed"
