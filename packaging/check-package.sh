#!/usr/bin/env bash
# Checks what Pelox installs against packaging/files.txt (paths under the /usr prefix).
#   check-package.sh tree BUILD_DIR   install BUILD_DIR into a scratch folder, compare its files,
#                                     validate its desktop entries (exit 77, "skipped", when
#                                     desktop-file-validate is not installed)
#   check-package.sh deb PACKAGE.deb  compare the package's file list (dpkg-deb -c), validate its
#                                     desktop entries, and run lintian, which must report no error
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:?usage: check-package.sh tree BUILD_DIR | deb PACKAGE.deb}
target=${2:?usage: check-package.sh tree BUILD_DIR | deb PACKAGE.deb}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

expected() { grep -v '^#' "$here/files.txt" | grep . | LC_ALL=C sort; }

compare() { # $1: the files found, one per line, relative to /usr
    if ! diff -u <(expected) <(LC_ALL=C sort <<<"$1") >"$scratch/diff"; then
        echo "check-package: the files differ from packaging/files.txt (- expected, + found):"
        tail -n +3 "$scratch/diff"
        return 1
    fi
    echo "check-package: $(expected | wc -l) files, as packaging/files.txt lists them"
}

validate_desktop() { # $1: the root of an installed tree
    local entry status=0
    for entry in "$1"/usr/share/applications/*.desktop "$1"/usr/share/pelox/autostart/*.desktop; do
        if desktop-file-validate "$entry"; then
            echo "check-package: desktop-file-validate ${entry#"$1"}: no error"
        else
            status=1
        fi
    done
    return $status
}

case "$mode" in
    tree)
        DESTDIR="$scratch/root" "${CMAKE_COMMAND:-cmake}" --install "$target" --prefix /usr \
            >"$scratch/install.log"
        compare "$(cd "$scratch/root/usr" && find . -type f -o -type l | sed 's|^\./||')"
        if ! command -v desktop-file-validate >/dev/null; then
            echo "check-package: desktop-file-validate is not installed: desktop entries not checked"
            exit 77
        fi
        validate_desktop "$scratch/root"
        ;;
    deb)
        dpkg-deb -c "$target" >"$scratch/contents"
        echo "check-package: dpkg-deb -c $(basename "$target"):"
        cat "$scratch/contents"
        echo "check-package: Depends: $(dpkg-deb -f "$target" Depends)"
        if grep -v ' root/root ' "$scratch/contents"; then
            echo "check-package: the entries above are not owned by root/root"
            exit 1
        fi
        compare "$(awk '/^-/ { sub("^\\./usr/", "", $NF); print $NF }' "$scratch/contents")"
        dpkg-deb -x "$target" "$scratch/root"
        validate_desktop "$scratch/root"
        echo "check-package: lintian $(basename "$target"):"
        lintian --fail-on error --display-info "$target" || {
            echo "check-package: lintian reports an error"
            exit 1
        }
        echo "check-package: lintian: no error"
        ;;
    *)
        echo "check-package: unknown mode $mode" >&2
        exit 2
        ;;
esac
