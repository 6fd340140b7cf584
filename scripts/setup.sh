#!/usr/bin/env bash
# Installs what Quorvix needs to build, run and test on Debian 12 (as root).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  xvfb xauth x11vnc tzdata trayer x11-utils desktop-file-utils appstream dpkg-dev lintian
  iproute2 netbase openbsd-inetd fingerd finger dnsmasq-base dnsutils dnsperf nmap fping python3 rdate
  samba python3-aiosmtpd snmpd snmp dbus-daemon
  nftables libcap2-bin iputils-ping traceroute man-db jq
  clang libclang-rt-14-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The packages' own services (inetd, snmpd, Samba's) must not hold the host's
# ports: the tests start their own inside private namespaces.
if command -v service >/dev/null; then
  for s in openbsd-inetd snmpd smbd nmbd samba-ad-dc; do
    if [ -e "/etc/init.d/$s" ]; then
      service "$s" stop >/dev/null 2>&1 || true
    fi
  done
fi
