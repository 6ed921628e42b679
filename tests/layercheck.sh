#!/bin/sh
# Dependencies between the layers point one way: each folder may include only the folders below.
# Usage: layercheck.sh <src folder>
src=$1
status=0
check() {
    folder=$1
    allowed=$2
    hits=$(grep -rnE '^#include "[a-z]+/' "$src/$folder" | grep -vE "#include \"($allowed)/")
    if [ -n "$hits" ]; then
        echo "$folder reaches beyond $allowed:"
        echo "$hits"
        status=1
    fi
}
check platform 'platform'
check foundation 'platform|foundation'
check model 'platform|model'
check print 'print'
exit $status
