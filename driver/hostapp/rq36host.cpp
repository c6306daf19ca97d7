// rq36host [--driver SO] [--chip NAME] [--project BASE] [--map M51] [--options TEXT] [--sim]
//          [--script FILE|-] [COMMAND...]
// Loads RQ36Dll.so as an IDE does and runs the commands of its command line (one an argument, its
// own arguments after blanks: "break bump"), then those of the script, one a line. A failing command does not end the run; the exit status is 0 when every
// command succeeded, else 1 (2 for a bad command line or a driver that cannot be loaded).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "host_tool.h"

namespace {

constexpr int kExitDone = 0, kExitFailed = 1, kExitUsage = 2;

void Usage() {
    std::fprintf(stderr, "usage: rq36host [--driver SO] [--chip NAME] [--project BASE] [--map M51] [--options TEXT]"
                         " [--sim] [--script FILE|-] [COMMAND...]\ncommands:\n");
    for (const HostCommand &command : CommandTable()) std::fprintf(stderr, "  %s\n", command.usage);
}

bool ParseArguments(int argc, char **argv, HostOptions &options) {
    struct Valued {
        const char *flag;
        std::string HostOptions::*field;
    };
    static const Valued kValued[] = {{"--driver", &HostOptions::driver},   {"--chip", &HostOptions::chip},
                                     {"--project", &HostOptions::project}, {"--map", &HostOptions::map},
                                     {"--options", &HostOptions::options}, {"--script", &HostOptions::script}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sim") {
            options.sim = true;
            continue;
        }
        bool taken = false;
        for (const Valued &v : kValued)
            if (arg == v.flag) {
                if (i + 1 >= argc) return false;
                options.*v.field = argv[++i];
                taken = true;
            }
        if (taken) continue;
        if (arg.compare(0, 2, "--") == 0) return false;
        options.commands.push_back(arg);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    HostOptions options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return kExitUsage;
    }
    HostTool tool(options);
    if (!tool.LoadDriver()) return kExitUsage;
    if (tool.options.sim && !tool.StartSimulator()) return kExitFailed;
    bool allDone = true;
    for (const std::string &line : tool.options.commands) allDone = tool.Run(line) && allDone;
    if (!tool.options.script.empty()) {
        std::ifstream file;
        std::istream *in = &std::cin;
        if (tool.options.script != "-") {
            file.open(tool.options.script);
            if (!file) {
                std::fprintf(stderr, "rq36host: %s cannot be read\n", tool.options.script.c_str());
                return kExitUsage;
            }
            in = &file;
        }
        std::string line;
        while (std::getline(*in, line)) allDone = tool.Run(line) && allDone;
    }
    return allDone ? kExitDone : kExitFailed;
}
