#!/usr/bin/env python3
"""Writes the burn file of a plain chip (no IAP, no checksum skip, no on-chip CRC16, no boot vector,
checksum type 1) from its option file and an Intel HEX file, as the burn-file layout describes it:
pass 1 the flash image, pass 2 the information area and the end record, pass 3 the 64-byte
identification block. Independent of the driver's code; the tests compare its output with rq36probe's.

usage: burn_reference.py make OPTION_FILE HEX_FILE VERSION OUT_FILE   (time stamp: SOURCE_DATE_EPOCH, UTC)
       burn_reference.py check OPTION_FILE BURN_FILE   (recomputes both CRCs from the burn file alone)
"""
import os
import re
import sys
import time


def sections(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    values = {}
    for i, line in enumerate(lines):
        m = re.match(r"^\[(\w+)\]$", line)
        if m and m.group(1) not in values and i + 1 < len(lines):
            values[m.group(1)] = lines[i + 1].split()
    return values


def word_crc(data, words):  # polynomial 0x8005, MSB first, start 0xFFFF, little-endian words
    crc = 0xFFFF
    for i in range(words):
        word = data[2 * i] | data[2 * i + 1] << 8
        for bit in range(15, -1, -1):
            top = ((crc >> 15) ^ (word >> bit)) & 1
            crc = (crc << 1) & 0xFFFF
            if top:
                crc ^= 0x8005
    return crc


def record(address, data, kind=0):
    body = [len(data), (address >> 8) & 0xFF, address & 0xFF, kind] + list(data)
    return ":" + "".join("%02X" % b for b in body) + "%02X" % (-sum(body) & 0xFF) + "\r\n"


class Chip:
    def __init__(self, path):
        s = sections(path)
        num = lambda k: int(s[k][0], 16)
        self.flash, self.info_at, self.info_size = num("FLASHSIZE"), num("INFO_SADDR"), num("INFO_SIZE")
        self.opt_at, self.opt_size, self.chip_id, self.vector = num("OPT_SADDR"), num("OPT_SIZE"), num("CHIP_ID"), num("VECTOR")
        byte = lambda k, i: int(s[k][i], 16) if k in s and i < len(s[k]) else 0
        cfg = [(byte("OPT_ICE", i) & byte("OPT_MASK_A", i)) | byte("OPT_MASK_O", i) for i in range(self.opt_size)]
        self.hex_cfg = [(c & byte("OPT_HEX_A", i)) | byte("OPT_HEX_O", i) for i, c in enumerate(cfg)]
        self.cks_cfg = [(c & byte("OPT_CKS_A", i)) | byte("OPT_CKS_O", i) for i, c in enumerate(cfg)]
        fill = s.get("ChkSum_CFG_FILL_HI_BYTE")
        self.fill = int(fill[1], 16) if fill and int(fill[0], 16) else None
        self.above = self.opt_at >= self.flash

    def config_word(self, cfg):
        return [cfg[0], self.fill if self.fill is not None else cfg[1]]


def make(chip, hex_path, version, out):
    blank = 0
    image = [blank] * (chip.flash + 2 * chip.info_size + 2)
    upper, highest = 0, 0
    for line in open(hex_path):
        line = line.strip()
        if not line.startswith(":"):
            continue
        raw = bytes.fromhex(line[1:])
        count, address, kind, data = raw[0], raw[1] << 8 | raw[2], raw[3], raw[4:4 + raw[0]]
        if kind == 1:
            break
        if kind == 4:
            upper = (data[0] << 8 | data[1]) << 16
        if kind == 0:
            for i, b in enumerate(data):
                image[upper + address + i] = b
                highest = max(highest, upper + address + i + 1)
    for i, b in enumerate(chip.hex_cfg):
        image[chip.opt_at + i] = b
    image[chip.vector:chip.vector + 8] = [0x32] * 5 + [0] * 3
    bin_size = max(highest, chip.vector + 9)
    bin_size += bin_size & 1
    burn = list(image)

    checksum_buffer = list(image[:chip.flash + chip.info_size + 2]) + [0] * 64
    for i, b in enumerate(chip.cks_cfg):
        checksum_buffer[chip.opt_at + i] = b
    words = chip.flash // 2
    if chip.above:
        checksum_buffer[chip.flash:chip.flash + 2] = chip.config_word(chip.cks_cfg)
        words += 1
    checksum = word_crc(checksum_buffer, words)

    info = [0xFF] * chip.info_size
    info[0:3] = [chip.chip_id >> 16, (chip.chip_id >> 8) & 0xFF, chip.chip_id & 0xFF]
    info[5:7] = [checksum >> 8, checksum & 0xFF]
    info[14:16] = [bin_size >> 8 & 0xFF, bin_size & 0xFF]
    if chip.above:
        info[chip.opt_at - chip.flash] = burn[chip.opt_at]

    stamp = time.strftime("%Y%m%d%H%M%S", time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"])))
    text = ("v" + version + "0" + stamp).encode()
    block = [0] * 64
    block[4:4 + len(text)] = list(text)
    block[32:35] = info[0:3]
    checksum_buffer[2 * words:2 * words + 64] = block
    id_crc = word_crc(checksum_buffer, words + 32)
    block[2:4] = [id_crc >> 8, id_crc & 0xFF]
    block[32:35] = [0, 0, 0xFF]

    lines = []
    extended = chip.flash > 0x10000
    for address in range(0, chip.flash, 16):
        if extended and address % 0x10000 == 0:
            lines.append(record(0, [address >> 24 & 0xFF, address >> 16 & 0xFF], 4))
        lines.append(record(address & 0xFFFF, burn[address:min(address + 16, chip.flash)]))
    if chip.flash > 0xFFFF:
        lines.append(record(0, [chip.info_at >> 24 & 0xFF, chip.info_at >> 16 & 0xFF], 4))
    for offset in range(0, chip.info_size, 16):
        lines.append(record((chip.info_at + offset) & 0xFFFF, info[offset:offset + 16]))
    lines.append(":00000001FF\r\n")
    for offset in range(0, 64, 2):
        lines.append(record(offset, block[offset:offset + 2]))
    open(out, "w", newline="").write("".join(lines))


def check(chip, burn_path):
    """Recomputes the image checksum and the identification-block CRC from the burn file alone."""
    flash, info, block, upper, after_end = [0] * chip.flash, [0xFF] * chip.info_size, [0] * 64, 0, False
    for line in open(burn_path):
        raw = bytes.fromhex(line.strip()[1:])
        address, kind, data = raw[1] << 8 | raw[2], raw[3], raw[4:4 + raw[0]]
        if kind == 1:
            after_end = True
        elif kind == 4:
            upper = (data[0] << 8 | data[1]) << 16
        elif after_end:
            block[address:address + len(data)] = list(data)
        elif upper + address >= chip.info_at:
            start = upper + address - chip.info_at
            info[start:start + len(data)] = list(data)
        else:
            flash[upper + address:upper + address + len(data)] = list(data)
    buffer, words = list(flash), chip.flash // 2
    if chip.above:
        buffer += chip.config_word([info[chip.opt_at - chip.flash], 0])
        words += 1
    checksum = word_crc(buffer, words)
    stored = block[2] << 8 | block[3]
    block[2:4] = [0, 0]
    block[32:35] = info[0:3]
    id_crc = word_crc(buffer + block, words + 32)
    ok = checksum == (info[5] << 8 | info[6]) and id_crc == stored
    print("checksum=0x%04X idcrc=0x%04X %s" % (checksum, id_crc, "ok" if ok else "differs"))
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "make":
        make(Chip(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(Chip(sys.argv[2]), sys.argv[3]))
    else:
        sys.exit(__doc__)
