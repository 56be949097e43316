#!/usr/bin/env bash
# Checks what the Windows packages carry besides the programs, for the Windows stage: pelox.exe's
# resources and the installer's (wrestool lists them: the icon group with its six sizes, the
# version block with this version, and in pelox.exe the application manifest with asInvoker,
# per-monitor DPI awareness v2, Common Controls 6, Windows 10/11 and no UTF-8 code page), and the
# files of the unpacked zip: the licence, the user guide with every picture it shows, and a
# "Files:" line in THIRD-PARTY-NOTICES.txt for every DLL shipped. Prints what it found; fails
# on the first kind of fault, after listing every case of it.
#   check-windows-package.sh UNPACKED_ZIP_FOLDER INSTALLER VERSION
set -euo pipefail
folder=$1 installer=$2 version=$3
say() { echo "check-windows-package: $*"; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    say "FAILED: $*" >&2
    failed=1
}

# The version block's strings, as "Name=value" lines (the block is UTF-16).
version_strings() {
    wrestool -x --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr '\0' '\n' |
        tr -c '[:print:]\n©' '\n' | awk 'NF' | awk 'prev ~ /^(FileVersion|ProductVersion|ProductName|FileDescription|LegalCopyright|OriginalFilename|CompanyName)$/ { print prev "=" $0 } { prev = $0 }'
}

check_resources() { # FILE NAME [manifest]
    local file=$1 name=$2 list strings
    list=$(wrestool -l "$file" 2>&1) || true
    say "wrestool -l $name:"
    sed 's/^/    /' <<<"$list"
    grep -q 'type=group_icon' <<<"$list" || fail "$name has no icon group"
    local sizes
    wrestool -x --type=14 "$file" >"$scratch/icon.ico" 2>/dev/null || true
    sizes=$(icotool -l "$scratch/icon.ico" 2>/dev/null |
        sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
    say "$name icon sizes: $sizes"
    [ "$sizes" = "16 24 32 48 64 256 " ] || fail "$name's icon does not hold 16, 24, 32, 48, 64 and 256 px"
    grep -q 'type=version' <<<"$list" || fail "$name has no version information"
    strings=$(version_strings "$file")
    say "$name version strings: $(echo $strings)"
    grep -qxF "ProductVersion=$version" <<<"$strings" || fail "$name's ProductVersion is not $version"
    grep -qxF "FileVersion=$version" <<<"$strings" || fail "$name's FileVersion is not $version"
    grep -qxF "ProductName=Pelox" <<<"$strings" || fail "$name's ProductName is not Pelox"
    grep -q '^LegalCopyright=© the Pelox developers$' <<<"$strings" ||
        fail "$name's LegalCopyright is not '© the Pelox developers'"
}

pelox=$folder/pelox.exe
check_resources "$pelox" pelox.exe
manifest=$(wrestool -x --raw --type=24 --name=1 "$pelox" 2>/dev/null || true)
for want in 'level="asInvoker"' '>PerMonitorV2<' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'; do
    grep -qF -- "$want" <<<"$(tr -s ' \n' ' ' <<<"$manifest")" || fail "pelox.exe's manifest lacks $want"
done
grep -qi '<activeCodePage' <<<"$manifest" &&
    fail "pelox.exe's manifest sets an active code page: the A calls would no longer read ANSI"
say "pelox.exe manifest: asInvoker, PerMonitorV2, Common Controls 6, Windows 10/11, no activeCodePage"
check_resources "$installer" "$(basename "$installer")"

# The documents beside the programs.
for file in LICENSE.txt THIRD-PARTY-NOTICES.txt README-Windows.txt doc/user-guide.html; do
    [ -s "$folder/$file" ] || fail "the zip has no $file"
done
grep -q 'MIT' "$folder/LICENSE.txt" 2>/dev/null || fail "LICENSE.txt is not the MIT licence"
while IFS= read -r picture; do
    [ -s "$folder/doc/$picture" ] || fail "the user guide shows $picture, which is not in doc\\"
done < <(grep -o '<img [^>]*src="[^"]*"' "$folder/doc/user-guide.html" 2>/dev/null | sed 's/.*src="//; s/"$//')
say "doc/user-guide.html: $(grep -c '<h2' "$folder/doc/user-guide.html") sections," \
    "$(find "$folder/doc" -name '*.png' | wc -l) pictures"

# Every DLL shipped has its notice.
covered=$(tr -d '\r' <"$folder/THIRD-PARTY-NOTICES.txt" | sed -n 's/^Files: //p' | tr ',' '\n' |
    sed 's/^ *//; s/ *$//')
say "DLLs shipped against THIRD-PARTY-NOTICES.txt:"
while IFS= read -r dll; do
    if grep -qixF "$dll" <<<"$covered"; then
        say "    $dll: listed"
    else
        say "    $dll: NOT LISTED"
        fail "$dll is shipped without a notice in THIRD-PARTY-NOTICES.txt"
    fi
done < <(cd "$folder" && find . -iname '*.dll' | sed 's|^\./||' | LC_ALL=C sort)

[ "$failed" -eq 0 ] || exit 1
say "passed"
