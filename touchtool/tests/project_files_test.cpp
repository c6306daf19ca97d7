// Project folder files: finding and extending the IDE project, copying module files, the state
// text in the project settings file, the build log, and unpacking zip archives (refusing entries
// that would land outside the folder).
#include "core/main_frame.h"
#include "core/project_files.h"
#include "core/zip_archive.h"
#include "paths.h"
#include "tests/test_support.h"
#include "tool_runner.h"

#include <sys/stat.h>

#include <ctime>

namespace touchtool {
namespace {

using test::TempFolder;
using test::WriteFile;

// `frame` is built from the other members, and members are constructed in the order of their
// declaration, so it has to stay last.
class ProjectFiles : public ::testing::Test {
  protected:
    TempFolder dir;
    CChipInfo info;
    CTextTable texts;
    test::RecordingUi ui;
    CMainFrame frame{info, texts, ui, dir.path()};
};

TEST_F(ProjectFiles, FindIdeProjectTakesTheFirstProjectFile) {
    // b.lmproj is written first, yet a.lmproj is found: the order is that of the names, not of
    // creation.
    WriteFile(dir / "P/b.lmproj", "<Project/>");
    WriteFile(dir / "P/a.lmproj", "<Project/>");
    WriteFile(dir / "P/a.lmprojx", "<Project/>");
    std::string path;
    ASSERT_TRUE(frame.FindIdeProject(dir / "P", path));
    EXPECT_EQ(path, dir / "P/a.lmproj");
    ::mkdir((dir / "Q").c_str(), 0700);
    ::mkdir((dir / "Q/a.lmproj").c_str(), 0700); // the first match is a folder
    WriteFile(dir / "Q/b.lmproj", "<Project/>");
    // The folder a.lmproj sorts before the real project b.lmproj. The search takes the first match
    // and fails on it, without going on to the next one.
    EXPECT_FALSE(frame.FindIdeProject(dir / "Q", path));
    EXPECT_FALSE(frame.FindIdeProject(dir / "none", path));
    // One notice for each of the two failed searches and none for the successful one, so the
    // caller need not report the failure again.
    ASSERT_EQ(ui.notices.size(), 2u);
    EXPECT_EQ(ui.notices[0].text, ".lmproj file missing!");
}

TEST_F(ProjectFiles, AddProjectFileAppendsToTheFirstGroupOfADepthFirstWalk) {
    // The `Files` inside `Group` comes first in document order but lies deeper than the one with
    // id 2. A search level by level would pick the other, and the new entry would land in the
    // wrong group.
    const std::string project = "<?xml version=\"1.0\"?>\n<Project><Target><Group><Files><File/></Files></Group>"
                                "<Files id=\"2\"/></Target></Project>\n";
    WriteFile(dir / "p.lmproj", project);
    // The number goes into FileType and the path is the name with `.\` in front, so the file is
    // expected beside the project. Saving lays the whole document out anew, four spaces a level,
    // which is why the one-line input comes back indented.
    ASSERT_EQ(AddProjectFile(dir / "p.lmproj", "Files", "File", "iic.c", 1), ProjectFileAdd::Added);
    EXPECT_EQ(test::ReadFile(dir / "p.lmproj"),
              "<?xml version=\"1.0\"?>\n<Project>\n    <Target>\n        <Group>\n            <Files>\n"
              "                <File/>\n                <File>\n                    <FileName>iic.c</FileName>\n"
              "                    <FileType>1</FileType>\n                    <FilePath>.\\iic.c</FilePath>\n"
              "                </File>\n            </Files>\n        </Group>\n        <Files id=\"2\"/>\n"
              "    </Target>\n</Project>\n");
    struct Case {
        const char *name;
        const char *text;
        ProjectFileAdd result;
        unsigned long fileLimit; // bytes a file may hold while the entry is added (0: no limit)
    } refused[] = {{"root not Project", "<Workspace><Files/></Workspace>", ProjectFileAdd::RootNotProject, 0},
                   {"no group", "<Project><Target/></Project>", ProjectFileAdd::NoGroup, 0},
                   {"not XML", "<Project><Files>", ProjectFileAdd::NotLoaded, 0},
                   // A full disk (the file-size limit stands for it): the failed save is told apart
                   // from a missing group, and the project stays whole.
                   {"no room", "<Project><Files/></Project>", ProjectFileAdd::NotWritten, 16}};
    // `result` starts as Added, a value none of these cases expects, and the file is written
    // afresh each time, so a case cannot pass on what the one before it left behind.
    for (const Case &c : refused) {
        WriteFile(dir / "q.lmproj", c.text);
        ProjectFileAdd result = ProjectFileAdd::Added;
        if (c.fileLimit != 0) {
            // The limit holds only to the end of this block. The project is written before it and
            // read back after it, so AddProjectFile alone runs short of room: 16 bytes do not even
            // hold the 27 of the old text.
            testsupport::InProcessFileLimit full(c.fileLimit);
            result = AddProjectFile(dir / "q.lmproj", "Files", "File", "iic.c", 1);
        } else {
            result = AddProjectFile(dir / "q.lmproj", "Files", "File", "iic.c", 1);
        }
        EXPECT_EQ(result, c.result) << c.name;
        // Whatever the reason for the refusal, the file must still hold its old text byte for
        // byte; a save that emptied it before failing would show here.
        EXPECT_EQ(test::ReadFile(dir / "q.lmproj"), c.text) << c.name;
    }
    // A missing file gives the same result as one that is not XML.
    EXPECT_EQ(AddProjectFile(dir / "missing.lmproj", "Files", "File", "iic.c", 1), ProjectFileAdd::NotLoaded);
}

TEST_F(ProjectFiles, CopyModuleFilesReplacesAndStopsAtASubfolder) {
    WriteFile(dir / "M/iic.c", "new c");
    WriteFile(dir / "M/iic.h", "new h");
    WriteFile(dir / "P/iic.c", "old c");
    // iic.c exists in the target and is overwritten without a question; iic.h is new there.
    EXPECT_TRUE(frame.CopyModuleFiles(dir / "M", dir / "P"));
    EXPECT_EQ(test::ReadFile(dir / "P/iic.c"), "new c");
    EXPECT_EQ(test::ReadFile(dir / "P/iic.h"), "new h");

    WriteFile(dir / "N/a.c", "a");
    ::mkdir((dir / "N/b").c_str(), 0700);
    WriteFile(dir / "N/c.c", "c");
    // Q does not exist yet, so there is nowhere to copy to. The second call has the folder and
    // returns false because of the subfolder b.
    EXPECT_FALSE(frame.CopyModuleFiles(dir / "N", dir / "Q"));
    ::mkdir((dir / "Q").c_str(), 0700);
    EXPECT_FALSE(frame.CopyModuleFiles(dir / "N", dir / "Q"));
    // Names are taken in order: a.c is copied, b is a folder and ends the walk, c.c is never
    // reached. A false result therefore does not mean that the target is unchanged.
    EXPECT_TRUE(IsRegularFile(dir / "Q/a.c"));
    EXPECT_FALSE(IsRegularFile(dir / "Q/c.c")); // the walk stopped at the folder
    ::mkdir((dir / "E").c_str(), 0700);
    EXPECT_FALSE(frame.CopyModuleFiles(dir / "E", dir / "Q")); // nothing to copy
    // An empty source folder name is refused as well, not taken as the current folder.
    EXPECT_FALSE(frame.CopyModuleFiles("", dir / "Q"));
}

TEST_F(ProjectFiles, StateTextGoesToTheObjectsFolderButIsReadOnlyBesideTheSources) {
    CChipType type;
    type.stateText = "[Project Touch state]\nKEY = 2\n";
    // The old file shows that writing replaces the text, and writing it also creates the Objects
    // folder.
    WriteFile(dir / "P/Objects/touch_.tin", "old");
    std::string tin;
    EXPECT_TRUE(WriteStateToTin(type, dir / "P", tin));
    EXPECT_EQ(tin, dir / "P/Objects/touch_.tin");
    // The text has LF alone in memory and CR LF on disk; reading turns it back, as "A\r\nB\r\n"
    // becoming "A\nB\n" shows below.
    EXPECT_EQ(test::ReadFile(dir / "P/Objects/touch_.tin"), "[Project Touch state]\r\nKEY = 2\r\n");
    type.stateText = "kept";
    std::string error;
    // The file just written under Objects is not looked at, and there is none beside the sources
    // yet. A missing file leaves the state text as it was.
    ReadStateFromTin(type, dir / "P", error);
    EXPECT_EQ(type.stateText, "kept");
    WriteFile(dir / "P/touch_.tin", "A\r\nB\r\n");
    ReadStateFromTin(type, dir / "P", error);
    EXPECT_EQ(type.stateText, "A\nB\n");
    // One character above the limit, 4096 in all. The text is refused whole, not cut to fit: the
    // state keeps its former value and the error names the file.
    WriteFile(dir / "P/touch_.tin", std::string(kMaxStateTextLength + 1, 'x'));
    ReadStateFromTin(type, dir / "P", error);
    EXPECT_EQ(type.stateText, "A\nB\n");
    EXPECT_NE(error.find("touch_.tin: longer than 4095 characters"), std::string::npos) << error;
}

TEST_F(ProjectFiles, BuildLogHoldsItsHeadAlone) {
    // tm_mon counts from 0, so 2 is March and the log shows 3/7/2026, month first and without
    // leading zeros. Noon keeps the day clear of midnight, and tm_isdst = -1 lets mktime decide on
    // summer time.
    std::tm date{};
    date.tm_year = 2026 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 7;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    // The argument is the project path without extension, not a folder: ".plg" is added for the
    // log and ".lmproj" for the line inside it. The folder around it must exist, as the last check
    // shows.
    ASSERT_TRUE(WriteBuildLogFile(dir / "P", std::mktime(&date)));
    EXPECT_EQ(test::ReadFile(dir / "P.plg"), "<html>\r\n<body>\r\n<pre>\r\n<h1>Lumara Build Log</h1>\r\n"
                                             "<h2>Project:</h2>\r\n" +
                                                 dir / "P" +
                                                 ".lmproj\r\nProject File Date:  3/7/2026\r\n<h2>Output:</h2>\r\n");
    EXPECT_FALSE(WriteBuildLogFile(dir / "missing/P", std::mktime(&date)));
}

// refusedEntry has '/' even where the archive has '\', since names are converted before they are
// checked and reported.
struct ZipCase {
    const char *name;
    std::vector<test::ZipEntrySpec> entries;
    std::string refusedEntry; // the entry the error names
};

class ZipRefusal : public ::testing::TestWithParam<ZipCase> {};

TEST_P(ZipRefusal, RefusesTheWholeArchiveAndWritesNothing) {
    const ZipCase &c = GetParam();
    TempFolder dir;
    // ok.txt comes first in all the cases, so an unpacker that wrote entries as it met them would
    // leave it behind. The names have to be checked before the first file is written.
    test::WriteZip(dir / "a.zip", c.entries);
    ::mkdir((dir / "out").c_str(), 0700);
    ::mkdir((dir / "out/sub").c_str(), 0700);
    std::string error;
    EXPECT_EQ(ExtractZipArchive(dir / "a.zip", dir / "out/sub", nullptr, error), kZipEntryFailed);
    EXPECT_EQ(error.rfind(dir / "a.zip: " + c.refusedEntry + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("nothing was unpacked"), std::string::npos) << error;
    // Unpacking goes two folders deep so that an entry that climbs can be seen: "../x.txt" would
    // appear in `out`, and a link to "../../x.txt" points into the folder above that. All three
    // levels are counted.
    EXPECT_TRUE(ListFolder(dir / "out/sub", "*").empty());
    EXPECT_EQ(ListFolder(dir / "out", "*").size(), 1u);
    EXPECT_EQ(ListFolder(dir.path(), "*").size(), 2u); // a.zip and out
}

// In "a/../../x.txt" the first ".." only undoes "a" and the second leaves the folder, so looking
// at the start of a name is not enough. The link has a plain name; it is the mode 0120777, a
// symbolic link, that gets it refused, with its target as the content.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipRefusal,
    ::testing::Values(ZipCase{"AbsoluteName", {{"ok.txt", "1"}, {"/tmp/x.txt", "2"}}, "/tmp/x.txt"},
                      ZipCase{"DriveName", {{"ok.txt", "1"}, {"C:\\x.txt", "2"}}, "C:/x.txt"},
                      ZipCase{"ParentFolder", {{"ok.txt", "1"}, {"../x.txt", "2"}}, "../x.txt"},
                      ZipCase{"ParentInside", {{"ok.txt", "1"}, {"a/../../x.txt", "2"}}, "a/../../x.txt"},
                      ZipCase{"BackslashParent", {{"ok.txt", "1"}, {"a\\..\\..\\x.txt", "2"}}, "a/../../x.txt"},
                      ZipCase{"Link", {{"ok.txt", "1"}, {"l", "../../x.txt", 0120777}}, "l"},
                      // A name longer than a kilobyte is read whole, with its length.
                      ZipCase{"LongParentName",
                              {{"ok.txt", "1"}, {"../" + std::string(1500, 'n'), "2"}},
                              "../" + std::string(1500, 'n')}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ZipArchive, UnpacksFoldersModesAndTimes) {
    TempFolder dir;
    // "a..b.txt" has two dots within a name, which is not a parent folder, so it must be unpacked.
    // A search for ".." anywhere in the text would refuse it.
    test::WriteZip(dir / "a.zip", {{"bin/", "", 040755}, {"bin/tool", "#!/bin/sh\n", 0100755}, {"a..b.txt", "x"}});
    ::mkdir((dir / "out").c_str(), 0700);
    std::string error;
    ASSERT_EQ(ExtractZipArchive(dir / "a.zip", dir / "out", nullptr, error), kZipDone) << error;
    struct stat st;
    ASSERT_EQ(::stat((dir / "out/bin/tool").c_str(), &st), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    std::tm stored{};
    stored.tm_year = 2026 - 1900;
    stored.tm_mon = 0;
    stored.tm_mday = 1;
    stored.tm_hour = 12;
    stored.tm_isdst = -1;
    EXPECT_EQ(st.st_mtime, std::mktime(&stored));
    EXPECT_EQ(test::ReadFile(dir / "out/a..b.txt"), "x");
    // A missing archive, an unreadable one and a missing target folder share one result code; only
    // the error text tells them apart.
    EXPECT_EQ(ExtractZipArchive(dir / "missing.zip", dir / "out", nullptr, error), kZipCannotOpen);
    WriteFile(dir / "bad.zip", "not a zip");
    EXPECT_EQ(ExtractZipArchive(dir / "bad.zip", dir / "out", nullptr, error), kZipCannotOpen);
    EXPECT_EQ(error, dir / "bad.zip: the archive cannot be read");
    // A good archive into a folder that is not there names the folder, not the archive.
    EXPECT_EQ(ExtractZipArchive(dir / "a.zip", dir / "nowhere", nullptr, error), kZipCannotOpen);
    EXPECT_EQ(error, dir / "nowhere: the folder does not exist");
}

// A folder whose Linux name holds '\' is that folder, never the folders the name would split into
// (here made beside it as a twin); a name that exists under no such name has '\' as separators,
// found case-blind where the exact name is missing.
TEST(FolderNames, BackslashInAnExistingNameBelongsToIt) {
    TempFolder dir;
    WriteFile(dir / "a/b/twin.txt", "twin");
    WriteFile(dir / "c/d/Touch.LNP", "lnp");
    // One folder whose name is the three characters a, \, b, next to the folder a that holds b.
    const std::string literal = dir.path() + "/a\\b";
    ASSERT_EQ(::mkdir(literal.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((literal + "/Objects").c_str(), 0700), 0);
    ASSERT_TRUE(WriteFileReplacing(literal + "/Objects/touch.lnp", "own")); // WriteFile would split the name

    // `joined` keeps the letters as given; `resolved` has those found on disk. In the first two
    // rows the folder exists under its literal name, so only the '\' in the file name separates.
    // No folder is called "c\d", so the third row splits it into c and d. In the fourth the '\' at
    // the end counts as the one separator, and no second slash is added.
    struct Case {
        std::string folder, name, joined, resolved;
    } cases[] = {
        {literal, "Objects\\touch.lnp", literal + "/Objects/touch.lnp", literal + "/Objects/touch.lnp"},
        {literal, "OBJECTS\\TOUCH.LNP", literal + "/OBJECTS/TOUCH.LNP", literal + "/Objects/touch.lnp"},
        {dir.path() + "/c\\d", "touch.lnp", dir.path() + "/c/d/touch.lnp", dir.path() + "/c/d/Touch.LNP"},
        {dir.path() + "\\C\\D\\", "touch.lnp", dir.path() + "/C/D/touch.lnp", dir.path() + "/c/d/Touch.LNP"},
        {dir.path() + "/a", "b\\twin.txt", dir.path() + "/a/b/twin.txt", dir.path() + "/a/b/twin.txt"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
        EXPECT_EQ(platform::ResolveCaseBlind(JoinPath(c.folder, c.name)), c.resolved) << c.folder << " + " << c.name;
    }
    // A name that ends in '\' is still that folder's name when the folder exists.
    const std::string trailing = dir.path() + "/e\\";
    ASSERT_EQ(::mkdir(trailing.c_str(), 0700), 0);
    // "e\" exists under that very name, so its last character is part of the name and a slash is
    // still needed. "\C\D\" names no such folder: there the last '\' already separates and the
    // text stays unchanged.
    EXPECT_EQ(WithSlash(trailing), trailing + "/");
    EXPECT_EQ(WithSlash(dir.path() + "\\C\\D\\"), dir.path() + "\\C\\D\\");
    EXPECT_EQ(WithSlash(literal), literal + "/");
    ASSERT_TRUE(WriteFileReplacing(WithSlash(trailing) + "own.txt", "own"));
    EXPECT_EQ(test::ReadFile(trailing + "/own.txt"), "own");
    // Objects is in the literal folder and twin.txt in a/b, so the listing shows which of the two
    // was opened.
    ASSERT_EQ(ListFolder(literal, "*").size(), 1u);
    EXPECT_EQ(ListFolder(literal, "*").front().name, "Objects");
    // Objects and its file go along with the folder. Had the name been split, the twin would have
    // been deleted instead, so it is read once more afterwards.
    EXPECT_TRUE(DeleteFolder(literal));
    EXPECT_FALSE(platform::PathExists(literal));
    EXPECT_EQ(test::ReadFile(dir / "a/b/twin.txt"), "twin");
    EXPECT_FALSE(platform::PathExists(dir / "a/b/Objects"));
}

} // namespace
} // namespace touchtool
