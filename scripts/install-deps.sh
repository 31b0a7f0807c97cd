#!/usr/bin/env bash
# Installs every build, run and test dependency of the project (Debian 12).
# Idempotent: packages already present are left alone, npm runs only when the
# lock file changed since the last install.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

debian_packages=(
  build-essential cmake pkg-config git ca-certificates
  libsqlite3-dev sqlite3 libssl-dev openssl libcurl4-openssl-dev libxml2-dev
  libmbedtls-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  chromium chromium-driver
  xvfb xauth xdotool x11-utils imagemagick tint2 trayer openbox
  fonts-noto-cjk python3-pil
  libre2-dev clang libclang-rt-14-dev
)

missing=()
# Node.js may come from another source that bundles npm; take Debian's only
# when neither is there.
command -v node >/dev/null 2>&1 || debian_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || debian_packages+=(npm)
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Front-end and browser-test packages (jQuery for the page, the HTML
# sanitizer, playwright-core to drive Debian's chromium).
cd "$here"
stamp=node_modules/.install-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ] || [ package.json -nt "$stamp" ]; then
  if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi
  touch "$stamp"
fi
