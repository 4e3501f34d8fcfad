#!/usr/bin/env bash
# Builds the Debian package from the release build and checks it: the desktop
# entry, the metainfo and the package itself (lintian errors fail, warnings
# are printed); then, as root or with sudo, installs it, runs both programs
# from /usr/bin (the window on a virtual display of its own), removes it and
# checks that none of its files remain.
#
#   package-check.sh   (after cmake --preset release && cmake --build --preset release)
set -euo pipefail
cd "$(dirname "$0")/.."

app_id=health.tavrin.desktop
build=build/release
[ -x "$build/desktop/tavrin-health" ] && [ -x "$build/tools/tavrin-panel/tavrin-panel" ] || {
  echo "package-check: no release build with both programs in $build" >&2
  exit 1
}

scratch=$(mktemp -d)
installed=
cleanup() {
  if [ -s "$scratch/app.pid" ]; then kill "$(cat "$scratch/app.pid")" 2>/dev/null || true; fi
  # A failed check leaves no package behind.
  [ -z "$installed" ] || "${as_root[@]}" apt-get remove --purge -y -qq tavrin-health >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "package-check: FAIL: $*" >&2
  exit 1
}

echo "== package" >&2
rm -f build/package/tavrin-health_*.deb
cpack --preset release >/dev/null
debs=(build/package/tavrin-health_*.deb)
((${#debs[@]} == 1)) && [ -f "${debs[0]}" ] || fail "expected one package in build/package"
deb=$(realpath "${debs[0]}")
echo "$deb" >&2

# Only the two programs and their data, stripped.
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
(cd "$root" && find . -type f | sort) >"$scratch/files"
expected="./usr/bin/tavrin-health
./usr/bin/tavrin-panel
./usr/share/applications/$app_id.desktop
./usr/share/doc/tavrin-health/changelog.gz
./usr/share/doc/tavrin-health/copyright
./usr/share/icons/hicolor/128x128/apps/$app_id.png
./usr/share/icons/hicolor/256x256/apps/$app_id.png
./usr/share/icons/hicolor/32x32/apps/$app_id.png
./usr/share/man/man1/tavrin-health.1.gz
./usr/share/man/man1/tavrin-panel.1.gz
./usr/share/metainfo/$app_id.metainfo.xml"
[ "$(cat "$scratch/files")" = "$expected" ] || fail "package contents differ:
$(diff <(echo "$expected") "$scratch/files")"
for program in tavrin-health tavrin-panel; do
  file "$root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
grep -q '^Icon='"$app_id"'$' "$root/usr/share/applications/$app_id.desktop" || fail "the entry's Icon= is not $app_id"

echo "== desktop-file-validate" >&2
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
echo "== appstreamcli validate" >&2
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
echo "== lintian" >&2
lintian --fail-on error "$deb"

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "package-check: neither root nor sudo: installing and removing the package skipped" >&2
  exit 0
fi

echo "== install" >&2
export DEBIAN_FRONTEND=noninteractive
if dpkg-query -W -f='${Status}' tavrin-health 2>/dev/null | grep -q 'install ok installed'; then
  echo "package-check: removing the tavrin-health already installed" >&2
  "${as_root[@]}" apt-get remove --purge -y -qq tavrin-health >/dev/null
fi
installed=1
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg-query -L tavrin-health >"$scratch/installed"

[ "$(/usr/bin/tavrin-panel --version)" = "tavrin-panel $(dpkg-query -W -f='${Version}' tavrin-health)" ] ||
  fail "tavrin-panel --version: $(/usr/bin/tavrin-panel --version)"
queue=$(tavrin-panel queue --limit 3)
[ "$(grep -c ' · [0-9]*[MF] ' <<<"$queue")" -eq 3 ] || fail "tavrin-panel queue --limit 3 printed:
$queue"

echo "== tavrin-health on a virtual display" >&2
# A private data home and runtime folder, so that the run leaves nothing behind.
mkdir -m 700 "$scratch/runtime"
cat >"$scratch/window.sh" <<'INNER'
set -euo pipefail
XDG_RUNTIME_DIR=$1/runtime XDG_DATA_HOME=$1/data XDG_CACHE_HOME=$1/cache XDG_CONFIG_HOME=$1/config \
  /usr/bin/tavrin-health >"$1/app.log" 2>&1 &
pid=$!
echo "$pid" >"$1/app.pid"
for ((i = 0; i < 600; i++)); do
  window=$(xwininfo -root -tree | awk '/"Tavrin Health"/ { print $1; exit }')
  [ -z "$window" ] || break
  kill -0 "$pid" 2>/dev/null || { cat "$1/app.log" >&2; echo "tavrin-health exited" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { cat "$1/app.log" >&2; echo "no window titled Tavrin Health" >&2; exit 1; }
xprop -id "$window" WM_CLASS
kill "$pid"
wait "$pid" || true
INNER
wm_class=$(timeout 120 xvfb-run -a -s "-screen 0 1440x900x24" bash "$scratch/window.sh" "$scratch") ||
  fail "tavrin-health did not show its window"
rm -f "$scratch/app.pid"
echo "$wm_class" >&2
startup_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app_id.desktop")
[ "$wm_class" = "WM_CLASS(STRING) = \"$startup_class\", \"$startup_class\"" ] ||
  fail "the window's class is not the entry's StartupWMClass $startup_class"

echo "== remove" >&2
"${as_root[@]}" apt-get remove --purge -y -qq tavrin-health >/dev/null
installed=
! dpkg-query -W -f='${Status}' tavrin-health 2>/dev/null | grep -q 'installed' || fail "tavrin-health is still installed"
left=()
while IFS= read -r path; do
  # Folders other packages share stay; a folder of this package's own, or any file, must not.
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    [[ "$path" != */tavrin-health ]] || left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$scratch/installed"
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
echo "package-check: ok" >&2
