// CBurnFileMaker::WriteMakePackage: the folder beside the project that lets the outside make
// program rebuild the project and its burn file without the IDE.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "chipdb/file_utils.h"
#include "chipdb/ini_file.h"
#include "chipdb/text_format.h"
#include "chipdb/xml_reader.h"
#include "emulink/burn_file.h"
#include "emulink/burn_maker.h"
#include "emulink/driver_records.h"
#include "paths.h"
#include "user_folders.h"

namespace {

// The package's settings file, which the outside make program reads (and which names it): the
// up-to-date check reads the file the package writes, so an unchanged project is found up to date.
constexpr const char *kPackageSettings = "Dorrin.xml";
// The outside program and its files, copied from the driver's chip-data folder.
constexpr const char *kPackageFiles[] = {"Dorrin.exe", "Dorrin.tic", "01.bmp"};

std::string ChildText(CXmlReader &r, const char *name) {
    r.ClearPath();
    r.PushPath(name);
    std::string text;
    r.GetText(text);
    return text;
}

} // namespace

int CBurnFileMaker::WriteMakePackage() {
    if (!makePackage) return kPackageSwitchedOff;
    DRIVER_RECORDS &ctx = *records_;
    const std::string name = GetFileTitleOfPath(ctx.files.projectFileName, false);
    packageBatchPath = ".\\_Make_" + name + "\\run.bat";
    std::string projectFolder = platform::NormalizeSeparators(ctx.files.projectFolder);
    if (!projectFolder.empty() && projectFolder.back() != '/') projectFolder += '/';
    const std::string folder = projectFolder + "_Make_" + name;
    packageFolder = folder;
    packageFault.clear();
    // The package's folders are the user's as the project's are: made with the user's umask.
    const std::string optionFolder = folder + "/" + kOptionFileFolder;
    std::vector<std::string> newFolders; // the folders this run makes, outermost first
    for (const std::string &f : {folder, folder + "/tin", optionFolder.substr(0, optionFolder.size() - 1)})
        if (!platform::PathExists(f)) newFolders.push_back(f);
    if (!platform::MakeFolders(folder, platform::kUserFolderMode)) return kPackageNoFolder;

    std::string driverFolder = ctx.folder.folder;
    if (!driverFolder.empty() && driverFolder.back() == '/') driverFolder.pop_back();
    const std::string dllFolder = driverFolder + "/";
    // The chip's option file goes into the package under the chip's name.
    const std::string chipOptionFile = optionFolder + ctx.selection.name + kOptionFileExtension;
    CXmlReader settings;
    if (settings.Load(folder + "/" + kPackageSettings) == XML_LOADED &&
        ChildText(settings, "ProjectFileName") == ctx.files.projectFileName &&
        ChildText(settings, "ChipName") == ctx.selection.name && ChildText(settings, "DllName") == ctx.folder.name &&
        ChildText(settings, "OutFileName") == ctx.files.outFileName &&
        ChildText(settings, "OutFolderName") == ctx.files.outFolderName &&
        ChildText(settings, "DllFolderPath") == dllFolder && platform::PathExists(folder + "/" + kAppCheckFile) &&
        ReadAppCheckVersion(folder) >= ReadAppCheckVersion(ctx.folder.folder) && platform::PathExists(chipOptionFile))
        return kPackageUpToDate;

    // The settings file goes last: it is what a later call finds the package up to date by, so a
    // package that stopped half-way is written again. A run that stops removes the files and
    // folders it made: no package cut short is left behind; files that were there before stay,
    // each whole.
    bool whole = true;
    std::vector<std::string> made;
    auto noteNew = [&](const std::string &file) {
        if (!platform::PathExists(file)) made.push_back(file);
    };
    auto copy = [&](const std::string &source, const std::string &target) {
        if (!whole) return;
        noteNew(target);
        whole = CopyWholeFile(source, target, false, &packageFault);
    };
    for (const char *file : kPackageFiles) copy(ctx.folder.ChipDataPath() + file, folder + "/" + file);
    // What the up-to-date check looks for: the driver's version file and the chip's option file.
    copy(ctx.folder.folder + kAppCheckFile, folder + "/" + kAppCheckFile);
    if (whole && !platform::MakeFolders(optionFolder, platform::kUserFolderMode)) {
        whole = false;
        packageFault = optionFolder + " cannot be made: " + std::strerror(errno);
    }
    copy(ctx.folder.OptionFilePath(ctx.selection.chip->curChip.OptionFileName()), chipOptionFile);
    auto write = [&](const std::string &file, const std::string &text) {
        std::string why;
        if (!whole) return;
        noteNew(file);
        if (WriteWholeFile(file, text, &why)) return;
        whole = false;
        packageFault = file + " cannot be written: " + why;
    };
    write(folder + "/run.bat", "\".\\_Make_" + name + "\\Dorrin.exe\"\r\n");
    std::string xml = "<?xml version=\"1.0\"  encoding=\"UTF-8\"?>\r\n<Dorrin>\r\n";
    auto element = [&](const char *tag, const std::string &value) {
        xml += std::string("\t<") + tag + ">" + XmlEscaped(value) + "</" + tag + ">\r\n";
    };
    element("ProjectFileName", ctx.files.projectFileName);
    element("ChipName", ctx.selection.name);
    element("DllName", ctx.folder.name);
    element("OutFileName", ctx.files.outFileName);
    element("OutFolderName", ctx.files.outFolderName);
    element("DllFolderPath", dllFolder);
    element("SkipSaveAll", ctx.work.skipSaveAll ? "1" : "0");
    xml += "</Dorrin>\r\n";
    write(folder + "/" + kPackageSettings, xml);
    if (whole) return kPackageWritten;
    for (const std::string &file : made) ::unlink(file.c_str());
    for (auto f = newFolders.rbegin(); f != newFolders.rend(); ++f) ::rmdir(f->c_str());
    return kPackageNotWritten;
}

std::string CBurnFileMaker::PackageFaultText() const {
    return FormatChecked(
        records_->folder.MessageTextOr("MakePackageIncomplete", "The make package %s is not complete: %s"),
        {packageFolder, packageFault});
}
