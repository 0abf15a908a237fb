#!/usr/bin/env bash
# Runs test_modules.py with the Python that ansible-core runs on (the modules import its
# ansible.module_utils). Exit 77 (skipped) where ansible-core is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
playbook=$(command -v ansible-playbook) || { echo "no ansible-playbook; skipping"; exit 77; }
read -r -a python < <(sed -n '1s/^#! *//p' "$playbook")
"${python[@]}" -c 'import ansible.module_utils.basic' 2>/dev/null ||
  { echo "the Python of $playbook has no ansible; skipping"; exit 77; }
exec "${python[@]}" "$here/test_modules.py" "$@"
