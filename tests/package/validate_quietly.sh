#!/bin/sh
# Runs a validator and fails where it fails or has anything at all to say: appstreamcli passes
# a file with pedantic notes, desktop-file-validate one with hints.
# Usage: validate_quietly.sh VALIDATOR [ARGUMENTS...]
set -u
output=$("$@" 2>&1)
status=$?
[ -z "$output" ] || printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
    echo "FAIL: $1 exited $status" >&2
    exit 1
fi
# appstreamcli ends a clean run with its verdict alone; every note is a line "X: id:line: tag".
notes=$(printf '%s\n' "$output" | grep -vE '^(✔ Validation was successful\.)?$')
if [ -n "$notes" ]; then
    echo "FAIL: $1 has notes" >&2
    exit 1
fi
