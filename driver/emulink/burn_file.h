// The burn file's layout (Intel HEX text in three passes), the record writer and the two CRC-16
// routines of the driver's checksums.
#pragma once
#include <cstdint>
#include <string>

struct IC_INFO;

// CRC-16 over bytes: reflected polynomial 0xA001, start 0xFFFF, no final XOR. With a trace file
// name the file gets one line "%04X\t%04X\t%04X" (index, byte, CRC after it) per byte; when it
// cannot be written whole, `traceFailure` (when given) gets why, else it is left as it was.
uint16_t CalcByteCrc16(const uint8_t *data, size_t length, const std::string &traceFile,
                       std::string *traceFailure = nullptr);

// Intel HEX data records of `count` bytes from `address`, 16 a record, never across a 64 KB
// boundary. With `extended` an extended linear address record goes before each segment's first.
void AppendHexRecords(std::string &out, const uint8_t *data, uint32_t address, size_t count, bool extended);

// The text of a burn file: pass 1 the flash image, pass 2 the information area and the end
// record, pass 3 the identification block. Flash beyond 64 KB gets an extended linear address
// record before each 64 KB segment and the information area its real address.
std::string BurnFileText(const IC_INFO &chip, const uint8_t *burnImage, const uint8_t *infoArea,
                         const uint8_t *idBlock);
