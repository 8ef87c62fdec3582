#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and checks it the way a user's machine and a
# packager would see it: the installed program starts (offscreen) on its own libraries and
# assets, the desktop entry and the AppStream metainfo are valid, and the Debian package holds
# the same tree, runs when unpacked and declares dependencies that are all installed packages.
#
# Usage: check_install.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1
version=$2
app_id=$3

work=$(mktemp -d)
app_pid=
home=$work/home
# The program under strace: its own process id is the one its lock file names.
stop_app() {
  [ -n "$app_pid" ] || return 0
  local program
  program=$(head -n 1 "$home/Documents/tolvane.lock" 2>/dev/null || true)
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}
cleanup() {
  stop_app
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

step() {
  echo "== $*"
}

# Nothing of the build may leak into what is checked.
unset TOLVANE_ASSETS LD_LIBRARY_PATH
export QT_QPA_PLATFORM=offscreen

step "install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for f in bin/tolvane lib/libtolvane_core.so lib/libtolvane_ui.so \
  share/tolvane/config/api_config.json share/tolvane/icons/app/tolvane.svg \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$app_id.svg"; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$png" ] || fail "the ${size}px icon is not installed"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "the ${size}px icon is not a ${size}x${size} PNG"
done
[ ! -e "$prefix/share/tolvane/desktop" ] || fail "the desktop entry's sources are installed among the assets"

step "the installed program's libraries"
readelf -d "$prefix/bin/tolvane" | grep -q 'R.*PATH.*\[\$ORIGIN/\.\./lib\]' || fail "bin/tolvane has no RUNPATH \$ORIGIN/../lib"
ldd "$prefix/bin/tolvane" >"$work/ldd.log"
! grep -q "not found" "$work/ldd.log" || { cat "$work/ldd.log"; fail "a library is not found"; }
for lib in libtolvane_core.so libtolvane_ui.so; do
  found=$(awk -v lib="$lib" '$1 == lib { print $3 }' "$work/ldd.log")
  [ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$prefix/lib/$lib")" ] ||
    { cat "$work/ldd.log"; fail "$lib is not taken from the prefix"; }
done

step "no library path of the program names the current directory"
# An empty entry in a RUNPATH is the current directory: the program would load a library planted
# in whatever folder it is started from. Checked in the build tree (what the README starts) too.
for f in "$build/bin/tolvane" "$build"/lib/libtolvane_*.so "$prefix/bin/tolvane" "$prefix"/lib/libtolvane_*.so; do
  path=$(readelf -d "$f" | sed -n 's/.*(R.*PATH).*\[\(.*\)\]$/\1/p')
  [ -z "$path" ] && continue
  case ":$path:" in
    *::*) fail "$f's library path '$path' has an empty entry (the current directory)" ;;
  esac
done

step "--version and --help of the installed program"
out=$("$prefix/bin/tolvane" --version) || fail "--version exits with an error"
[ "$out" = "tolvane $version" ] || fail "--version prints '$out'"
"$prefix/bin/tolvane" --help | grep -q -- "--version" || fail "--help does not list --version"
code=0
"$prefix/bin/tolvane" --no-such-option >/dev/null 2>"$work/refused.log" || code=$?
[ "$code" -eq 2 ] || fail "an unknown option exits with $code"
grep -q -- "--no-such-option" "$work/refused.log" || fail "an unknown option is not named"

step "the installed program starts on its assets"
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
  strace -f -qq -e trace=openat -o "$work/opened.log" "$prefix/bin/tolvane" >"$work/app.log" 2>&1 &
app_pid=$!
# The whole log is read: a grep -q that stops at an early line would end the first grep with
# SIGPIPE, which pipefail turns into "not opened".
opened() {
  grep -v ENOENT "$work/opened.log" 2>/dev/null | grep "\"$1\"" >/dev/null
}
for _ in $(seq 600); do
  if opened "$prefix/share/tolvane/config/api_config.json" && opened "$prefix/share/tolvane/icons/app/tolvane.svg" &&
    [ -f "$home/Documents/tolvane_db.db" ]; then
    break
  fi
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log"; fail "the installed program ended early"; }
  sleep 0.1
done
opened "$prefix/share/tolvane/config/api_config.json" || { cat "$work/app.log"; fail "the server settings were not read from share/tolvane"; }
opened "$prefix/share/tolvane/icons/app/tolvane.svg" || fail "the window icon was not read from share/tolvane"
opened "$prefix/bin/../lib/libtolvane_ui.so" || fail "libtolvane_ui.so was not loaded through the RUNPATH"
[ -f "$home/Documents/tolvane_db.db" ] || fail "the store was not opened"
! grep -q "$build" "$work/opened.log" || fail "the installed program opened files of the build folder"
stop_app

step "desktop entry and AppStream metainfo"
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

step "the Debian package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/package/*.deb)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
dpkg-deb -c "$deb" >"$work/contents.log"
for f in usr/bin/tolvane usr/lib/libtolvane_core.so usr/lib/libtolvane_ui.so usr/share/tolvane/config/api_config.json \
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
  "usr/share/icons/hicolor/256x256/apps/$app_id.png"; do
  grep -q " \./$f\$" "$work/contents.log" || fail "the package lacks /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for pkg in libqt6widgets6 libqt6svg6 libqcoro6core0 qt6-qpa-plugins libssl3; do
  grep -q "\b$pkg\b" <<<"$depends" || fail "the package does not depend on $pkg"
done
# Every declared dependency (with its version) is satisfied by the packages of this machine.
printf 'Source: tolvane-check\nBuild-Depends: %s\n\nPackage: tolvane-check\nArchitecture: any\n' \
  "$depends" >"$work/control"
dpkg-checkbuilddeps "$work/control" || fail "a declared dependency is not an installed package"
dpkg-deb -x "$deb" "$work/root"
out=$("$work/root/usr/bin/tolvane" --version) || fail "the unpacked package's program does not start"
[ "$out" = "tolvane $version" ] || fail "the unpacked package's --version prints '$out'"

echo "install, desktop entry, metainfo and package: all checked"
