/*
 * Edits the XML of an IDE project, carries the chip type's state text to and from a .tin file,
 * writes the head of a build log, and unpacks or copies chip files. The free functions show
 * nothing themselves: the caller learns the outcome from the return value, `error` or `tin`. Among
 * the CMainFrame methods, ExtractChipArchive logs its failure and FindIdeProject shows a notice.
 */
#include "core/project_files.h"

#include "core/checked_format.h"
#include "core/files.h"
#include "core/main_frame.h"
#include "core/zip_archive.h"

#include <tinyxml2.h>

namespace touchtool {

// Depth-first search below `node` for the first element named `name`; each child is compared
// before its own children are searched.
static tinyxml2::XMLElement *FindElement(tinyxml2::XMLElement *node, const std::string &name) {
    for (tinyxml2::XMLElement *child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (name == child->Name()) return child;
        if (tinyxml2::XMLElement *found = FindElement(child, name)) return found;
    }
    return nullptr;
}

// All checks come before the first insertion, and the insertions change only the document in
// memory, so a refusal leaves the file untouched. Existing entries are not compared: a second call
// with the same name adds a second element.
ProjectFileAdd AddProjectFile(const std::string &path, const std::string &group, const std::string &entry,
                              const std::string &fileName, int fileType) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return ProjectFileAdd::NotLoaded;
    if (std::string(doc.RootElement()->Name()) != "Project") return ProjectFileAdd::RootNotProject;
    tinyxml2::XMLElement *groupElement = FindElement(doc.RootElement(), group);
    if (!groupElement) return ProjectFileAdd::NoGroup;
    tinyxml2::XMLElement *item = groupElement->InsertNewChildElement(entry.c_str());
    item->InsertNewChildElement("FileName")->SetText(fileName.c_str());
    item->InsertNewChildElement("FileType")->SetText(fileType);
    item->InsertNewChildElement("FilePath")->SetText((".\\" + fileName).c_str());
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero, which must not reach the file: for "abc" it gives 4
    // and 3 bytes are written.
    return WriteFileReplacing(path, std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)))
               ? ProjectFileAdd::Added
               : ProjectFileAdd::NotWritten;
}

// True with an empty `tin` means that nothing was written, because there is no state text or no
// usable file. Once a file is chosen, `tin` names it even if the write then fails.
bool WriteStateToTin(const CChipType &type, const std::string &folder, std::string &tin) {
    tin.clear();
    if (type.stateText.empty()) return true;
    std::vector<FolderEntry> entries = ListFolder(folder, "*.tin");
    std::string where = folder;
    if (entries.empty()) {
        where = JoinPath(folder, "Objects");
        entries = ListFolder(where, "*.tin");
    }
    // Only the first entry is looked at; when it is a folder or a link, nothing is written.
    if (entries.empty() || entries.front().isFolder || entries.front().isLink) return true;
    tin = JoinPath(where, entries.front().name);
    return WriteTextFileCrLf(tin, type.stateText);
}

void ReadStateFromTin(CChipType &type, const std::string &folder, std::string &error) {
    error.clear();
    std::string path = FirstMatchingFile(folder, "*.tin");
    std::string text;
    // A missing or unreadable file is no error here: the state text stays and `error` remains
    // empty.
    if (path.empty() || !ReadTextFile(path, text)) return;
    if (text.size() > kMaxStateTextLength) {
        error = StrFormat("%s: longer than %d characters; the project state was not taken", path.c_str(),
                          static_cast<int>(kMaxStateTextLength));
        return;
    }
    type.stateText = text;
}

bool WriteBuildLogFile(const std::string &project, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, so 2 prints as 3 and 124 as 2024. The pre and
    // body elements stay open after the output heading.
    std::string text =
        "<html>\n<body>\n<pre>\n<h1>Lumara Build Log</h1>\n<h2>Project:</h2>\n" + project + ".lmproj\n" +
        StrFormat("Project File Date:  %d/%d/%d\n", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900) +
        "<h2>Output:</h2>\n";
    return WriteTextFileCrLf(project + ".plg", text);
}

bool CMainFrame::ExtractChipArchive(const std::string &folder) {
    std::string error;
    int result = ExtractZipArchive(JoinPath(appFolder, kChipArchive), folder, nullptr, error);
    if (result != kZipDone) LogText(kLevelError, error);
    return result == kZipDone;
}

bool CMainFrame::FindIdeProject(const std::string &folder, std::string &path) {
    path = FirstMatchingFile(folder, "*.lmproj");
    if (!path.empty()) return true;
    ui.Notify("LMPROJ_MISSING", ".lmproj file missing!", Text("ID_WIN_TITLE"), NoticeIcon::Warning);
    return false;
}

bool CMainFrame::CopyModuleFiles(const std::string &source, const std::string &target) {
    if (source.empty()) {
        DebugTrace("Module file is empty!");
        return false;
    }
    // Starts false, so an empty source folder counts as a failure. The first folder, link or
    // failed copy ends the loop, and files copied before it stay in the target.
    bool copied = false;
    for (const FolderEntry &e : ListFolder(source, "*")) {
        copied = !e.isFolder && !e.isLink && CopyFileReplacing(JoinPath(source, e.name), JoinPath(target, e.name));
        if (!copied) return false;
    }
    return copied;
}

// An empty library is a success here, so it is tested before CopyModuleFiles, which would return
// false for it. Note the reversed parameter order of the two methods.
bool CMainFrame::CopyChipLibrary(const std::string &target, const std::string &source) {
    return ListFolder(source, "*").empty() || CopyModuleFiles(source, target);
}

bool CMainFrame::WriteBuildLog(const std::string &project) { return WriteBuildLogFile(project, std::time(nullptr)); }

} // namespace touchtool
