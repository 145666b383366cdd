#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs the whole test suite: the offscreen tests, and the end-to-end
# tests against the real program under Xvfb with a window manager. The build treats
# warnings as errors, and every C++ file must be in the project's clang-format style.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test --werror

# The whole tree as clang-format writes it (.clang-format): any difference fails the run.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    find app src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run --Werror
fi

root=$(pwd)
logs=$(mktemp -d /tmp/tapestrel-test.XXXXXX)

# The sanitizer builds, side by side in build directories of their own: ThreadSanitizer
# for the programs that read a file, check a page, search or write a journal on worker
# threads, and
# AddressSanitizer (with its leak check) with UndefinedBehaviorSanitizer for every
# offscreen program. They build while the ordinary suite runs, at a lower priority so the
# end-to-end tests keep the processor, and run after it. The first finding ends its program
# and fails the run. Warnings are the ordinary build's business: GCC's warnings are not
# reliable on instrumented code (it reports null arguments and uninitialised members that
# only the instrumentation's paths have), so these builds do not treat them as errors.
# TAPESTREL_SANITIZERS=0 leaves them out for a quick run. Naming tests (ctest arguments)
# leaves them out too, unless TAPESTREL_SANITIZERS=1 asks for them.
if [[ $# -eq 0 ]]; then sanitizers=${TAPESTREL_SANITIZERS:-1}; else sanitizers=${TAPESTREL_SANITIZERS:-0}; fi
threaded=(tst_largefiles tst_fileio tst_htmlcheck tst_document tst_journal tst_search)
offscreen=()
builders=()
if [[ $sanitizers != 0 ]]; then
    mapfile -t offscreen < <(cd build && ctest -N |
        sed -n 's/^ *Test *#[0-9]*: \(tst_[a-z_]*\)$/\1/p' | grep -vx tst_e2e)
    half=$(( ($(nproc) + 1) / 2 ))
    # Targets named on the command line are made one after the other, each of them alone
    # in parallel; the address build wants nearly every target, so it makes them all.
    sanitized_build() { # kind [targets...]
        local kind=$1 dir=build-$1
        shift
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPESTREL_WERROR=OFF \
            -DTAPESTREL_SANITIZE="$kind" >/dev/null &&
            nice -n 10 cmake --build "$dir" -j"$half" ${1:+--target "$@"}
    }
    # Each build in a process group of its own, so that a failed run can end it whole.
    set -m
    sanitized_build thread "${threaded[@]}" </dev/null >"$logs/build-thread.log" 2>&1 &
    builders+=($!)
    sanitized_build address </dev/null >"$logs/build-address.log" 2>&1 &
    builders+=($!)
    set +m
fi

# A private X server and window manager for the end-to-end tests. Xvfb picks a display
# number nobody uses and writes it out. It takes only clients that show its cookie, so no
# other program on the machine can drive the windows under test; the server takes every
# entry of its authority file whatever display it names, the clients the one of its number.
auth=$logs/xauthority
cookie=$(mcookie)
touch "$auth"
xauth -q -f "$auth" add :0 . "$cookie"
Xvfb -displayfd 1 -auth "$auth" -screen 0 1280x1024x24 -nolisten tcp >"$logs/display" 2>"$logs/xvfb.log" &
xvfb=$!
cleanup() {
    kill "${wm:-}" "$xvfb" 2>/dev/null || true
    for builder in "${builders[@]}"; do kill -- "-$builder" 2>/dev/null || true; done
    if [[ -n "${cups_started:-}" ]]; then "$root/scripts/printer.sh" stop || true; fi
}
trap cleanup EXIT
for _ in $(seq 100); do
    [[ -s "$logs/display" ]] && break
    sleep 0.1
done
[[ -s "$logs/display" ]] || { echo "Xvfb did not start: see $logs/xvfb.log" >&2; exit 1; }
display=:$(head -n1 "$logs/display")
xauth -q -f "$auth" add "$display" . "$cookie"
export XAUTHORITY=$auth
DISPLAY=$display openbox >"$logs/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
export TAPESTREL_TEST_DISPLAY=$display

# A PDF printer as the default, where this user may set one up.
if [[ -x scripts/printer.sh ]] && [[ $(id -u) -eq 0 ]]; then
    if scripts/printer.sh start; then cups_started=1; fi
fi

cd build
ctest --output-on-failure -j"$(nproc)" "$@"
cd "$root"

[[ $sanitizers != 0 ]] || exit 0
# ThreadSanitizer looks only at the program's own memory accesses, since Qt from the system
# is not built for it. Qt starts a child process (QProcess) with a fork that shares the
# parent's memory until the child runs its program, which ThreadSanitizer takes for a fork
# of the parent that goes on to start threads; die_after_fork=0 lets such a child run.
# Leaks inside Qt and fontconfig alone are suppressed, each for the reason
# tests/sanitizers/lsan.supp gives.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0"
export ASAN_OPTIONS="detect_leaks=1 halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp print_suppressions=1"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
failed=0
for kind in thread address; do
    wait "${builders[0]}" || { echo "== $kind build failed"; tail -n 40 "$logs/build-$kind.log"; failed=1; }
    builders=("${builders[@]:1}")
done
((failed == 0)) || exit 1
sanitized_run() { # kind tests...
    local kind=$1 tests
    shift
    tests=$(printf '%s|' "$@")
    (cd "build-$kind" && ctest --output-on-failure -j"$half" -R "^(${tests%|})\$")
}
# One build after the other: both print on the one PDF printer, and a print test tells
# its own job by the one that completed meanwhile.
echo "== ThreadSanitizer"
sanitized_run thread "${threaded[@]}" || failed=1
echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
sanitized_run address "${offscreen[@]}" || failed=1
exit "$failed"
