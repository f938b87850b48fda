# Shared by the commands: the Debian packages each needs, and installing those missing.
# Every name below is the same on Debian 12, Debian 13 and the testing suite.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# What building and running the program needs; ./run adds Wayland support.
build_packages=(cmake make g++ qt6-base-dev libx11-dev fonts-ipafont-gothic)
# What the tests need besides: X servers (Xorg's dummy driver and xrandr for one of two
# screens), window managers (i3 tiling), a Wayland compositor with the wallpaper its own
# configuration names, the desktop-file and software-centre validators, the Debian packaging
# tools, a screen reader, and groff and man for the manual page.
test_packages=(xvfb xauth xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils xdotool openbox metacity i3-wm
               qt6-wayland sway sway-backgrounds grim jq desktop-file-utils appstream dpkg-dev lintian fakeroot dbus
               at-spi2-core python3-pyatspi orca groff-base man-db)
# One version of LLVM's formatter, linter and fuzzing compiler on every suite, so that each
# contributor gets the same verdict: 22, which Debian 12 (in its security updates), Debian 13
# and the testing suite all ship.
llvm_version=22
# The formatter, the linter and the layer check's interpreter that ./test runs over the sources.
check_packages=(clang-format-$llvm_version clang-tidy-$llvm_version python3)
package_packages=(dpkg-dev)
# The benchmark's peers, and the X server, window placer and pointer driver of its
# end-to-end drag, with the X extension that reports what reaches the screen.
bench_packages=(pkg-config libagg-dev libcairo2-dev xvfb xauth xdotool libxtst-dev libxdamage-dev)
fuzz_packages=(clang-$llvm_version libclang-rt-$llvm_version-dev)

# Builds and runs in parallel on every core.
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
CTEST_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
