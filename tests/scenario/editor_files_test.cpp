// The editor and the file it edits: what it refuses to open, where it will not save, another
// program's change since the file was read, and a request to stop with unsaved entries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "framework/stop_request.h"
#include "tests/scenario/editor_rig.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

CString Message(UINT id, const std::string& path) {
    return FormatText(Str(id).c_str(), path.c_str());
}

// Adds an entry with the edit dialog's presets.
void AddPresetEntry(EditorRig& rig) {
    rig.user.Click(IDC_PARAM_ADD);
    rig.user.Enter();
}

// Close, and Yes to saving.
void CloseAndSave(EditorRig& rig) {
    rig.user.Click(IDOK);
    ASSERT_TRUE(rig.user.BoxOpen());
    ASSERT_EQ(rig.user.Box().message, Str(IDS_CONFIRM_SAVE));
    rig.user.Answer(IDYES);
}

TEST(EditorFiles, WhatIsNotAParameterFileIsNeverEdited) {
    World world;
    const std::string image = world.AddImage({"FW.BIN"});
    const std::string before = EditorRig::Text(image);
    EditorRig rig(world, nullptr, "FW.BIN");
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message, Message(IDS_NOT_PARAM_FILE, image));
    rig.user.Answer(IDOK);
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.user.Result(), IDCANCEL);
    EXPECT_EQ(EditorRig::Text(image), before);
}

TEST(EditorFiles, LinkThatLeadsNowhereIsToldAtLoadAndAtSave) {
    World world;
    const std::string link = world.dir.File("drives.ini");
    fs::create_symlink(world.dir.File("gone.ini"), link);
    EditorRig rig(world, nullptr);
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message, Message(IDS_PARAM_LINK_BROKEN, link));
    rig.user.Answer(IDOK);
    EXPECT_TRUE(rig.Names().empty());

    AddPresetEntry(rig);
    ASSERT_NO_FATAL_FAILURE(CloseAndSave(rig));
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message, Message(IDS_SAVE_FAILED, link));
    rig.user.Answer(IDOK);
    EXPECT_FALSE(rig.user.Finished());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(world.dir.File("gone.ini")));
}

TEST(EditorFiles, ReadOnlyFileIsNotSavedAndTheEditorStays) {
    World world;
    EditorRig rig(world, kThreeSections);
    chmod(rig.path.c_str(), 0444);
    AddPresetEntry(rig);
    ASSERT_NO_FATAL_FAILURE(CloseAndSave(rig));
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message, Message(IDS_SAVE_FAILED, rig.path));
    rig.user.Answer(IDOK);
    EXPECT_FALSE(rig.user.Finished());
    EXPECT_EQ(rig.FileText(), kThreeSections);
    EXPECT_EQ(rig.Names().size(), 4u);
}

// Another editor saved since this one read the file: overwriting that is asked, No is the
// default and Esc's answer.
TEST(EditorFiles, AnotherSaveSinceLoadingIsOverwrittenOnlyWhenTheUserSaysSo) {
    World world;
    EditorRig rig(world, kThreeSections);
    DriveParam other;
    other.productName = "NXB-OTHER";
    other.modelName = "CD-R/RW KP0000";
    ASSERT_TRUE(CParamFile(rig.path).Save({other}));
    const std::string theirs = rig.FileText();

    AddPresetEntry(rig);
    for (const bool escape : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(CloseAndSave(rig));
        ASSERT_TRUE(rig.user.BoxOpen());
        EXPECT_EQ(rig.user.Box().message, Message(IDS_CHANGED_ON_DISK, rig.path));
        if (escape) {
            rig.user.Escape();
        } else {
            rig.user.Enter();  // the default answer
        }
        EXPECT_FALSE(rig.user.Finished());
        EXPECT_EQ(rig.FileText(), theirs);
    }

    ASSERT_NO_FATAL_FAILURE(CloseAndSave(rig));
    rig.user.Answer(IDYES);
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.FileEntries().size(), 4u);
}

class StopRequest : public ::testing::Test {
  protected:
    ~StopRequest() override { afx::SetStopRequested(false); }

    // The recovery copies beside the file.
    std::vector<std::string> Copies() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(world.dir.path())) {
            if (entry.path().filename().string().find(".recovered-") != std::string::npos) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    World world;
};

// Closed by a signal the way Esc closes it, the editor keeps the unsaved entries in a new
// file beside the one it edits and names it at the end; the file itself is left alone.
TEST_F(StopRequest, UnsavedEntriesGoToARecoveryCopy) {
    EditorRig rig(world, kThreeSections);
    AddPresetEntry(rig);
    afx::TakeExitNotes();
    afx::SetStopRequested(true);
    rig.user.Escape();
    EXPECT_TRUE(rig.user.Finished());

    EXPECT_EQ(rig.FileText(), kThreeSections);
    const std::vector<std::string> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    CParamFile copy(copies.front());
    CDriveParamList entries;
    copy.Load(entries);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back().productName, "NXB-");
    const std::vector<CString> notes = afx::TakeExitNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes.front().find(copies.front()), CString::npos);
}

TEST_F(StopRequest, NothingIsWrittenWithoutChangesOrForEsc) {
    for (const bool stop : {false, true}) {
        EditorRig rig(world, kThreeSections);
        if (!stop) {
            AddPresetEntry(rig);  // changed, but the user's own Esc gives them up
        }
        afx::SetStopRequested(stop);
        rig.user.Escape();
        EXPECT_TRUE(rig.user.Finished());
        EXPECT_TRUE(Copies().empty()) << stop;
    }
    EXPECT_TRUE(afx::TakeExitNotes().empty());
}

// A copy never replaces a file: a second stop in the same second writes a second copy.
TEST_F(StopRequest, RecoveryCopiesNeverReplaceAFile) {
    for (int run = 0; run < 2; ++run) {
        EditorRig rig(world, kThreeSections);
        AddPresetEntry(rig);
        afx::SetStopRequested(true);
        rig.user.Escape();
    }
    afx::TakeExitNotes();
    EXPECT_EQ(Copies().size(), 2u);
}

}  // namespace
}  // namespace apptest
