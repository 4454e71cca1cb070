#!/bin/sh
# The include-direction check on small trees of its own: each case makes one tree, runs the
# check on it, and looks for the status and the line the check must print.
#   tests/ci/check_includes_test.sh PATH-TO-check-includes
set -u
check=${1:?usage: check_includes_test.sh PATH-TO-check-includes}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Four folders: mid and side build on low, high on mid, so high reaches low through mid.
make_tree() {
  rm -rf "$work/src" && mkdir -p "$work/src/low" "$work/src/mid" "$work/src/high" "$work/src/side"
  printf '# arrows\nlow:\nmid: low\nhigh: mid   # through mid to low\nside: low\n' \
    > "$work/src/layers.txt"
  printf '#pragma once\n#include <vector>\n' > "$work/src/low/a.h"
  printf '#include "mid/b.h"\n#include "low/a.h"\n' > "$work/src/mid/b.cpp"
  printf '#pragma once\n' > "$work/src/mid/b.h"
  printf '#include "high/c.h"\n#include "mid/b.h"\n#  include  "low/a.h"\n' > "$work/src/high/c.cpp"
  printf '#pragma once\n' > "$work/src/high/c.h"
  printf '#include "side/e.h"\n#include "e.h"\n' > "$work/src/side/d.cpp"
  printf '#pragma once\n' > "$work/src/side/e.h"
}

# expect NAME STATUS TEXT: the check ends with STATUS, and prints TEXT (empty: prints nothing).
expect() {
  output=$("$check" "$work/src" 2>&1)
  status=$?
  if [ "$status" -ne "$2" ]; then
    echo "FAILED: $1: status $status, not $2; it printed:"; echo "$output"; failures=$((failures + 1))
  elif [ -z "$3" ] && [ -n "$output" ]; then
    echo "FAILED: $1: printed, where nothing was due:"; echo "$output"; failures=$((failures + 1))
  elif ! printf '%s\n' "$output" | grep -qF -- "$3"; then
    echo "FAILED: $1: no line with '$3'; it printed:"; echo "$output"; failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

make_tree
expect "arrows followed directly, through a folder between, and inside a folder" 0 ""

make_tree
printf '#include "mid/b.h"\n' >> "$work/src/low/a.h"
expect "an include from below" 1 'src/low/a.h:3: mid <- low is not an arrow of src/layers.txt (#include "mid/b.h")'

make_tree
printf '#include <string>\n# include "side/e.h"\n' >> "$work/src/mid/b.h"
expect "an include from a folder beside" 1 'src/mid/b.h:3: side <- mid is not an arrow'

make_tree
printf '#include "support/fake.h"\n' >> "$work/src/high/c.h"
expect "an include of a folder that src has not" 1 'src/high/c.h:2: includes "support/fake.h", but src/ has no folder support'

make_tree
mkdir "$work/src/extra" && printf '#include "low/a.h"\n' > "$work/src/extra/x.cpp"
expect "a folder with no line" 1 'src/extra/ has no line in src/layers.txt'

make_tree
printf 'low: high\n' >> "$work/src/layers.txt"
expect "arrows that go round" 1 'its arrows lead from low back to low'

make_tree
printf 'mid low\n' >> "$work/src/layers.txt"
expect "a line without its colon" 1 'src/layers.txt: not a line of the form FOLDER: FOLDERS...: mid low'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
