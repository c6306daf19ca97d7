/*
 * Turns the program arguments into one line of text and then scans that line back into the source
 * name, the output names and the control settings. BuildInvocation writes the quoted compiler path
 * and the arguments into InvocationText, and ReadCommandFile overwrites the part after the path
 * when the first argument starts with '@'. ProcessInvocation must run after it, because it points
 * the control scanner at that buffer. InvocationLen and PathPartLen tie the steps together: one
 * marks the end of the text, the other the place where a command file's content goes.
 */
#include "driver/invocation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/records.h"
#include "controls/control_scanner.h"
#include "controls/controls.h"
#include "paths.h"

char InvocationText[kInvocationSize];

namespace {

// Counts the characters before the closing NUL; Append and ReadCommandFile keep the two in step.
size_t InvocationLen = 0;
size_t PathPartLen = 0; // length of the quoted compiler path and its blank

[[noreturn]] void ControlLineTooLong() {
    std::fputs("ERROR: CONTROL LINE TOO LONG (8100)\n", stdout);
    std::exit(3);
}

// The 2 spare bytes hold the NUL and one further character, so the text never grows past 8190
// characters in the 8192-byte buffer. A text that does not fit ends the run with status 3 before
// anything is copied.
void Append(const char *text) {
    size_t n = std::strlen(text);
    if (InvocationLen + n + 2 > kInvocationSize) ControlLineTooLong();
    std::memcpy(InvocationText + InvocationLen, text, n);
    InvocationLen += n;
    InvocationText[InvocationLen] = '\0';
}

bool IsDeviceName(const std::string &name) {
    static const char *const devices[] = {":CI:", ":CO:", ":LP:", ":BB:", "CON", "PRN", "NUL", "CON:", "PRN:", "NUL:"};
    for (const char *d : devices)
        if (name == d) return true;
    return false;
}

} // namespace

std::string DeriveModuleName(const std::string &source) {
    std::string base = platform::BaseName(source);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    for (char &c : base) {
        unsigned char u = static_cast<unsigned char>(c);
        c = (std::isalnum(u) || c == '_' || c == '?') ? static_cast<char>(std::toupper(u)) : '_';
    }
    return base.substr(0, 41);
}

std::string ReplaceExtension(const std::string &source, const char *ext) {
    size_t dot = source.rfind('.');
    size_t sep = source.find_last_of("/\\");
    // A dot counts as an extension only when it lies after the last separator. For "a.b/main" the
    // dot is at 1 and the separator at 3, so ".LST" is appended and gives "a.b/main.LST".
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) return source.substr(0, dot) + ext;
    return source + ext;
}

std::string DeriveIncludeDir(const std::string &compilerPath) {
    std::string folder = platform::DirName(compilerPath);
    // An empty folder or a lone separator has no parent to step up to and is returned without
    // "inc/".
    if (folder.size() <= 1) return folder;
    // Drop the trailing separator, then the last component.
    std::string parent = platform::DirName(folder.substr(0, folder.size() - 1));
    return parent + "inc/";
}

// Needs CompilerPath and Opt.tamskX to be set already. The option defaults are stored here, before
// ProcessInvocation parses any control. The arguments main.c and DEBUG give the quoted path, then
// "main.c" in quotes, then DEBUG, each followed by a blank, and a newline at the end.
void BuildInvocation(int argc, char **argv) {
    Opt.lines = 1;
    Opt.extend = 1;
    Opt.list = 1;
    Opt.amake = 1;
    if (Opt.tamskX) Opt.extObject = 1;

    InvocationLen = 0;
    InvocationText[0] = '\0';
    Append("\"");
    Append(CompilerPath.c_str());
    Append("\" ");
    // Equals the path's length plus 3, for the two quotes and the blank.
    PathPartLen = InvocationLen;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (i == 1) {
            // The source name is quoted so that it keeps its case and may hold blanks.
            if (arg[0] == '@') {
                Append("@");
                ++arg;
            }
            Append("\"");
            Append(arg);
            Append("\" ");
        } else {
            Append(arg);
            Append(" ");
        }
    }
    Append("\n");
    // The arguments were appended first, but the file's content overwrites them from PathPartLen
    // on, so further arguments beside an '@' file have no effect.
    if (argc > 1 && argv[1][0] == '@') ReadCommandFile(argv[1] + 1);
}

void ReadCommandFile(const char *path) {
    if (path[0] == '\0') {
        std::fputs("*** ERROR: name of command file should follow '@'\n", stdout);
        std::exit(4);
    }
    std::string resolved = platform::ResolveCaseBlind(path);
    FILE *f = std::fopen(resolved.c_str(), "rb");
    if (!f) {
        std::printf("*** ERROR: command file '%s' not found\n", path);
        std::exit(4);
    }
    // The file's content replaces everything after the compiler path; a file that does not fit
    // is reported, never cut.
    size_t room = kControlTextLimit - 3 - CompilerPath.size();
    // Asking for one byte more than room exposes a file that is too long: n can exceed room only
    // when there was more to read.
    size_t n = std::fread(InvocationText + PathPartLen, 1, room + 1, f);
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        std::printf("*** ERROR: command file '%s' not found\n", path);
        std::exit(4);
    }
    if (n > room) ControlLineTooLong();
    for (size_t i = 0; i < n; ++i) {
        char &c = InvocationText[PathPartLen + i];
        // Line ends, '&' and NUL become blanks so that a command file of many lines scans as one
        // line, ended by the single newline added below.
        if (c == '\r' || c == '\n' || c == '&' || c == '\0') c = ' ';
    }
    InvocationLen = PathPartLen + n;
    InvocationText[InvocationLen++] = '\n';
    InvocationText[InvocationLen] = '\0';
}

void ProcessInvocation() {
    ScanCursor = InvocationText;
    ResetControlText("");

    // The first word is the quoted path that BuildInvocation wrote, so the scan has to take it
    // before the source name.
    ScanWord(true);
    CompilerPath.assign(CurWord, static_cast<size_t>(CurWordLen));
    DefaultIncludeDir = DeriveIncludeDir(CompilerPath);

    ScanWord(true);
    SourceName.assign(CurWord, static_cast<size_t>(CurWordLen));
    // Remembers where the source name ends in the collected control text, so that the arguments
    // can be cut off behind it below.
    size_t afterSource = ControlTextLength();
    if (SourceName.empty()) ControlFatal(CE_NON_NULL_ARGUMENT);
    if (IsDeviceName(SourceName)) ReportFatal(SourceName.c_str(), 0, FT_NOT_DISK_FILE);

    ModuleName = DeriveModuleName(SourceName);
    ListingName = ReplaceExtension(SourceName, ".LST");
    ObjectName = ReplaceExtension(SourceName, ".OBJ");
    PreprintName = ReplaceExtension(SourceName, ".I");
    SrcName = ReplaceExtension(SourceName, ".SRC");

    InvocationFlag = true;
    BeforeFirstToken = true;
    Opt.currentModel = Opt.memoryModel;
    // The source word's terminator decides whether controls follow on this line.
    if (Terminator != '\n') ParseControlLine();

    ControlGiven[CTL_NOPREPRINT] = true; // NOPREPRINT: a later PREPRINT in a #pragma is refused
    InvocationFlag = false;

    std::string text = CurrentControlText();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    InvocationRecord = text;
    // With no controls the trimmed text can be shorter than afterSource, and substr would throw
    // for a start beyond the end; the test yields an empty string instead.
    InvocationArgs = afterSource < text.size() ? text.substr(afterSource) : std::string();

    // Runs after the controls because they may choose the memory model. Without a HOLD control,
    // model 0 gets 128 and 256, and other models get 0 for both.
    if (!ControlGiven[CTL_HOLD]) {
        Opt.hold[0] = Opt.memoryModel == 0 ? 128 : 0;
        Opt.hold[1] = Opt.memoryModel == 0 ? 256 : 0;
    }
    if (Opt.src) Opt.objectAdvanced = 0;
    // Clearing these after the controls are parsed makes the variant override whatever the
    // invocation set.
    if (Opt.tamskX) {
        Opt.gdDebug = 0;
        Opt.gdParms = 0;
        Opt.gdJump = 0;
        Opt.gdJumpGiven = false;
        ControlGiven[CTL_GD_JUMP] = false;
        Opt.gdLocSyms = 0;
    }
}
