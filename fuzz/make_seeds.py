#!/usr/bin/env python3
"""Writes the small seed inputs of fuzz/corpus/<target>/: real-looking replies, datagrams, records,
INI files and texts, framed the way each fuzz target reads its input. Run it again after changing
a target's input layout; the fuzzer adds its own finds beside these (scripts/fuzz --merge)."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIGNATURE = b"Vantrel Datalinks Inc."
MAC_A = bytes([0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E])
MAC_B = bytes([0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F])
MAC_C = bytes([0x02, 0x00, 0x00, 0x00, 0x00, 0x07])


def put(buf, offset, data):
    buf[offset:offset + len(data)] = data


def text(value, size):
    return value.encode("latin-1")[:size].ljust(size, b"\0")


def short_reply(mac):
    r = bytearray(98)
    put(r, 0, b"NDX00001")
    put(r, 8, text("KB-HW-2", 16))
    put(r, 24, text("KB2301-0001", 16))
    put(r, 40, text("RACK-07", 16))
    put(r, 56, mac)
    put(r, 62, bytes([192, 168, 1, 20]))
    put(r, 66, bytes([255, 255, 255, 0]))
    put(r, 70, bytes([192, 168, 1, 254]))
    put(r, 74, bytes([0xFE, 0x80, 0, 0, 0, 0, 0, 1]))
    put(r, 82, bytes([255] * 8))
    put(r, 90, bytes([0xFE, 0x80, 0, 0, 0, 0, 0, 0xFE]))
    return bytes(r)


def full_record(mac, serial_ports=2):
    """A segmented record as fragments 0..2 fill it (3001 bytes)."""
    r = bytearray(3001)
    put(r, 0, b"P" + mac + b"\0")
    r[9] = 0
    put(r, 10, text("LinkPuck-01", 16))
    put(r, 26, text("LP1234567", 16))
    put(r, 42, text("secret99", 16))
    put(r, 58, bytes([192, 168, 1, 10]))
    put(r, 62, bytes([255, 255, 255, 0]))
    put(r, 66, bytes([192, 168, 1, 254]))
    put(r, 70, bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66]))
    r[76] = serial_ports
    r[77] = 0
    put(r, 78, text("Netvora Test Lab", 48))
    put(r, 126, text("LP-100", 16))
    put(r, 142, text("LPK-HW-1", 16))
    put(r, 158, text("M-000123", 16))
    block = bytearray(112)
    put(block, 0, struct.pack("<H", 4000))
    block[2] = 1  # server
    block[3] = 6  # 9600
    block[4] = 3  # 8 data bits
    block[5] = 0
    put(block, 8, bytes([192, 168, 1, 100]))
    put(block, 14, struct.pack("<H", 0x10))
    block[16] = 30
    block[18] = 0x0D
    block[19] = 0x0A
    put(block, 20, struct.pack("<H", 0x100))
    block[23] = 3
    put(r, 174, block)
    put(r, 286, block)
    put(r, 1008, b"P" + mac + b"\x01")
    put(r, 1990, b"P" + mac + b"\x02")
    put(r, 1998, text("2.1.7", 8))
    put(r, 2006, text("2024/03/18", 16))
    r[2030] = 3
    r[2031] = 4
    r[2058] = 1
    return bytes(r)


def fragments(mac):
    record = full_record(mac)
    return [record[0:1008], record[1008:1990], record[1990:2835]]


def adapter_answer(mac, company="Adapter Co"):
    a = bytearray(173)
    a[0] = 0x41
    put(a, 8, mac)
    put(a, 32, text("LPK2-01", 16))
    put(a, 48, text("LP2-000042", 16))
    put(a, 64, text("LPK-200", 16))
    put(a, 80, text(company, 16))
    put(a, 96, text("pass1234", 16))
    put(a, 112, bytes([10, 0, 0, 5]))
    put(a, 116, bytes([255, 0, 0, 0]))
    put(a, 120, bytes([10, 0, 0, 1]))
    a[172] = sum(a[:172]) % 256
    return bytes(a)


def command_packet(word, size=59):
    p = bytearray(size)
    put(p, 0, SIGNATURE)
    put(p, 24, bytes(range(1, 17)))
    put(p, 40, bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66]))
    put(p, 46, word)
    if size == 64:
        p[58] = 0x0A
        p[59] = 0x01
    return bytes(p)


def stamped(record):
    r = bytearray(record)
    put(r, 174, b"\xA0\x0F")
    if record[76] != 1:
        put(r, 286, b"\xA1\x0F")
        r[288:398] = r[176:286]
        for i in range(374, 382, 2):
            put(r, i, b"\xA0\x0F")
    return bytes(r)


def record_write(record):
    def head(size, number):
        d = bytearray(size)
        put(d, 0, SIGNATURE)
        d[22] = 0x7F
        put(d, 24, record[70:76])
        d[30] = number
        return d

    body = stamped(record)
    first = head(1031, 1)
    put(first, 31, body[8:1008])
    second = head(1007, 2)
    put(second, 31, body[1016:1990])
    second[1005] = (sum(first[31:1031]) + sum(second[31:1005])) % 256
    return bytes(first), bytes(second)


def chunk(data):
    return struct.pack("<H", len(data)) + data


def short_text(value):
    data = value.encode("latin-1") if isinstance(value, str) else value
    return bytes([len(data)]) + data


def internet_checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def icmp_message(kind, code, rest):
    """An ICMP message with its checksum: type, code, checksum, then the rest of the message."""
    body = bytes([kind, code, 0, 0]) + rest
    return body[:2] + struct.pack("!H", internet_checksum(body)) + body[4:]


def echo(kind, identifier, sequence, data=b"Hello"):
    return icmp_message(kind, 0, struct.pack("!HH", identifier, sequence) + data)


def ipv4(payload, source, destination, words=5):
    header = bytearray(words * 4)
    header[0] = 0x40 | words
    header[8] = 64
    header[9] = 1
    put(header, 2, struct.pack("!H", len(header) + len(payload)))
    put(header, 12, source)
    put(header, 16, destination)
    put(header, 10, struct.pack("!H", internet_checksum(bytes(header[:20]))))
    return bytes(header) + payload


def icmp_error(kind, code, request, this_host, requested_of):
    """An ICMP error quoting the IP header and the first 8 bytes of our request."""
    return icmp_message(kind, code, bytes(4) + ipv4(request[:8], this_host, requested_of))


SETTINGS_INI = (
    "[RunMode]\r\n"
    "StartupAutoDeviceType=1\r\n"
    "KyraCoolMode= 1 \r\n"
    "AdvancedMode=2\r\n"
    "AdvLPKMode=0\r\n"
    "ShowPassword=1\r\n"
    "SkipPassword=0\r\n"
    "PasswordMask=-1\r\n"
    "OEMLogo=1\r\n"
    "\r\n"
    "[ModelSelection]\r\n"
    "Count=3\r\n"
    "1=LP-100\r\n"
    "2= KB-200 \r\n"
    "3=KB-300\r\n"
    "Default=2\r\n"
    "Selectable=YES\r\n"
    "\r\n"
    "[DefaultNetwork]\r\n"
    "Mode=2\r\n"
    "Parameter=192.168.1.255\r\n"
    "\r\n"
    "[DefaultDeviceSetting]\r\n"
    "DHCP=0\r\n"
    "IP=192.168.1.10\r\n"
    "Subnet=255.255.255.0\r\n"
    "Gateway=192.168.1.254\r\n"
    "PassWord=admin\r\n"
).encode()

DATA_SET_INI = (
    "; data set for the LinkPuck fill button\n"
    "[LinkPuck]\n"
    "Server name:=LinkPuck\n"
    "IP address:=192.168.0.1\n"
    "key = spaced value ; not a comment\n"
    "[empty]\n"
    "[Other]\n"
    "k=v"
).encode()


def seeds():
    frag = fragments(MAC_A)
    s = {}

    # --- Discovery endpoint: op byte, then a length-prefixed datagram (see the target).
    d = "fuzz_discovery_reply"
    s[d] = {
        "short_reply": b"\x00" + chunk(short_reply(MAC_A)),
        "fragments_0_1_2": b"".join(b"\x00" + chunk(f) for f in frag),
        "same_device_twice": b"\x00" + chunk(short_reply(MAC_A)) * 1
        + b"\x01" + chunk(short_reply(MAC_A)) + b"\x02" + chunk(short_reply(MAC_B)),
        "burst_300_devices": b"\x18" + bytes([43]) + chunk(short_reply(MAC_C)),
        "fragment_1_first": b"\x00" + chunk(frag[1]) + b"\x00" + chunk(frag[0]),
        "malformed_and_stray": b"\x00" + chunk(b"P\x00\x1A") + b"\x00" + chunk(frag[0][:500])
        + b"\x00" + chunk(b"P" + MAC_A + b"\x03" + b"\0" * 20) + b"\x00" + chunk(b"hello"),
        "rediscovery_and_new_search": b"\x00" + chunk(short_reply(MAC_A)) + b"\x00"
        + chunk(short_reply(MAC_B)) + b"\x0B" + b"\x00" + chunk(short_reply(MAC_B))
        + b"\x00" + chunk(fragments(MAC_C)[1]) + b"\x0A" + b"\x00" + chunk(short_reply(MAC_C)),
        "before_first_search": b"\x0C" + b"\x00" + chunk(short_reply(MAC_A)),
        "commands": b"\x00" + chunk(short_reply(MAC_A)) + b"\x00" + chunk(frag[0])
        + b"".join(b"\x0D" + struct.pack("<HHB", 1, 2, k) for k in (2, 3, 4, 6)),
    }

    # --- Command endpoint: mode byte, then one datagram or a record-write pair.
    first, second = record_write(full_record(MAC_A))
    ack = b"P" + MAC_A + b"\x00" + b"Receivec" + b"\x00" * 8
    s["fuzz_command_endpoint"] = {
        "acknowledgement": b"\x00" + ack,
        "acknowledgement_wrong_letter": b"\x00" + ack[:15] + b"d",
        "reset": b"\x00" + command_packet(b"reset"),
        "clear_buffer": b"\x00" + command_packet(b"clrCfgBuf"),
        "setbaud": b"\x00" + command_packet(b"setbaud", 64),
        "discovery_request": b"\x00" + SIGNATURE + b"\x00",
        "record_write_pair": b"\x01" + chunk(first) + second,
    }

    # --- Adapter endpoint.
    listing = bytes([3]) + MAC_A + MAC_B + MAC_C + bytes([1, 0])
    s["fuzz_adapter_answer"] = {
        "answer_and_edits": listing
        + b"\x00" + chunk(adapter_answer(MAC_A))
        + b"\x01" + struct.pack("<H", 1) + b"\x03" + short_text("ABC")
        + b"\x01" + struct.pack("<H", 1) + b"\x08" + short_text("10.1.2.3")
        + b"\x01" + struct.pack("<H", 1) + b"\x06" + short_text("A twenty char name!!")
        + b"\x01" + struct.pack("<H", 1) + b"\x02" + short_text("code two"),
        "answer_mac_picked": listing + b"\x02" + chunk(adapter_answer(MAC_C, "Other")) + b"\x02",
        "updated_short_and_unlisted": listing
        + b"\x00" + chunk(b"U" + adapter_answer(MAC_A)[1:])
        + b"\x00" + chunk(adapter_answer(MAC_B)[:100])
        + b"\x00" + chunk(adapter_answer(bytes(6)))
        + b"\x01" + struct.pack("<H", 2) + b"\x09" + short_text("255.255.0"),
    }

    # --- INI document. Mode 0: section, key, value, read size, probes, then the file.
    probes = bytes([3]) + short_text("runmode") + short_text("advancedmode") \
        + short_text("ModelSelection") + short_text("2") + short_text("Nope") + short_text("x")
    alphabet = "aAbB01 _"

    def name(value):
        return bytes([len(value)] + [alphabet.index(c) for c in value])

    built = b"\x01" + bytes([3]) \
        + name("ab") + b"\x02" + bytes([2]) + name("a1") + b"\x01" + short_text("v=1") \
        + name("A1") + b"\x00" + short_text("second") \
        + name("AB") + b"\x0d" + bytes([1]) + name("a1") + b"\x04" + short_text("other") \
        + name("b_0") + b"\x10" + bytes([1]) + name("a a") + b"\x00" + short_text("[x];y")
    s["fuzz_ini_document"] = {
        "built_replace_first": built + b"\x01\x01" + short_text("new") + name("b"),
        "built_new_key": built + b"\x02\x00" + short_text("") + name("B_"),
        "built_new_section": built + b"\x00\x00" + short_text("z z") + name("0"),
        "settings_replace": b"\x00" + short_text("RunMode") + short_text("OEMLogo") + short_text("2")
        + b"\x00" + probes + SETTINGS_INI,
        "settings_new_key": b"\x00" + short_text("DefaultNetwork") + short_text("Extra") + short_text("a=b")
        + b"\x05" + probes + SETTINGS_INI,
        "data_set_new_section": b"\x00" + short_text("New Section") + short_text("Key") + short_text("v")
        + b"\xff" + probes + DATA_SET_INI,
        "rejected_names": b"\x00" + short_text("Run]Mode") + short_text("[k") + short_text("x\r\ny")
        + b"\x00" + b"\x00" + DATA_SET_INI,
    }

    # --- Escapes and hexadecimal texts: the input is the text.
    s["fuzz_hex_escapes"] = {
        "escape_letters": b"A<42>C",
        "escape_line_break": b"<0D><0A>",
        "lower_case_kept": b"<ff><4g><41<41)",
        "nested": b"<<41>>",
        "raw_bytes": b"\x00\x1f \x7f\xff~!<",
        "mac_digits": b"001a2B3C4d5E",
        "hex_numeral": b"0FA0",
    }

    # --- Record decoders: four-byte offset, then the record.
    s["fuzz_record_decoder"] = {
        "segmented_record": struct.pack("<i", 174) + full_record(MAC_A)[:2835],
        "compact_record": struct.pack("<i", 56) + short_reply(MAC_B),
        "negative_offset": struct.pack("<i", -1) + full_record(MAC_A)[:300],
    }

    # --- Record write: change position and mask, then the record.
    s["fuzz_record_write"] = {
        "two_ports": struct.pack("<HB", 0, 0) + full_record(MAC_A, 2)[:2000],
        "one_port_changed_body": struct.pack("<HB", 500, 0x01) + full_record(MAC_A, 1)[:2000],
    }

    # --- Parameter encoder: slot, value, then the record (the fields that matter only).
    record = full_record(MAC_A)[:400]
    values = [
        ("server_name", 0, "LinkPuck-02"),
        ("ip_address", 4, "192.168.001.20"),
        ("short_address", 4, "10.0.0"),
        ("dhcp", 3, "Enable"),
        ("baud", 12, "115200"),
        ("data_stop_bits", 13, "8-2"),
        ("tcp_port", 24, "4000"),
        ("tcp_port_too_big", 24, "65536"),
        ("serial_timeout", 17, "300"),
        ("max_connections", 27, "256"),
        ("company", 30, "A company name longer than the forty-eight bytes field"),
        ("mac_slot", 7, "00:11:22:33:44:55"),
    ]
    s["fuzz_parameter_encoder"] = {
        name: bytes([slot]) + short_text(value) + record for name, slot, value in values
    }

    # --- Text rules: class code, minimum, maximum, then the text.
    s["fuzz_text_rules"] = {
        "safe_name": bytes([12, 4, 16]) + b"Rack01",
        "email": bytes([9, 0, 0]) + b"service@netvora.example",
        "phone": bytes([10, 0, 0]) + b"+49 30 1234-5#",
        "address": bytes([1, 0, 0]) + b"192.168.1.254",
        "whole_number": bytes([3, 0, 0]) + b" -12 ",
        "unknown_class": bytes([99, 0, 0]) + b"abc",
    }

    # --- Settings file: the input is the file.
    s["fuzz_settings_file"] = {
        "setting_ini": SETTINGS_INI,
        "large_count": b"[ModelSelection]\nCount=40\n7= seven \nDefault=41\nSelectable= YES\n",
    }

    # --- ICMP packets the ping receives: flags (bit 0 with IP header, bits 1..4 option words,
    # bits 5..6 error type), error code, identifier, sequence, pinged address, socket's sender
    # (see the target), then the packet.
    this_host = bytes([192, 168, 1, 250])
    device = bytes([192, 168, 1, 5])
    router = bytes([10, 0, 0, 1])
    ident, seq = 0x1234, 0x0102
    request = echo(8, ident, seq)

    def icmp_input(flags, code, packet, sender=device):
        return bytes([flags, code]) + struct.pack("<HH", ident, seq) + device + sender + packet

    s["fuzz_icmp_reply"] = {
        "raw_reply": icmp_input(0x01, 0, ipv4(echo(0, ident, seq), device, this_host)),
        "raw_reply_ip_options": icmp_input(
            0x05, 0, ipv4(echo(0, ident, seq), device, this_host, words=7)),
        "raw_reply_other_host": icmp_input(
            0x01, 0, ipv4(echo(0, ident, seq), bytes([192, 168, 1, 6]), this_host)),
        "datagram_reply": icmp_input(0x00, 0, echo(0, 0x7777, seq)),
        "datagram_reply_other_data": icmp_input(0x00, 0, echo(0, 0x7777, seq, b"Hello!")),
        "raw_host_unreachable": icmp_input(
            0x01, 1, ipv4(icmp_error(3, 1, request, this_host, device), router, this_host)),
        "raw_source_quench": icmp_input(
            0x21, 0, ipv4(icmp_error(4, 0, request, this_host, device), device, this_host)),
        "raw_time_exceeded": icmp_input(
            0x41, 0, ipv4(icmp_error(11, 0, request, this_host, device), router, this_host)),
        "raw_parameter_problem": icmp_input(
            0x61, 0, ipv4(icmp_error(12, 0, request, this_host, device), router, this_host)),
        "datagram_reassembly_time_exceeded": icmp_input(
            0x40, 1, icmp_error(11, 1, echo(8, 0x7777, seq), this_host, device), router),
        "raw_unreachable_other_destination": icmp_input(
            0x01, 3, ipv4(icmp_error(3, 3, request, this_host, router), router, this_host)),
        "raw_redirect": icmp_input(
            0x01, 1, ipv4(icmp_error(5, 1, request, this_host, device), router, this_host)),
        "raw_truncated": icmp_input(0x01, 0, ipv4(echo(0, ident, seq), device, this_host)[:25]),
    }
    return s


def main():
    for target, files in seeds().items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, "seed_" + name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
