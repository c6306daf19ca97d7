// CBoardTrace: the one writer of the board trace, the driver log's record of what the driver asks
// of the board (kTraceLog, emulink/driver_records.h). The router traces every command it runs
// (CJvDriverRouter::Call and its own methods) and its firmware-version reads, the USB command set
// its writer-mode entry, and the USB board's HID layer the length of each data phase it reads; each
// holds a CBoardTrace over the same log, and none writes the trace otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emulink/driver_log.h"

// What the trace shows of a command's arguments, in the order given: a number under its log name
// ("NAME = 0x%X"), bytes the command sends (dumped before it is sent) and bytes it reads (dumped
// once it is done).
class TraceArgs {
  public:
    struct Item {
        enum class Kind : uint8_t { Number, Sent, Read } kind;
        const char *label; // a number's log name
        size_t value;      // the number, or the length of the bytes
        const uint8_t *bytes;
    };

    TraceArgs &Number(const char *label, size_t value) { return Add({Item::Kind::Number, label, value, nullptr}); }
    TraceArgs &Sent(const uint8_t *bytes, size_t length) { return Add({Item::Kind::Sent, nullptr, length, bytes}); }
    TraceArgs &Read(const uint8_t *bytes, size_t length) { return Add({Item::Kind::Read, nullptr, length, bytes}); }
    const std::vector<Item> &Items() const { return items_; }

  private:
    TraceArgs &Add(const Item &item) {
        items_.push_back(item);
        return *this;
    }
    std::vector<Item> items_;
};

// How the trace of a command ends: "return = %d" and the rule; "return = 0x%X" and the rule; the
// rule before the command is sent and no result line; nothing (a command the log does not show).
enum class TraceEnd : uint8_t { Result, HexResult, RuleBeforeSend, None };

class CBoardTrace {
  public:
    // The log the trace goes to (the driver context's trace log); nothing is written before.
    void Bind(CDriverLog *log) { log_ = log; }

    // Before a command is sent: "NAME In" (no such line for an empty name), its numbers and the
    // bytes it sends, and the rule when the trace ends before the send.
    void Before(const char *name, const TraceArgs &traced, TraceEnd end) {
        if (!log_) return;
        if (*name) log_->Printf("%s In\n", name);
        for (const TraceArgs::Item &item : traced.Items()) {
            if (item.kind == TraceArgs::Item::Kind::Number) log_->Printf("%s = 0x%zX\n", item.label, item.value);
            if (item.kind == TraceArgs::Item::Kind::Sent) log_->HexDump(item.bytes, item.value);
        }
        if (end == TraceEnd::RuleBeforeSend) log_->Write(kTraceRule);
    }

    // After it is done: the bytes it read and the end. The result is returned.
    int After(const TraceArgs &traced, TraceEnd end, int result) {
        if (!log_) return result;
        for (const TraceArgs::Item &item : traced.Items())
            if (item.kind == TraceArgs::Item::Kind::Read) log_->HexDump(item.bytes, item.value);
        if (end == TraceEnd::Result) log_->Printf("return = %d\n", result);
        if (end == TraceEnd::HexResult) log_->Printf("return = 0x%X\n", result);
        if (end == TraceEnd::Result || end == TraceEnd::HexResult) log_->Write(kTraceRule);
        return result;
    }

    // The end of a trace whose outcome is a text: "LABEL = TEXT" and the rule.
    void EndWithText(const char *label, const std::string &text) {
        if (!log_) return;
        log_->Printf("%s = %s\n", label, text.c_str());
        log_->Write(kTraceRule);
    }

  private:
    CDriverLog *log_ = nullptr;
};
