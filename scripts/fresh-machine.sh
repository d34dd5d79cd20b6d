#!/usr/bin/env bash
# Tries the README's quick start where nothing else is installed: a minimal
# Debian 12 (debootstrap --variant=minbase) in a scratch folder, with only
# git and make added, a clone of this checkout's HEAD in it, and there, as
# root in a chroot, "make run", "make windows" and "make test". The chroot
# has no display, so make run replays the README's tour on the headless
# host, to QUIT.
#   scripts/fresh-machine.sh [SCRATCH]     (as root; JOBS=N for the builds)
# The scratch folder keeps the log (fresh-machine.log); its root is removed.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine: debootstrap and chroot need root" >&2; exit 1; }
source=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(realpath -m "${1:-$(mktemp -d /var/tmp/morlex-fresh.XXXXXX)}")
root=$scratch/root
log=$scratch/fresh-machine.log
mkdir -p "$scratch"
[ ! -e "$root" ] || { echo "fresh-machine: $root exists already" >&2; exit 1; }

# The Debian mirror of this machine's own apt sources, one-line or deb822.
mirror() {
  local files=()
  shopt -s nullglob
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  files+=(/etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  awk '
    /^[ \t]*#/ { next }
    /^deb[ \t]/ {
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
      if ($(i + 1) == "bookworm") { print $i; exit }
      next
    }
    /^Types:/ { deb = ($0 ~ /[ \t]deb([ \t]|$)/) }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { if (deb && $0 ~ /[ \t]bookworm([ \t]|$)/ && uri != "") { print uri; exit } }
    /^[ \t]*$/ { deb = 0; uri = "" }
  ' "${files[@]}" 2>/dev/null
}
url=$(mirror)
[ -n "$url" ] || { echo "fresh-machine: no bookworm source in /etc/apt" >&2; exit 1; }

unmount() {
  local point
  for point in sys proc dev; do
    mountpoint -q "$root/$point" && umount -R "$root/$point"
  done
  mountpoint -q "$root" && umount "$root"
  return 0
}
trap 'unmount; rm -rf "$root"' EXIT

step() { echo "== $*" | tee -a "$log"; }
: >"$log"
if ! command -v debootstrap >/dev/null; then
  step "installing debootstrap"
  apt-get install -y --no-install-recommends debootstrap >>"$log" 2>&1
fi
step "debootstrap --variant=minbase bookworm from this machine's mirror"
start=$(date +%s)
debootstrap --variant=minbase bookworm "$root" "$url" >>"$log" 2>&1
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Its root a mount point of its own, as a machine's is: the tests that mount
# a private tmpfs first make the root's mounts private.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

# Where this machine reaches the network through a proxy of its own, Node's
# TLS there must trust the same extra certificates as here (npm fetches the
# browser tests' packages); a machine without one passes nothing on.
extra_ca=()
if [ -f "${NODE_EXTRA_CA_CERTS:-}" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$root/root/extra-ca.crt"
  extra_ca=(NODE_EXTRA_CA_CERTS=/root/extra-ca.crt)
fi

# As a fresh root shell there has it: no variables of this session's.
in_root() {
  env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    JOBS="${JOBS:-4}" "${extra_ca[@]}" chroot "$root" /bin/bash -c "$1"
}
step "apt-get install git make"
in_root 'apt-get update && apt-get install -y --no-install-recommends git make' >>"$log" 2>&1
git clone -q --no-local "$source" "$root/root/morlex"
git -C "$root/root/morlex" checkout -q "$(git -C "$source" rev-parse HEAD)"
step "cloned $(git -C "$source" rev-parse --short HEAD); packages now: $(in_root 'dpkg -l | grep -c ^ii')"

source "$source/tests/support/installed_game.sh"
version=$(awk -F'[ )]' '/^project\(morlex VERSION/ { print $3 }' "$source/CMakeLists.txt")
write_tour_recording "$version" "$source" >"$root/root/tour.mrr"
step "make run ARGS='--replay=/root/tour.mrr --headless'"
if ! in_root 'cd /root/morlex && make run ARGS="--replay=/root/tour.mrr --headless"' >>"$log" 2>&1; then
  step "FAIL: make run"; exit 1
fi
step "make run: $(grep -c 'matches its recording' "$log") replay matched; packages now: $(in_root 'dpkg -l | grep -c ^ii')"
step "make windows"
if ! in_root 'cd /root/morlex && make windows' >>"$log" 2>&1; then
  step "FAIL: make windows"; tail -40 "$log"; exit 1
fi
step "make windows: $(in_root 'cd /root/morlex && ls build-windows/*.zip')"
step "make test"
if ! in_root 'cd /root/morlex && make test' >>"$log" 2>&1; then
  step "FAIL: make test"; tail -40 "$log"; exit 1
fi
step "PASS: make run and make test on a fresh Debian 12 in $(($(date +%s) - start)) s"
