#!/usr/bin/env bash
# Brings every build and test dependency onto a fresh Debian machine.
# Idempotent: installs only what is missing and stays quiet when all is there.
set -euo pipefail

debian_packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format-14
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libsimdjson-dev
  clang-16 lld-16 libc++-16-dev-wasm32 libclang-rt-16-dev-wasm32 wasi-libc binaryen
  libclang-rt-16-dev
  chromium brotli
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libssl-dev libpcre2-dev libpng-dev
  xvfb xauth bubblewrap xdg-dbus-proxy
  dpkg-dev file desktop-file-utils appstream lintian x11-utils
)

missing=()
for pkg in "${debian_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Front-end packages, exactly as the lock file pins them. Node.js and npm come with the machine.
cd "$(dirname "$0")/.."
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi
