#!/usr/bin/env python3
"""Checks a touch-key design's key thresholds from setting.h to the firmware: the header defines
kCH<k>TH as VALUE for each of the first KEYS keys, and the HEX holds VALUE in the first KEYS bytes
of the threshold table keyThreshold, whose address the map lists.
Usage: check_thresholds.py SETTING_H MAP HEX KEYS VALUE (VALUE in hexadecimal)"""
import re
import sys

header, map_file, hex_file, keys, value = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5], 16)
failures = []
text = open(header, encoding="utf-8", errors="replace").read()
for k in range(keys):
    m = re.search(r"^#define kCH%dTH\t0x([0-9a-fA-F]+)\s*$" % k, text, re.M)
    if not m or int(m.group(1), 16) != value:
        failures.append("%s: kCH%dTH is %s, not 0x%x" % (header, k, m.group(1) if m else "missing", value))
m = re.search(r"C:([0-9A-F]+)H\s+SYMBOL\s+keyThreshold\b", open(map_file, errors="replace").read())
if not m:
    sys.exit("%s: no address of keyThreshold" % map_file)
table = int(m.group(1), 16)
image, base = {}, 0
for line in open(hex_file):
    line = line.strip()
    if not line.startswith(":"):
        continue
    record = bytes.fromhex(line[1:])
    length, address, kind = record[0], (record[1] << 8) | record[2], record[3]
    if kind == 4:
        base = ((record[4] << 8) | record[5]) << 16
    elif kind == 0:
        for i, byte in enumerate(record[4:4 + length]):
            image[base + address + i] = byte
held = [image.get(table + k) for k in range(keys)]
if held != [value] * keys:
    failures.append("%s: the threshold table at 0x%04X holds %s" % (hex_file, table, held))
if failures:
    sys.exit("\n".join(failures))
print("thresholds 0x%x of %d keys in the header and at 0x%04X of the firmware" % (value, keys, table))
