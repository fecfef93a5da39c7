#!/usr/bin/env bash
# ctest with output short enough to read (the arguments go to ctest): on a
# terminal one line of progress; in a log or a pipe only the tests that did
# not pass, with their output, and the summary. The exit status is ctest's.
if [ -t 1 ]; then
  exec ctest --output-on-failure --progress "$@"
fi
ctest --output-on-failure "$@" |
  grep -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$'
exit "${PIPESTATUS[0]}"
