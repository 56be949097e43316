# shellcheck shell=bash
# `apt-get source` through a private apt configuration, for the scripts that build a library from
# Debian's own source (Google Benchmark for ./dev bench, Qt for Windows for the Windows stage).
# The source lists are made from the machine's Debian archives only (the deb lines of
# sources.list and sources.list.d/*.list, the enabled deb822 stanzas of sources.list.d/*.sources
# whose URIs are Debian's), turned into deb-src; the lists, caches and downloads stay in a folder
# of the caller's. The machine's own apt setup is only read, never changed.
#
#   . "$(dirname "${BASH_SOURCE[0]}")/<up>/tools/lib/apt-source.sh"
#   private_apt_source DIR PACKAGE=VERSION DEST LOG
# fetches and unpacks that source package into DEST (created), apt's output appended to LOG. On
# failure it says why on standard error and returns 1.

# The machine's Debian archives as source archives: a one-line-style list, then deb822 stanzas.
debian_source_lists() { # DIR
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' | grep -i 'debian' >"$1/sources.list" || true
    mkdir -p "$1/sources.list.d"
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)URIs:[^\n]*debian/ && /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled: *no/ {
                 sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done >"$1/sources.list.d/debian.sources"
}

private_apt_source() {
    local dir=$1 wanted=$2 dest=$3 log=$4
    local prefix="${harness_name:-$(basename "$0" .sh)}:"
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dest"
    debian_source_lists "$dir"
    if ! grep -q . "$dir/sources.list" "$dir/sources.list.d/debian.sources"; then
        echo "$prefix no Debian archive found in /etc/apt/sources.list(.d) to fetch $wanted from" >&2
        return 1
    fi
    local options=(
        -o Dir::Etc::SourceList="$dir/sources.list"
        -o Dir::Etc::SourceParts="$dir/sources.list.d"
        -o Dir::State::Lists="$dir/lists"
        -o Dir::Cache="$dir/cache"
        -o APT::Sandbox::User=root
    )
    if ! apt-get "${options[@]}" update >>"$log" 2>&1; then
        echo "$prefix apt-get update of the deb-src lists failed (see $log)" >&2
        return 1
    fi
    if ! (cd "$dest" && apt-get "${options[@]}" source "$wanted") >>"$log" 2>&1; then
        echo "$prefix apt-get source $wanted failed: no source archive reachable (see $log)" >&2
        return 1
    fi
}
