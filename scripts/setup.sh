#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (idempotent).
set -euo pipefail
pkgs=(build-essential cmake ninja-build clang clang-format libgtest-dev libgmock-dev libbenchmark-dev
      zlib1g-dev libpng-dev libjpeg-dev libssl-dev python3 libc-bin pkg-config
      lld libosmocore-dev libosmocore-utils tshark gammu python3-gammu unifont console-setup-linux
      openssl xxd)

# Installs those of the packages after "--" that are not installed yet; the words before it are
# apt-get install's options.
install_missing() {
  local opts=() missing=() p
  while [ "$1" != -- ]; do opts+=("$1"); shift; done
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq "${opts[@]}" "${missing[@]}"
  fi
}

install_missing -- "${pkgs[@]}"

# The real network of the peer tests (scripts/peer-osmo.sh): Osmocom's virtual
# base station, BSC, GPRS side and circuit-switched core, tcpdump for their
# capture and gcc for the core's SCTP-over-TCP shim. Their services are not
# started by the packages; the tests start and stop them.
osmo=(osmo-bts osmo-bsc osmo-pcu osmo-sgsn osmo-ggsn osmo-msc osmo-hlr osmo-mgw osmo-stp tcpdump gcc iproute2)
install_missing --no-install-recommends -- "${osmo[@]}"

# MIDI synthesizer stand-in: FluidSynth and the small TimGM6mb soundfont, without
# the recommended GUI and large soundfont.
audio=(fluidsynth libfluidsynth-dev timgm6mb-soundfont)
install_missing --no-install-recommends -- "${audio[@]}"

# Reference makers of the display tests: ImageMagick draws the expected
# pictures, libthai cuts Thai text into display cells.
refs=(imagemagick libthai0)
install_missing --no-install-recommends -- "${refs[@]}"

# Dial-up and fax peers of the data-call tests: pppd inside user-mode Linux (the host
# kernel has no PPP), socat, efax (a class 1 fax program for the AT line) and scapy (a
# PPP peer scripted in Python).
dialup=(ppp user-mode-linux kmod socat efax python3-scapy)
install_missing --no-install-recommends -- "${dialup[@]}"
