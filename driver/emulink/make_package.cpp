// CBurnFileMaker::WriteMakePackage: the folder beside the project that lets the outside make
// program rebuild the project and its burn file without the IDE.
#include <sys/stat.h>
#include <unistd.h>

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

constexpr const char *kPackageSettings = "Dorrin.xml";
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
    const bool newFolder = !platform::PathExists(folder);
    if (!platform::MakeFolders(folder)) return kPackageNoFolder;

    std::string driverFolder = ctx.folder.folder;
    if (!driverFolder.empty() && driverFolder.back() == '/') driverFolder.pop_back();
    const std::string dllFolder = driverFolder + "/";
    CXmlReader settings;
    if (settings.Load(folder + "/" + kPackageSettings) == XML_LOADED &&
        ChildText(settings, "ProjectFileName") == ctx.files.projectFileName &&
        ChildText(settings, "ChipName") == ctx.selection.name && ChildText(settings, "DllName") == ctx.folder.name &&
        ChildText(settings, "OutFileName") == ctx.files.outFileName &&
        ChildText(settings, "OutFolderName") == ctx.files.outFolderName &&
        ChildText(settings, "DllFolderPath") == dllFolder && platform::PathExists(folder + "/appCheck") &&
        ReadAppCheckVersion(folder) >= ReadAppCheckVersion(ctx.folder.folder) &&
        platform::PathExists(folder + "/tin/Option/" + ctx.selection.name + ".tin"))
        return kPackageUpToDate;

    // The settings file goes last: it is what a later call finds the package up to date by, so a
    // package that stopped half-way is written again. A run that stops removes the files it made
    // (and the folder, when it made it): no package cut short is left behind; files that were
    // there before stay, each whole.
    bool whole = true;
    std::vector<std::string> made;
    auto noteNew = [&](const std::string &file) {
        if (!platform::PathExists(file)) made.push_back(file);
    };
    for (const char *file : kPackageFiles) {
        if (!whole) break;
        noteNew(folder + "/" + file);
        whole = CopyWholeFile(ctx.folder.ChipDataPath() + file, folder + "/" + file, false, &packageFault);
    }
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
    if (newFolder) ::rmdir(folder.c_str());
    return kPackageNotWritten;
}

std::string CBurnFileMaker::PackageFaultText() const {
    return FormatChecked(
        records_->folder.MessageTextOr("MakePackageIncomplete", "The make package %s is not complete: %s"),
        {packageFolder, packageFault});
}
