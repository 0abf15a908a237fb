# -*- coding: utf-8 -*-
# A module of netvora.fleet, read by Ansible (no program of its own: it has no #! line).

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: plan
short_description: Apply a plan file or a list of devices as one verified plan
description:
  - Writes many devices of the site host's segment at once with C(netvora-cli plan apply)-
    every device and every changed value is checked before anything is sent (one bad value
    refuses the whole plan, nothing sent), then only the devices with changes are written,
    their restarts overlapping, and each is read back.
  - The plan is a CSV file on the site's host (C(src), as C(netvora-cli plan template) writes
    it), or the list C(devices), which the module writes into a plan file that only its owner
    can read and removes again.
  - Idempotent. Devices that already hold every value are not written; C(changed=false) when
    none is.
  - Check mode is C(plan apply --dry-run). It reports the changes per device and sends nothing.
  - Diff mode shows each device's changed parameters before and after (by MAC address); a
    password never.
version_added: 1.0.0
author: Netvora utility team
extends_documentation_fragment: netvora.fleet.common
options:
  src:
    description:
      - A plan file (CSV) on the site's host.
    type: path
  devices:
    description:
      - The devices and the values each should hold.
    type: list
    elements: dict
    suboptions:
      mac:
        description: The device's MAC address.
        type: str
        required: true
      parameters:
        description:
          - The values, by the keys of C(netvora-cli show --json), as the texts the device
            lists; a C(password) key is refused (use the device's C(password)).
        type: dict
        default: {}
      password:
        description: The device's password, kept out of the log, the result and the diff.
        type: str
  parallel:
    description: Devices written at a time (netvora-cli's default is every device at once).
    type: int
  allow_port_reset:
    description:
      - Write devices whose record write resets their ports' settings (port 1 as 4000, the
        second port block as a copy of the first); without it such a device is refused alone,
        the others are written, and the task fails naming it.
    type: bool
    default: false
  wait:
    description: Seconds to wait for the devices after their restart (default 30).
    type: int
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
'''

EXAMPLES = r'''
- name: Two devices of this site, one plan
  netvora.fleet.plan:
    interface: eth1
    devices:
      - mac: "02:00:5E:B2:00:01"
        parameters: {server_name: Door-B, baud_rate: 9600}
      - mac: "02:00:5E:B2:00:02"
        parameters: {server_name: Rack-B}
        password: "{{ vault_rack_password }}"

- name: The plan an administrator edited from netvora-cli plan template
  netvora.fleet.plan:
    src: /srv/netvora/site-b.csv
    parallel: 8
'''

RETURN = r'''
results:
  description:
    - One object per device written (with check mode, to be written), as the device module
      returns it, C(mac), C(result), C(changes), C(differences), C(seconds), C(journal),
      C(message). Devices that held every value are not listed.
  returned: always
  type: list
  elements: dict
  sample:
    - mac: "02:00:5E:B2:00:01"
      result: verified
      changes: [{slot: 0, key: server_name, old: Door, new: Door-B}]
      differences: []
      seconds: 1.6
      journal: written
      message: null
verified:
  description: How many devices were verified.
  returned: always
  type: int
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netvora.fleet.plugins.module_utils.netvora_cli import (
    WRITTEN_RESULTS, NetvoraCli, change_diff, check_mac, checked_parameters, common_options,
    public_result)


def main():
    options = common_options()
    options.update(
        src=dict(type='path'),
        devices=dict(type='list', elements='dict', options=dict(
            mac=dict(type='str', required=True),
            parameters=dict(type='dict', default={}),
            password=dict(type='str', no_log=True),
        )),
        parallel=dict(type='int'),
        allow_port_reset=dict(type='bool', default=False),
        wait=dict(type='int'),
    )
    module = AnsibleModule(options, supports_check_mode=True,
                           mutually_exclusive=[('src', 'devices')],
                           required_one_of=[('src', 'devices')])
    params = module.params
    if params['parallel'] is not None and params['parallel'] < 1:
        module.fail_json(msg='parallel: give 1 or more', reason='refused')
    if params['wait'] is not None and params['wait'] < 1:
        module.fail_json(msg='wait: give seconds, 1 or more', reason='refused')
    rows = None
    if params['devices'] is not None:
        rows = []
        for index, device in enumerate(params['devices']):
            where = 'devices[%d]' % index
            check_mac(module, device['mac'], where + '.mac')
            wanted = checked_parameters(module, device['parameters'], where + '.parameters')
            if device['password'] is not None:
                wanted['password'] = device['password']
            rows.append((device['mac'], wanted))
        if not any(wanted for _, wanted in rows):
            module.exit_json(changed=False, results=[], verified=0)
    elif not os.path.isfile(params['src']):
        module.fail_json(msg='src: no plan file %s on this host' % params['src'],
                         reason='refused')
    cli = NetvoraCli(module)

    answer = cli.apply_plan(rows=rows, path=params['src'], check_mode=module.check_mode,
                            parallel=params['parallel'])
    results = [public_result(r) for r in answer.data] if isinstance(answer.data, list) else []
    verified = sum(1 for r in results if r.get('result') == 'verified')
    if answer.rc != 0:
        cli.fail_on(answer, results=results, verified=verified)
    changed = any(r.get('result') in WRITTEN_RESULTS or (
        module.check_mode and r.get('changes')) for r in results)
    extra = {}
    if module._diff and changed:
        before, after = {}, {}
        for r in results:
            diff = change_diff(r.get('changes'))
            before[r.get('mac')], after[r.get('mac')] = diff['before'], diff['after']
        extra['diff'] = dict(before=before, after=after)
    module.exit_json(changed=changed, results=results, verified=verified, **extra)


if __name__ == '__main__':
    main()
