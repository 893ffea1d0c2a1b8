#!/usr/bin/env bash
# Installs Vorpel for the current user. The settings file and NAME.lst live beside the executable,
# so the program gets a folder of its own that its user can write ($PREFIX/lib/vorpel), with a
# link to it in $PREFIX/bin. Also installs the icon and Vorpel's desktop entry.
#   PREFIX     where to install (default ~/.local)
#   BUILD_DIR  the build folder holding app/vorpel and app/vorpel-batch (default build)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${PREFIX:-$HOME/.local}"
build_dir="${BUILD_DIR:-build}"
case "$build_dir" in
  /*) ;;
  *) build_dir="$here/$build_dir" ;;
esac

program="$build_dir/app/vorpel"
batch="$build_dir/app/vorpel-batch"
for built in "$program" "$batch"; do
  if [ ! -x "$built" ]; then
    echo "No program at $built: run 'make build' first." >&2
    exit 1
  fi
done

mkdir -p "$prefix" && prefix="$(cd "$prefix" && pwd)"
program_dir="$prefix/lib/vorpel"
bin_dir="$prefix/bin"
icon_dir="$prefix/share/icons/hicolor/48x48/apps"
apps_dir="$prefix/share/applications"
mkdir -p "$program_dir" "$bin_dir" "$icon_dir" "$apps_dir"

# Copy beside the target, then rename over it: a running Vorpel keeps its old executable, and
# an interrupted install never leaves half a file. The settings file and NAME.lst stay as they are.
install_file() { # source target mode
  local tmp
  tmp="$(mktemp "$(dirname "$2")/.install.XXXXXX")"
  if cp "$1" "$tmp" && chmod "$3" "$tmp" && mv -f "$tmp" "$2"; then
    return 0
  fi
  rm -f "$tmp"
  return 1
}

install_file "$program" "$program_dir/vorpel" 0755
ln -sfn "$program_dir/vorpel" "$bin_dir/vorpel"
# vorpel-batch beside vorpel: it reads the drive map from the same vorpel.INI.
install_file "$batch" "$program_dir/vorpel-batch" 0755
ln -sfn "$program_dir/vorpel-batch" "$bin_dir/vorpel-batch"
install_file "$here/resources/vorpel.png" "$icon_dir/vorpel.png" 0644

# One Exec argument in double quotes: '"', '`', '$' and '\' escaped inside them, '%' doubled
# (field codes), then every backslash doubled again as the string escaping requires.
exec_argument() {
  local quoted
  quoted="$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')"
  printf '"%s"' "$quoted"
}
string_value() {
  printf '%s' "$1" | sed -e 's/\\/\\\\/g'
}

entry_tmp="$(mktemp "$apps_dir/.vorpel.desktop.XXXXXX")"
trap 'rm -f "$entry_tmp"' EXIT
EXEC_LINE="Exec=$(exec_argument "$program_dir/vorpel") %f" \
ICON_LINE="Icon=$(string_value "$icon_dir/vorpel.png")" \
  awk '/^Exec=/ { print ENVIRON["EXEC_LINE"]; next }
       /^Icon=/ { print ENVIRON["ICON_LINE"]; next }
       { print }' "$here/resources/vorpel.desktop" > "$entry_tmp"
chmod 0644 "$entry_tmp"
mv -f "$entry_tmp" "$apps_dir/vorpel.desktop"
trap - EXIT

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps_dir" >/dev/null 2>&1 || true
fi

echo "Installed $program_dir/vorpel and vorpel-batch (run them as $bin_dir/vorpel and $bin_dir/vorpel-batch)."
case ":$PATH:" in
  *":$bin_dir:"*) ;;
  *) echo "Note: $bin_dir is not on your PATH." ;;
esac
