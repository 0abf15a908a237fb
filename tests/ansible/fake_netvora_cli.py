#!/usr/bin/env python3
# A stand-in for netvora-cli in the module tests: each run answers with the next step of the
# script in $FAKE_NETVORA_SCRIPT (a JSON list of {rc, stdout, stderr, snapshot}: stdout and stderr
# name files of tests/ansible/fixtures, recorded from netvora-cli against the simulator, or are
# literal text when they begin with "text:"; snapshot names the file a snapshot run writes), and
# records its arguments, and the plan file a plan apply reads, as one JSON line in
# $FAKE_NETVORA_CALLS. A run beyond the script ends with status 99.
import json
import os
import shutil
import sys

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')


def text(name):
    if name is None:
        return ''
    if name.startswith('text:'):
        return name[len('text:'):]
    with open(os.path.join(FIXTURES, name), encoding='utf-8') as fixture:
        return fixture.read()


def main():
    args = sys.argv[1:]
    call = {'argv': args}
    if 'plan' in args and args[args.index('plan') + 1:][:1] == ['apply']:
        plan = args[args.index('plan') + 2]
        with open(plan, encoding='utf-8', newline='') as csv:
            call['plan'] = csv.read()
        call['plan_mode'] = oct(os.stat(plan).st_mode & 0o777)
    calls = os.environ['FAKE_NETVORA_CALLS']
    with open(calls, 'a', encoding='utf-8') as log:
        log.write(json.dumps(call) + '\n')
    with open(calls, encoding='utf-8') as log:
        index = sum(1 for _ in log) - 1
    with open(os.environ['FAKE_NETVORA_SCRIPT'], encoding='utf-8') as script:
        steps = json.load(script)
    if index >= len(steps):
        sys.stderr.write('fake netvora-cli: unexpected run %d: %s\n' % (index + 1, args))
        return 99
    step = steps[index]
    if step.get('snapshot'):
        shutil.copyfile(os.path.join(FIXTURES, step['snapshot']), args[args.index('snapshot') + 1])
    sys.stdout.write(text(step.get('stdout')))
    sys.stderr.write(text(step.get('stderr')))
    return step.get('rc', 0)


if __name__ == '__main__':
    sys.exit(main())
