#!/usr/bin/env bash
# The clipboard with a window on a display: a second X client (xclip) reads what copyToClipboard set,
# and getStringFromClipBoard reads what xclip set, at most 1023 bytes of it, and no text of an image.
# Usage: clipboard_test.sh CLIENT PROJECT_DIR WORK_DIR
set -u
client=$1 project=$2 work=$3
for tool in Xvfb xdpyinfo xclip; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
rm -rf "$work" && mkdir -p "$work/writable"

. "$(dirname "$0")/xvfb.sh"
xclip_pid=""
stop_extra() { [ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null && wait "$xclip_pid" 2>/dev/null; xclip_pid=""; }
start_xvfb "$work" || exit 1
start_client "$client" "$project" "$work" || exit 1

status=0
fail() { echo "FAIL: $*"; status=1; }
copied() { [ -s "$work/writable/copied" ]; }
wait_for copied || { echo "the script never copied"; cat "$work/client.log"; exit 1; }
[ "$(cat "$work/writable/copied")" = true ] || fail "copyToClipboard gave $(cat "$work/writable/copied")"

# The client owns the clipboard; xclip asks it for the text while its frames run.
expected=$(printf 'from client \344\270\255\346\226\207 ok')
seen=$(timeout 30 xclip -o -selection clipboard 2>"$work/xclip.err")
[ "$seen" = "$expected" ] || fail "xclip read '$seen', expected '$expected'"

# xclip owns the clipboard (in the foreground, so that it can be stopped) and the client reads it.
request=0 request_file=""
owned() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$(cat "$request_file")" ]; }
pasted() { [ -e "$work/writable/pasted$request.txt" ]; }
paste() { # FILE EXPECTED: the next request
  request=$((request + 1)) request_file=$1
  stop_extra
  xclip -quiet -i -selection clipboard <"$request_file" >/dev/null 2>&1 &
  xclip_pid=$!
  wait_for owned || { fail "xclip never held its text"; return; }
  touch "$work/writable/paste$request"
  wait_for pasted || { fail "request $request unanswered"; return; }
  [ "$(cat "$work/writable/pasted$request.txt")" = "$2" ] ||
    fail "request $request: getStringFromClipBoard gave '$(head -c 80 "$work/writable/pasted$request.txt")...'"
}
printf 'from xclip \346\226\207\345\255\227' >"$work/text1"
paste "$work/text1" "$(cat "$work/text1")"
head -c 2000 /dev/zero | tr '\0' x >"$work/text2"
paste "$work/text2" "$(head -c 1023 "$work/text2")"

# A clipboard that holds only an image gives no text, and the client can take the clipboard after it.
stop_extra
head -c 64 /dev/urandom >"$work/image.png"
xclip -quiet -i -selection clipboard -t image/png <"$work/image.png" >/dev/null 2>&1 &
xclip_pid=$!
image_owned() { xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q image/png; }
if wait_for image_owned; then
  request=$((request + 1))
  touch "$work/writable/paste$request"
  wait_for pasted || fail "request $request unanswered"
  [ "$(cat "$work/writable/pasted$request.txt" 2>/dev/null)" = "<nothing>" ] ||
    fail "an image-only clipboard gave text: $(cat "$work/writable/pasted$request.txt" 2>/dev/null)"
else
  fail "xclip never held the image"
fi
touch "$work/writable/recopy"
recopied() { [ -s "$work/writable/recopied" ]; }
wait_for recopied || fail "the script never copied again"
[ "$(cat "$work/writable/recopied" 2>/dev/null)" = true ] || fail "copying after the image gave false"
seen=$(timeout 30 xclip -o -selection clipboard 2>>"$work/xclip.err")
[ "$seen" = again ] || fail "xclip read '$seen' after the second copy, expected 'again'"
stop_extra

close_client "$work" || status=1
[ "$status" -eq 0 ] || cat "$work/client.log"
exit $status
