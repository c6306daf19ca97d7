// jvHexo: the hex converter the tool chain starts after the linker (a stand-in for the program
// outside this package, not a deliverable). Reads fennic's absolute object module whole and
// writes its code image as Intel HEX beside it, named like the module with ".hex" appended.
//
//     jvHexo MODULE
//
// Console: the banner, one line per message ("*** ERROR H100 AT OFFSET 0012H OF prog: ...", the
// table in hexo/hexo_messages.cpp), then "HEX FILE COMPLETE.  <w> WARNING(S),  <e> ERROR(S)", or
// "JVHEXO TERMINATED." after a fatal error. Exit code 0 clean, 1 warnings only, 2 errors, 3 fatal
// error; after errors no HEX file is left (an earlier one is removed).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hexo/absolute_module.h"
#include "hexo/intel_hex.h"
#include "omf_files.h"
#include "paths.h"

namespace {

constexpr int kExitClean = 0, kExitWarnings = 1, kExitErrors = 2, kExitFatal = 3;
constexpr char kHexSuffix[] = ".hex";

void PrintBanner() {
    std::printf("\nJVHEXO HEX FILE CONVERTER V%s\n%s\n\n", HEXO_VERSION, "COPYRIGHT " HEXO_COPYRIGHT);
}

void PrintUsage() {
    std::printf("usage: jvHexo MODULE\n"
                "  converts the absolute object module that fennic wrote into Intel HEX,\n"
                "  written beside it as MODULE.hex (code bank k at (10H + k) shl 16)\n"
                "  jvHexo --version prints the version; its messages: docs/linker.md\n");
}

int Convert(const std::string &given) {
    const std::string module = platform::ResolveCaseBlind(platform::NormalizeSeparators(given));
    const std::string hexName = module + kHexSuffix;
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!omf::ReadWholeFile(module, bytes, reason)) {
        std::remove(hexName.c_str());
        std::printf("%s\nJVHEXO TERMINATED.\n",
                    hexo::MessageLine(hexo::MSG_CANNOT_READ, given, hexo::kNoOffset, reason).c_str());
        return kExitFatal;
    }
    const hexo::ModuleImage image = hexo::ReadAbsoluteModule(bytes);
    int warnings = 0, errors = 0;
    for (const hexo::Finding &f : image.findings) {
        std::printf("%s\n", hexo::MessageLine(f.id, given, f.offset, f.detail).c_str());
        switch (hexo::MessageOf(f.id).severity) {
        case hexo::Severity::Warning: ++warnings; break;
        case hexo::Severity::Error: ++errors; break;
        case hexo::Severity::Fatal:
            std::remove(hexName.c_str());
            std::printf("JVHEXO TERMINATED.\n");
            return kExitFatal;
        }
    }
    if (errors > 0) {
        std::remove(hexName.c_str());
    } else if (!omf::WriteFileReplacing(hexName, hexo::IntelHexText(image.runs), reason)) {
        std::printf("%s\nJVHEXO TERMINATED.\n",
                    hexo::MessageLine(hexo::MSG_CANNOT_WRITE, hexName, hexo::kNoOffset, reason).c_str());
        return kExitFatal;
    }
    std::printf("HEX FILE COMPLETE.  %d WARNING(S),  %d ERROR(S)\n", warnings, errors);
    return errors ? kExitErrors : warnings ? kExitWarnings : kExitClean;
}

} // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The build runner passes the module and then an empty argument text.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '\0') args.push_back(argv[i]);
    PrintBanner();
    if (args.size() == 1 && args[0] == "--version") return kExitClean;
    if (args.empty() || args[0] == "-h" || args[0] == "--help") {
        PrintUsage();
        return kExitClean;
    }
    // A word that is no option, or a second module, is named; the usage follows.
    const bool unknownOption = args[0][0] == '-';
    if (unknownOption || args.size() > 1) {
        const hexo::MessageId id = unknownOption ? hexo::MSG_UNKNOWN_OPTION : hexo::MSG_EXTRA_ARGUMENT;
        std::printf("%s\n", hexo::MessageLine(id, "", hexo::kNoOffset, unknownOption ? args[0] : args[1]).c_str());
        PrintUsage();
        std::printf("JVHEXO TERMINATED.\n");
        return kExitFatal;
    }
    return Convert(args[0]);
}
