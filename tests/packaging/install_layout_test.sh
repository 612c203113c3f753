#!/usr/bin/env bash
# Installs the build into a temporary root as the Debian packages lay it out (prefix /usr) and
# checks that every program, desktop entry, icon and man page lands where Debian expects it.
#   install_layout_test.sh BUILD_DIR PROGRAM...
set -euo pipefail
build=$1
shift
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr

for program in "$@"; do
  [ -x "$usr/bin/$program" ] || fail "no program usr/bin/$program"
  "$usr/bin/$program" --version >/dev/null || fail "the installed $program does not start"
  page=$usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no man page $page"
  zcat "$page" | grep -q "^\.TH \"\?${program^^}\"\? \"1\"" || fail "$page is not a section 1 man page"
  zcat "$page" | grep -q 'output version information' || fail "$page does not describe the options"
done

command -v desktop-file-validate >/dev/null ||
  fail "desktop-file-validate is missing (desktop-file-utils; scripts/setup installs it)"
for app in tesmar linkset; do
  entry=$usr/share/applications/$app.desktop
  [ -f "$entry" ] || fail "no desktop entry $entry"
  desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
  grep -qx "Exec=$app" "$entry" || fail "$entry does not start $app"
  grep -qx "Icon=$app" "$entry" || fail "$entry does not name the icon $app"
  grep -q '^Name\[ru\]=' "$entry" && grep -q '^Comment\[ru\]=' "$entry" ||
    fail "$entry has no Russian name and comment"
  icon=$usr/share/icons/hicolor/scalable/apps/$app.svg
  [ -f "$icon" ] || fail "no icon $icon"
  grep -q '<svg' "$icon" || fail "$icon is not SVG"
done

# Nothing else is installed: no headers, static libraries or test programs.
unexpected=$(cd "$root" && find . -type f | grep -vE \
  '^\./usr/(bin/[^/]+|share/man/man1/[^/]+\.1\.gz|share/applications/[^/]+\.desktop|share/icons/hicolor/scalable/apps/[^/]+\.svg)$' || true)
[ -z "$unexpected" ] || fail "unexpected files installed:
$unexpected"
echo "install layout is complete: $# programs, 2 desktop entries, 2 icons"
