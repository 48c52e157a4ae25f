#!/usr/bin/env bash
# Lays out every C++ source of the project as .clang-format says (clang-format 14, Debian's
# package clang-format), or with --check says which files are not laid out so and fails.
#   bash scripts/format.sh           formats in place
#   bash scripts/format.sh --check   changes nothing; lists what differs (scripts/test.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q 'version 14\.'; then
        formatter="$candidate"
        break
    fi
done
if [ -z "$formatter" ]; then
    echo "format.sh: clang-format 14 is needed (Debian 12: apt-get install clang-format)" >&2
    exit 2
fi

# The project's sources as git knows them, new ones not yet added included (what it ignores
# left out); outside a checkout, every source below the tree.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
else
    mapfile -t files < <(find src tests bench fuzz scripts -name '*.cpp' -o -name '*.h' | sort)
fi

# A file deleted but not yet staged is not a source any more.
present=()
for f in "${files[@]}"; do
    [ -f "$f" ] && present+=("$f")
done
files=("${present[@]}")

if [ "${1:-}" = "--check" ]; then
    # Each file on its own, the cores sharing them: the names of those that differ.
    mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(nproc)" sh -c '
        for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$formatter" | sort)
    if [ ${#bad[@]} -gt 0 ]; then
        echo "Not laid out as .clang-format says (bash scripts/format.sh fixes them):" >&2
        printf '  %s\n' "${bad[@]}" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files laid out as .clang-format says"
else
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$formatter" -i
fi
