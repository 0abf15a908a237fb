# -*- coding: utf-8 -*-
# The options every module of netvora.fleet takes: where netvora-cli searches and which one runs.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):

    DOCUMENTATION = r'''
options:
  interface:
    description:
      - The site host's network interfaces the search goes out on (C(--interface)), one name,
        a comma-separated list or a list.
      - Default, the C([Network] Interfaces) key of the program folder's C(Setting.ini), else
        every interface that is up and has an IPv4 address.
    type: list
    elements: str
  target:
    description:
      - Search this address instead of 255.255.255.255 (C(--target)), a network's broadcast
        address (C(192.168.1.255), or C(192.168.1.0) for that network) or one device's
        address.
    type: str
  until_quiet:
    description:
      - Milliseconds without a datagram that end a search once it has every record it needs
        (C(--until-quiet); netvora-cli's default is 300).
    type: int
  max_devices:
    description:
      - The most devices a search lists (C(--max-devices), 1..32767; netvora-cli's default is
        4096). When more answer, the others are left out and the task fails or warns as the
        module says.
    type: int
  cli:
    description:
      - The netvora-cli to run on the site's host, a command name looked up on C(PATH) or a
        path.
    type: str
    default: netvora-cli
  program_folder:
    description:
      - The program folder netvora-cli keeps C(Setting.ini) and its change journal in
        (C(--program-folder)); default, the one netvora-cli finds itself (for an installed
        netvora-cli, C(~/.config/netvora) of the user the task runs as).
    type: path
  busy_wait:
    description:
      - Only one search or write can run on a host at a time, as they use the same ports.
        While netvora-cli finds them in use (exit status 3, "port ... is in use"), the module
        tries again every second for this many seconds, then fails.
      - >-
        Hosts that share one PC are best run one after another (C(serial: 1) or
        C(throttle: 1)).
    type: int
    default: 120
notes:
  - Runs C(netvora-cli --json) on the site's host, which must be on the devices' Ethernet
    segment; use the local connection, or a connection to each site's PC.
  - >-
    A failed task says why in C(reason): C(not_found) (no such device answered), C(refused) (a
    value or an option netvora-cli refused, with its reason; nothing was sent),
    C(not_verified) (the device did not hold what was written; with the differences),
    C(not_answered), C(ports_in_use) or C(environment) (no usable interface, no permission,
    ...).
  - A device's password never appears in a result, a diff or the log.
requirements:
  - netvora-cli (package netvora) on the site's host
'''
