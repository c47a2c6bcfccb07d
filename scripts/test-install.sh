#!/usr/bin/env bash
# Installs a build into a temporary prefix and starts the installed main program from there, offscreen,
# with no TOVIK_APP_DIR: it must load the suite's libraries from the installed program folder and find
# the shipped data beside itself.   scripts/test-install.sh <build folder>
set -euo pipefail
build="$1"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/tovik-install-XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
folder="$prefix/lib/zorptovik"

# The program folder holds the programs, the libraries and the shipped data together.
for f in ZorpTovik libTovikCore.so libQZCmnFunc.so libTovikOpen.so libTovikFunc.so \
         TovikInfo.ini ZorpTovik.ini PHOTO04.DTD INDE_C03.DTD TovikMst.mdb Common.mdb "Photo土木200601.mdb" \
         libTovikAlbumFile.so Album/Layout/layout1.ini Album/Layout/layout1.png Album/Sample/sample1.jpg \
         "clipart/矢印/右.png" "clipart/記号/バツ.png"; do
  [ -e "$folder/$f" ] || fail "$f missing from $folder"
done
[ "$(readlink -f "$prefix/bin/ZorpTovik")" = "$(readlink -f "$folder/ZorpTovik")" ] || fail "launcher does not lead to the program"
readelf -d "$folder/ZorpTovik" | grep -q 'R.*PATH.*\[\$ORIGIN\]' || fail "program RPATH is not \$ORIGIN"
[ -f "$prefix/share/applications/ZorpTovik.desktop" ] || fail "desktop entry missing"
grep -q '\*\.vlb' "$prefix/share/mime/packages/zorptovik-album.xml" || fail "album MIME type missing"
[ -f "$prefix/share/icons/hicolor/32x32/apps/zorptovik.png" ] || fail "icon missing"
if command -v update-mime-database >/dev/null; then
  [ -f "$prefix/share/mime/application/x-zorptovik-album.xml" ] || fail "album MIME type not in the MIME cache"
fi
# A double-click on an album opens the viewer: its entry is the only one that claims the album type.
if [ -e "$folder/Pagewalk" ]; then
  claims="$(grep -l 'x-zorptovik-album' "$prefix"/share/applications/*.desktop | xargs -n1 basename)"
  [ "$claims" = "Pagewalk.desktop" ] || fail "album type claimed by: $claims"
fi
for p in TovikAlbum Pagewalk Ostview; do
  if [ -e "$folder/$p" ]; then
    [ -f "$prefix/share/applications/$p.desktop" ] || fail "desktop entry for $p missing"
  else
    [ ! -e "$prefix/share/applications/$p.desktop" ] || fail "desktop entry for $p without the program"
  fi
done

# Start the installed program in a private home; it is up once it holds its single-instance lock
# (it then waits in the open dialog).
home="$tmp/home"
mkdir -p "$home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
env -u TOVIK_APP_DIR -u TOVIK_SOURCE_DIR -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$tmp/config" \
  XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" \
  QT_QPA_PLATFORM=offscreen "$prefix/bin/ZorpTovik" >"$tmp/run.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
  [ -e "$tmp/runtime/ZorpTovikAppMutex.lock" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/run.log"; fail "the installed program exited"; }
  sleep 0.1
done
[ -e "$tmp/runtime/ZorpTovikAppMutex.lock" ] || { cat "$tmp/run.log"; fail "the installed program did not start"; }

# Its own libraries come from the installed program folder, not from the build.
maps="$(grep -o '/[^ ]*lib\(Tovik\|QZCmnFunc\)[^ ]*\.so' "/proc/$pid/maps" | sort -u)"
[ -n "$maps" ] || fail "no suite library mapped"
while read -r lib; do
  case "$(readlink -f "$lib")" in
    "$(readlink -f "$folder")"/*) ;;
    *) fail "library loaded from outside the program folder: $lib" ;;
  esac
done <<<"$maps"
echo "installed and started from $folder"
