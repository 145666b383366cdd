#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds the editor and starts it. Only the editor is built (with the helper that
# Check HTML runs, which it depends on), not the tests. Arguments go to the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --target tapestrel
exec build/app/tapestrel "$@"
