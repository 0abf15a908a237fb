#!/usr/bin/env bash
# The collection's documentation and examples: ansible-doc renders every module of the
# collection in COLLECTION (default: ansible/ of this checkout; the install test gives the
# installed one) with its options and examples, and ansible-playbook --syntax-check passes the
# example playbook and the LAN test's playbooks. Exit 77 (skipped) without ansible-core.
set -euo pipefail
command -v ansible-doc >/dev/null && command -v ansible-playbook >/dev/null ||
  { echo "no ansible-doc or ansible-playbook; skipping"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
collection=$(cd "${1:-$here/../../ansible}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/collections/ansible_collections/netvora"
ln -s "$collection" "$work/collections/ansible_collections/netvora/fleet"
echo "[defaults]" >"$work/ansible.cfg"
export ANSIBLE_COLLECTIONS_PATH="$work/collections" ANSIBLE_HOME="$work/home" \
  ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_REMOTE_TEMP="$work/remote" \
  ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_NOCOLOR=1
status=0
fail() { echo "check_docs: FAIL: $*" >&2; status=1; }

modules=()
for file in "$collection"/plugins/modules/*.py; do
  modules+=("$(basename "$file" .py)")
done
[[ ${#modules[@]} -ge 3 ]] || fail "modules missing in $collection (${modules[*]})"
ansible-doc -l netvora.fleet >"$work/list" 2>&1 || fail "ansible-doc -l: $(cat "$work/list")"
for module in "${modules[@]}"; do
  grep -q "^netvora.fleet.$module " "$work/list" || fail "ansible-doc -l lists no $module"
  page=$work/$module.txt
  if ! ansible-doc "netvora.fleet.$module" >"$page" 2>&1; then
    fail "ansible-doc netvora.fleet.$module: $(cat "$page")"
    continue
  fi
  module_upper=$(tr a-z A-Z <<<"$module")
  for expected in "> NETVORA.FLEET.$module_upper" "- interface" "- target" "- cli" "EXAMPLES:" \
    "RETURN VALUES:" "netvora.fleet.$module:"; do
    grep -q -F -- "$expected" "$page" || fail "ansible-doc netvora.fleet.$module shows no \"$expected\""
  done
  grep -q '^\[WARNING\]\|^ERROR' "$page" && fail "ansible-doc netvora.fleet.$module: $(grep '^\[WARNING\]\|^ERROR' "$page")"
done

syntax() {
  ansible-playbook --syntax-check -i "$1" "$2" >"$work/syntax" 2>&1 ||
    fail "ansible-playbook --syntax-check $2: $(cat "$work/syntax")"
}
syntax "$collection/examples/inventory.yml" "$collection/examples/site.yml"
if [[ -f "$here/lan_playbook.yml" ]]; then
  syntax "$here/lan_inventory.yml" "$here/lan_playbook.yml"
  syntax "$here/lan_inventory.yml" "$here/lan_stuck.yml"
fi
[[ $status == 0 ]] && echo "check_docs: ${#modules[@]} modules documented, examples pass --syntax-check"
exit $status
