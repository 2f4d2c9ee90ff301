#!/bin/sh
# run_with_own_found_folder.sh PROGRAM ARGS...: runs a libFuzzer target with an empty folder of
# its own as its first corpus folder, where libFuzzer writes the inputs it finds, and removes
# the folder afterwards. Every run starts from the same seed inputs, and runs at once never
# write into each other's folder.
found=$(mktemp -d) || exit 1
program=$1
shift
"$program" "$found" "$@"
status=$?
rm -rf "$found"
exit $status
