#!/usr/bin/env bash
# Developer entry point for a Debian 12 machine.
#   tools/dev.sh play   install dependencies, build Release, install VST3 + LV2, start the Standalone
#   tools/dev.sh test   install dependencies, build, run the whole test suite (what CI runs)
#   tools/dev.sh sanitize   Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#                           (-Werror on our sources) of every target but the benchmarks and the
#                           host tests (the formats, the Standalone, the tools, the unit suites),
#                           then runs the unit suites: about 85 minutes of tests on 8 cores.
#                           Not part of CI: a second full build would take CI past its time on
#                           two cores.
#   tools/dev.sh debughosts   Debug build (no sanitizer) of the VST3, the LV2 and the test host,
#                             then runs them as a user's host does (sound, instances in a row, the
#                             editor opened and closed) with the LV2 manifest helper: no JUCE
#                             assertion from our sources and no leak may be reported.
# TAMBOREL_JOBS sets how many jobs the build and ctest run at once (every core by default), e.g.
#   TAMBOREL_JOBS=2 tools/dev.sh sanitize   leaves the other cores to other work.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-}"
jobs="${TAMBOREL_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "TAMBOREL_JOBS must be a whole number of jobs above 0, not '$jobs'" >&2
    exit 2
fi

packages=(
    build-essential cmake pkg-config git
    juce-modules-source lv2-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxtst-dev
    libgl-dev libcurl4-gnutls-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libbenchmark-dev
    jalv jackd2 jack-capture sox lilv-utils xvfb xauth x11-utils x11-apps openbox xdotool valgrind
    python3-mido
    fonts-dejavu-core fonts-dejavu-extra
)

install_dependencies() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    # jackd2 asks about real-time priority; answer for it so the install never waits on a prompt.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir="$1" type="$2"; shift 2
    cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@"
    cmake --build "$dir" --parallel "$jobs"
}

case "$mode" in
    play)
        install_dependencies
        configure_and_build "$here/build-release" Release -DTAMBOREL_BUILD_TESTS=OFF -DTAMBOREL_BUILD_BENCH=OFF
        artefacts="$here/build-release/Tamborel2_artefacts/Release"
        mkdir -p "$HOME/.vst3" "$HOME/.lv2"
        rm -rf "$HOME/.vst3/Tamborel 2.vst3" "$HOME/.lv2/Tamborel 2.lv2"
        cp -R "$artefacts/VST3/Tamborel 2.vst3" "$HOME/.vst3/"
        cp -R "$artefacts/LV2/Tamborel 2.lv2" "$HOME/.lv2/"
        echo "Installed VST3 to ~/.vst3 and LV2 to ~/.lv2; starting the Standalone instrument."
        exec "$artefacts/Standalone/Tamborel 2"
        ;;
    test)
        install_dependencies
        # CI builds no benchmarks: they are measured by hand, never run by CI.
        configure_and_build "$here/build" Release -DTAMBOREL_BUILD_BENCH=OFF
        cd "$here/build"
        ctest --output-on-failure --parallel "$jobs" --timeout 600
        ;;
    sanitize)
        install_dependencies
        configure_and_build "$here/build-sanitize" Debug -DTAMBOREL_SANITIZE=ON \
            -DTAMBOREL_BUILD_BENCH=OFF -DTAMBOREL_BUILD_HOST_TESTS=OFF
        cd "$here/build-sanitize"
        ASAN_OPTIONS="detect_leaks=1:suppressions=$here/tools/asan-juce.supp" LSAN_OPTIONS="suppressions=$here/tools/lsan-system.supp" \
            UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --output-on-failure --parallel "$jobs" --timeout 1200
        ;;
    debughosts)
        install_dependencies
        # Only what the run loads is built: the bundles (with the LV2 manifest helper) and the
        # test host; the unit suites are left out.
        cmake -S "$here" -B "$here/build-debug" -DCMAKE_BUILD_TYPE=Debug -DTAMBOREL_BUILD_BENCH=OFF
        cmake --build "$here/build-debug" --parallel "$jobs" --target Tamborel2_VST3 Tamborel2_LV2 tamborel_test_host
        cd "$here/build-debug"
        # No test found is a failure: the run is registered only where Xvfb and xauth are installed.
        ctest --output-on-failure --parallel "$jobs" --timeout 1200 --no-tests=error -R '^hosts\.DebugRun'
        ;;
    *)
        echo "usage: tools/dev.sh play|test|sanitize|debughosts" >&2
        exit 2
        ;;
esac
