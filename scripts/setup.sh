#!/usr/bin/env bash
# Installs everything Tavrine needs on a Debian 12 machine: the build tools and libraries (apt-get) and the
# pages' packages (npm ci). Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libwebkit2gtk-4.1-dev libsqlite3-dev nlohmann-json3-dev libcrypt-dev libssl-dev libbrotli-dev libdeflate-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth webkit2gtk-driver dbus dbus-x11 xdg-utils curl tar sqlite3 gdb
  # the pages' texts use emoji, drawn as blanks without a font that has them
  fonts-noto-color-emoji
  # the pages' own font (Helvetica is drawn in Nimbus Sans) and the other families the pages and their
  # layout checks were measured with; named here because recommended packages are not installed
  fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra fonts-noto-mono fonts-droid-fallback
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "[setup] installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The pages' packages, pinned by package-lock.json; reinstalled only when the lock file changed.
stamp=frontend/node_modules/.tavrine-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s frontend/package-lock.json "$stamp"; then
  echo "[setup] npm ci"
  npm ci --prefix frontend --no-audit --no-fund --loglevel=error
  cp frontend/package-lock.json "$stamp"
fi
