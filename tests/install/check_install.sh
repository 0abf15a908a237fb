#!/usr/bin/env bash
# The installed tool: "cmake --install" into a temporary DESTDIR puts the three programs, the
# desktop entry, the icons and the AppStream description where a desktop finds them, and the
# examples (settings file, data sets, logos) in share/netvora, the Ansible collection
# netvora.fleet in share/ansible/collections; each program
# answers --version; the desktop entry and the description pass their validators; the installed
# window, started by a user whose own folder is empty, makes its per-user program folder and
# copies nothing into it.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/netvora bin/netvora-cli bin/netvora-devsim \
    share/applications/io.netvora.Utility.desktop share/metainfo/io.netvora.Utility.metainfo.xml \
    share/icons/hicolor/scalable/apps/netvora.svg share/icons/hicolor/48x48/apps/netvora.png \
    share/icons/hicolor/256x256/apps/netvora.png share/bash-completion/completions/netvora-cli; do
  [[ -f "$dest/usr/$file" ]] || fail "$file not installed"
done
examples=$dest/usr/share/netvora
for file in Setting.ini FillDataSet1.ini FillDataSet2.ini FillDataSet3.ini FillDataSet4.ini; do
  grep -q '^\[' "$examples/$file" 2>/dev/null || fail "share/netvora/$file not installed"
done
for logo in OEMLogo LPKOEMLogo KGDOEMLogo IPFANOEMLogo; do
  file -b "$examples/$logo.bmp" 2>/dev/null | grep -q "^PC bitmap.* 740 x 68" ||
    fail "share/netvora/$logo.bmp is not a 740 x 68 bitmap"
done
export QT_QPA_PLATFORM=offscreen NETVORA_LOOPBACK_ONLY=1
for program in netvora netvora-cli netvora-devsim; do
  "$dest/usr/bin/$program" --version | grep -q "^$program [0-9]" || fail "$program --version"
done
# The manual pages are there and name every option their program's --help names.
for program in netvora netvora-cli netvora-devsim; do
  [[ -f "$dest/usr/share/man/man1/$program.1.gz" ]] || fail "no manual page $program.1.gz"
  page=$(mktemp)
  gzip -dc "$dest/usr/share/man/man1/$program.1.gz" >"$page"
  options=$("$dest/usr/bin/$program" --help | grep -oE -- '^ *(-[a-zA-Z], )?--[a-z][a-z-]*' |
    grep -oE -- '--[a-z][a-z-]*' | sort -u)
  for option in $options; do
    [[ $option == --help-all ]] && continue
    grep -q -- "${option//-/\\-}\|$option" "$page" || fail "$program.1 does not name $option"
  done
  rm -f "$page"
done
# The completion loads and offers the subcommands.
completion=$(bash -c "source '$dest/usr/share/bash-completion/completions/netvora-cli'
  COMP_WORDS=(netvora-cli dis); COMP_CWORD=1; _netvora_cli; echo \"\${COMPREPLY[*]}\"")
[[ $completion == discover ]] || fail "completion offers \"$completion\" for \"dis\""
# DEVICE arguments complete to the MAC addresses of the last discovery and of the journal.
cache=$(mktemp -d)
mkdir -p "$cache/netvora" "$cache/folder"
printf '02:00:5E:00:00:02\n02:00:5E:00:00:01\nnot a MAC\n' >"$cache/netvora/discovered"
printf '{"mac":"02:00:5E:00:00:03","result":"sent"}\n' >"$cache/folder/journal.jsonl"
macs() {
  XDG_CACHE_HOME=$cache NETVORA_PROGRAM_FOLDER=$cache/folder bash -c "
    source '$dest/usr/share/bash-completion/completions/netvora-cli'
    COMP_WORDS=(netvora-cli $*); COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1)); _netvora_cli
    echo \"\${COMPREPLY[*]}\""
}
completion=$(macs show 02:)
[[ $completion == "02:00:5E:00:00:01 02:00:5E:00:00:02 02:00:5E:00:00:03" ]] ||
  fail "completion offers \"$completion\" for \"show 02:\""
completion=$(macs restore backup.ini --to 02:00:5E:00:00:02)
[[ $completion == 02:00:5E:00:00:02 ]] || fail "completion offers \"$completion\" after --to"
rm -rf "$cache"
# The Ansible collection netvora.fleet, where Ansible finds the system's collections; ansible-doc
# renders its modules from there (where ansible-core is installed).
collection=$dest/usr/share/ansible/collections/ansible_collections/netvora/fleet
for file in galaxy.yml meta/runtime.yml plugins/module_utils/netvora_cli.py \
    plugins/doc_fragments/common.py plugins/modules/facts.py plugins/modules/device.py \
    plugins/modules/plan.py examples/inventory.yml examples/site.yml; do
  [[ -f "$collection/$file" ]] || fail "the Ansible collection has no $file"
done
docs_status=0
"$(dirname "$0")/../ansible/check_docs.sh" "$collection" >/dev/null || docs_status=$?
[[ $docs_status == 0 || $docs_status == 77 ]] || fail "the installed Ansible collection's documentation"
desktop-file-validate "$dest/usr/share/applications/io.netvora.Utility.desktop" ||
  fail "desktop entry"
appstreamcli validate --no-net --pedantic "$dest/usr/share/metainfo/io.netvora.Utility.metainfo.xml" \
  >/dev/null || fail "AppStream description"

# Installed, even a user who may write to bin/ (root) keeps the program folder in the per-user
# folder: a journal never lands beside the programs.
home=$(mktemp -d)
HOME=$home XDG_CONFIG_HOME= "$dest/usr/bin/netvora-cli" journal >/dev/null 2>&1 || true
[[ -d "$home/.config/netvora" ]] || { rm -rf "$home"; fail "netvora-cli made no per-user folder"; }
rm -rf "$home"
[[ $(ls "$dest/usr/bin") == $'netvora\nnetvora-cli\nnetvora-devsim' ]] ||
  fail "bin/ holds more than the programs: $(ls "$dest/usr/bin")"

# The per-user program folder of the window, started by a user other than root.
if [[ $(id -u) -eq 0 ]] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1; then
  home=$(mktemp -d)
  chmod 777 "$home" "$dest"
  chmod -R a+rX "$dest"
  runuser -u nobody -- env HOME="$home" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen \
    NETVORA_LOOPBACK_ONLY=1 timeout 5 "$dest/usr/bin/netvora" >/dev/null 2>&1 || true
  [[ -d "$home/.config/netvora" ]] || { rm -rf "$home"; fail "no per-user program folder"; }
  seeded=$(ls -A "$home/.config/netvora")
  rm -rf "$home"
  [[ -z $seeded ]] || fail "the first start put files in the per-user folder: $seeded"
elif [[ $(id -u) -ne 0 ]]; then
  home=$(mktemp -d)
  HOME="$home" XDG_CONFIG_HOME= timeout 5 "$dest/usr/bin/netvora" >/dev/null 2>&1 || true
  [[ -d "$home/.config/netvora" ]] || { rm -rf "$home"; fail "no per-user program folder"; }
  seeded=$(ls -A "$home/.config/netvora")
  rm -rf "$home"
  [[ -z $seeded ]] || fail "the first start put files in the per-user folder: $seeded"
else
  echo "per-user program folder not checked: no other user to run as"
fi
echo "installed and checked in $dest"
