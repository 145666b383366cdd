#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs the whole test suite, in steps that each print a heading and
# that each run alone when named:
#
#   format     every C++ file of the project as clang-format writes it (.clang-format)
#   build      the whole tree, warnings as errors, the product's assertions kept
#   offscreen  the Qt Test programs on the offscreen platform (CTest label offscreen)
#   e2e        the real program on a private X display with a window manager (label e2e)
#   desktop    the installed program and its Debian package (label desktop)
#   address    an AddressSanitizer and UndefinedBehaviorSanitizer build, and the offscreen
#              programs in it
#   thread     a ThreadSanitizer build, and the programs that use worker threads in it
#               (label threaded)
#
# scripts/test.sh runs them all; scripts/test.sh format e2e runs those two (offscreen, e2e
# and desktop build first). Other arguments go to CTest in the offscreen, e2e and desktop
# steps (scripts/test.sh -R search). TAPESTREL_SANITIZERS=0 leaves the address and thread
# steps out of a run that names none, as naming CTest arguments does unless
# TAPESTREL_SANITIZERS=1. Every step runs even when one before it failed; the run ends
# with the steps that failed and a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

all_steps=(format build offscreen e2e desktop address thread)
steps=()
ctest_args=()
for argument in "$@"; do
    case " ${all_steps[*]} " in
    *" $argument "*) steps+=("$argument") ;;
    *) ctest_args+=("$argument") ;;
    esac
done
if ((${#steps[@]} == 0)); then
    if ((${#ctest_args[@]} == 0)); then sanitizers=${TAPESTREL_SANITIZERS:-1}; else sanitizers=${TAPESTREL_SANITIZERS:-0}; fi
    steps=(format build offscreen e2e desktop)
    [[ $sanitizers == 0 ]] || steps+=(address thread)
fi
wants() { [[ " ${steps[*]} " == *" $1 "* ]]; }
# The test steps run what the build step builds.
if wants offscreen || wants e2e || wants desktop; then wants build || steps=(build "${steps[@]}"); fi

failed=()
# step name heading command...: runs one step under its heading and notes its failure.
step() {
    local name=$1 heading=$2
    shift 2
    echo
    echo "== $name: $heading"
    if ("$@"); then
        echo "== $name: passed"
    else
        echo "== $name: FAILED"
        failed+=("$name")
    fi
}

echo "== setup: the packages the build and the tests need"
scripts/setup.sh --test --no-build

logs=$(mktemp -d /tmp/tapestrel-test.XXXXXX)
half=$(( ($(nproc) + 1) / 2 ))
builders=()

# The sanitizer builds, each in a build directory of its own: ThreadSanitizer for the
# programs that read a file, check a page, search or write a journal on worker threads,
# and AddressSanitizer (with its leak check) with UndefinedBehaviorSanitizer for every
# offscreen program. In a run with other steps they build while those run, at a lower
# priority so the end-to-end tests keep the processor, and each step waits for its build.
# Warnings are the build step's business: GCC's warnings are not reliable on instrumented
# code (it reports null arguments and uninitialised members that only the instrumentation's
# paths have), so these builds do not treat them as errors.
sanitized_build() { # kind label
    local kind=$1 dir=build-$1
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPESTREL_WERROR=OFF \
        -DTAPESTREL_ASSERTS=ON -DTAPESTREL_SANITIZE="$kind" >/dev/null &&
        nice -n 10 cmake --build "$dir" -j"$half" --target "tapestrel_tests_$2"
}
declare -A builder
start_build() { # kind label
    set -m # in a process group of its own, so that an ended run can end it whole
    sanitized_build "$1" "$2" </dev/null >"$logs/build-$1.log" 2>&1 &
    builder[$1]=$!
    builders+=($!)
    set +m
}
wants thread && start_build thread threaded
wants address && start_build address offscreen

cleanup() {
    kill "${wm:-}" "${xvfb:-}" 2>/dev/null || true
    for pid in "${builders[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
    if [[ -n "${cups_started:-}" ]]; then "$root/scripts/printer.sh" stop || true; fi
}
trap cleanup EXIT

# A private X server and window manager for every step that runs tests (the offscreen
# programs use it too, where a case needs the real X clipboard or the desktop). Xvfb picks
# a display number nobody uses and writes it out. It takes only clients that show its
# cookie, so no other program on the machine can drive the windows under test; the server
# takes every entry of its authority file whatever display it names, the clients the one of
# its number. As root, a PDF printer becomes the default.
start_display() {
    local auth=$logs/xauthority cookie
    cookie=$(mcookie)
    touch "$auth"
    xauth -q -f "$auth" add :0 . "$cookie"
    Xvfb -displayfd 1 -auth "$auth" -screen 0 1280x1024x24 -nolisten tcp \
        >"$logs/display" 2>"$logs/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [[ -s "$logs/display" ]] && break
        sleep 0.1
    done
    [[ -s "$logs/display" ]] || { echo "Xvfb did not start: see $logs/xvfb.log" >&2; return 1; }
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
    if [[ -x scripts/printer.sh ]] && [[ $(id -u) -eq 0 ]]; then
        if scripts/printer.sh start; then cups_started=1; fi
    fi
}
if wants offscreen || wants e2e || wants desktop || wants address || wants thread; then
    echo "== display: a private X server with a window manager"
    start_display
fi

format_step() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # The text component's copy keeps its upstream's layout, so that it stays
        # comparable with its upstream.
        git ls-files -z '*.cpp' '*.h' ':!:third_party/**' | xargs -0 clang-format --dry-run --Werror
    else
        find app src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
            xargs -0 clang-format --dry-run --Werror
    fi
}
build_step() {
    scripts/setup.sh --werror --asserts
}
labelled_step() { # label
    cd build && ctest --output-on-failure -j"$(nproc)" -L "^$1\$" "${ctest_args[@]}"
}
# ThreadSanitizer looks only at the program's own memory accesses, since Qt from the system
# is not built for it. Qt starts a child process (QProcess) with a fork that shares the
# parent's memory until the child runs its program, which ThreadSanitizer takes for a fork
# of the parent that goes on to start threads; die_after_fork=0 lets such a child run.
# Leaks inside Qt and fontconfig alone are suppressed, each for the reason
# tests/sanitizers/lsan.supp gives. The first finding ends its program and fails the step.
sanitized_step() { # kind label
    local kind=$1
    if [[ ${build_status[$kind]:-1} != 0 ]]; then
        echo "the $kind build failed:"
        tail -n 40 "$logs/build-$kind.log"
        return 1
    fi
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0"
    export ASAN_OPTIONS="detect_leaks=1 halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp print_suppressions=1"
    export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
    cd "build-$kind" && ctest --output-on-failure -j"$half" -L "^$2\$"
}

wants format && step format "the C++ files as clang-format writes them" format_step
built=1
if wants build; then
    step build "the whole tree, warnings as errors" build_step
    [[ " ${failed[*]} " != *" build "* ]] || built=""
fi
for label in offscreen e2e desktop; do
    wants "$label" || continue
    if [[ -n "$built" ]]; then
        step "$label" "the tests labelled $label" labelled_step "$label"
    else
        echo
        echo "== $label: not run, the build failed"
        failed+=("$label")
    fi
done
# One build after the other: both print on the one PDF printer, and a print test tells
# its own job by the one that completed meanwhile.
# A step runs in a subshell, which cannot wait for this shell's children: the builds are
# waited for here.
declare -A build_status
finish_build() { # kind
    build_status[$1]=0
    wait "${builder[$1]}" || build_status[$1]=$?
}
wants thread && finish_build thread
wants thread && step thread "ThreadSanitizer: the tests labelled threaded" sanitized_step thread threaded
wants address && finish_build address
wants address && step address "AddressSanitizer and UndefinedBehaviorSanitizer: the tests labelled offscreen" \
    sanitized_step address offscreen

echo
if ((${#failed[@]})); then
    echo "== failed: ${failed[*]}"
    exit 1
fi
echo "== passed: ${steps[*]}"
