#!/bin/sh
# scripts/check-layers on a tree of two layers: an upward include fails
# unless it is listed as known or goes through a hook header, and a listed
# pair that is gone fails too, so that the list only shrinks.
set -u
CHECK="$1"
TREE=$(mktemp -d)
trap 'rm -rf "$TREE"' EXIT
mkdir -p "$TREE/low" "$TREE/high" "$TREE/scripts"
printf 'set(QES_LAYERS\n    "low"   # below\n    "high") # above\nset(QES_LAYER_HOOKS %s)\n' "high/hook.h" >"$TREE/CMakeLists.txt"
printf '#include "low/a.h"\n' >"$TREE/high/b.cpp"
printf '#include "high/hook.h"\n' >"$TREE/low/a.cpp"
: >"$TREE/scripts/check-layers.known"
failures=0
expect() {  # expect RC WORDS-IN-OUTPUT: runs the check, compares
    out=$(python3 "$CHECK" --root "$TREE" 2>&1)
    rc=$?
    if [ "$rc" -ne "$1" ] || ! printf '%s' "$out" | grep -q "$2"; then
        echo "FAIL: wanted rc $1 and \"$2\", got rc $rc:"
        echo "$out"
        failures=$((failures + 1))
    fi
}
expect 0 "0 upward dependencies"
printf '#include "high/b.h"\n' >>"$TREE/low/a.cpp"
expect 1 "low includes high"
echo "low high  # 1 include" >"$TREE/scripts/check-layers.known"
expect 0 "1 upward dependencies between folders (1 includes), 0 of them new"
printf '#include "high/hook.h"\n' >"$TREE/low/a.cpp"
expect 1 "low no longer includes high"
exit "$failures"
