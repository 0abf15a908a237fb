# The modules of netvora.fleet without a network: each runs as Ansible runs it (a process with its
# arguments file) against fake_netvora_cli.py, which answers with netvora-cli's recorded JSON and
# messages. One table of cases: the module's arguments, the answers of each netvora-cli run, and
# what the task must return and which command lines (and plan files) it must have run.
#
# Run with the Python that ansible-core uses (run_module_tests.sh finds it).
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
COLLECTION = os.path.normpath(os.path.join(HERE, '..', '..', 'ansible'))
FAKE = os.path.join(HERE, 'fake_netvora_cli.py')
PASSWORD = 'Pw-7z=q'  # never printed; begins no plan cell quoting, holds a "="
MAC1 = '02:00:5E:A1:00:01'
MAC2 = '02:00:5E:A1:00:02'
BUSY = {'rc': 3, 'stderr': 'busy.err'}

# Each case: module, args, optional check/diff, steps (the fake's answers), then what to expect:
#   rc (module process, 0 or 1), changed, reason, msg (regular expression), calls (one list of
#   expected argv fragments per netvora-cli run, each fragment a list that must stand in the argv
#   as consecutive items; "!x" means x must not stand in it), plan (CSV text of the plan file),
#   check (a function of the result for anything else).
CASES = [
    # --- facts
    dict(name='facts_devices_by_key_password_hidden', module='facts',
         args={'interface': ['v0', 'w0'], 'until_quiet': 200, 'target': '192.168.1.255',
               'max_devices': 5000},
         steps=[{'stdout': 'text:snapshot: 2 devices\n', 'snapshot': 'snapshot_site_a.json'}],
         rc=0, changed=False,
         calls=[[['snapshot'], ['--interface', 'v0', '--interface', 'w0'],
                 ['--until-quiet', '200'], ['--target', '192.168.1.255'],
                 ['--max-devices', '5000']]],
         check=lambda t, r: (
             t.assertEqual([d['mac'] for d in r['ansible_facts']['netvora_devices']], [MAC1, MAC2]),
             t.assertEqual(r['ansible_facts']['netvora_devices'][0]['parameters']['password'],
                           '(hidden)'),
             t.assertEqual(r['ansible_facts']['netvora_devices'][0]['parameters']['server_name'],
                           'Door-A'),
             t.assertEqual(r['ansible_facts']['netvora_devices'][1]['interface'], 'v0'),
             t.assertNotIn('record', r['ansible_facts']['netvora_devices'][0]),
             t.assertNotIn('door-a-pass', json.dumps(r)))),
    dict(name='facts_interface_as_comma_list', module='facts', args={'interface': 'v0,w0'},
         steps=[{'snapshot': 'snapshot_site_a.json'}], rc=0,
         calls=[[['--interface', 'v0', '--interface', 'w0']]]),
    dict(name='facts_nothing_answered_fails', module='facts', args={},
         steps=[{'rc': 1, 'stderr': 'snap_none.err'}], rc=1, reason='not_found',
         msg='no device answered'),
    dict(name='facts_nothing_answered_allowed', module='facts', args={'allow_empty': True},
         steps=[{'rc': 1, 'stderr': 'snap_none.err'}], rc=0,
         check=lambda t, r: t.assertEqual(r['ansible_facts']['netvora_devices'], [])),
    dict(name='facts_incomplete_records_warn', module='facts', args={},
         steps=[{'rc': 1, 'snapshot': 'snapshot_site_a.json',
                 'stderr': 'text:netvora-cli: 02:00:5E:A1:00:02: record incomplete\n'}],
         rc=0, check=lambda t, r: t.assertIn('02:00:5E:A1:00:02: record incomplete',
                                             r['warnings'])),
    dict(name='facts_environment', module='facts', args={},
         steps=[{'rc': 3, 'stderr': 'loopback.err'}], rc=1, reason='environment',
         msg='cannot run here: NETVORA_LOOPBACK_ONLY'),
    dict(name='facts_ports_busy_then_free', module='facts', args={'busy_wait': 30},
         steps=[BUSY, BUSY, {'snapshot': 'snapshot_site_a.json'}], rc=0,
         calls=[[['snapshot']]] * 3),
    dict(name='facts_ports_busy_too_long', module='facts', args={'busy_wait': 0},
         steps=[BUSY], rc=1, reason='ports_in_use', msg='UDP port 8889 is in use',
         calls=[[['snapshot']]]),
    # --- device
    dict(name='device_holds_values_unchanged', module='device',
         args={'mac': MAC1, 'parameters': {'server_name': 'Door-A', 'baud_rate': 9600}},
         steps=[{'stdout': 'set_same.json'}], rc=0, changed=False,
         calls=[[['set', MAC1, 'server_name=Door-A', 'baud_rate=9600'], ['--yes'], ['--json'],
                 ['!--dry-run']]],
         check=lambda t, r: t.assertEqual(r['result'], 'unchanged')),
    dict(name='device_check_mode_is_dry_run', module='device', check_mode=True, diff=True,
         args={'mac': MAC1, 'parameters': {'server_name': 'Door-A2'}},
         steps=[{'stdout': 'set_dry.json'}], rc=0, changed=True,
         calls=[[['set', MAC1], ['--dry-run'], ['!--yes']]],
         check=lambda t, r: (t.assertNotIn('datagrams', r),
                             t.assertEqual(r['diff']['before']['server_name'], 'Door-A'),
                             t.assertEqual(r['diff']['after']['server_name'], 'Door-A2'),
                             t.assertEqual(r['diff']['after']['password'],
                                           '(hidden, changed)'))),
    dict(name='device_write_verified', module='device',
         args={'mac': '02-00-5e-b2-00-01', 'parameters': {'server_name': 'Door-B2'}, 'wait': 12,
               'allow_port_reset': True, 'program_folder': '/srv/netvora'},
         steps=[{'stdout': 'set_ok.json'}], rc=0, changed=True,
         calls=[[['--program-folder', '/srv/netvora', 'set', '02-00-5e-b2-00-01'],
                 ['--wait', '12'], ['--allow-port-reset']]],
         check=lambda t, r: (t.assertEqual(r['result'], 'verified'), t.assertNotIn('diff', r))),
    dict(name='device_password_goes_by_plan_file', module='device', diff=True,
         args={'mac': MAC1, 'parameters': {'server_name': 'Door-A3'}, 'password': PASSWORD},
         steps=[{'stdout': 'plan_apply.json'}], rc=0, changed=True,
         calls=[[['plan', 'apply'], ['--yes'], ['--json']]],
         plan='mac,server_name,password\r\n%s,Door-A3,%s\r\n' % (MAC1, PASSWORD),
         check=lambda t, r: t.assertEqual(r['diff']['after'],
                                          {'server_name': 'Door-A3',
                                           'password': '(hidden, changed)'})),
    dict(name='device_password_held_unchanged', module='device',
         args={'mac': MAC1, 'password': PASSWORD}, steps=[{'stdout': 'plan_again.json'}],
         rc=0, changed=False, plan='mac,password\r\n%s,%s\r\n' % (MAC1, PASSWORD),
         check=lambda t, r: t.assertEqual(r['result'], 'unchanged')),
    dict(name='device_plan_cells_quoted', module='device',
         args={'mac': MAC1, 'parameters': {'server_name': '', 'company_name': '=1+1',
                                           'model_number': "'x"}, 'password': '-pw'},
         steps=[{'stdout': 'plan_again.json'}], rc=0,
         plan="mac,server_name,company_name,model_number,password\r\n"
              "%s,<empty>,'=1+1,''x,'-pw\r\n" % MAC1),
    dict(name='device_not_verified_fails_with_differences', module='device',
         args={'mac': MAC2, 'parameters': {'server_name': 'Stuck3'}},
         steps=[{'rc': 1, 'stdout': 'set_stuck.json', 'stderr': 'set_stuck.err'}], rc=1,
         changed=True, reason='not_verified',
         msg='02:00:5E:A1:00:02: not verified \\(server_name wanted "Stuck3", got "Rack-Stuck"\\)',
         check=lambda t, r: t.assertEqual(r['differences'][0]['got'], 'Rack-Stuck')),
    dict(name='device_not_found', module='device',
         args={'mac': '02:00:5E:A1:00:09', 'parameters': {'server_name': 'x'}},
         steps=[{'rc': 1, 'stderr': 'set_nf.err'}], rc=1, reason='not_found',
         msg='device not found: no device "02:00:5E:A1:00:09" answered'),
    dict(name='device_not_found_by_plan', module='device',
         args={'mac': '02:00:5E:A1:00:09', 'password': PASSWORD},
         steps=[{'rc': 2, 'stderr': 'text:netvora-cli: row 1 (line 2), mac '
                 '"02:00:5E:A1:00:09": no such device answered\nnetvora-cli: the plan was '
                 'refused (1 bad cell); nothing was sent\n'}], rc=1, reason='not_found'),
    dict(name='device_refused_value_with_reason', module='device',
         args={'mac': MAC1, 'parameters': {'baud_rate': 1234}},
         steps=[{'rc': 2, 'stderr': 'set_bad.err'}], rc=1, reason='refused',
         msg='nothing was sent: baud_rate \\(slot 12\\) "1234": not one of: 110, 300'),
    dict(name='device_password_key_refused', module='device',
         args={'mac': MAC1, 'parameters': {'password': PASSWORD}}, steps=[], rc=1,
         reason='refused', msg='password is not a parameter here', calls=[]),
    dict(name='device_yes_no_value_refused', module='device',
         args={'mac': MAC1, 'parameters': {'dhcp': False}}, steps=[], rc=1, reason='refused',
         msg='dhcp: give the text the device lists', calls=[]),
    dict(name='device_mac_required_form', module='device',
         args={'mac': 'Door-A', 'parameters': {'server_name': 'x'}}, steps=[], rc=1,
         reason='refused', msg='not a MAC address', calls=[]),
    dict(name='facts_max_devices_out_of_range', module='facts', args={'max_devices': 0},
         steps=[], rc=1, reason='refused', msg='max_devices: give a number of devices 1..32767',
         calls=[]),
    dict(name='device_nothing_declared', module='device', args={'mac': MAC1}, steps=[], rc=0,
         changed=False, calls=[]),
    dict(name='device_cli_missing', module='device',
         args={'mac': MAC1, 'parameters': {'server_name': 'x'}, 'cli': '/nonexistent/netvora-cli'},
         steps=[], rc=1, reason='environment', msg='not an executable file', calls=[]),
    # --- plan
    dict(name='plan_devices_one_plan', module='plan', diff=True,
         args={'devices': [{'mac': MAC1, 'parameters': {'server_name': 'Door-A3'},
                            'password': PASSWORD},
                           {'mac': MAC2, 'parameters': {'baud_rate': 9600}}],
               'parallel': 4, 'wait': 9},
         steps=[{'stdout': 'plan_apply.json'}], rc=0, changed=True,
         calls=[[['plan', 'apply'], ['--yes'], ['--json'], ['--wait', '9'], ['--parallel', '4']]],
         plan='mac,server_name,password,baud_rate\r\n%s,Door-A3,%s,\r\n%s,,,9600\r\n'
              % (MAC1, PASSWORD, MAC2),
         check=lambda t, r: (t.assertEqual(r['verified'], 1),
                             t.assertEqual(r['diff']['after'][MAC1]['server_name'], 'Door-A3'))),
    dict(name='plan_check_mode', module='plan', check_mode=True,
         args={'devices': [{'mac': MAC1, 'parameters': {'server_name': 'Door-A3'}}]},
         steps=[{'stdout': 'plan_dry.json'}], rc=0, changed=True,
         calls=[[['plan', 'apply'], ['--dry-run'], ['!--yes']]],
         check=lambda t, r: t.assertEqual(r['results'][0]['result'], 'dry_run')),
    dict(name='plan_file_nothing_to_write', module='plan', args={'src': FAKE},
         steps=[{'stdout': 'plan_again.json'}], rc=0, changed=False,
         calls=[[['plan', 'apply', FAKE]]], check=lambda t, r: t.assertEqual(r['results'], [])),
    dict(name='plan_file_missing', module='plan', args={'src': '/nonexistent/plan.csv'},
         steps=[], rc=1, reason='refused', msg='no plan file', calls=[]),
    dict(name='plan_refused_every_bad_cell', module='plan',
         args={'devices': [{'mac': MAC1, 'parameters': {'baud_rate': 1234}}]},
         steps=[{'rc': 2, 'stderr': 'plan_bad.err'}], rc=1, reason='not_found',
         msg='row 1 \\(line 2\\), baud_rate "1234": not one of.*row 2 \\(line 3\\), mac '),
    dict(name='plan_not_verified', module='plan',
         args={'devices': [{'mac': MAC2, 'parameters': {'server_name': 'Stuck2'}}]},
         steps=[{'rc': 1, 'stdout': 'plan_stuck.json', 'stderr': 'plan_stuck.err'}], rc=1,
         changed=True, reason='not_verified', msg='02:00:5E:A1:00:02: not verified',
         check=lambda t, r: t.assertEqual(r['verified'], 0)),
    dict(name='plan_password_key_refused', module='plan',
         args={'devices': [{'mac': MAC1, 'parameters': {'Password': 'x'}}]}, steps=[], rc=1,
         reason='refused', msg='devices\\[0\\].parameters: the password', calls=[]),
    dict(name='plan_src_or_devices', module='plan',
         args={'src': FAKE, 'devices': [{'mac': MAC1}]}, steps=[], rc=1,
         msg='mutually exclusive', calls=[]),
]


def contains(argv, fragment):
    return any(argv[i:i + len(fragment)] == fragment for i in range(len(argv)))


class ModuleTable(unittest.TestCase):

    def run_module(self, case, work):
        script = os.path.join(work, 'script.json')
        calls = os.path.join(work, 'calls.jsonl')
        with open(script, 'w', encoding='utf-8') as out:
            json.dump(case['steps'], out)
        args = dict({'cli': FAKE, 'busy_wait': 5}, **case['args'])
        args.update(_ansible_check_mode=case.get('check_mode', False),
                    _ansible_diff=case.get('diff', False), _ansible_remote_tmp=work,
                    _ansible_tmpdir=None, _ansible_keep_remote_files=False)
        args_file = os.path.join(work, 'args.json')
        with open(args_file, 'w', encoding='utf-8') as out:
            json.dump({'ANSIBLE_MODULE_ARGS': args}, out)
        env = dict(os.environ, FAKE_NETVORA_SCRIPT=script, FAKE_NETVORA_CALLS=calls,
                   PYTHONPATH=os.path.join(work, 'collections'))
        module = os.path.join(COLLECTION, 'plugins', 'modules', case['module'] + '.py')
        done = subprocess.run([sys.executable, module, args_file], env=env, cwd=work,
                              capture_output=True, text=True, timeout=60)
        runs = []
        if os.path.exists(calls):
            with open(calls, encoding='utf-8') as log:
                runs = [json.loads(line) for line in log]
        return done, runs

    @staticmethod
    def collections(work):
        root = os.path.join(work, 'collections', 'ansible_collections', 'netvora')
        os.makedirs(root)
        os.symlink(COLLECTION, os.path.join(root, 'fleet'))
        return os.path.join(work, 'collections')

    def test_documented_options_are_the_accepted_ones(self):
        required = {'facts': {}, 'device': {'mac': MAC1}, 'plan': {'src': FAKE}}
        for module in ('facts', 'device', 'plan'):
            with self.subTest(module), tempfile.TemporaryDirectory() as work:
                env = dict(os.environ, ANSIBLE_COLLECTIONS_PATH=self.collections(work),
                           ANSIBLE_HOME=os.path.join(work, 'home'))
                doc = subprocess.run(['ansible-doc', '--json', 'netvora.fleet.' + module],
                                     env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(doc.returncode, 0, doc.stderr)
                documented = json.loads(doc.stdout)['netvora.fleet.' + module]['doc']['options']
                case = dict(module=module, args=dict(required[module], no_such_option=1),
                            steps=[])
                done, _ = self.run_module(case, work)
                accepted = re.search(r'Supported parameters include: (.*)\.?$',
                                     json.loads(done.stdout)['msg']).group(1)
                accepted = set(name.split(' ')[0] for name in accepted.rstrip('.').split(', '))
                self.assertEqual(set(documented), accepted)

    def test_table(self):
        for case in CASES:
            with self.subTest(case['name']), tempfile.TemporaryDirectory() as work:
                self.collections(work)
                done, runs = self.run_module(case, work)
                try:
                    result = json.loads(done.stdout)
                except ValueError:
                    self.fail('no JSON result: %s %s' % (done.stdout, done.stderr))
                self.assertEqual(done.returncode, case['rc'], result)
                self.assertEqual(bool(result.get('failed')), case['rc'] != 0, result)
                if 'changed' in case:
                    self.assertEqual(result.get('changed'), case['changed'], result)
                if 'reason' in case:
                    self.assertEqual(result.get('reason'), case['reason'], result)
                if 'msg' in case:
                    self.assertRegex(result.get('msg', ''), case['msg'])
                if 'calls' in case:
                    self.assertEqual(len(runs), len(case['calls']), runs)
                    for run, fragments in zip(runs, case['calls']):
                        for fragment in fragments:
                            if fragment[0].startswith('!'):
                                self.assertNotIn(fragment[0][1:], run['argv'])
                            else:
                                self.assertTrue(contains(run['argv'], fragment),
                                                '%s not in %s' % (fragment, run['argv']))
                if 'plan' in case:
                    self.assertEqual(runs[0]['plan'], case['plan'])
                    self.assertEqual(runs[0]['plan_mode'], '0o600')
                if 'check' in case:
                    case['check'](self, result)
                # A password never stands on a command line nor in the task's result; no plan
                # file is left behind.
                for secret in (PASSWORD, 'door-a-pass'):
                    self.assertNotIn(secret, done.stdout)
                    for run in runs:
                        self.assertFalse(any(secret in arg for arg in run['argv']), run)
                left = [name for _, folders, files in os.walk(work) for name in folders + files
                        if re.match(r'netvora-(plan|snapshot)', name)]
                self.assertEqual(left, [])


if __name__ == '__main__':
    unittest.main()
