// The IDE project values the build reads and the linker's argument text made from the IDE's link
// command file, with the output name and the map listing's name replaced by "_output_".
#include "core/main_frame.h"

#include <algorithm>

#include "core/checked_format.h"
#include "core/files.h"
#include "core/link_file.h"
#include "paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace touchtool {

// The name the linker writes its module under, and the text returned for a missing tag.
constexpr const char *kOutputStandIn = "_output_";
// A project whose tag holds exactly this text reads as if the tag were missing, because callers
// compare against it.
constexpr const char *kMissingTag = "jorv_error";
// Tag values are searched in pieces of at most this many characters.
constexpr size_t kTagPieceLength = 255;
// Defaults of the IDE project's numbers.
constexpr int kDefaultMemoryModel = 0;
constexpr int kDefaultRomSize = 2;

// fgets ends a piece at a line end or at its size limit, so a pair split between two pieces is
// passed over, and the first piece holding both tags ends the search. With an open tag of 12
// characters at 0 and the close tag at 15, the text is 15 - 0 - 12 = 3 characters long.
std::string GetProjectTagText(const std::string &file, const std::string &openTag, const std::string &closeTag) {
    FILE *f = std::fopen(file.c_str(), "r");
    if (!f) return kMissingTag;
    char piece[kTagPieceLength + 1];
    std::string result = kMissingTag;
    while (std::fgets(piece, sizeof piece, f)) {
        std::string text(piece);
        size_t open = text.find(openTag);
        if (open == std::string::npos) continue;
        // The search starts behind the open tag, so an earlier close tag is not taken. An empty
        // element gives an empty string, which callers can tell from a missing tag.
        size_t close = text.find(closeTag, open + openTag.size());
        if (close == std::string::npos) continue;
        result = text.substr(open + openTag.size(), close - open - openTag.size());
        break;
    }
    std::fclose(f);
    return result;
}

int GetProjectTagInt(const std::string &file, const std::string &openTag, const std::string &closeTag,
                     int defaultValue) {
    std::string text = GetProjectTagText(file, openTag, closeTag);
    // The default stands in for a missing tag or a file that does not open, not for odd text: atoi
    // makes 0 of an empty element or of text that does not start with a number.
    return text == kMissingTag ? defaultValue : std::atoi(text.c_str());
}

// ".\name\" (either separator): a folder below the project folder.
static bool IsRelativeFolderForm(const std::string &text) {
    return text.size() >= 2 && text[0] == '.' && platform::IsPathSeparator(text[1]) &&
           platform::IsPathSeparator(text.back());
}

// Fills the caller's values from the project file and sets the folder members from them. Folder
// text in another form, such as an absolute path or the missing-tag text, changes no member, so
// the earlier value stays in force.
void CMainFrame::ReadProjectSettings(const std::string &projectFile, std::string &outputDirectory,
                                     std::string &listingPath, std::string &outputNameTag, int &memoryModel,
                                     int &romSize) {
    outputDirectory = GetProjectTagText(projectFile, "<OutputDirectory>", "</OutputDirectory>");
    listingPath = GetProjectTagText(projectFile, "<ListingPath>", "</ListingPath>");
    outputNameTag = GetProjectTagText(projectFile, "<OutputName>", "</OutputName>");
    memoryModel = GetProjectTagInt(projectFile, "<MemoryModel>", "</MemoryModel>", kDefaultMemoryModel);
    romSize = GetProjectTagInt(projectFile, "<RomSize>", "</RomSize>", kDefaultRomSize);
    // ".\" puts the objects beside the sources. The return comes before the listing path is
    // handled, so listingFolder is left alone and the caller gets the listing path as the file
    // spells it.
    if (outputDirectory.size() == 2 && IsRelativeFolderForm(outputDirectory)) {
        objectsBesideSources = 1;
        return;
    }
    // Dropping the dot turns ".\Objects\" into "/Objects/", whose leading separator lets
    // ObjectFolderPath append it directly. Three characters could hold just a dot and two
    // separators, with no folder name.
    if (outputDirectory.size() > 3 && IsRelativeFolderForm(outputDirectory)) {
        objectFolder = platform::NormalizeSeparators(outputDirectory.substr(1));
        objectsBesideSources = 0;
    }
    if (IsRelativeFolderForm(listingPath)) {
        listingFolder = platform::NormalizeSeparators(listingPath.substr(1));
        listingPath = listingFolder;
    }
}

std::string CMainFrame::ObjectFolderPath(const std::string &projectFolder) const {
    return platform::ExistingOrNormalized(projectFolder) + objectFolder;
}

namespace {

// The position of the last TO control: "TO" and a blank at the start of a line or after a blank.
size_t FindLastTo(const std::string &text) {
    // Walks back from the end of the text. A match at 0 must end the loop, because pos - 1 would
    // wrap to the largest size_t and start again from the end. In "FOTO x" the match at 2 follows
    // an "O" and is rejected.
    for (size_t pos = text.rfind("TO "); pos != std::string::npos;
         pos = pos == 0 ? std::string::npos : text.rfind("TO ", pos - 1)) {
        if (pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r' || text[pos - 1] == ' ' || text[pos - 1] == '\t')
            return pos;
    }
    return std::string::npos;
}

// The span of a file name starting at `pos` (after blanks): quoted up to the closing quote (the
// quotes not included), else up to a blank, comma, parenthesis or line end.
std::pair<size_t, size_t> NameSpan(const std::string &text, size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos < text.size() && text[pos] == '"') {
        size_t end = text.find('"', pos + 1);
        if (end == std::string::npos) end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        return {pos + 1, end};
    }
    size_t end = text.find_first_of(" \t,()\r\n", pos);
    return {pos, end == std::string::npos ? text.size() : end};
}

// Index of the last component of a name (after its last separator).
size_t LastComponent(const std::string &name) {
    size_t sep = name.find_last_of("/\\");
    return sep == std::string::npos ? 0 : sep + 1;
}

// The file name of every PRINT control gets "_output_" as its name before the extension.
void ReplacePrintNames(std::string &text) {
    // Folder and extension stay: PRINT(".\Listings\demo.map") becomes
    // PRINT(".\Listings\_output_.map"). The search goes on behind the word just found, in the text
    // as changed so far.
    for (size_t pos = text.find("PRINT"); pos != std::string::npos; pos = text.find("PRINT", pos + 5)) {
        size_t open = pos + 5;
        while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
        if (open >= text.size() || text[open] != '(') continue;
        auto [start, end] = NameSpan(text, open + 1);
        std::string name = text.substr(start, end - start);
        size_t stem = LastComponent(name);
        size_t dot = name.rfind('.');
        // A dot in the folder part is no extension. In ".\Listings\demo" the last dot is at 0 and
        // the stem starts at 11, so the whole of "demo" is replaced.
        if (dot == std::string::npos || dot < stem) dot = name.size();
        text.replace(start + stem, dot - stem, kOutputStandIn);
    }
}

} // namespace

bool CMainFrame::AppendLinkFile(const std::string &projectFolder, std::string &arguments, std::string *outputName) {
    return AppendLinkCommands(projectFolder, true, arguments, outputName);
}

bool CMainFrame::AppendLinkFileInObjectFolder(const std::string &projectFolder, std::string &arguments,
                                              std::string *outputName) {
    return AppendLinkCommands(ObjectFolderPath(projectFolder), false, arguments, outputName);
}

bool CMainFrame::AppendLinkCommands(const std::string &lnpFolder, bool besideSources, std::string &arguments,
                                    std::string *outputName) {
    std::string path = FirstMatchingFile(lnpFolder, "*.lnp");
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text)) return false;
    size_t to = FindLastTo(text);
    if (to == std::string::npos) return false;
    auto [start, end] = NameSpan(text, to + 3);
    std::string name = text.substr(start, end - start);
    if (name.empty()) return false;
    size_t replaceFrom = start;
    // Beside the sources the whole name is replaced. In the object folder its path is kept:
    // ".\Objects\demo" becomes ".\Objects\_output_" and "demo" is handed back. Quotes around the
    // name lie outside the span and stay.
    if (!besideSources) {
        replaceFrom = start + LastComponent(name);
        name = name.substr(LastComponent(name));
        if (name.empty()) return false;
    }
    text.replace(replaceFrom, end - replaceFrom, kOutputStandIn);
    // This has to follow the TO replacement: start and end were measured in the unchanged text,
    // and a new PRINT name ahead of them would shift it.
    ReplacePrintNames(text);
    std::string joined;
    // Line ends are dropped without a blank in their place, so words on neighbouring lines stay
    // apart through the blanks or commas already in the file.
    for (char c : text)
        if (c != '\r' && c != '\n') joined += c;
    arguments += "," + joined;
    if (outputName) *outputName = name;
    return true;
}

// Lists the module's object as the last input ahead of the TO line. Unlike FindLastTo, this takes
// TO at the start of a line and nowhere else, and needs a line before it to continue.
bool CMainFrame::AddIicModuleToLinkFile(const std::string &projectFolder) {
    std::string folder = objectsBesideSources ? projectFolder : ObjectFolderPath(projectFolder);
    std::string path = FirstMatchingFile(folder, "*.lnp");
    std::string text;
    if (path.empty() || !ReadTextFile(path, text)) return false;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        // The line before TO ends the object list, so it loses its trailing blanks and gains a
        // comma before the new entry follows.
        if (line.compare(0, 3, "TO ") == 0 && !out.empty()) {
            std::string last = out.back();
            out.pop_back();
            while (!last.empty() && last.back() == ' ') last.pop_back();
            out.push_back(last + ",");
            // The module's object lies where the build puts every object.
            std::string object = objectsBesideSources ? "iic.obj" : "." + objectFolder + "iic.obj";
            std::replace(object.begin(), object.end(), '/', '\\');
            // The trailing blank keeps the entry apart from TO when AppendLinkCommands strips the
            // line ends.
            out.push_back("\"" + object + "\" ");
        }
        out.push_back(line);
    }
    std::string joined;
    for (const std::string &line : out) joined += line + "\n";
    return WriteTextFileCrLf(path, joined);
}

bool CMainFrame::LinkStage(const std::string &projectFolder, const std::string &toolFolder,
                           const std::string &outputNameTag, const std::string &listingPath, std::string *outputName) {
    LogOutput(kLevelProgress, "linking ...");
    const std::string tools = ToolFolderFrom(projectFolder, toolFolder);
    if (tools.empty()) return false;
    std::string arguments = StrFormat("\"%s\"", JoinPath(tools, "jv51.lib").c_str());
    std::string name;
    bool appended = objectsBesideSources ? AppendLinkFile(projectFolder, arguments, &name)
                                         : AppendLinkFileInObjectFolder(projectFolder, arguments, &name);
    if (!appended) {
        LogOutput(kLevelProgress, "lnp file error ...");
        return false;
    }
    if (!RunToolProcess(toolFolder, "jvFen", "", arguments, projectFolder) || errorCount != 0) return false;
    if (name != kOutputStandIn) {
        std::string moduleFolder = objectsBesideSources ? projectFolder : ObjectFolderPath(projectFolder);
        std::string mapFolder = objectsBesideSources ? projectFolder : JoinPath(projectFolder, listingPath);
        // In the object-folder form the module is named by the project's tag, while the map takes
        // the link file's name in both forms.
        std::string targetName = objectsBesideSources ? name : outputNameTag;
        std::string module = platform::ResolveCaseBlind(JoinPath(moduleFolder, kOutputStandIn));
        std::string map = platform::ResolveCaseBlind(JoinPath(mapFolder, std::string(kOutputStandIn) + ".M51"));
        bool copied = CopyFileReplacing(module, JoinPath(moduleFolder, targetName)) &&
                      CopyFileReplacing(map, JoinPath(mapFolder, name + ".M51"));
        DeleteFileForced(module);
        DeleteFileForced(map);
        if (!copied) {
            LogOutput(kLevelProgress, "output file error ...");
            return false;
        }
    }
    if (outputName) *outputName = name;
    return true;
}

} // namespace touchtool
