# Every symbol the script saved reads back, with zbarimg, as the text it was made from: as the bytes it
# holds, and as the characters a reader shows (zbarimg prints them in UTF-8). Paths the client gave
# under Wine name the host's root as drive Z:.
set -eu
[ -s symbols.txt ] || { echo "no symbols recorded"; exit 1; }
while IFS=$'\t' read -r path text; do
  path=${path#Z:}
  held=$(zbarimg -q --raw --nodbus -Sbinary "$path" 2>/dev/null || true)
  [ "$held" = "$text" ] || { echo "$path holds \"$held\", not \"$text\""; exit 1; }
  shown=$(zbarimg -q --raw --nodbus "$path" 2>/dev/null || true)
  [ "$shown" = "$text" ] || { echo "$path reads as \"$shown\", not \"$text\""; exit 1; }
done < symbols.txt
