#!/usr/bin/env bash
# Installs the Debian packages the tool chain needs to build and test; does nothing for packages
# that are already there. Safe to run any number of times.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build     # compilers and build
  libgtest-dev              # unit and end-to-end tests
  bison                     # the C parser's tables
  cpp                       # reference preprocessor for the tests
  sdcc                      # reference 16-bit-int C compiler (constant folding, tests/programs)
  sdcc-ucsim                # s51, the 8051 simulator that runs tests/programs
  srecord                   # srec_cat: absolute object module to Intel HEX, independent reader
  python3                   # runtime/tests: the translation of the run-time sources for sdas8051
  clang libclang-rt-dev     # libFuzzer targets (scripts/fuzz.sh)
  clang-format              # the formatting check
  libtinyxml2-dev           # RQ36Dll: the chip database, option, message and package XML files
  libhidapi-dev pkg-config  # RQ36Dll: the USB HID board through hidapi's hidraw backend
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
