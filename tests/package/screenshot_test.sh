#!/bin/sh
# The screenshot the metainfo shows is what "kelvara render main" draws: pixel for pixel, so that
# the software centres show the program as it is.
# Usage: screenshot_test.sh KELVARA_EXE SCREENSHOT_PNG
set -u
exe=$1
screenshot=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvara-screenshot-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

"$exe" render main --output "$work/main.png" || { echo "FAIL: kelvara render main failed" >&2; exit 1; }
# compare prints the count of pixels that differ, and fails on images of different sizes.
differing=$(compare -metric AE "$screenshot" "$work/main.png" null: 2>&1)
if [ "$differing" != "0" ]; then
    echo "FAIL: $screenshot is not what kelvara render main draws today ($differing);" >&2
    echo "      make it again: kelvara render main --output $screenshot" >&2
    exit 1
fi
echo "$screenshot is what kelvara render main draws"
