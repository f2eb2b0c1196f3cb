#!/usr/bin/env bash
# tracer_crashes.sh LOG: reads the output of `ctest --output-on-failure` and
# prints the names of the failed tests, on one line, when every one of them
# failed because LeakSanitizer's thread tracer crashed ("Tracer caught
# signal"). Exits 1, naming the others, when any test failed in another way or
# when the log shows no failed test at all (the run broke before or around
# the tests).
set -euo pipefail
awk '
  # A result line: "  12/739 Test  #34: Suite.Name ......***Failed    0.50 sec"
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    name = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
    sub(/ .*/, "", name)
    current = ($0 ~ / Passed |\*\*\*Skipped /) ? "" : name
    if (current != "") { failed[++count] = current; tracer[current] = 0 }
    next
  }
  /^ +Start +[0-9]+: / { current = ""; next }
  current != "" && /Tracer caught signal/ { tracer[current] = 1 }
  END {
    if (count == 0) { print "no failed test found in the log" > "/dev/stderr"; exit 1 }
    others = ""
    for (i = 1; i <= count; i++) if (!tracer[failed[i]]) others = others " " failed[i]
    if (others != "") { print "failed, not by the leak tracer:" others > "/dev/stderr"; exit 1 }
    line = failed[1]
    for (i = 2; i <= count; i++) line = line " " failed[i]
    print line
  }
' "$1"
