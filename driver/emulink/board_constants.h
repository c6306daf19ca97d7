// What the driver and the emulator/writer boards agree on beyond the command codes: the USB board's
// ids and HID collections, report, block and unit sizes, time-outs, the SCSI-class board's vendor
// signature, the firmware-version check value, the firmware that first makes a hardware reset
// itself, the board firmware image, the board's error and status codes, and the layout of the break
// context and the return record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "chipdb/rewrite_page.h"

// USB HID board.
constexpr uint16_t kBoardVendorId = 0x2E36;
constexpr uint16_t kBoardProductId = 0x3641;
constexpr uint16_t kDataUsagePage = 0xFFA0; // data phases in both directions
constexpr uint16_t kDataUsage = 1;
constexpr uint16_t kCommandUsagePage = 1; // command blocks
constexpr uint16_t kCommandUsage = 3;
// hidapi 0.13 reports no HID capabilities: both collections use reports of one ID byte (0)
// followed by 64 payload bytes, in and out.
constexpr size_t kHidReportLength = 65;
constexpr int kHidTransferTimeoutMs = 1000;

// Command blocks and data phases.
constexpr size_t kUsbBlockBytes = 64;
constexpr size_t kDataUnitBytes = 64; // data phases move whole units (the last one padded)
constexpr size_t kUnitShift = 6;
constexpr size_t kUnitMask = kDataUnitBytes - 1;

// SCSI-class board.
constexpr uint8_t kScsiVendorSignature[4] = {0x51, 0x43, 0x56, 0x4C}; // bytes 1-4 of every block
constexpr int kScsiTimeoutMs = 90000;
// The board names itself in bytes 36-43 of its INQUIRY reply; the firmware update looks for this.
constexpr const char *kWriterInquiryName = "WriteICE";
constexpr size_t kInquiryNameOffset = 36;
constexpr size_t kInquiryNameBytes = 8;
constexpr size_t kInquiryReplyBytes = 56;

// The firmware-version read carries this value; a board whose firmware knows it echoes it.
constexpr uint8_t kFirmwareCheckValue[2] = {0x5A, 0xC3};

// Board firmware older than this version text (plain text comparison) cannot make a hardware
// reset itself: a flow step's reset is then handed over as a delayed one.
constexpr const char *kHardwareResetFirmware = "3.b9";

// Board firmware: a 16 KB image whose bytes 8223 and 8221 hold the version (major, minor); the
// firmware file holds one 16-bit word per line.
constexpr size_t kFirmwareImageBytes = 0x4000;
constexpr size_t kFirmwareMajorOffset = 8223;
constexpr size_t kFirmwareMinorOffset = 8221;
constexpr size_t kFirmwareFileLines = kFirmwareImageBytes / 2;
constexpr size_t kFirmwareLineChars = 15;  // ":" + count, address, type, one word, checksum
constexpr size_t kFirmwareRecordBytes = 7; // count, address, type, one word, checksum
constexpr int kMaxUpdateBoards = 12;

// The board's error codes (the error-code read) that the driver reacts to.
constexpr uint8_t kBoardErrSetControlFail = 0x08;
constexpr uint8_t kBoardErrBusyTimeout = 0x10;
constexpr uint8_t kBoardErrEnterWriterFail = 0xFF;
// The control status byte: the chip is stopped; it runs; it stopped on a planted breakpoint
// opcode. A status of 0 is a board that has not answered yet.
constexpr uint8_t kStatusStopped = 0x01;
constexpr uint8_t kStatusRunning = 0x02;
constexpr uint8_t kStatusPlantedBreak = 0x40;

// Debugging: the opcode planted at a breakpoint and the program counter a running chip reports.
constexpr uint8_t kPlantedBreakOpcode = 0xA5;
constexpr uint16_t kPcRunning = 0xFFFF;
// A breakpoint command at this address clears the slot its value names (the breakpoint-limit chips).
constexpr uint16_t kClearSlotAddress = 0xFFFF;

// Address spaces: the chip's internal RAM, and the 64 KB that the 16 address bits of a command block
// reach (code, external RAM).
constexpr size_t kIramBytes = 0x100;
constexpr uint32_t kBlockAddressSpan = 0x10000;
// The SFRs 0x80-0xFF, read in one command.
constexpr size_t kAllSfrBytes = 128;

// Break context (64 bytes, read at a stop).
constexpr size_t kBreakContextBytes = 64;
constexpr size_t kContextPsw = 0;
constexpr size_t kContextR1 = 1;     // internal RAM 0x01
constexpr size_t kContextIram10 = 2; // internal RAM 0x10-0x14
constexpr size_t kContextIram10Bytes = 5;
constexpr size_t kContextSp = 7; // the program's SP + 3
constexpr size_t kContextR0 = 8; // internal RAM 0x00
constexpr size_t kContextPc = 9; // high byte, low byte
constexpr size_t kContextAcc = 11;
constexpr size_t kContextDps = 12;
constexpr size_t kContextDptr1 = 13;    // high byte, low byte
constexpr size_t kContextDptr0 = 15;    // high byte, low byte
constexpr uint8_t kContextSpOffset = 3; // the monitor's frame on the program's stack

// Return record (12 bytes, sent with the resume address).
constexpr size_t kReturnRecordBytes = 12;
constexpr size_t kReturnDptr0 = 0;
constexpr size_t kReturnDptr1 = 2;
constexpr size_t kReturnIram11 = 4;
constexpr size_t kReturnIram12 = 5;
constexpr size_t kReturnSp = 6; // the program's SP + 1
constexpr size_t kReturnDps = 7;
constexpr size_t kReturnR0 = 8;
constexpr size_t kReturnR1 = 9;
constexpr size_t kReturnPsw = 10;
constexpr size_t kReturnAcc = 11;
