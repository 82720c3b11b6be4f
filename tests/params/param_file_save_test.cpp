/*
 * Checks what CParamFile::Save writes. Each entry is written as a bracketed section followed by
 * MODELNAME (left out when it is empty), ATAPI and TC_ENABLE as TRUE/FALSE, and TC_OFFSET in hex
 * digits with no prefix. A new file gets CR LF line ends. An existing file keeps its line ends and
 * the text before its first section, while sections missing from the list are dropped. The Entry,
 * Same and ExpectSameLists helpers, together with the fixture's Reload, compare a reloaded list
 * field by field with the saved one. Names the file cannot hold are refused with status 5, and a
 * failure partway through leaves the old file whole with no draft left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "params/param_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/text_files.h"

namespace {

DriveParam Entry(const char* product, const char* model, uint32_t offset = 4, int atapi = 1,
                 int typeCodeEnable = 1) {
    DriveParam p;
    p.productName = product;
    p.modelName = model;
    p.typeCodeOffset = offset;
    p.atapi = atapi;
    p.typeCodeEnable = typeCodeEnable;
    return p;
}

// Compares the five fields that Save writes and Load reads back.
bool Same(const DriveParam& a, const DriveParam& b) {
    return a.productName == b.productName && a.modelName == b.modelName &&
           a.typeCodeOffset == b.typeCodeOffset && a.atapi == b.atapi &&
           a.typeCodeEnable == b.typeCodeEnable;
}

void ExpectSameLists(const CDriveParamList& a, const CDriveParamList& b) {
    // The sizes are asserted equal first, so advancing x together with y never runs past the end
    // of a.
    ASSERT_EQ(a.size(), b.size());
    auto x = a.begin();
    for (auto y = b.begin(); y != b.end(); ++x, ++y) {
        EXPECT_TRUE(Same(*x, *y)) << x->productName << " / " << y->productName;
    }
}

class ParamFileSave : public ::testing::Test {
  protected:
    std::string Path() const { return m_dir.File("params.ini"); }
    // A fresh CParamFile reads only what is on disk, not anything held by the object that saved.
    CDriveParamList Reload() const {
        CParamFile file(Path());
        CDriveParamList list;
        file.Load(list);
        return list;
    }

    testsupport::TempDir m_dir;
    testsupport::SimMachineScope m_machine{""};  // saving flushes through the file services
};

// A new file has CR LF line ends, as Windows writes them.
TEST_F(ParamFileSave, WritesEachEntryAsFiveLines) {
    CParamFile file(Path());
    EXPECT_TRUE(file.Save(
        {Entry("NXB-A", "CD-R/RW KP2140A"), Entry("NXB-B", "CD-R/RW KP318S", 0x8004, 0, 0)}));
    // Offset 0x8004 is written as "8004" and 4 as "4".
    EXPECT_EQ(file.GetStatus(), 0);
    EXPECT_EQ(ReadText(Path()),
              "[NXB-A]\r\nMODELNAME=CD-R/RW KP2140A\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\n"
              "TC_OFFSET=4\r\n"
              "[NXB-B]\r\nMODELNAME=CD-R/RW KP318S\r\nATAPI=FALSE\r\nTC_ENABLE=FALSE\r\n"
              "TC_OFFSET=8004\r\n");
}

TEST_F(ParamFileSave, ReplacesTheFileByTheListInListOrder) {
    WriteText(Path(),
              "; kept: not part of any section\n"
              "[A]\nMODELNAME=old\nSPEED=4\n"
              "[Hand-added]\nMODELNAME=x\n"
              "[B]\nMODELNAME=b\n");
    // The list order (B before A) differs from the file order, and "Hand-added" is not in the
    // list.
    const CDriveParamList list = {Entry("B", "b", 0x20004, 0, 1), Entry("A", "a")};
    CParamFile file(Path());
    EXPECT_TRUE(file.Save(list));
    ExpectSameLists(Reload(), list);
    // The leading comment survives, "Hand-added" and A's SPEED key are gone, the sections follow
    // the list order, and the file's LF line ends are kept.
    EXPECT_EQ(ReadText(Path()),
              "; kept: not part of any section\n"
              "[B]\nMODELNAME=b\nATAPI=FALSE\nTC_ENABLE=TRUE\nTC_OFFSET=20004\n"
              "[A]\nMODELNAME=a\nATAPI=TRUE\nTC_ENABLE=TRUE\nTC_OFFSET=4\n");
    EXPECT_EQ(FilesIn(m_dir.path()), 1u);
}

TEST_F(ParamFileSave, UnchangedListRoundTrips) {
    const CDriveParamList list = {Entry("NXB-A", "CD-R/RW KP2140A"),
                                  Entry("NXB-B", "DVD/CDRW KP5470", 0x8004, 1, 0),
                                  Entry("NXB-C", "CD-R/RW KP2160S", 0x4, 0, 1)};
    CParamFile(Path()).Save(list);
    const CDriveParamList loaded = Reload();
    ExpectSameLists(loaded, list);
    const std::string text = ReadText(Path());
    // Saving the reloaded list must reproduce the same bytes, so nothing drifts over repeated
    // load/save cycles.
    CParamFile(Path()).Save(loaded);
    EXPECT_EQ(ReadText(Path()), text);
}

TEST_F(ParamFileSave, EmptyModelNameIsLeftOutAndReadsBackEmpty) {
    CParamFile file(Path());
    EXPECT_TRUE(file.Save({Entry("Any", "")}));
    // There is no MODELNAME line at all, and the reload below still gives an empty model name.
    EXPECT_EQ(ReadText(Path()), "[Any]\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\nTC_OFFSET=4\r\n");
    ExpectSameLists(Reload(), {Entry("Any", "")});
}

TEST_F(ParamFileSave, EmptyListLeavesNoSections) {
    WriteText(Path(), "[A]\nMODELNAME=a\n[B]\nMODELNAME=b\n");
    CParamFile file(Path());
    EXPECT_TRUE(file.Save({}));
    EXPECT_TRUE(Reload().empty());
    // The file stays in place but holds zero bytes.
    EXPECT_EQ(ReadText(Path()), "");

    // With no file there is nothing to empty, and no file is made.
    testsupport::TempDir other;
    CParamFile none(other.File("none.ini"));
    EXPECT_TRUE(none.Save({}));
    EXPECT_EQ(FilesIn(other.path()), 0u);
}

// Save keeps the line ends of a file whose every line is in a section through a section of
// its own while it replaces them; sections of that name are saved or dropped like any other.
TEST_F(ParamFileSave, SectionsNamedLikeTheSavesOwnAreLikeAnyOther) {
    WriteText(Path(), "[CDRWUPDATE]\nKEEP=0\n[cdrwupdate~]\nX=1\n");
    CParamFile file(Path());
    // Both old sections are removed and "cdrwupdate" is written fresh with the LF line ends of the
    // file it replaced, so KEEP=0 is lost.
    EXPECT_TRUE(file.Save({Entry("cdrwupdate", "a")}));
    EXPECT_EQ(ReadText(Path()),
              "[cdrwupdate]\nMODELNAME=a\nATAPI=TRUE\nTC_ENABLE=TRUE\nTC_OFFSET=4\n");
}

TEST_F(ParamFileSave, ModelNamesTheFormatWouldAlterAreQuotedAndReadBackExactly) {
    // The list covers leading and trailing blanks, quote characters, '=', ';', brackets, form
    // feed, vertical tab and 0x1a. Each one must reload exactly.
    const char* models[] = {" KP2140A", "KP2140A ", "  ",   "\"KP\"", "'KP'",   "\"",
                            "a=b",      ";KP",      "[KP]", "K\"P",   "\fKP\v", "KP\x1a"};
    CDriveParamList list;
    int n = 0;
    for (const char* model : models) {
        list.push_back(Entry(("E" + std::to_string(n++)).c_str(), model));
    }
    CParamFile file(Path());
    EXPECT_TRUE(file.Save(list));
    ExpectSameLists(Reload(), list);
}

TEST_F(ParamFileSave, RefusesWhatTheFileCannotHoldAndKeepsTheOldFile) {
    struct Case {
        const char* what;
        DriveParam bad;
    };
    // The bad entry sits between two valid ones, so refusing it also means the valid entry before
    // it was never written.
    const Case cases[] = {
        {"line break in a model name", Entry("B", "KP\n[C]")},
        {"line break in a product name", Entry("B\nMODELNAME=x", "KP")},
        {"blank before a product name", Entry(" B", "KP")},
        {"blank after a product name", Entry("B ", "KP")},
        {"end-of-file mark after a product name", Entry("B\x1a", "KP")},
        {"empty product name", Entry("", "KP")},
        {"product name differing only in case", Entry("nxb-a", "KP")},
    };
    const std::string before = "[Old]\nMODELNAME=kept\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(Path(), before);
        CParamFile file(Path());
        // "nxb-a" clashes with "NXB-A" because section names are matched without regard to case.
        EXPECT_FALSE(file.Save({Entry("NXB-A", "a"), c.bad, Entry("NXB-C", "c")}));
        EXPECT_EQ(file.GetStatus(), 5);
        EXPECT_EQ(ReadText(Path()), before);
        EXPECT_EQ(FilesIn(m_dir.path()), 1u);
    }
}

TEST_F(ParamFileSave, FailureInTheMiddleLeavesTheOldFileWhole) {
    const std::string before = "[Old]\nMODELNAME=kept\n";
    WriteText(Path(), before);
    CDriveParamList list;
    // Eight entries make a file larger than the 300-byte limit below, so the save fails only after
    // some entries were written.
    for (int i = 0; i < 8; ++i) {
        list.push_back(Entry(("NXB-" + std::to_string(i)).c_str(), "CD-R/RW KP2140A"));
    }
    // Let no file grow past 300 bytes, as on a full disk: the first entries fit, later ones
    // do not.
    CParamFile file(Path());
    bool saved_ok;
    {
        testsupport::FileSizeLimit full(300);
        saved_ok = file.Save(list);
    }

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(file.GetStatus(), 5);
    EXPECT_EQ(ReadText(Path()), before);
    EXPECT_EQ(FilesIn(m_dir.path()), 1u);
    // Afterwards the same save succeeds.
    EXPECT_TRUE(file.Save(list));
    ExpectSameLists(Reload(), list);
}

TEST_F(ParamFileSave, WriteEntryAttemptsEveryKeyAfterAFailure) {
    CParamFile file(Path());
    // WriteEntry writes into the file itself: the bad model name fails and sets status 5, yet the
    // ATAPI, TC_ENABLE and TC_OFFSET lines that follow are still written.
    EXPECT_FALSE(file.WriteEntry(Entry("A", "bad\nmodel", 0x20004, 0, 1)));
    EXPECT_EQ(file.GetStatus(), 5);
    EXPECT_EQ(ReadText(Path()), "[A]\r\nATAPI=FALSE\r\nTC_ENABLE=TRUE\r\nTC_OFFSET=20004\r\n");
}

TEST_F(ParamFileSave, DeleteAllSectionsEmptiesTheFile) {
    WriteText(Path(), "[A]\nK=1\n[B]\nK=2\n[a]\nK=3\n");
    CParamFile file(Path());
    // DeleteAllSections returns 0 and leaves the file empty, with "A" and "a" both removed.
    EXPECT_EQ(file.DeleteAllSections(), 0);
    EXPECT_EQ(ReadText(Path()), "");
}

}  // namespace
