# -*- coding: utf-8 -*-
# Running netvora-cli for the modules of netvora.fleet: its options, its --json answers and its
# exit codes mapped to task results and clear task failures. A password goes to netvora-cli only
# in a plan file readable by its owner alone, never on a command line, and never comes back: the
# command line prints it as "(hidden)".

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import csv
import io
import json
import os
import re
import tempfile
import time

HIDDEN = '(hidden)'
HIDDEN_CHANGED = '(hidden, changed)'

PORT_RETRY_INTERVAL = 1.0  # seconds between tries while the ports are in use
DEFAULT_BUSY_WAIT = 120  # seconds of such tries

# A plan cell that a spreadsheet would take for a formula, or that begins with the quote that
# protects such a cell, is written behind one quote, which plan apply takes off again.
_PLAN_QUOTED_STARTS = ('=', '+', '-', '@', '\t', '\r', "'")
_PLAN_EMPTY = '<empty>'

# The results of a write that count as a change made (or, in check mode, to be made).
WRITTEN_RESULTS = ('verified', 'sent', 'not_verified')


def common_options():
    """The options every module of the collection takes."""
    return dict(
        interface=dict(type='list', elements='str'),
        target=dict(type='str'),
        until_quiet=dict(type='int'),
        max_devices=dict(type='int'),
        cli=dict(type='str', default='netvora-cli'),
        program_folder=dict(type='path'),
        busy_wait=dict(type='int', default=DEFAULT_BUSY_WAIT),
    )


def hidden_parameters(parameters):
    """A device's parameters of show --json or of a snapshot as {key: value}, the password
    hidden whatever the list held."""
    by_key = {}
    for row in parameters or []:
        key = row.get('key')
        if key is None:
            continue
        by_key[key] = HIDDEN if key == 'password' else row.get('value')
    return by_key


def device_facts(device):
    """One device of a snapshot as its facts: the discover keys and the parameters by key."""
    facts = dict((key, value) for key, value in device.items()
                 if key not in ('parameters', 'record'))
    facts['parameters'] = hidden_parameters(device.get('parameters'))
    return facts


def change_diff(changes):
    """Ansible's diff of a write's changes: before and after per key, no password."""
    before, after = {}, {}
    for change in changes or []:
        key = change.get('key') or 'slot %s' % change.get('slot')
        if key == 'password':
            before[key], after[key] = HIDDEN, HIDDEN_CHANGED
        else:
            before[key], after[key] = change.get('old'), change.get('new')
    return dict(before=before, after=after)


def public_result(answer):
    """A write's JSON object as a task returns it (without the dry run's datagrams)."""
    return dict((key, value) for key, value in (answer or {}).items() if key != 'datagrams')


def parameter_text(key, value):
    """A parameter's value as the text netvora-cli takes, or raises ValueError."""
    if isinstance(value, bool):
        raise ValueError('%s: give the text the device lists (for example "Enable" or '
                         '"Disable"), not a yes/no value' % key)
    if value is None:
        raise ValueError('%s: give a text ("" for an empty text)' % key)
    if isinstance(value, (dict, list)):
        raise ValueError('%s: give one text, not a list or a mapping' % key)
    return value if isinstance(value, str) else str(value)


def plan_cell(key, text):
    """A text as a plan cell that plan apply reads back as the same text."""
    if text == '':
        return _PLAN_EMPTY
    if text == _PLAN_EMPTY:
        raise ValueError('%s: the text %s cannot be written by a plan' % (key, _PLAN_EMPTY))
    if text.startswith(_PLAN_QUOTED_STARTS):
        return "'" + text
    return text


def plan_csv(rows):
    """A plan (CSV, CRLF) of [(mac, {key: text})], a column per key any device names; a device
    leaves the parameters it does not name as they are (an empty cell)."""
    keys = []
    for _, parameters in rows:
        for key in parameters:
            if key not in keys:
                keys.append(key)
    out = io.StringIO()
    writer = csv.writer(out, lineterminator='\r\n')
    writer.writerow(['mac'] + keys)
    for mac, parameters in rows:
        writer.writerow([mac] + [plan_cell(key, parameters[key]) if key in parameters else ''
                                 for key in keys])
    return out.getvalue()


_MAC_SEPARATORS = re.compile(r'[:.\-]')


def looks_like_mac(text):
    digits = _MAC_SEPARATORS.sub('', text or '')
    return bool(re.fullmatch(r'[0-9A-Fa-f]{12}', digits)) or bool(
        re.fullmatch(r'([0-9A-Fa-f]{1,2}[:\-]){5}[0-9A-Fa-f]{1,2}', text or ''))


class CliAnswer:
    """One run of netvora-cli: its exit code, its JSON document (or None) and its messages."""

    def __init__(self, args, rc, out, err):
        self.args = args
        self.rc = rc
        self.out = out
        self.messages = [_message(line) for line in (err or '').splitlines() if line.strip()]
        self.data = None
        if out and out.strip().startswith(('[', '{')):
            try:
                self.data = json.loads(out)
            except ValueError:
                self.data = None

    def text(self):
        """The messages, without the closing "nothing was sent" that every refusal prints."""
        told = [m for m in self.messages if m != 'nothing was sent']
        return '; '.join(told) if told else 'netvora-cli ended with exit status %d' % self.rc

    def port_in_use(self):
        return self.rc == 3 and any(' is in use' in m for m in self.messages)

    def not_found(self):
        return any(_NOT_FOUND.search(m) for m in self.messages)


_NOT_FOUND = re.compile(r'no (such )?device\b.*\banswered|did not answer')


def _message(line):
    line = line.strip()
    return line[len('netvora-cli: '):] if line.startswith('netvora-cli: ') else line


def failure(answer, busy_wait=None):
    """(reason, message) for an answer whose exit code is not 0: reason is one of not_found,
    refused, not_verified, not_answered, ports_in_use, environment."""
    told = answer.text()
    if answer.rc == 2:
        if answer.not_found():
            return 'not_found', 'device not found: ' + told
        return 'refused', 'refused by netvora-cli, nothing was sent: ' + told
    if answer.rc == 3:
        if answer.port_in_use():
            return 'ports_in_use', ('the ports stayed in use for %s s (another search or write '
                                    'runs on this host): %s' % (busy_wait, told))
        return 'environment', 'netvora-cli cannot run here: ' + told
    if answer.rc == 1:
        unverified = [r for r in _write_objects(answer.data)
                      if r.get('result') not in ('verified', 'unchanged', 'dry_run')]
        if unverified:
            return 'not_verified', '; '.join(describe_unverified(r) for r in unverified)
        if answer.not_found():
            return 'not_found', 'device not found: ' + told
        return 'not_answered', told
    return 'failed', told


def _write_objects(data):
    if isinstance(data, dict) and 'result' in data:
        return [data]
    if isinstance(data, list):
        return [item for item in data if isinstance(item, dict) and 'result' in item]
    return []


def describe_unverified(result):
    """One device's write that did not verify, with its differences."""
    mac = result.get('mac', '?')
    differences = result.get('differences') or []
    if differences:
        told = ', '.join('%s wanted "%s", got "%s"' % (
            d.get('key') or 'record bytes', d.get('wanted'), d.get('got')) for d in differences)
        return '%s: not verified (%s)' % (mac, told)
    return '%s: %s (%s)' % (mac, result.get('message') or 'not verified', result.get('result'))


class NetvoraCli:
    """netvora-cli for one module run."""

    def __init__(self, module):
        self.module = module
        params = module.params
        cli = params['cli']
        if os.sep in cli:
            if not (os.path.isfile(cli) and os.access(cli, os.X_OK)):
                self.fail('environment', 'cli: %s is not an executable file' % cli)
            self.path = cli
        else:
            self.path = module.get_bin_path(cli)
            if not self.path:
                self.fail('environment', 'cli: no %s on PATH of this host' % cli)
        if params['busy_wait'] < 0:
            self.fail('refused', 'busy_wait: give seconds, 0 or more')
        if params['until_quiet'] is not None and params['until_quiet'] < 0:
            self.fail('refused', 'until_quiet: give milliseconds, 0 or more')
        if params['max_devices'] is not None and not 1 <= params['max_devices'] <= 32767:
            self.fail('refused', 'max_devices: give a number of devices 1..32767')

    def fail(self, reason, msg, **extra):
        self.module.fail_json(msg=msg, reason=reason, **extra)

    def search_options(self):
        params = self.module.params
        args = []
        for name in params['interface'] or []:
            args += ['--interface', name]
        if params['target']:
            args += ['--target', params['target']]
        if params['until_quiet'] is not None:
            args += ['--until-quiet', str(params['until_quiet'])]
        if params['max_devices'] is not None:
            args += ['--max-devices', str(params['max_devices'])]
        return args

    def run(self, args):
        """Runs netvora-cli with args (and the search options); while another search or write
        holds the ports, tries again for busy_wait seconds."""
        command = [self.path]
        if self.module.params['program_folder']:
            command += ['--program-folder', self.module.params['program_folder']]
        command += args + self.search_options()
        deadline = time.monotonic() + self.module.params['busy_wait']
        while True:
            rc, out, err = self.module.run_command(command)
            answer = CliAnswer(command, rc, out, err)
            if not answer.port_in_use() or time.monotonic() >= deadline:
                return answer
            time.sleep(PORT_RETRY_INTERVAL)

    def fail_on(self, answer, **extra):
        """Ends the task with the failure an answer's exit code and messages tell; changed
        when a write left for a device."""
        reason, msg = failure(answer, self.module.params['busy_wait'])
        changed = any(r.get('result') in WRITTEN_RESULTS for r in _write_objects(answer.data))
        self.fail(reason, msg, rc=answer.rc, changed=changed, **extra)

    def write_options(self, check_mode):
        params = self.module.params
        args = ['--dry-run' if check_mode else '--yes', '--json']
        if params.get('wait') is not None:
            args += ['--wait', str(params['wait'])]
        if params.get('allow_port_reset'):
            args.append('--allow-port-reset')
        return args

    def apply_plan(self, rows=None, path=None, check_mode=False, parallel=None):
        """plan apply of a plan file, or of [(mac, {key: text})] written to a file only its
        owner can read; returns the answer."""
        extra = ['--parallel', str(parallel)] if parallel is not None else []
        if path is not None:
            return self.run(['plan', 'apply', path] + self.write_options(check_mode) + extra)
        try:
            text = plan_csv(rows)
        except ValueError as error:
            self.fail('refused', str(error))
        handle, plan_path = tempfile.mkstemp(suffix='.csv', prefix='netvora-plan-',
                                             dir=self.module.tmpdir)
        try:
            with os.fdopen(handle, 'w', encoding='utf-8', newline='') as plan:
                plan.write(text)
            options = self.write_options(check_mode) + extra
            return self.run(['plan', 'apply', plan_path] + options)
        finally:
            os.unlink(plan_path)

    def set(self, mac, parameters, check_mode=False):
        """set of {key: text} (no password); returns the answer."""
        values = ['%s=%s' % (key, text) for key, text in parameters.items()]
        return self.run(['set', mac] + values + self.write_options(check_mode))

    def snapshot(self):
        """A snapshot of every device found, read back and removed: (answer, devices)."""
        folder = tempfile.mkdtemp(prefix='netvora-snapshot-', dir=self.module.tmpdir)
        path = os.path.join(folder, 'snapshot.json')
        try:
            answer = self.run(['snapshot', path])
            devices = None
            if os.path.exists(path):
                with open(path, encoding='utf-8') as snapshot:
                    devices = json.load(snapshot).get('devices', [])
            return answer, devices
        finally:
            if os.path.exists(path):
                os.unlink(path)
            os.rmdir(folder)


def checked_parameters(module, parameters, where='parameters'):
    """{key: text} of a module's parameters; a password key is refused (it has its own
    option, kept out of logs)."""
    texts = {}
    for key, value in (parameters or {}).items():
        if str(key).strip().lower() in ('password', '2'):
            # Masked wherever Ansible would print it back (the task's invocation, say).
            module.no_log_values.add(str(value))
            module.fail_json(msg='%s: the password is not a parameter here: give it with the '
                                 'password option, which is kept out of logs' % where,
                             reason='refused')
        try:
            texts[str(key)] = parameter_text(key, value)
        except ValueError as error:
            module.fail_json(msg='%s: %s' % (where, error), reason='refused')
    return texts


def check_mac(module, mac, where='mac'):
    if not looks_like_mac(mac):
        module.fail_json(msg='%s: "%s" is not a MAC address' % (where, mac), reason='refused')
