#!/usr/bin/env bash
# Installs the Debian packages the tool chain needs to build and test; does nothing for packages
# that are already there. Safe to run any number of times.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build     # compilers and build
  ccache                    # the fuzz build's objects kept from run to run (scripts/fuzz.sh)
  lld                       # LLVM's linker: links the sanitized build in half the time
  libgtest-dev              # unit and end-to-end tests
  bison                     # the C parser's tables
  cpp                       # reference preprocessor for the tests
  sdcc                      # reference 16-bit-int C compiler (constant folding, tests/programs)
  sdcc-ucsim                # s51, the 8051 simulator that runs tests/programs
  srecord                   # srec_cat: absolute object module to Intel HEX, independent reader
  python3                   # runtime/tests: the translation of the run-time sources for sdas8051
  clang libclang-rt-dev     # libFuzzer targets (scripts/fuzz.sh)
  clang-format              # the formatting check
  csmith creduce            # generated programs (tests/programs/csmith) and reducing a mismatch
  gcc-avr avr-libc simavr   # a 16-bit-int reference for csmith's programs: avr-gcc run in simavr
  libtinyxml2-dev           # RQ36Dll and the touch-key tool: chip database, options, messages, language, IDE project
  pkg-config                # finds the touch-key tool's libraries
  libjsoncpp-dev            # touch-key tool: chip database and package list (JSON)
  libminizip-dev zlib1g-dev # touch-key tool: chip archives and the package list (zip)
  unzip                     # RQ36Dll tests: the filled order form read back
  libcurl4-openssl-dev      # touch-key tool: package list download and update check (HTTP)
  libhidapi-dev             # RQ36Dll's USB board and the touch-key tool's link device (hidraw)
  qt6-base-dev qt6-qpa-plugins # Palmora, the touch-key tool's windows (Qt 6 Widgets; offscreen tests)
  fonts-wqy-zenhei fonts-dejavu-core # Palmora's Song and Hei faces (CJK) and its Latin faces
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
