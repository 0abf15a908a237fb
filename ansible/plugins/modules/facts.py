# -*- coding: utf-8 -*-
# A module of netvora.fleet, read by Ansible (no program of its own: it has no #! line).

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
module: facts
short_description: Discover a site's LinkPuck adapters and KyraBox rack boxes
description:
  - Searches the site host's Ethernet segment with netvora-cli (one snapshot of every device
    found) and returns the devices as the fact C(netvora_devices).
  - Each device carries the keys of C(netvora-cli discover --json) and its C(parameters) by key
    (as C(show --json) lists them), the password as "(hidden)".
  - Sends nothing but the search.
version_added: 1.0.0
author: Netvora utility team
extends_documentation_fragment: netvora.fleet.common
options:
  allow_empty:
    description:
      - Return an empty list when no device answers; by default that fails the task (a wrong
        interface, say).
    type: bool
    default: false
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
'''

EXAMPLES = r'''
- name: Find this site's devices
  netvora.fleet.facts:
    interface: eth1

- name: List them
  ansible.builtin.debug:
    msg: "{{ item.mac }} {{ item.name }} {{ item.parameters.baud_rate | default('-') }}"
  loop: "{{ netvora_devices }}"

- name: One network only, ending each search after 500 ms of quiet
  netvora.fleet.facts:
    target: 192.168.10.255
    until_quiet: 500
'''

RETURN = r'''
ansible_facts:
  description: The facts.
  returned: success
  type: complex
  contains:
    netvora_devices:
      description:
        - The devices found, in the order they answered.
        - The keys of C(discover --json) (C(mac), C(ip), C(netmask), C(gateway), C(name),
          C(family), C(kind), C(generation), C(hardware_id), C(model), C(firmware),
          C(interface), C(complete), and C(conflicts) for a MAC address that answered from two
          places) and C(parameters).
      type: list
      elements: dict
      sample:
        - mac: "02:00:5E:A1:00:01"
          ip: 192.168.1.2
          netmask: 255.255.255.0
          gateway: 192.168.1.1
          name: Door-A
          family: LinkPuck
          kind: segmented
          generation: 1
          hardware_id: PCB-5501-R2
          model: LP-100
          firmware: 2.4.1
          interface: eth1
          complete: true
          parameters:
            server_name: Door-A
            password: (hidden)
            dhcp: Disable
            ip_address: 192.168.1.2
            baud_rate: "115200"
warnings:
  description: Devices whose record stayed incomplete (replies lost), or more devices than the
    search may list (max_devices, netvora-cli's default 4096); they are returned as they are.
  returned: when netvora-cli told of them
  type: list
  elements: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netvora.fleet.plugins.module_utils.netvora_cli import (
    NetvoraCli, common_options, device_facts, failure)


def main():
    options = common_options()
    options.update(allow_empty=dict(type='bool', default=False))
    module = AnsibleModule(options, supports_check_mode=True)
    cli = NetvoraCli(module)

    answer, devices = cli.snapshot()
    if not devices:
        if answer.rc == 1 and module.params['allow_empty']:
            module.exit_json(changed=False, ansible_facts=dict(netvora_devices=[]))
        if answer.rc == 1:
            module.fail_json(msg='no device answered: ' + answer.text(), reason='not_found',
                             rc=answer.rc)
        cli.fail_on(answer)
    # Exit status 1 with devices: some records stayed incomplete or the table overflowed; the
    # devices are returned as they were heard, with what netvora-cli told.
    for message in answer.messages if answer.rc != 0 else []:
        module.warn(message)
    if answer.rc not in (0, 1):
        reason, msg = failure(answer)
        module.fail_json(msg=msg, reason=reason, rc=answer.rc)
    module.exit_json(changed=False,
                     ansible_facts=dict(netvora_devices=[device_facts(d) for d in devices]))


if __name__ == '__main__':
    main()
