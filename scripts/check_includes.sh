#!/usr/bin/env bash
# Checks the direction of includes between the folders of src/ against the table below
# and names every include that goes against it. A folder may always include itself;
# an entry with a slash allows that one header only. Exit code 1 when any is found.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder      what it may include
table='
app           launch lumiscope slides setup video decode textscreen pc host
lumiscope     launch slides video decode setup textscreen pc host
launch        pc host
slides        video decode setup textscreen pc
setup         textscreen pc
video         decode textscreen pc
decode        pc
textscreen    pc
pc            host/display.h host/pc_keys.h host/cp437.h host/safe_file.h
host
'

declare -A allowed
while read -r folder rest; do
  [ -n "$folder" ] && allowed[$folder]=" $rest "
done <<< "$table"

status=0
while IFS= read -r -d '' file; do
  rel=${file#src/}
  from=${rel%%/*}
  if [ -z "${allowed[$from]+set}" ]; then
    echo "$file: folder $from is not in the include table"
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    to=${target%%/*}
    [ "$to" = "$from" ] && continue
    [ -d "src/$to" ] || continue  # a system or generated header
    case "${allowed[$from]}" in
      *" $to "* | *" $target "*) ;;
      *)
        echo "$file:$line: $from/ includes $target"
        status=1
        ;;
    esac
  done < <(awk -F'"' '/^[ \t]*#[ \t]*include[ \t]*"/ { print FNR ":" $2 }' "$file")
done < <(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
exit $status
