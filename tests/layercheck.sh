#!/bin/sh
# Dependencies between the layers point one way: each folder may include only the folders below.
# Usage: layercheck.sh <src folder>
src=$1
status=0
check() {
    folder=$1
    allowed=$2
    hits=$(grep -rnE '^#include "[a-z]+/' "$src/$folder" --exclude=main.cpp |
        grep -vE "#include \"($allowed)/")
    if [ -n "$hits" ]; then
        echo "$folder reaches beyond $allowed:"
        echo "$hits"
        status=1
    fi
}
# The core libraries.
check platform 'platform'
check foundation 'platform|foundation'
check model 'platform|model'
check print 'print'

# The floors above the core, lowest first; folders on one floor don't include each other. The
# program's main.cpp, on top, is the one file that knows them all.
floors='controls
app
statement
export attachments
entries scanhelper
journal import
ledgers reports package
shell'
below='platform|foundation|model|print'
seen=''
echo "$floors" | {
    while read -r floor; do
        for folder in $floor; do
            [ -d "$src/$folder" ] || { echo "no folder $src/$folder"; status=1; }
            seen="$seen $folder"
            check "$folder" "$below|$folder"
        done
        for folder in $floor; do
            below="$below|$folder"
        done
    done
    # Every folder of the source has its floor.
    for dir in "$src"/*/; do
        name=$(basename "$dir")
        case " platform foundation model print$seen " in
        *" $name "*) ;;
        *)
            echo "$name has no floor"
            status=1
            ;;
        esac
    done
    exit $status
}
