// Parameter files as users bring them from Windows or edit them with Windows and DOS tools:
// each loads with the entries Windows reads from it, and after the user changes one entry it
// saves and reloads with nothing else lost or changed, in its own encoding and line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/param_file.h"
#include "tests/support/windows_param_files.h"

namespace {

using testsupport::ParamEntry;

void ExpectEntries(const CDriveParamList& list, const std::vector<DriveParam>& expected) {
    ASSERT_EQ(list.size(), expected.size());
    auto it = list.begin();
    for (const DriveParam& e : expected) {
        EXPECT_EQ(it->productName, e.productName);
        EXPECT_EQ(it->modelName, e.modelName);
        EXPECT_EQ(it->atapi, e.atapi);
        EXPECT_EQ(it->typeCodeEnable, e.typeCodeEnable);
        EXPECT_EQ(it->typeCodeOffset, e.typeCodeOffset);
        ++it;
    }
}

TEST(WindowsFiles, LoadEditSaveReload) {
    testsupport::SimMachineScope machine("");  // files are opened through the Windows services
    testsupport::TempDir dir;
    const std::string path = dir.File("params.ini");
    for (const testsupport::WindowsParamFile& row : testsupport::WindowsParamFiles()) {
        SCOPED_TRACE(row.what);
        WriteText(path, row.before);
        CParamFile file(path);
        CDriveParamList list;
        file.Load(list);
        ASSERT_NO_FATAL_FAILURE(ExpectEntries(list, row.loaded));

        list.back().typeCodeOffset = 0x8004;
        ASSERT_TRUE(file.Save(list));
        EXPECT_EQ(ReadText(path), row.after);
        CDriveParamList reloaded;
        CParamFile(path).Load(reloaded);
        std::vector<DriveParam> edited = row.loaded;
        edited.back().typeCodeOffset = 0x8004;
        ExpectEntries(reloaded, edited);
        EXPECT_EQ(FilesIn(dir.path()), 1u);
    }
}

// Windows lists both sections and reads both from the first. The file cannot hold the two
// as two sections, so the program saves once the user has dropped one.
TEST(WindowsFiles, SectionsDifferingInCaseSaveOnceOneIsGone) {
    testsupport::SimMachineScope machine("");  // files are opened through the Windows services
    testsupport::TempDir dir;
    const std::string path = dir.File("params.ini");
    const std::string before = "[NXB-A]\nATAPI=FALSE\n[nxb-a]\nATAPI=TRUE\n";
    WriteText(path, before);
    CParamFile file(path);
    CDriveParamList list;
    file.Load(list);
    ASSERT_NO_FATAL_FAILURE(
        ExpectEntries(list, {ParamEntry("NXB-A", "", 0), ParamEntry("nxb-a", "", 0)}));

    EXPECT_FALSE(file.Save(list));
    EXPECT_EQ(file.GetStatus(), 5);
    EXPECT_EQ(ReadText(path), before);

    list.pop_back();
    EXPECT_TRUE(file.Save(list));
    EXPECT_EQ(ReadText(path), "[NXB-A]\nATAPI=FALSE\nTC_ENABLE=TRUE\nTC_OFFSET=4\n");
}

// Shift-JIS names that differ in a second byte that looks like a letter are two sections;
// letters of their own are still matched without regard to case.
TEST(WindowsFiles, ShiftJisNamesClashOnlyWhereWindowsMergesThem) {
    testsupport::SimMachineScope machine("");  // files are opened through the Windows services
    testsupport::TempDir dir;
    CParamFile file(dir.File("params.ini"));
    EXPECT_TRUE(file.Save({ParamEntry("\x83\x41", ""), ParamEntry("\x83\x61", "")}));
    EXPECT_FALSE(file.Save({ParamEntry("\x83\x41x", ""), ParamEntry("\x83\x41X", "")}));
}

}  // namespace
