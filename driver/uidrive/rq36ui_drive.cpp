// rq36ui-drive [rq36host's options] [--shots DIR] [LINE...]   (no argument, -h, --help: the usage)
// A host of RQ36Dll.so like rq36host (its options and commands), with a window system of its own
// (offscreen unless QT_QPA_PLATFORM says otherwise) on which it drives the driver's dialogs:
//   open settings | open options | open view 0|1   the settings sheet (109, then 110), the options
//                                                   (1: select mode, then Target Setup or the
//                                                   sheet), a peripheral view (after init)
//   tab DIALOG-ID | set ID TEXT | click ID | check ID 0|1 | choose ID TEXT | expect ID TEXT
//   answer yes|no|ok (the next message box) | file PATH (the next file dialog)
//   shot NAME (DIR/NAME.png) | ok | cancel
// A window action waits up to 10 s for a window holding its control; every message box prints
// "BOX <text>" and takes the armed answer, else its default button. The exit status is 0 when
// every line succeeded, else 1 (2 for a bad command line or a driver that cannot be loaded).
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "hostapp/host_tool.h"
#include "uidrive/ui_driver.h"

namespace {

void Usage(std::FILE *out) {
    std::fprintf(out, "usage: rq36ui-drive [--driver SO] [--chip NAME] [--project BASE] [--map M51] [--options TEXT]"
                      " [--sim] [--script FILE|-] [--shots DIR] [LINE...]\n"
                      "Hosts RQ36Dll.so as rq36host does, with an offscreen window system (unless\n"
                      "QT_QPA_PLATFORM says otherwise) on which the lines drive the driver's dialogs.\n"
                      "A window action waits up to 10 s for its control; every message box prints \"BOX <text>\".\n"
                      "Exit 0 when every line succeeded, else 1.\n"
                      "window lines:\n"
                      "  open settings | open options | open view 0|1\n"
                      "  tab DIALOG-ID | set ID TEXT | click ID | check ID 0|1 | choose ID TEXT | expect ID TEXT\n"
                      "  answer yes|no|ok | file PATH | shot NAME | ok | cancel\n"
                      "commands:\n");
    for (const HostCommand &command : CommandTable()) std::fprintf(out, "  %s\n", command.usage);
}

} // namespace

int main(int argc, char **argv) {
    HostOptions options;
    if (int exit = TakeHostCommandLine("rq36ui-drive", TOOLCHAIN_TOOL_VERSION, Usage, argc, argv, options);
        exit != kHostGoOn)
        return exit;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the script ends the run, not a closed view
    HostTool tool(options);
    if (!tool.LoadDriver()) return kHostExitUsage;
    if (tool.options.sim && !tool.StartSimulator()) return kHostExitFailed;
    std::vector<std::string> lines = tool.options.commands;
    if (!ReadScriptLines(tool.options.script, lines)) return kHostExitUsage;
    CUiDriver driver(tool, lines);
    return driver.Exec();
}
