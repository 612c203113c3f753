#!/usr/bin/env bash
# A program answers --help and --version in the usual form, on standard output, with status 0,
# and without needing a display or a device.
#   standard_options_test.sh PROGRAM VERSION
set -euo pipefail
program=$1 version=$2
name=$(basename "$program")
fail() { echo "FAIL: $name $*" >&2; exit 1; }

help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || fail "--help ended with status $?"
[[ $help == "usage: $name "* ]] || fail "--help does not start with \"usage: $name \": $help"
grep -q -- '--version  output version information and exit' <<<"$help" || fail "--help lists no --version"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "--version ended with status $?"
[ "$out" = "$name $version" ] || fail "--version printed \"$out\", not \"$name $version\""

# The other options keep their meaning around them: --help wins wherever it stands.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --no-such-option --help >/dev/null ||
  fail "--help after another argument ended with status $?"
echo "$name answers --help and --version"
