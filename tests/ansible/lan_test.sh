#!/usr/bin/env bash
# The collection end to end on the test LAN: run by tests/ansible/CMakeLists.txt inside
# scripts/test-lan --segments 2, a simulator on each segment (site A on v0, site B on w0).
#   lan_test.sh NETVORA_CLI DEVSIM_LOG_A DEVSIM_LOG_B
# --check reports the changes and sends nothing; the run writes and verifies; a second run
# changes nothing; a device that keeps its old record fails its task; the password written
# appears nowhere in the output (-v, -vvv, --diff) nor in the journal. Exit 77 without ansible-playbook.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$1 log_a=$2 log_b=$3
command -v ansible-playbook >/dev/null || { echo "lan_test: no ansible-playbook; skipping"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/collections/ansible_collections/netvora" "$work/folder"
echo "[defaults]" >"$work/ansible.cfg"
ln -s "$here/../../ansible" "$work/collections/ansible_collections/netvora/fleet"
export ANSIBLE_COLLECTIONS_PATH="$work/collections" ANSIBLE_HOME="$work/home" \
  ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_REMOTE_TEMP="$work/remote" ANSIBLE_NOCOLOR=1 \
  ANSIBLE_RETRY_FILES_ENABLED=0 \
  ANSIBLE_DEPRECATION_WARNINGS=0 ANSIBLE_CONFIG="$work/ansible.cfg"

password="Qx7-dr-secret9"
vars=(-e "netvora_cli=$cli" -e "netvora_folder=$work/folder" -e door_name=Door-A9
      -e "door_password=$password" -e rack_name=Rack-B9)
status=0
fail() { echo "lan_test: FAIL: $*" >&2; status=1; }
# The writes the simulators carried out (clear, record write, reset, adapter update).
writes() {
  cat "$log_a" "$log_b" | grep -c -E 'buffer cleared|record write|reset:|adapter update' || true
}
# play NAME ARGS...: runs ansible-playbook into $work/NAME.out, prints its exit status.
play() {
  local name=$1 rc=0
  shift
  ansible-playbook -i "$here/lan_inventory.yml" "${vars[@]}" "$@" >"$work/$name.out" 2>&1 || rc=$?
  echo "== $name: exit $rc" >&2
  echo "$rc"
}
# recap NAME HOST: the changed= count of HOST in NAME's play recap.
recap() { sed -n "s/^$2 *: .*changed=\([0-9]*\).*/\1/p" "$work/$1.out"; }
show() { echo "---- $1" >&2; cat "$work/$1.out" >&2; }
# stop NAME WHY: a step that failed as a whole, with its output.
stop() { fail "$2"; show "$1"; exit 1; }

before=$(writes)
[[ $(play check "$here/lan_playbook.yml" --check --diff -vvv) == 0 ]] || stop check "--check failed"
[[ $(writes) == "$before" ]] || fail "--check sent writes"
for host in site_a site_b; do
  [[ $(recap check $host) -ge 1 ]] || { fail "--check reports no change for $host"; show check; }
done
grep -q -- '-    "server_name": "Door-A"' "$work/check.out" &&
  grep -q -- '+    "server_name": "Door-A9"' "$work/check.out" || fail "--check --diff shows no change"
grep -q '"password": "(hidden, changed)"' "$work/check.out" || fail "--diff hides no password change"

[[ $(play run "$here/lan_playbook.yml" --diff -v) == 0 ]] || stop run "the run failed"
[[ $(writes) -gt "$before" ]] || fail "the run sent no write"
for host in site_a site_b; do
  [[ $(recap run $host) -ge 1 ]] || { fail "the run changed nothing on $host"; show run; }
done
grep -q '"result": "verified"' "$work/run.out" || fail "no verified result"

[[ $(play again "$here/lan_playbook.yml" -v) == 0 ]] || stop again "the second run failed"
for host in site_a site_b; do
  [[ $(recap again $host) == 0 ]] || { fail "the second run changed $host"; show again; }
done

[[ $(play stuck "$here/lan_stuck.yml" -v) == 2 ]] || stop stuck "a write that kept the old record passed"
grep -q '"reason": "not_verified"' "$work/stuck.out" &&
  grep -q 'server_name wanted \\"Renamed\\", got \\"Rack-Stuck\\"' "$work/stuck.out" ||
  { fail "the failed write does not name its differences"; show stuck; }

if grep -l -r -F -- "$password" "$work"/*.out "$work/folder"; then fail "the password was printed"; fi
exit $status
