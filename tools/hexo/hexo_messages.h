// The messages of jvHexo, the hex converter: one table of numbered texts, printed in the console
// form of the compiler's diagnostics so that the touch-key tool's build runner judges them alike.
#pragma once
#include <cstdint>
#include <string>

namespace hexo {

enum class Severity { Warning, Error, Fatal };

enum MessageId {
    MSG_NO_CONTENT,       // warning: the module places no byte
    MSG_CONTRADICTS,      // error: a byte placed twice with two values
    MSG_CANNOT_READ,      // fatal: the input file cannot be read
    MSG_RECORD_CUT,       // fatal: a record runs past the end of the file
    MSG_BAD_CHECKSUM,     // fatal: a record's bytes do not sum to 0
    MSG_NOT_ABSOLUTE,     // fatal: no module header, or one of an object module
    MSG_FOREIGN_RECORD,   // fatal: a record type an absolute module does not hold
    MSG_NO_MODULE_END,    // fatal: the file ends before the module end record
    MSG_AFTER_MODULE_END, // fatal: bytes after the module end record
    MSG_BAD_CONTENT,      // fatal: a content record too short, of no code bank, or past 64 KB
    MSG_CANNOT_WRITE,     // fatal: the HEX file cannot be written
    MSG_UNKNOWN_OPTION,   // fatal: an argument starting with '-' that is no option of jvHexo
    MSG_EXTRA_ARGUMENT,   // fatal: an argument after the module's name
    kMessageCount
};

struct MessageRow {
    MessageId id;
    int number;
    Severity severity;
    const char *text;
};

const MessageRow &MessageOf(MessageId id);

// The console line of a message about a place in the input: "*** ERROR H100 AT OFFSET 0012H OF
// prog: text: detail" (no offset part when `offset` is kNoOffset, no file part when `file` is
// empty, no detail part when `detail` is).
constexpr uint64_t kNoOffset = UINT64_MAX;
std::string MessageLine(MessageId id, const std::string &file, uint64_t offset, const std::string &detail);

} // namespace hexo
