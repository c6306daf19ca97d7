// Palmora, the touch-key tool's window program.
#include "app/start_up.h"
#include "break_signals.h"
#include "core/files.h"
#include "info_request.h"

namespace {

const char kUsage[] = "usage: Palmora [Qt options]\n"
                      "  the touch-key tool's window program; tkcore does its steps on the command line\n"
                      "  -h, --help   this text\n"
                      "  --version    the version\n";

} // namespace

int main(int argc, char **argv) {
    // Palmora without arguments opens its window; a lone -h, --help or --version is answered here,
    // before anything needs a display.
    if (argc > 1 && platform::AnswerInfoRequest(argc, argv, "Palmora", TOOLCHAIN_TOOL_VERSION, kUsage)) return 0;
    // A write past the file-size limit fails with its reason instead of ending the program.
    platform::KeepRunningPastFileSizeLimit();
    touchtool::RemoveTemporaryFoldersOnSignal("Palmora");
    return palmora::RunPalmora(argc, argv);
}
