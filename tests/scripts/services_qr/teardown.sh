#!/usr/bin/env bash
# Every symbol the script saved reads back, with zbarimg, as the text it was made from. Paths the client
# gave under Wine name the host's root as drive Z:.
set -eu
[ -s symbols.txt ] || { echo "no symbols recorded"; exit 1; }
while IFS=$'\t' read -r path text; do
  path=${path#Z:}
  got=$(zbarimg -q --raw --nodbus -Sbinary "$path" 2>/dev/null || true)
  [ "$got" = "$text" ] || { echo "$path reads \"$got\", not \"$text\""; exit 1; }
done < symbols.txt
