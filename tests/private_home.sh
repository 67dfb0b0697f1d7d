#!/bin/sh
# Runs one test script (or a program, by hand) with a home of its own, as the test programs'
# cases run through tests/support/private_home.cpp: a fresh XDG_DATA_HOME and XDG_RUNTIME_DIR
# and no KELVARA_HISTORY, so that no test reads or writes the history of whoever runs the
# suite, and no copy of the window running elsewhere holds the lock a test's window needs.
# Usage: private_home.sh PROGRAM [ARGUMENTS...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/kelvara-test-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/data" "$home/runtime" || exit 1
XDG_DATA_HOME=$home/data
XDG_RUNTIME_DIR=$home/runtime
export XDG_DATA_HOME XDG_RUNTIME_DIR
unset KELVARA_HISTORY
"$@"
status=$?
exit $status
