#!/usr/bin/env bash
# Installs Vorpel for the current user through the build's install rules (cmake --install), so
# that this, DESTDIR staging and the Debian package install the same files. The settings file and
# NAME.lst lie beside the program, in $PREFIX/lib/vorpel; installing again leaves them as they are.
#   PREFIX     where to install (default ~/.local)
#   BUILD_DIR  the build folder (default build)
#   DESTDIR    a staging folder to install into instead of the live system
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${PREFIX:-$HOME/.local}"
build_dir="${BUILD_DIR:-build}"
case "$build_dir" in
  /*) ;;
  *) build_dir="$here/$build_dir" ;;
esac

for built in "$build_dir/app/vorpel" "$build_dir/app/vorpel-batch"; do
  if [ ! -x "$built" ]; then
    echo "No program at $built: run 'make build' first." >&2
    exit 1
  fi
done

mkdir -p "${DESTDIR:-}$prefix"
case "$prefix" in
  /*) ;;
  *) prefix="$(cd "$prefix" && pwd)" ;;
esac
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

if [ -n "${DESTDIR:-}" ]; then
  echo "Installed into $DESTDIR$prefix."
  exit 0
fi
# The desktop finds the new file type and the entry's types through these caches.
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || true
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$prefix/share/applications" >/dev/null 2>&1 || true
fi

echo "Installed $prefix/lib/vorpel/vorpel and vorpel-batch (run them as $prefix/bin/vorpel and $prefix/bin/vorpel-batch)."
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "Note: $prefix/bin is not on your PATH." ;;
esac
