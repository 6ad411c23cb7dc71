#!/usr/bin/env bash
# Makes the page's release archive: OUTPUT_FOLDER/kestover-web-VERSION.tar.gz, holding the folder
# kestover-web-VERSION/ with index.html, favicon.svg and the page's .js and .wasm, these two named
# by the start of their SHA-256 (index.HASH.js, index.HASH.wasm) so that a server may let them be
# cached for ever: a new build gives new names, and only index.html must be fetched again.
#   scripts/web-dist.sh PAGE_FOLDER VERSION OUTPUT_FOLDER
set -euo pipefail
page=$1
version=$2
output=$3
name=kestover-web-$version

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
folder=$staging/$name
mkdir "$folder"
cp "$page/index.html" "$page/index.js" "$page/index.wasm" "$page/favicon.svg" "$folder/"

hash() { sha256sum "$1" | cut -c1-16; }

# Replaces the one reference FROM with TO in FILE; any other number of them is a build this
# script does not know, and no archive is better than one whose page cannot find its files.
replace_reference() {
    local file=$1 from=$2 to=$3 count
    count=$(grep -o -F "$from" "$file" | wc -l)
    if [ "$count" -ne 1 ]; then
        echo "web-dist.sh: $(basename "$file") names $from $count times, not once" >&2
        exit 1
    fi
    sed -i "s|$from|$to|" "$file"
}

# The .wasm first: its name goes into the .js, whose own hash then covers it.
wasm=index.$(hash "$folder/index.wasm").wasm
mv "$folder/index.wasm" "$folder/$wasm"
replace_reference "$folder/index.js" '"index.wasm"' "\"$wasm\""
script=index.$(hash "$folder/index.js").js
mv "$folder/index.js" "$folder/$script"
replace_reference "$folder/index.html" 'src="index.js"' "src=\"$script\""

# The same files give the same archive: names sorted, no owner, times or gzip name of this build.
archive=$output/$name.tar.gz
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -C "$staging" -cf - "$name" |
    gzip -9n >"$archive.part"
mv "$archive.part" "$archive"
echo "Wrote $archive: $name/ with index.html, $script, $wasm and favicon.svg"
