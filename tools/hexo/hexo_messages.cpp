/*
 * Turns a message id into one finished console line. MessageLine takes number, severity and text
 * from MessageOf, which indexes a constant table by the id itself, so the rows must stand in the
 * order of the MessageId enumerators. The line is returned, not printed; only a table that
 * disagrees with the enum writes to stderr, and that ends the program.
 */
#include "hexo/hexo_messages.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace hexo {
namespace {

// Warnings below 100, errors 100 to 199, fatal errors from 200, as the linker numbers its own.
const MessageRow kMessages[kMessageCount] = {
    {MSG_NO_CONTENT, 1, Severity::Warning, "MODULE PLACES NO BYTE"},
    {MSG_CONTRADICTS, 100, Severity::Error, "CONTENT CONTRADICTS EARLIER CONTENT"},
    {MSG_CANNOT_READ, 200, Severity::Fatal, "CANNOT READ FILE"},
    {MSG_RECORD_CUT, 201, Severity::Fatal, "RECORD RUNS PAST THE END OF THE FILE"},
    {MSG_BAD_CHECKSUM, 202, Severity::Fatal, "CHECKSUM ERROR"},
    {MSG_NOT_ABSOLUTE, 203, Severity::Fatal, "NOT AN ABSOLUTE OBJECT MODULE"},
    {MSG_FOREIGN_RECORD, 204, Severity::Fatal, "RECORD TYPE NOT ALLOWED IN AN ABSOLUTE MODULE"},
    {MSG_NO_MODULE_END, 205, Severity::Fatal, "MODULE END RECORD MISSING"},
    {MSG_AFTER_MODULE_END, 206, Severity::Fatal, "DATA AFTER THE MODULE END RECORD"},
    {MSG_BAD_CONTENT, 207, Severity::Fatal, "INVALID CONTENT RECORD"},
    {MSG_CANNOT_WRITE, 208, Severity::Fatal, "CANNOT WRITE HEX FILE"},
    {MSG_UNKNOWN_OPTION, 209, Severity::Fatal, "UNKNOWN OPTION"},
    {MSG_EXTRA_ARGUMENT, 210, Severity::Fatal, "ONE MODULE EXPECTED"},
};

const char *SeverityText(Severity s) {
    switch (s) {
    case Severity::Warning: return "WARNING";
    case Severity::Error: return "ERROR";
    case Severity::Fatal: return "FATAL ERROR";
    }
    // Reached only by a value that is none of the enumerators, which then reads as the gravest
    // severity.
    return "FATAL ERROR";
}

} // namespace

const MessageRow &MessageOf(MessageId id) {
    // The index is used before the check below, so `id` must be less than kMessageCount.
    const MessageRow &row = kMessages[id];
    // Also catches a row left out: the zeroed last row has id 0, which matches only
    // MSG_NO_CONTENT.
    if (row.id != id) {
        std::fprintf(stderr, "jvHexo: internal error: message table out of order\n");
        std::abort();
    }
    return row;
}

std::string MessageLine(MessageId id, const std::string &file, uint64_t offset, const std::string &detail) {
    const MessageRow &row = MessageOf(id);
    char head[96];
    std::snprintf(head, sizeof head, "*** %s H%d", SeverityText(row.severity), row.number);
    std::string line = head;
    if (offset != kNoOffset) {
        char at[48];
        // Four digits are a minimum: 12H gives 0012H, 1A2B3H keeps all five.
        std::snprintf(at, sizeof at, " AT OFFSET %04" PRIX64 "H", offset);
        line += at;
    }
    // File and detail can be of any length, so they join the string directly and not through the
    // fixed buffers.
    if (!file.empty()) line += " OF " + file;
    line += std::string(": ") + row.text;
    if (!detail.empty()) line += ": " + detail;
    return line;
}

} // namespace hexo
