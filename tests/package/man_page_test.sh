#!/bin/sh
# The man page against the program it was made from: every command that "kelvara --help" lists,
# and every command under those, has its own subsection, with each argument and option its
# --help gives; the page names the program's version and groff renders it without a warning.
# Usage: man_page_test.sh KELVARA_EXE KELVARA_1
set -u
exe=$1
page=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvara-man-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -s "$page" ] || { echo "FAIL: no man page at $page" >&2; exit 1; }

# Rendered as a reader sees it, wide enough that no heading wraps; groff's warnings kept.
if ! LC_ALL=C.UTF-8 MANWIDTH=250 man --warnings -E UTF-8 -l "$page" >"$work/page" 2>"$work/warnings"; then
    fail "man cannot render $page"
fi
if [ -s "$work/warnings" ]; then
    fail "groff warns about $page:"
    cat "$work/warnings" >&2
fi
LC_ALL=C.UTF-8 col -bx <"$work/page" >"$work/text"

version=$("$exe" --version) || fail "$exe --version failed"
grep -qF "$version" "$work/text" || fail "the page does not name '$version'"

# The names a help text lists in one of its sections ("Subcommands:", "Options:", ...).
listed() {
    awk -v section="$1:" '$0 == section { on = 1; next } /^[^ ]/ { on = 0 }
                          on && /^  [^ ]/ { print $1 }' "$2"
}

# One command: its subsection is the text from its heading to the next one.
check_command() {
    words=$1
    # shellcheck disable=SC2086 # the words of the command are meant to split
    if ! "$exe" $words --help >"$work/help" 2>&1; then
        fail "kelvara $words --help failed"
        return
    fi
    awk -v heading="   kelvara $words" '$0 == heading { on = 1; next } /^   [^ ]/ { on = 0 }
                                         /^[^ ]/ { on = 0 } on' "$work/text" >"$work/section"
    if [ ! -s "$work/section" ]; then
        fail "the page has no subsection 'kelvara $words'"
        return
    fi
    # Help itself the page says once, for every command.
    for option in $(listed Options "$work/help" | grep -vx -e '-h,--help'); do
        grep -qF -e "$option" "$work/section" || fail "kelvara $words: $option is not in its subsection"
    done
    for argument in $(listed Positionals "$work/help"); do
        grep -qF -e "$argument" "$work/section" || fail "kelvara $words: $argument is not in its subsection"
    done
    for sub in $(listed Subcommands "$work/help"); do
        echo "kelvara $words $sub" >>"$work/next"
    done
}

"$exe" --help >"$work/top" || fail "$exe --help failed"
listed Subcommands "$work/top" | sed 's/^/kelvara /' >"$work/next"
[ -s "$work/next" ] || fail "kelvara --help lists no command"
checked=0
while [ -s "$work/next" ]; do
    mv "$work/next" "$work/now"
    : >"$work/next"
    while read -r _ words; do
        check_command "$words"
        checked=$((checked + 1))
    done <"$work/now"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failures; the page is made by scripts/make-man-page at every build" >&2
    exit 1
fi
echo "every one of the $checked commands has its subsection with its options"
