#!/usr/bin/env bash
# Makes a Git repository of a text's editions: each folder of SRC_DIR becomes the
# branch of its name, holding that folder's files (links and subfolders as they are),
# one commit each. master, which SRC_DIR must hold, is the default branch and is
# checked out in OUT_REPO. Author, committer, dates and messages are fixed and no
# configuration of the user or the system is read, so the same folders always give
# the same commits. Nothing is fetched.
#
# Usage: make-edition-repo.sh SRC_DIR OUT_REPO   (OUT_REPO new or empty)
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 SRC_DIR OUT_REPO" >&2
    exit 2
fi
src=$1
out=$2
if [ ! -d "$src" ]; then
    echo "$0: $src: not a folder" >&2
    exit 1
fi
if [ ! -d "$src/master" ]; then
    echo "$0: $src: no master folder" >&2
    exit 1
fi
if [ -e "$out" ] && { [ ! -d "$out" ] || [ -n "$(ls -A "$out")" ]; }; then
    echo "$0: $out: exists and is not an empty folder" >&2
    exit 1
fi

for dir in "$src"/*/; do
    name=$(basename "$dir")
    if ! git check-ref-format --branch "$name" >/dev/null 2>&1; then
        echo "$0: $name: not a branch name" >&2
        exit 1
    fi
done

unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY GIT_ALTERNATE_OBJECT_DIRECTORIES \
    GIT_CEILING_DIRECTORIES GIT_TEMPLATE_DIR
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=vyn GIT_AUTHOR_EMAIL=vyn@localhost GIT_AUTHOR_DATE="946684800 +0000"
export GIT_COMMITTER_NAME=vyn GIT_COMMITTER_EMAIL=vyn@localhost GIT_COMMITTER_DATE="946684800 +0000"
# The edition folders may belong to another user (a shared corpus).
git_() { git -c safe.directory='*' -c core.autocrlf=false "$@"; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
git_ init -q --template= -b master "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for dir in "$src"/*/; do
    name=$(basename "$dir")
    rm -f "$tmp/index"
    GIT_INDEX_FILE="$tmp/index" git_ --git-dir="$out/.git" --work-tree="$dir" add -A -f .
    tree=$(GIT_INDEX_FILE="$tmp/index" git_ --git-dir="$out/.git" write-tree)
    commit=$(git_ --git-dir="$out/.git" commit-tree -m "$name" "$tree" </dev/null)
    git_ --git-dir="$out/.git" update-ref "refs/heads/$name" "$commit"
done
git_ -C "$out" read-tree -u --reset master
