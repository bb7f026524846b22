#!/usr/bin/env bash
# Times `vyn-tool build --kanripo` on the real Kanseki Repository texts at hand, one
# source folder at a time, beside `vyn-tool build --source` on the same text.
#
#   bash bench/kanripo_real.sh [--runs N] [SRC...]
#
# SRC are source folders of `build --kanripo` (text folders KR1a0002/ ..., KR-Catalog/);
# by default kanripo-wild/default, kanripo-wild/wyg and kanripo-sample in the folder
# "shared" beside the checkout, those missing skipped. Each build runs N times (default
# 5) into a temporary folder, removed after. Prints per source folder and build the
# characters built (the "built ... N characters" line of the build), the medians of
# wall seconds and peak resident MB (GNU time), and both per million characters: as
# measured, and beyond those of a first build that imports one page (the part of every
# build that does not grow with the text: start, variant table, writing the files).
#
# The comparison is the imported text itself, not another corpus: the data of the
# import are written back as a source folder (bench/store_to_source.py: the catalog by
# `vyn-tool catalog`, the pages from the text store, annotations in braces, printed
# line ends joined, the same variant table) and built with --source. Both builds then
# hold the same catalog and the same indexed characters, so the difference is what
# reading the Kanseki Repository's markup and keeping printed lines costs. (Timing
# --source on the demo corpus instead would compare other text, with other page and
# volume sizes.) Pages without text, which the source format cannot hold, are left
# out of the source folder (or hold 〓 where a volume has no other); the script says
# how many there were.
set -euo pipefail
runs=5
sources=()  # absolute
labels=()   # as given
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        -*) echo "$0: unknown option $1" >&2; exit 2 ;;
        *)
            if [ ! -d "$1" ]; then echo "$0: $1 is not a folder" >&2; exit 2; fi
            sources+=("$(cd "$1" && pwd)")
            labels+=("$1")
            shift ;;
    esac
done
cd "$(dirname "$0")/.."
if [ ${#sources[@]} -eq 0 ]; then
    for s in ../shared/kanripo-wild/default ../shared/kanripo-wild/wyg ../shared/kanripo-sample; do
        if [ -d "$s" ]; then
            sources+=("$s")
            labels+=("${s#../shared/}")
        else
            echo "skipping $s: missing" >&2
        fi
    done
fi
if [ ${#sources[@]} -eq 0 ]; then
    echo "$0: no source folder" >&2
    exit 1
fi
tool=$PWD/build/bin/vyn-tool
if [ ! -x "$tool" ]; then
    echo "$0: $tool is missing; build the project first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# build KIND INPUT NAME: runs `vyn-tool build --KIND INPUT` $runs times into
# $work/NAME (the last build stays) and sets chars, secs and mb (medians).
build() {
    local kind=$1 input=$2 name=$3 walls="" kbs="" run status
    for run in $(seq "$runs"); do
        rm -rf "${work:?}/$name"
        status=0
        /usr/bin/time -f "%e %M" -o "$work/time" "$tool" build "--$kind" "$input" --out "$work/$name" \
            > "$work/summary" 2> "$work/errors" || status=$?
        # An import that left something out (3) built the rest.
        if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
            echo "$0: build --$kind $input failed (exit $status):" >&2
            tail -3 "$work/errors" >&2
            return 1
        fi
        local wall kb
        read -r wall kb < "$work/time"
        walls+="$wall "
        kbs+="$kb "
    done
    chars=$(sed -n 's/^built .* \([0-9,]*\) characters.*/\1/p' "$work/summary" | tr -d ,)
    secs=$(echo "$walls" | median)
    mb=$(( $(echo "$kbs" | median) / 1024 ))
}

# row SOURCE BUILD: a line of the table from chars, secs and mb, with the figures per
# million characters beyond those of the one-page build (base_secs, base_mb).
row() {
    awk -v src="$1" -v kind="$2" -v c="$chars" -v s="$secs" -v m="$mb" -v s0="$base_secs" -v m0="$base_mb" '
    function per(x) { return c < 1000 ? "" : sprintf("%.1f", x / (c / 1e6)) }
    BEGIN {
        grouped = c
        while (grouped ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", grouped)
        printf "| %s | %s | %s | %.2f | %d | %s | %s | %s | %s |\n", src, kind, grouped, s, m,
            per(s), per(m), per(s - s0), per(m - m0)
    }'
}

echo "vyn-tool build, $runs runs each (medians); $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| source folder | build | characters | seconds | peak MB | s / M chars | MB / M chars | s / M chars beyond one page | MB / M chars beyond one page |"
echo "|---|---|--:|--:|--:|--:|--:|--:|--:|"
mkdir -p "$work/tiny/KR1a0001"
printf '#+TITLE: 周易\n<pb:KR1a0001_tiny_001-1a>¶\n乾元亨利貞¶\n' > "$work/tiny/KR1a0001/KR1a0001_001.txt"
base_secs=0 base_mb=0
build kanripo "$work/tiny" tiny-import
base_secs=$secs base_mb=$mb
row "one page" "--kanripo"
for i in "${!sources[@]}"; do
    src=${sources[$i]} label=${labels[$i]} n=$((i + 1))
    build kanripo "$src" "import-$n" || continue
    row "$label" "--kanripo"
    if ! dump=$(python3 bench/store_to_source.py "$tool" "$work/import-$n" "$work/source-$n"); then
        echo "$0: the import of $src could not be written back as a source folder" >&2
        continue
    fi
    empty=$(echo "$dump" | sed -n 's/.*, \([0-9]*\) without text$/\1/p')
    build source "$work/source-$n" "built-$n" || continue
    row "$label" "--source (same text$([ "$empty" != 0 ] && echo "; pages without text: $empty"))"
    rm -rf "${work:?}/import-$n" "${work:?}/source-$n" "${work:?}/built-$n"
done
