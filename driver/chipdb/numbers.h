// Number texts of the chip files.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

// The number a text begins with, as strtoul (base 16) reads it: an optional "0x", the digits up
// to the first other character, 0 when there is none. For texts read whole before (an option's
// boot-vector or range choice, checked when its file loads) and the project's configuration bytes.
uint32_t ParseHexText(const std::string &text);

// How an error names an XML element by its path below the root ("<OnChipCRC16><StartAddr>"), or
// an attribute of one ("<RomInfo> attribute Enable").
std::string XmlField(std::initializer_list<const char *> path, const char *attribute = nullptr);

// The number fields of one chip file, each read whole: a hexadecimal field is an optional "0x" and
// at least one hexadecimal digit, a decimal field an optional sign and at least one digit; blanks
// around a field are no part of it, and its value must fit where it goes. An empty field states no
// number and reads as 0, as a missing XML element or attribute does. A field that breaks the rules
// reads as 0, and the first one is kept as "FILE:LINE: FIELD "TEXT" is not a hexadecimal number"
// (or too large), for the file's reader to refuse the file with.
class CNumberFields {
  public:
    static constexpr uint32_t kAny = std::numeric_limits<uint32_t>::max();
    static constexpr uint32_t kByte = 0xFF;
    static constexpr uint32_t kInt32 = std::numeric_limits<int32_t>::max(); // a signed 32-bit field's

    void SetFile(const std::string &file) { file_ = file; }

    // A hexadecimal (base 16) or unsigned decimal (base 10) field of at most `most`.
    uint32_t Unsigned(const std::string &text, int line, const std::string &field, int base, uint32_t most = kAny);
    uint32_t Hex(const std::string &text, int line, const std::string &field, uint32_t most = kAny) {
        return Unsigned(text, line, field, 16, most);
    }
    // A field the file states (an element or attribute that is there), read as Unsigned reads it
    // except that an empty one is no number: for fields whose missing element or attribute keeps
    // a default, so that "" is never taken for it.
    uint32_t Stated(const std::string &text, int line, const std::string &field, int base, uint32_t most = kAny);
    // A decimal field that may be negative (32 bits).
    int Dec(const std::string &text, int line, const std::string &field);

    // A fault of the file other than a number's ("[OPT_SADDR] has no value"), kept as
    // "FILE:LINE: what" when it is the first.
    void Fault(int line, const std::string &what);

    bool Failed() const { return !error_.empty(); }
    const std::string &Error() const { return error_; }

  private:
    // Keeps the first failure; the field reads as 0.
    uint32_t Fail(int line, const std::string &field, const std::string &text, const std::string &what);

    std::string file_;
    std::string error_;
};
