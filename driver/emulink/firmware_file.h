// The board firmware file: 8192 lines of 15 characters (an Intel HEX record of one word) and a
// line end; line i carries the 16-bit word of image bytes 2i + 1 (its first two digits) and 2i.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file into a 16 KB image. Every line is checked before anything is used: its
// length, the ":" it begins with, its hexadecimal digits (either case), its checksum, and that it
// is the data record of its own word (two bytes at address 2i of the board's flash). False
// with "FILE:LINE: what" (line 0 when the file cannot be read) in `error`; `image` is then left
// unchanged.
bool ReadFirmwareFile(const std::string &path, std::vector<uint8_t> &image, std::string &error);

// The version the image carries: major and minor byte.
uint8_t FirmwareMajor(const std::vector<uint8_t> &image);
uint8_t FirmwareMinor(const std::vector<uint8_t> &image);
