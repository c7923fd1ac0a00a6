#!/usr/bin/env bash
# Prints the help page of every group and command of the zelto binary given
# as $1, each after a line "=== <words>", at 80 and at 200 columns. The suite
# compares the result with tests/help/pages.txt, so a change to any help page
# shows there. Regenerate that file with:
#   scripts/help-pages.sh build/release/zelto > tests/help/pages.txt
set -euo pipefail
bin=$1

# The command words listed under "Commands:" on a help page.
children() {
    awk '/^Commands:/ {on = 1; next} on && /^  [^ ]/ {print $1}' <<<"$1"
}

walk() {
    local page
    for columns in 80 200; do
        page=$(env -i PATH="$PATH" HOME=/nonexistent ZELTO_CONFIG=/dev/null COLUMNS=$columns \
            "$bin" "$@" --help)
        printf '=== %s (%s columns)\n%s\n' "zelto${*:+ $*}" "$columns" "$page"
    done
    local child
    for child in $(children "$page"); do
        walk "$@" "$child"
    done
}

walk
