# -*- coding: utf-8 -*-
# A module of netvora.fleet, read by Ansible (no program of its own: it has no #! line).

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: device
short_description: Declare one device's parameters by its MAC address
description:
  - Makes a LinkPuck adapter or KyraBox rack box on the site host's segment hold the given
    parameters, with netvora-cli's verified write (C(set), or C(plan apply) when a password is
    given, so that the password never stands on a command line).
  - Idempotent. A device that already holds every value is C(changed=false), and nothing is
    written to it.
  - Every value is checked by netvora-cli before anything is sent; a refused value fails the
    task with its reason.
  - After the write the device restarts and is read back; a device that does not hold what was
    written fails the task with the differences.
  - Check mode is netvora-cli's C(--dry-run). It reports what would change and sends no write.
  - Diff mode shows each changed parameter before and after; a password change shows as
    "(hidden)" and "(hidden, changed)".
version_added: 1.0.0
author: Netvora utility team
extends_documentation_fragment: netvora.fleet.common
options:
  mac:
    description:
      - The device's MAC address, in any common form (C(02:00:5E:12:34:56),
        C(02-00-5e-12-34-56), C(02005e123456), C(0200.5e12.3456)).
    type: str
    required: true
  parameters:
    description:
      - The values the device should hold, by the keys of C(netvora-cli show --json)
        (C(server_name), C(dhcp), C(ip_address), C(netmask), C(gateway), C(baud_rate), ...) or
        slot numbers, as the texts the device lists (C(dhcp=Disable), C(baud_rate=115200)).
      - An empty text (C("")) empties a text parameter.
      - A C(password) key is refused, use the C(password) option.
    type: dict
    default: {}
  password:
    description:
      - The device's password. Kept out of the log, the result and the diff.
    type: str
  allow_port_reset:
    description:
      - Write a device even where the record write changes what no edit asks for (it always
        sends port 1 as 4000 and, on a device of more than one port, the second port block as
        a copy of the first); without it such a device is refused.
    type: bool
    default: false
  wait:
    description:
      - Seconds to wait for the device to answer again after its restart (netvora-cli's
        default is 30).
    type: int
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
'''

EXAMPLES = r'''
- name: The door controller's name and serial port
  netvora.fleet.device:
    interface: eth1
    mac: "02:00:5E:A1:00:01"
    parameters:
      server_name: Door-A
      baud_rate: 115200
      parity: None

- name: Its password, from the vault
  netvora.fleet.device:
    interface: eth1
    mac: "02:00:5E:A1:00:01"
    password: "{{ vault_door_password }}"
    wait: 20
'''

RETURN = r'''
mac:
  description: The device's MAC address as netvora-cli lists it.
  returned: always
  type: str
  sample: "02:00:5E:A1:00:01"
result:
  description: >-
    netvora-cli's result. C(unchanged) (the device held every value, nothing was written),
    C(dry_run) (check mode, nothing sent), C(verified), C(not_verified), C(sent) (interrupted
    before it was verified) or C(not_sent).
  returned: always
  type: str
  sample: verified
changes:
  description: The changed parameters, C(old) and C(new) per key (a password as "(hidden)").
  returned: always
  type: list
  elements: dict
  sample: [{slot: 0, key: server_name, old: Door-A, new: Door-B}]
differences:
  description: What the device held after the write where it was not what was written
    (C(key), C(wanted), C(got)); C(slot) null for record bytes no parameter lists.
  returned: always
  type: list
  elements: dict
seconds:
  description: Seconds from the write to its verification; null when nothing was sent.
  returned: always
  type: float
journal:
  description: C(written) when the write is in netvora-cli's change journal, else why not;
    null when nothing was journaled.
  returned: always
  type: str
message:
  description: netvora-cli's message about the write, null when it has none.
  returned: always
  type: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netvora.fleet.plugins.module_utils.netvora_cli import (
    WRITTEN_RESULTS, NetvoraCli, change_diff, check_mac, checked_parameters, common_options,
    public_result)


def main():
    options = common_options()
    options.update(
        mac=dict(type='str', required=True),
        parameters=dict(type='dict', default={}),
        password=dict(type='str', no_log=True),
        allow_port_reset=dict(type='bool', default=False),
        wait=dict(type='int'),
    )
    module = AnsibleModule(options, supports_check_mode=True)
    params = module.params
    check_mac(module, params['mac'])
    wanted = checked_parameters(module, params['parameters'])
    if params['wait'] is not None and params['wait'] < 1:
        module.fail_json(msg='wait: give seconds, 1 or more', reason='refused')
    cli = NetvoraCli(module)

    if params['password'] is not None:
        wanted['password'] = params['password']
        answer = cli.apply_plan(rows=[(params['mac'], wanted)], check_mode=module.check_mode)
        result = answer.data[0] if isinstance(answer.data, list) and answer.data else None
        if answer.rc == 0 and result is None:
            # plan apply lists only the devices it writes: this one held every value.
            result = dict(mac=params['mac'], changes=[], differences=[], result='unchanged',
                          seconds=None, message=None, journal=None)
    elif not wanted:
        module.exit_json(changed=False, mac=params['mac'], result='unchanged', changes=[],
                         differences=[], seconds=None, message=None, journal=None)
    else:
        answer = cli.set(params['mac'], wanted, check_mode=module.check_mode)
        result = answer.data if isinstance(answer.data, dict) else None

    if answer.rc != 0 or result is None:
        cli.fail_on(answer, **public_result(result))
    changes = result.get('changes') or []
    changed = result.get('result') in WRITTEN_RESULTS or (
        module.check_mode and result.get('result') == 'dry_run' and bool(changes))
    extra = {}
    if module._diff and changes:
        extra['diff'] = change_diff(changes)
    module.exit_json(changed=changed, **dict(public_result(result), **extra))


if __name__ == '__main__':
    main()
