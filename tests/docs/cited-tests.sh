#!/usr/bin/env bash
# Checks that every test a document cites (a GoogleTest name in backticks, such as
# `SerialPortRead.SilenceIsNotALostLine` or `Outage/Reconnect.SomeCase/*`) is a test of the built
# suites: the names ctest knows in BUILD (every suite's --gtest_list_tests, as gtest_discover_tests
# registered them, and the tests added by name). A cited name matches with or without the
# instantiation prefix and parameter suffix of a parameterised test; `*` stands for any text.
# Names of the Windows suites (Win32...) are checked only against WINDOWS_BUILD, the cross build,
# when it is given (the Windows stage gives it); otherwise they are listed as left to that stage.
#   cited-tests.sh DOCUMENT BUILD [WINDOWS_BUILD]
set -euo pipefail
document=$1
shift
windows_build=${2:-}

known=$(for build in "$@"; do
    ctest --test-dir "$build" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p'
done | sort -u)
[ -n "$known" ] || { echo "cited-tests: ctest lists no test in $*" >&2; exit 1; }

cited=$(grep -o '`[^`]*`' "$document" | tr -d '`' |
    grep -E '^([A-Za-z0-9_]+/)?[A-Z][A-Za-z0-9_]*[a-z][A-Za-z0-9_]*\.[A-Za-z0-9_]+(/[A-Za-z0-9_*]+)?$' |
    sort -u || true)

# True when a known test is the cited name, or the cited name within a parameterised test's name.
exists() {
    local name=$1 test
    while IFS= read -r test; do
        # shellcheck disable=SC2053 # the cited name is a pattern on purpose
        [[ $test == $name || $test == */$name || $test == $name/* || $test == */$name/* ]] &&
            return 0
    done <<<"$known"
    return 1
}

missing=0 checked=0 deferred=()
while IFS= read -r name; do
    [ -n "$name" ] || continue
    if [[ ${name#*/} == Win32* && -z $windows_build ]]; then
        deferred+=("$name")
        continue
    fi
    checked=$((checked + 1))
    if ! exists "$name"; then
        echo "cited-tests: $document cites $name, which no built suite has" >&2
        missing=$((missing + 1))
    fi
done <<<"$cited"

echo "cited-tests: $checked cited names checked against $(grep -c . <<<"$known") tests, $missing missing"
[ ${#deferred[@]} -eq 0 ] ||
    echo "cited-tests: left to the Windows stage: ${deferred[*]}"
[ "$missing" -eq 0 ]
