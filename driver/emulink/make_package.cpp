// CBurnFileMaker::WriteMakePackage: the folder beside the project that lets the outside make
// program rebuild the project and its burn file without the IDE.
#include <sys/stat.h>

#include "chipdb/file_utils.h"
#include "chipdb/ini_file.h"
#include "chipdb/xml_reader.h"
#include "context/jorv_info.h"
#include "emulink/burn_file.h"
#include "emulink/burn_maker.h"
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
    CJorvInfo &ctx = *context_;
    const std::string name = GetFileTitleOfPath(ctx.m_strProjectFileName, false);
    packageBatchPath = ".\\_Make_" + name + "\\run.bat";
    std::string projectFolder = platform::NormalizeSeparators(ctx.m_strProjectFolder);
    if (!projectFolder.empty() && projectFolder.back() != '/') projectFolder += '/';
    const std::string folder = projectFolder + "_Make_" + name;
    if (!platform::MakeFolders(folder)) return kPackageNoFolder;

    std::string driverFolder = ctx.Folder().folder;
    if (!driverFolder.empty() && driverFolder.back() == '/') driverFolder.pop_back();
    const std::string dllFolder = driverFolder + "/";
    CXmlReader settings;
    if (settings.Load(folder + "/" + kPackageSettings) == XML_LOADED &&
        ChildText(settings, "ProjectFileName") == ctx.m_strProjectFileName &&
        ChildText(settings, "ChipName") == ctx.Selection().name &&
        ChildText(settings, "DllName") == ctx.Folder().name &&
        ChildText(settings, "OutFileName") == ctx.m_strOutFileName &&
        ChildText(settings, "OutFolderName") == ctx.m_strOutFolderName &&
        ChildText(settings, "DllFolderPath") == dllFolder && platform::PathExists(folder + "/appCheck") &&
        ReadAppCheckVersion(folder) >= ReadAppCheckVersion(ctx.Folder().folder) &&
        platform::PathExists(folder + "/tin/Option/" + ctx.Selection().name + ".tin"))
        return kPackageUpToDate;

    WriteWholeFile(folder + "/run.bat", "\".\\_Make_" + name + "\\Dorrin.exe\"\r\n");
    std::string xml = "<?xml version=\"1.0\"  encoding=\"UTF-8\"?>\r\n<Dorrin>\r\n";
    auto element = [&](const char *tag, const std::string &value) {
        xml += std::string("\t<") + tag + ">" + XmlEscaped(value) + "</" + tag + ">\r\n";
    };
    element("ProjectFileName", ctx.m_strProjectFileName);
    element("ChipName", ctx.Selection().name);
    element("DllName", ctx.Folder().name);
    element("OutFileName", ctx.m_strOutFileName);
    element("OutFolderName", ctx.m_strOutFolderName);
    element("DllFolderPath", dllFolder);
    element("SkipSaveAll", ctx.m_bSkipSaveAll ? "1" : "0");
    xml += "</Dorrin>\r\n";
    WriteWholeFile(folder + "/" + kPackageSettings, xml);
    for (const char *file : kPackageFiles) CopyWholeFile(ctx.ChipDataPath() + file, folder + "/" + file, false);
    return kPackageWritten;
}
