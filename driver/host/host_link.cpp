/*
 * Keeps the call trace file and runs the shared end of the exports. Once the link is marked
 * disconnected, the epilogue stops the target, writes a last trace line and closes the file.
 */
#include "host/host_link.h"

#include <cstdarg>

#include "context/jorv_info.h"

void CallTrace::Open(const std::string &path) {
    Close();
    file_ = std::fopen(path.c_str(), "w");
}

void CallTrace::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void CallTrace::Printf(const char *format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fflush(file_);
}

std::string TraceLine(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The sizing pass uses up args, so the pass that writes needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    return line;
}

void CommonEpilogue(CJorvInfo &ctx, HOST_LINK &link, const std::string &traceLine) {
    if (!link.disconnected) return;
    ctx.StopTarget();
    link.trace.Printf("%s", traceLine.c_str());
    link.trace.Close();
    // Later calls still stop the target; only the message is held back while lostPosted is set.
    if (link.lostPosted) return;
    link.lostPosted = true;
    ctx.Reporter().Notify(RQ36_MSG_CONNECTION_LOST, 1, true);
}

void SendIdeText(CJorvInfo &ctx, const std::string &text) { ctx.SendIdeText(text); }
