#!/bin/bash
# Runs the assistant against the sample bank (examples/sample-bank):
#
#   bash examples/run-sample.sh [--fresh] [PAGE]
#
# starts the sample bank's server on 127.0.0.1, then build/bin/bankassist
# with that server as its configuration server, in a sysroot of its own
# (build/sample-sysroot, kept between runs so that the second run is a later
# run; --fresh starts again from a new machine). PAGE (1-5) opens that tab.
# The page shows in the program's own window; VANTREL_BROWSER=none prints its
# address instead (headless runs, tests). When the program ends, the server
# stops.
#
# Settings: VANTREL_BUILD_DIR (default build/), VANTREL_SAMPLE_ROOT (the
# sysroot; default <build>/sample-sysroot).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VANTREL_BUILD_DIR:-$repo/build}
bin=$build/bin
modules=$build/tests/ukeyprobe/modules/standard
root=${VANTREL_SAMPLE_ROOT:-$build/sample-sysroot}

fresh=0
if [[ ${1:-} == --fresh ]]; then fresh=1; shift; fi

for needed in "$bin/bankassist" "$bin/vantrel-reg" "$modules/KRVXNCSP11.dll" "$modules/KRVBTS4100P11.DLL"; do
  if [[ ! -e $needed ]]; then
    echo "run-sample.sh: $needed is missing; build first: cmake -S . -B build && cmake --build build" >&2
    exit 1
  fi
done

# A new machine: a hosts file that redirects the bank (the host check finds
# it), the assistant's recorded version, and one first-generation key plugged
# in (read through the substitute token module once its driver is installed).
# What is already in the sysroot (a test's settings) stays.
seed_machine() {
  mkdir -p "$root/etc" "$root/tokens"
  printf '%s\n' '127.0.0.1 localhost' '::1 localhost ip6-localhost' \
    '# a redirection planted by malware; the assistant removes it' \
    '10.66.6.6 ebank.lanchuan-bank.example' > "$root/etc/hosts"
  VANTREL_SYSROOT=$root "$bin/vantrel-reg" add 'HKLM\SOFTWARE\Lanchuan\Assistant' \
    /v Version /d 1.0.0.3 /f >/dev/null
  cat > "$root/tokens/KRVXNCSP11.dll.json" <<'JSON'
{ "tokens": [{ "slot": 1, "label": "Lanchuan Key", "description": "USB Key Slot",
               "serial": "QL1000123456" }] }
JSON
  touch "$root/.sample-machine"
}
# The network check reads the interfaces' states under the sysroot: they
# mirror the real machine's, unless the sysroot has its own.
mirror_network() {
  [[ -d $root/sys/class/net ]] && return
  local state
  for state in /sys/class/net/*/operstate; do
    [[ -r $state ]] || continue
    mkdir -p "$root${state%/operstate}"
    cat "$state" > "$root$state"
  done
}
if [[ $fresh == 1 ]]; then rm -rf "$root"; fi
if [[ ! -e $root/.sample-machine ]]; then seed_machine; fi
mirror_network

# The server prints its address on its first line.
coproc BANK { exec node "$repo/examples/sample-bank/server.mjs"; }
bank_pid=$BANK_PID
read -r marker base <&"${BANK[0]}" || true
if [[ ${marker:-} != SAMPLE_BANK ]]; then
  echo "run-sample.sh: the sample bank's server did not start" >&2
  exit 1
fi
app_pid=""
stop() {
  [[ -n $app_pid ]] && kill -TERM "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  kill -TERM "$bank_pid" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

export VANTREL_SYSROOT=$root
export VANTREL_CONFIG_URL=${base}ocx/download/item.xml
# The installers call vantrel-reg; the token library finds the driver's
# module where the driver installs it.
export PATH=$bin:$PATH
export LD_LIBRARY_PATH=$root/usr/lib/vantrel-token
export VANTREL_SAMPLE_TOKEN_MODULES=$modules
echo "sample bank at $base, sysroot $root" >&2

"$bin/bankassist" "$@" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"
