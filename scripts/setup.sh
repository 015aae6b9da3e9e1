#!/usr/bin/env bash
# Installs, as root on Debian 12, every package the build, the program and the tests need.
# Skips what is installed; runs apt-get update at most once.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config clang-format lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libsqlite3-dev
  libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libqt6opengl6-dev libxcb1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libjpeg62-turbo-dev libxlsxwriter-dev libzip-dev libpq-dev zlib1g-dev
  postgresql postgresql-client
  fonts-wqy-zenhei fonts-noto-cjk
  xvfb xauth poppler-utils
)

# One query for every package: the test command runs this three times, and a query a
# package cost about 6 s of CPU a time.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PKGS[@]}" 2>/dev/null | awk '/ install ok installed$/ {print $1}' || true)
declare -A have=()
while read -r p; do [ -z "$p" ] || have[$p]=1; done <<<"$installed"
missing=()
for p in "${PKGS[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "需要 root 权限安装: ${missing[*]}" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
