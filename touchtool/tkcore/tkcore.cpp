// tkcore: the touch-key tool's core on the command line. Each subcommand is one thin step over
// touchtool_core; lists are tab-separated, one line per item; questions are answered from
// --answer ID=yes|no, notices go to standard error.
#include "break_signals.h"
#include "core/acquisition.h"
#include "core/chip_database.h"
#include "core/download_road.h"
#include "core/files.h"
#include "core/main_frame.h"
#include "core/package_list.h"
#include "core/page_values.h"
#include "core/project_files.h"
#include "core/simulated_board.h"
#include "core/solution_file.h"
#include "core/target_download.h"
#include "core/tool_process.h"
#include "core/update_check.h"
#include "core/zip_archive.h"
#include "info_request.h"
#include "paths.h"
#include "tkcore/updater_kit.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace touchtool;

namespace {

// Exit codes: 0 done, 1 the step failed, 2 bad input or an unanswered question.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Marks bad input, as opposed to a step that failed. main catches it ahead of the general handler
// and ends with exit code 2; other runtime errors end with 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Stands in for the dialogs of the window program. Answers and save paths are collected from the
// command line beforehand, so no call waits for input. What it reports goes to standard error,
// which keeps the tab-separated lists on standard output clean.
class CommandLineUi : public UserInterface {
  public:
    std::map<std::string, bool> answers;
    std::map<std::string, std::string> savePaths;
    // A question without an answer throws through the core code that asked it, up to main. The
    // command thus ends at that point with code 2, and nothing after the question is carried out.
    bool AskYesNo(const std::string &id, const std::string &text, const std::string &) override {
        auto it = answers.find(id);
        if (it == answers.end())
            throw UsageError("question " + id + " has no answer (" + text + "); give --answer " + id + "=yes|no");
        std::fprintf(stderr, "tkcore: question %s: %s\n", id.c_str(), it->second ? "yes" : "no");
        return it->second;
    }
    void Notify(const std::string &id, const std::string &text, const std::string &, NoticeIcon) override {
        std::fprintf(stderr, "tkcore: notice %s: %s\n", id.c_str(), text.c_str());
    }
    // An empty path tells the caller that no place to save was chosen, much like a cancelled
    // dialog. This doesn't end the command, in contrast to an unanswered question.
    std::string AskSavePath(const std::string &purpose, const std::string &) override {
        auto it = savePaths.find(purpose);
        if (it != savePaths.end()) return it->second;
        std::fprintf(stderr, "tkcore: %s: no path to save to; give %s PATH. Nothing was saved.\n", purpose.c_str(),
                     SavePathOption(purpose));
        return std::string();
    }
    // The option that gives the path of a save dialog.
    static const char *SavePathOption(const std::string &purpose) {
        // A new purpose needs its option here and in kValueOptions. Without an entry here, the
        // logic_error reaches main and ends the command with code 1.
        if (purpose == kSaveBurnFile) return "--save-burn-file";
        throw std::logic_error("tkcore: no option gives the path for " + purpose);
    }
    static constexpr const char *kSaveBurnFile = "SAVE_BURN_FILE";
};

// Prints the build's lines as they come and keeps them as well, because KeepBuildOutputs writes
// the kept text to build.log. Clear drops only the kept text, so build.log holds the lines since
// the last Clear.
class StandardOutput : public BuildOutput {
  public:
    std::string text;
    void AppendLine(int level, const std::string &line) override {
        std::printf("[%d] %s\n", level, line.c_str());
        // Flushed line by line, because output to a pipe or file is otherwise held back until the
        // buffer is full.
        std::fflush(stdout);
        text += line + "\n";
    }
    void Clear() override { text.clear(); }
    std::string Text() const override { return text; }
};

// The driver's progress as lines; a stop ends a shown progress once (the driver stops it again as
// the target stops, which a window takes as nothing to close).
class ConsoleProgress : public DownloadProgress {
  public:
    // Job 1 starts the progress, job 3 gives a percentage, and any other job is a stop.
    void Update(int job, int percent, const std::string &text) override {
        if (job == 1)
            std::printf("progress start: %s\n", text.c_str());
        else if (job == 3)
            std::printf("progress %d%%\n", percent);
        else if (shown_)
            std::printf("progress stop\n");
        // Assigned after the printing, so a stop still sees whether progress was shown. The stop
        // then clears the mark, and a second one prints nothing.
        shown_ = job == 1 || job == 3;
        std::fflush(stdout);
    }

  private:
    bool shown_ = false;
};

// The command's arguments without the command itself. A multimap lets an option be repeated, as in
// several --assign, and keeps repeats in the order given, but sorts different options by name.
struct Args {
    std::vector<std::string> positional;
    std::multimap<std::string, std::string> options;
    bool Has(const std::string &name) const { return options.count(name) != 0; }
    // An option that is absent reads the same as one given an empty value; use Has where the
    // difference matters.
    std::string Get(const std::string &name) const {
        auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
};

// Options that take a value.
const char *const kValueOptions[] = {"--answer",  "--assign", "--unassign", "--mode",     "--link",
                                     "--attr",    "--ctk",    "--stk",      "--timing",   "--output-mode",
                                     "--voltage", "--out",    "--tools",    "--readback", "--save-burn-file",
                                     "--reports", "--select"};

// Starts at 2 because argv[1] is the command. Only a leading "--" makes an option, so "-1" is
// positional. An option that is not in kValueOptions is stored with an empty value and the
// argument behind it is parsed on its own, so a new option with a value must be added to that
// table.
Args ParseArgs(int argc, char **argv) {
    Args a;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            a.positional.push_back(arg);
            continue;
        }
        bool takesValue = false;
        for (const char *o : kValueOptions) takesValue = takesValue || arg == o;
        if (takesValue) {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            // The next argument is taken whatever it looks like, even when it starts with "--",
            // and i moves past it.
            a.options.emplace(arg, argv[++i]);
        } else {
            a.options.emplace(arg, "");
        }
    }
    return a;
}

// Splits at the first equals sign, so the value may contain more of them: "A=B=C" gives "A" and
// "B=C".
std::pair<std::string, std::string> SplitPair(const std::string &text) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) throw UsageError("NAME=VALUE expected: " + text);
    return {text.substr(0, eq), text.substr(eq + 1)};
}

// The text read as a number (decimal, 0x.. hexadecimal or 0.. octal); false when it is none.
bool ReadNumber(const std::string &text, int32_t &value) {
    // Base 0 makes strtol choose by the prefix: "16", "0x10" and "020" all give 16. The whole text
    // must be used up, so "12a" is refused. An empty text would pass that test, since `end` then
    // points at its closing zero, and is therefore ruled out separately. `value` is written even
    // when the result is false.
    char *end = nullptr;
    value = static_cast<int32_t>(std::strtol(text.c_str(), &end, 0));
    return !text.empty() && !*end;
}

int32_t Number(const std::string &text) {
    int32_t value = 0;
    if (!ReadNumber(text, value)) throw UsageError("a number expected: " + text);
    return value;
}

// What every command works with: the program folder, texts, chips and the frame that ties them
// together. The frame refers to the members above it, so they must stay declared before it;
// destruction runs in reverse and removes the frame while they still exist.
struct Tool {
    std::string appFolder = GetAppFolder();
    CTextTable texts;
    CChipInfo chips;
    CommandLineUi ui;
    StandardOutput output;
    ConsoleProgress progress;
    CMainFrame frame{chips, texts, ui, appFolder};
    TemporaryFolder work;

    Tool() {
        texts.SetLanguage(kLangEnglish);
        texts.Load(JoinPath(appFolder, "Palmora.xml"),
                   [](const std::string &m) { std::fprintf(stderr, "tkcore: %s\n", m.c_str()); });
        // The frame now holds addresses of this object's own members, which is why the commands
        // take a Tool by reference and never a copy.
        frame.outputWindow = &output;
        frame.downloadProgress = &progress;
    }
    // An empty error text means that the database is not there; otherwise the text says what is
    // wrong with it. Either way the command ends as bad input, with code 2.
    void LoadChips() {
        std::string error;
        if (!LoadChipInfo(appFolder, chips, error))
            throw UsageError(error.empty() ? JoinPath(appFolder, kChipDatabaseFile) + ": missing" : error);
    }
    // Only Download needs this folder. It calls this after setting TMPDIR, so the folder lands
    // inside that run's private one.
    void MakeWorkFolder() {
        work.ResetToNew(GetTempFolder(), "JvTinTmp_");
        frame.workFolderPath = work.path();
    }
    // Loads a design and brings the frame to the state the other steps expect. The chip database
    // comes first because the design names a type in it; only then is there a current type from
    // which to take the chip kind and to which to apply the page values. Every failure here counts
    // as bad input.
    void Open(const std::string &file) {
        LoadChips();
        std::string error;
        int result = LoadSolution(chips, file, nullptr, error);
        if (result == kLoadCannotOpen) throw UsageError(file + ": cannot be opened");
        if (result == kLoadUnknownType) throw UsageError(file + ": its chip type is not in the chip database");
        if (result != kLoadOk) throw UsageError(error.empty() ? file + ": the chip type cannot be selected" : error);
        frame.TakeChipKind();
        ApplyPageValues(*frame.CurrentType(), texts);
    }
    CChipType &Type() { return *frame.CurrentType(); }
    // A design that can't be written is a failed step, not bad input, so this throws a plain
    // runtime_error and leads to code 1.
    void Save(const std::string &file) {
        if (SaveSolution(chips, file, std::time(nullptr)) != kSaveOk)
            throw std::runtime_error(file + ": cannot be written: " + std::strerror(errno));
    }
};

// The index of the first item whose name is `text`, else of the first whose shown text is `text`
// (the IO-mapping page shows the pin P0.0 as "P00" and the rule KEYOUT as "OUT"), either in any
// letter case, else `text` read as an index. A text that is neither is no `kind` of the type.
template <typename Item> int32_t IndexByNameOrText(const CChipType &t, const std::vector<Item> &items,
                                                   const std::string &text, const char *kind, const char *listCommand) {
    // The outer loop runs over the two fields, so all names are tried before any shown text. If
    // "OUT" were the name of one item and the text of an earlier one, the named item would win.
    for (std::string Item::*field : {&Item::name, &Item::text})
        for (size_t i = 0; i < items.size(); ++i)
            if (strcasecmp((items[i].*field).c_str(), text.c_str()) == 0) return static_cast<int32_t>(i);
    // Reached only when nothing matched, so an item whose name consists of digits is preferred to
    // the index of that value. The index is not compared with the number of items here.
    int32_t index = 0;
    if (!ReadNumber(text, index))
        throw UsageError(std::string("no such ") + kind + " \"" + text + "\" in " + t.typeName + " (tkcore " +
                         listCommand + " FILE lists them)");
    return index;
}
int32_t PinOf(const CChipType &t, const std::string &text) { return IndexByNameOrText(t, t.pins, text, "pin", "pins"); }
int32_t RuleOf(const CChipType &t, const std::string &text) {
    return IndexByNameOrText(t, t.rules, text, "rule", "rules");
}
// Unlike pins and rules, an attribute name must match in letter case too. Otherwise the text is
// read as an index, and Number rejects one that is no number.
size_t ModeAttributeOf(const std::vector<ModeAttribute> &table, const std::string &text) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == text) return i;
    return static_cast<size_t>(Number(text));
}

// One line per chip type: family, type, device, pin count and project kind. The second column is
// the name that `new` expects.
int Chips(Tool &tool) {
    tool.LoadChips();
    for (const auto &family : tool.chips.families)
        for (const auto &type : family->types)
            std::printf("%s\t%s\t%s\t%d\t%s\n", family->icName.c_str(), type->typeName.c_str(),
                        type->deviceName.c_str(), type->PinCount(),
                        type->projectKind == kProjectC     ? "C"
                        : type->projectKind == kProjectAsm ? "ASM"
                                                           : "-");
    return kExitDone;
}

int New(Tool &tool, const Args &a) {
    if (a.positional.size() != 2) throw UsageError("new TYPE FILE");
    tool.LoadChips();
    int32_t code = 0;
    if (!tool.chips.FindType(a.positional[0], &code))
        throw UsageError("no such chip type \"" + a.positional[0] +
                         "\" (tkcore chips lists them: the type is the second column, e.g. \"RQ36KA1100 28-SOP FTK\")");
    // The error_code form keeps exists from throwing. It returns false when the path can't be
    // examined, and the attempt to save then shows whether the file can be written.
    std::error_code error;
    if (!a.Has("--force") && std::filesystem::exists(a.positional[1], error))
        throw UsageError(a.positional[1] + ": the design exists; give --force to replace it");
    // The code packs two indexes into one number, family times 256 plus type: 515 is type 3 of
    // family 2.
    tool.frame.ChooseType(code / 256, code % 256);
    // Applied before saving, as Open does after loading, so a new design is stored with its page
    // values set.
    ApplyPageValues(tool.Type(), tool.texts);
    tool.Save(a.positional[1]);
    return kExitDone;
}

int Rules(Tool &tool, const Args &a) {
    // at() throws out_of_range when the file name is missing; main turns that into the usage text
    // and code 2. The other commands rely on this too, so they don't count their arguments first.
    tool.Open(a.positional.at(0));
    const CChipType &t = tool.Type();
    for (size_t r = 0; r < t.rules.size(); ++r)
        std::printf("%zu\t%s\t%d\n", r, t.rules[r].name.c_str(), t.rules[r].remainingCount);
    return kExitDone;
}

// One line per pin: index, name, port flag, channel, the rules it may take and the rule it has.
int Pins(Tool &tool, const Args &a) {
    tool.Open(a.positional.at(0));
    const CChipType &t = tool.Type();
    for (int32_t p = 0; p < t.PinCount(); ++p) {
        std::string allowed;
        // Every rule is tried against the pin, and the allowed ones are joined with commas. The
        // comma goes in front of each name but the first, so a pin without allowed rules gets an
        // empty column.
        for (int32_t r = 0; r < t.RuleCount(); ++r)
            if (PinAllowsRule(t, p, r)) allowed += (allowed.empty() ? "" : ",") + t.rules[static_cast<size_t>(r)].name;
        const PinInfo &pin = t.pins[static_cast<size_t>(p)];
        // kNone marks a pin without a rule. It must be tested before the value is used as an
        // index.
        std::string rule = pin.ruleIndex == kNone ? "" : t.rules[static_cast<size_t>(pin.ruleIndex)].name;
        std::printf("%d\t%s\t%d\t%d\t%s\t%s\n", p, pin.name.c_str(), pin.portFlag, pin.channel, allowed.c_str(),
                    rule.c_str());
    }
    return kExitDone;
}

// Applies all the options to the design in memory and saves once at the end. An option that fails
// throws before the save, so the file is never left with only some of the changes.
int Edit(Tool &tool, const Args &a) {
    const std::string &file = a.positional.at(0);
    tool.Open(file);
    CChipType &t = tool.Type();
    std::string error;
    // The edit runs while the arguments of `check` are evaluated, so `error`, captured by
    // reference, is already filled in when the body reads it.
    auto check = [&](bool ok, const std::string &what) {
        if (!ok) throw UsageError(what + ": " + error);
    };
    // The options come sorted by name, not in the order typed: every --assign is applied before
    // any --link, --mode or --unassign. Repeats of one option keep their order. Changes that
    // depend on another order need separate edit commands.
    for (const auto &[option, value] : a.options) {
        if (option == "--assign") {
            auto [pin, rule] = SplitPair(value);
            check(AssignRule(t, PinOf(t, pin), RuleOf(t, rule), error), value);
        } else if (option == "--unassign") {
            check(UnassignRule(t, PinOf(t, value), error), value);
        } else if (option == "--mode") {
            auto [pin, mode] = SplitPair(value);
            check(ChoosePinMode(t, PinOf(t, pin), Number(mode), error), value);
        } else if (option == "--link") {
            auto [from, to] = SplitPair(value);
            check(LinkPins(t, tool.frame.isStkChip, PinOf(t, from), PinOf(t, to), error), value);
        } else if (option == "--attr") {
            auto [name, v] = SplitPair(value);
            // The size of the list stands for "not found", being one past the last valid index;
            // SetAttributeValue is left to refuse it. Attributes are matched by name only, while
            // --ctk and --stk also take an index.
            size_t index = t.attributes.size();
            for (size_t i = 0; i < t.attributes.size(); ++i)
                if (t.attributes[i].name == name) index = i;
            check(SetAttributeValue(t, index, Number(v), error), value);
        } else if (option == "--ctk") {
            auto [name, v] = SplitPair(value);
            check(SetCtkSelection(t, ModeAttributeOf(t.ctkAttributes, name), Number(v), error), value);
        } else if (option == "--stk") {
            auto [name, v] = SplitPair(value);
            check(SetStkSelection(t, ModeAttributeOf(t.stkAttributes, name), Number(v), error), value);
        } else if (option == "--timing") {
            auto [name, v] = SplitPair(value);
            // -1 stays when no prefix equals the name, and SetTimingSelection is left to refuse
            // it. The position in kTimingPrefixes is the timing's index.
            int timing = -1;
            for (int i = 0; i < kTimingCount; ++i)
                if (name == kTimingPrefixes[i]) timing = i;
            check(SetTimingSelection(t, tool.texts, timing, Number(v), error), value);
        } else if (option == "--output-mode") {
            check(SetOutputMode(t, tool.texts, Number(value), error), value);
        } else if (option == "--voltage") {
            check(SetVoltageSelection(t, tool.texts, Number(value), error), value);
        } else if (option != "--answer") {
            // --answer was already dealt with in main and is passed over. Any other option is
            // refused here, even one that is valid for another command, so a mistyped option can't
            // be ignored while the file is rewritten.
            throw UsageError("edit does not take " + option);
        }
    }
    tool.Save(file);
    return kExitDone;
}

int Check(Tool &tool, const Args &a) {
    tool.Open(a.positional.at(0));
    return tool.frame.CheckConfiguration() ? kExitDone : kExitFailed;
}

// Makes the output folder a command names (and the folders above it) when it is not there; a name
// that is no existing folder takes '\' as a separator, as JoinPath does.
void MakeOutputFolder(const std::string &folder) {
    std::error_code error;
    std::filesystem::create_directories(platform::ExistingOrNormalized(folder), error);
    // An existing folder is no error for create_directories. This is reached when the folder can't
    // be made, for instance because a file is in the way.
    if (error) throw std::runtime_error(folder + ": " + error.message());
}

int Headers(Tool &tool, const Args &a) {
    tool.Open(a.positional.at(0));
    MakeOutputFolder(a.positional.at(1));
    // AskKeyOutput comes before the headers are written. ProjectFolder and Build keep the same
    // order before they prepare the project folder.
    tool.frame.AskKeyOutput();
    return tool.frame.WriteHeaderFiles(a.positional.at(1)) == kHeadersWritten ? kExitDone : kExitFailed;
}

int ProjectFolder(Tool &tool, const Args &a) {
    tool.Open(a.positional.at(0));
    MakeOutputFolder(a.positional.at(1));
    tool.frame.AskKeyOutput();
    return tool.frame.PrepareProjectFolder(a.positional.at(1)) ? kExitDone : kExitFailed;
}

// Copies the build's HEX file, map listing and build log into `out`.
bool KeepBuildOutputs(Tool &tool, const std::string &project, const std::string &name, const std::string &out) {
    // objectFolder is joined by plain concatenation, so it must bring its own separators at both
    // ends. Download builds the same path for the image, so the two places must change together.
    std::string module =
        tool.frame.objectsBesideSources ? JoinPath(project, name) : project + tool.frame.objectFolder + name;
    std::string listing = tool.frame.objectsBesideSources ? project : JoinPath(project, tool.frame.listingFolder);
    const std::pair<std::string, std::string> copies[] = {
        {module + ".hex", JoinPath(out, name + ".hex")},
        {JoinPath(listing, name + ".M51"), JoinPath(out, name + ".M51")},
        {JoinPath(project, name + ".plg"), JoinPath(out, name + ".plg")}};
    // The first copy that fails ends the function. The files copied before it stay in `out`.
    for (const auto &[from, to] : copies)
        if (!CopyFileReplacing(from, to)) return tool.frame.WriteFailed(to);
    return WriteFileReplacing(JoinPath(out, "build.log"), tool.output.text) ||
           tool.frame.WriteFailed(JoinPath(out, "build.log"));
}

// The part shared by `build` and `build-project`: find the tools, build, write the log, then copy
// the results out. Each step needs the one before it, so the first failure ends the function.
int BuildFolder(Tool &tool, const std::string &project, const std::string &out, const std::string &toolsOption) {
    MakeOutputFolder(out);
    // Declared outside the if block so that the unpacked tools last until the function returns;
    // the build below still runs from them.
    TemporaryFolder unpacked;
    std::string tools = toolsOption;
    if (tools.empty()) {
        unpacked.ResetToNew(GetTempFolder(), "_TS_");
        if (!unpacked.ok() || !tool.frame.ExtractChipArchive(unpacked.path())) return kExitFailed;
        tools = unpacked.path();
    }
    std::string name;
    // Build also reports the project's name, from which the names of the log and of all copied
    // files are made.
    if (!tool.frame.Build(project, tools, &name)) return kExitFailed;
    // The log has to be written before KeepBuildOutputs, which copies the .plg file from the
    // project folder.
    if (!tool.frame.WriteBuildLog(JoinPath(project, name))) return kExitFailed;
    return KeepBuildOutputs(tool, project, name, out) ? kExitDone : kExitFailed;
}

int Build(Tool &tool, const Args &a) {
    if (!a.Has("--out")) throw UsageError("build FILE --out DIR [--tools DIR]");
    tool.Open(a.positional.at(0));
    // The project is prepared in a temporary folder, so the files to keep have to be copied to
    // --out before this function returns.
    TemporaryFolder project(GetTempFolder(), "_TC_");
    tool.frame.AskKeyOutput();
    if (!project.ok() || !tool.frame.PrepareProjectFolder(project.path())) return kExitFailed;
    return BuildFolder(tool, project.path(), a.Get("--out"), a.Get("--tools"));
}

// Builds the folder as it stands: no design is opened and no project files are prepared. --tools
// works here as it does for `build`.
int BuildProject(Tool &tool, const Args &a) {
    if (!a.Has("--out")) throw UsageError("build-project FOLDER --out DIR");
    return BuildFolder(tool, a.positional.at(0), a.Get("--out"), a.Get("--tools"));
}

int Download(Tool &tool, const Args &a) {
    tool.Open(a.positional.at(0));
    // What the download makes in the temporary folder (the tool's folders, the driver's and the
    // simulated board's) goes into one private folder of this run, which an interruption removes
    // whole: the driver in this process and the board started from it take it as their TMPDIR.
    TemporaryFolder session(GetTempFolder(), "tkdownload_");
    // Checked before the path is used, since TMPDIR must not be set to a folder that was never
    // made.
    if (!session.ok()) throw std::runtime_error(GetTempFolder() + ": no private folder can be made there");
    ::setenv("TMPDIR", session.path().c_str(), 1);
    // Must follow the change of TMPDIR, or the work folder would be made outside the session
    // folder.
    tool.MakeWorkFolder();
    if (a.Has("--save-burn-file")) tool.ui.savePaths[CommandLineUi::kSaveBurnFile] = a.Get("--save-burn-file");
    // tkcore has no windows: the driver runs headless, its notices answered by RQ36_NOTICE_ANSWERS
    // or their default button.
    ::setenv("RQ36_UI", "none", 1);
    // The board needs the device name of the opened design, so it is made after Open. Being
    // declared after `session`, it is destroyed first, while the folder it works in still exists.
    std::unique_ptr<SimulatedBoard> board;
    if (a.Has("--sim")) board = std::make_unique<SimulatedBoard>(tool.appFolder, tool.Type().deviceName);
    // Starts as true so that a download without --readback is judged by the download alone.
    bool readBack = true;
    auto afterDownload = [&](const std::string &project, const std::string &name) {
        if (!a.Has("--readback")) return;
        std::string image;
        std::string base =
            tool.frame.objectsBesideSources ? JoinPath(project, name) : project + tool.frame.objectFolder + name;
        // The image is read for its size only: that many bytes are then read back from the flash.
        // The bytes themselves are not compared here; they are written to the --readback file.
        ReadWholeFile(base + "_bin.bin", image);
        std::vector<uint8_t> bytes;
        std::string error;
        readBack = ReadBackFlash(tool.frame, image.size(), bytes, error);
        if (!readBack)
            std::fprintf(stderr, "tkcore: read-back failed: %s\n", error.c_str());
        else if (!WriteFileReplacing(a.Get("--readback"), std::string(bytes.begin(), bytes.end())))
            readBack = tool.frame.WriteFailed(a.Get("--readback"));
    };
    bool ok = RunDownloadRoad(tool.frame, DownloadRoadPage::Finish, afterDownload);
    // A failed read-back gives code 1 even though the download itself succeeded.
    return ok && readBack ? kExitDone : kExitFailed;
}

// Unpacks the chip archive into the folder without opening a design.
int Toolchain(Tool &tool, const Args &a) {
    return tool.frame.ExtractChipArchive(a.positional.at(0)) ? kExitDone : kExitFailed;
}

int Unzip(const Args &a) {
    std::string error;
    int result = ExtractZipArchive(a.positional.at(0), a.positional.at(1), nullptr, error);
    if (result != kZipDone) std::fprintf(stderr, "tkcore: %s\n", error.c_str());
    return result == kZipDone ? kExitDone : kExitFailed;
}

// An id that has no text is printed as itself, so the command ends with code 0 for it as well.
int Text(Tool &tool, const Args &a) {
    std::printf("%s\n", GetLangText(tool.texts, a.positional.at(0)).c_str());
    return kExitDone;
}

// acquire gives up when the link device sends nothing for this long.
constexpr int kAcquireQuietLimitMs = 3000;
// How long the main thread waits for a message of the worker at a time.
constexpr int kAcquirePumpMs = 50;

// Reads channel reports from the link device (PALMORA_LINK) as the tuning page does, then prints
// one line per shown channel: index, key number, last value, minimum, maximum, peak, base and
// threshold.
int Acquire(Tool &tool, const Args &a) {
    if (!a.Has("--reports")) throw UsageError("acquire [FILE] --reports N [--select CHANNEL]");
    // Read before the device is touched, so a bad number ends the command with nothing started.
    const int wanted = Number(a.Get("--reports"));
    const int select = a.Has("--select") ? Number(a.Get("--select")) : -1;
    if (!a.positional.empty()) tool.Open(a.positional[0]);
    std::string error;
    LinkDeviceSettings settings;
    // The device holds a reference to the transport, so the transport is kept here until the
    // worker has ended.
    std::unique_ptr<HidTransport> transport = MakeLinkTransport(settings, error);
    if (!transport) throw UsageError(error);
    CHidDevice device(*transport, settings);
    TuningBars page;
    page.TakeChipType(tool.frame.CurrentType(), tool.texts);
    CTouchDataStore store;
    store.owner = &tool.frame;
    // The text says "hide" and the field says "show", hence the inversion. An id without a text
    // reads as 0, so the lines are shown by default.
    store.showNoiseLines = GetLangValue(tool.texts, "V_HIDEDISTURBLINE") == 0 ? 1 : 0;
    // The thresholds are unlocked only when a reference channel is to be selected.
    store.thresholdsLocked = select >= 0 ? 0 : 1;
    tool.frame.tuningPage = &page;
    store.mode = 1;
    // The page, the mode and this flag are set before the worker starts, so it finds them complete
    // from its first report on.
    tool.frame.acquire = 1;
    // The worker uses `store` and `device` by reference. The function must reach the join below
    // before it leaves: destroying a std::thread that was not joined ends the program.
    std::thread worker([&] { AcquisitionThread(store, device); });
    bool selected = select < 0;
    int seen = 0;
    auto lastReport = std::chrono::steady_clock::now();
    // Ends when enough reports were read, or when none has come for 3000 ms. Messages are pumped
    // in the same loop because the worker leaves their handling to this thread.
    while (store.reportsRead < wanted) {
        // The reference channel is chosen once the bars are shown and the byte-mode messages,
        // which reset the bars, have been handled.
        bool quiet = !tool.frame.PumpWorkerMessages(kAcquirePumpMs);
        // `quiet` means that no message was handled in this round. Channels count from 0, so
        // selecting channel 2 needs at least three shown channels.
        if (!selected && quiet && tool.frame.modeMessageCount >= kModeMessageReports && page.ShownChannels() > select) {
            page.ClickLabel(select);
            selected = true;
        }
        auto now = std::chrono::steady_clock::now();
        // Only a new report restarts the clock; other messages do not. The clock starts before the
        // loop, so a device that never sends anything is given up after the same time.
        if (store.reportsRead != seen) {
            seen = store.reportsRead;
            lastReport = now;
        } else if (now - lastReport > std::chrono::milliseconds(kAcquireQuietLimitMs)) {
            break;
        }
    }
    // The worker must be told to stop before the join, which would otherwise wait for a loop that
    // goes on. The page is detached only afterwards, when nothing uses it any more.
    tool.frame.StopAcquisition(store, device);
    worker.join();
    tool.frame.tuningPage = nullptr;
    // store.current is one past the newest entry, so after 10 entries the last is 9. With none,
    // index 0 is used instead of -1.
    const int last = store.current > 0 ? store.current - 1 : 0;
    const auto bars = page.Bars();
    for (int j = 0; j < page.ShownChannels(); ++j) {
        const CChannelBar &b = bars[static_cast<size_t>(j)];
        std::printf("%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", j, b.keyNumber, store.GetChannelValue(last, j), b.minValue,
                    b.maxValue, b.peakValue, b.baseValue, b.threshold);
    }
    // The summary goes to standard error, so standard output holds only the channel lines.
    std::fprintf(stderr, "tkcore: %d of %d reports, %d channels, %s-byte mode\n", static_cast<int>(store.reportsRead),
                 wanted, page.ShownChannels(), page.singleByteMode ? "single" : "double");
    // The worker can read further reports before it stops, so the count may exceed the number
    // wanted.
    return store.reportsRead >= wanted ? kExitDone : kExitFailed;
}

// Fetches the software-package list, then prints the list on disk: chip, package, version, date,
// path and description per package. Exit 1 when the download failed (the old list is printed).
int Packages(Tool &tool) {
    std::string error;
    bool fetched = DownloadPackageList(tool.appFolder, UpdateServerAddress(), error);
    if (!fetched) std::fprintf(stderr, "tkcore: the package list was not fetched: %s\n", error.c_str());
    CSoftPackageList list;
    // `error` is empty when there simply is no list on disk; otherwise it says why the list can't
    // be read.
    if (!LoadSoftPackageList(tool.appFolder, list, error)) {
        std::fprintf(stderr, "tkcore: %s\n", error.empty() ? "no package list" : error.c_str());
        return kExitFailed;
    }
    // A package's description is used as a text id and looked up in the language table; one
    // without an entry is printed as it stands.
    for (const SoftPackageChip &chip : list.chips)
        for (const SoftPackage &p : chip.packages)
            std::printf("%s\t%s\t%g\t%s\t%s\t%s\n", chip.icName.c_str(), p.name.c_str(), static_cast<double>(p.version),
                        p.genDate.c_str(), p.path.c_str(), GetLangText(tool.texts, p.description).c_str());
    return fetched ? kExitDone : kExitFailed;
}

// What the program was asked to do, on standard output.
int ReportCloseRequest(const Tool &tool) {
    // All three outcomes are regular results of a check or an updater start, so the code is 0 for
    // each. Failures are sorted out by the callers beforehand.
    switch (tool.frame.closeRequest) {
    case CloseRequest::kStay: std::printf("no update\n"); break;
    case CloseRequest::kSaveOffered:
        std::printf("updater started: %s\n", tool.frame.updaterKit.Program().c_str());
        break;
    case CloseRequest::kClose: std::printf("closing\n"); break;
    }
    return kExitDone;
}

// The start-up update check, waiting for its worker. Exit 1 when the server gave no reply (none
// reached, another status than 200, a reply cut short): the window program stays silent then.
int UpdateCheck(Tool &tool) {
    CUpdateCheck check;
    const std::string server = UpdateServerAddress();
    // False means that the check did not start, for example because the updater's files could not
    // be written. There is then no worker to wait for.
    if (!CheckForUpdate(tool.frame, check, ProgramResources(), server, platform::OwnExecutablePath("tkcore")))
        return kExitFailed;
    while (!check.Finished()) tool.frame.PumpWorkerMessages(kAcquirePumpMs);
    // After the join no new message can be posted, so pumping without waiting until nothing is
    // left handles the last ones. closeRequest is read only after that.
    check.Join();
    while (tool.frame.PumpWorkerMessages(0)) {}
    // Without this test a silent server would look the same as "no update", because closeRequest
    // stays at kStay in both cases.
    if (!check.Answered()) {
        std::fprintf(stderr, "tkcore: the update server %s gave no reply\n", server.c_str());
        return kExitFailed;
    }
    return ReportCloseRequest(tool);
}

// The update navigation item.
int RunUpdaterCommand(Tool &tool) {
    // Starts the updater without asking the server for a version first. The path of this
    // executable is passed as the program to update.
    if (!RunUpdater(tool.frame, ProgramResources(), UpdateServerAddress(), platform::OwnExecutablePath("tkcore")))
        return kExitFailed;
    return ReportCloseRequest(tool);
}

const char kUsage[] =
    "usage: tkcore COMMAND ... [--answer ID=yes|no]...\n"
    "  chips | new TYPE FILE [--force] | rules FILE | pins FILE | check FILE\n"
    "  edit FILE [--assign PIN=RULE] [--unassign PIN] [--mode PIN=MODE] [--link PIN=PIN] [--attr NAME=VALUE]\n"
    "            [--ctk NAME=SEL] [--stk NAME=SEL] [--timing NAME=SEL] [--output-mode N] [--voltage N]\n"
    "  headers FILE FOLDER | project FILE FOLDER | build FILE --out DIR [--tools DIR]\n"
    "  build-project FOLDER --out DIR | download FILE [--sim] [--readback BIN] [--save-burn-file PATH]\n"
    "  toolchain FOLDER | unzip ARCHIVE FOLDER | text ID\n"
    "  acquire [FILE] --reports N [--select CHANNEL] | packages | update-check | run-updater\n";

} // namespace

// Handles requests for information, prepares the process, parses the arguments and hands over to
// one command function, whose result is the exit code. Exceptions from anywhere below are turned
// into a message and a code here.
int main(int argc, char **argv) {
    if (platform::AnswerInfoRequest(argc, argv, "tkcore", TOOLCHAIN_TOOL_VERSION, kUsage)) return kExitDone;
    std::string command = argv[1];
    // A write past the file-size limit fails with its reason instead of ending the program.
    platform::KeepRunningPastFileSizeLimit();
    // Installed before the Tool or a command can create a temporary folder, so an interruption
    // finds the cleanup in place.
    RemoveTemporaryFoldersOnSignal("tkcore");
    try {
        Args a = ParseArgs(argc, argv);
        // Built inside the try block, so when a command throws, the Tool and its work folder are
        // gone before the message is printed. The arguments are parsed first, so bad ones cost no
        // loading of texts.
        Tool tool;
        // The answers are stored before any command runs, since a question may come up at once.
        // When an id is given twice, the last answer counts.
        for (auto [it, end] = a.options.equal_range("--answer"); it != end; ++it) {
            auto [id, answer] = SplitPair(it->second);
            if (answer != "yes" && answer != "no") throw UsageError("--answer " + it->second + ": yes or no");
            tool.ui.answers[id] = answer == "yes";
        }
        if (command == "chips") return Chips(tool);
        if (command == "new") return New(tool, a);
        if (command == "rules") return Rules(tool, a);
        if (command == "pins") return Pins(tool, a);
        if (command == "edit") return Edit(tool, a);
        if (command == "check") return Check(tool, a);
        if (command == "headers") return Headers(tool, a);
        if (command == "project") return ProjectFolder(tool, a);
        if (command == "build") return Build(tool, a);
        if (command == "build-project") return BuildProject(tool, a);
        if (command == "download") return Download(tool, a);
        if (command == "toolchain") return Toolchain(tool, a);
        if (command == "unzip") return Unzip(a);
        if (command == "text") return Text(tool, a);
        if (command == "acquire") return Acquire(tool, a);
        if (command == "packages") return Packages(tool);
        if (command == "update-check") return UpdateCheck(tool);
        if (command == "run-updater") return RunUpdaterCommand(tool);
        // Reached only when no command matched, as each branch above returns.
        throw UsageError("unknown command " + command);
    } catch (const UsageError &e) {
        std::fprintf(stderr, "tkcore: %s\n", e.what());
        // UsageError is also a std::exception, so its handler must stay ahead of the general one,
        // or bad input would end with code 1.
        return kExitUsage;
    } catch (const std::out_of_range &) {
        // Comes from the at() calls on the positional arguments. The exception's own text would
        // mean little to a user, so the usage is printed instead.
        std::fprintf(stderr, "tkcore: %s: missing arguments\n%s", command.c_str(), kUsage);
        return kExitUsage;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tkcore: %s\n", e.what());
        return kExitFailed;
    }
}
