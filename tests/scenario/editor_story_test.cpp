// A user edits a parameter file: entries listed with their details, added, edited and
// deleted in memory, and written back only when the user agrees on closing.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/scenario/editor_rig.h"

namespace apptest {
namespace {

// Caption of the list window. Tests compare against it to tell whether the list or a dialog above
// it has the focus, and boxes raised by the list carry it as their title.
const char kListCaption[] = "対象ドライブパラメータ編集ダイアログ";
// Caption of the dialog that Add, Edit and a double click open. Enter asserts it before typing, so
// text never lands in the list window.
const char kEditCaption[] = "パラメータ編集ダイアログ";

// The details the list window shows for its selection. editable holds only when Edit and Delete
// are both enabled, so an empty list expects false with three empty texts.
struct Details {
    CString model, interface, typeCode;
    bool editable;
};

// Reads the window as it is at the moment of the call, so a test calls it again after each
// selection or change.
Details Shown(const EditorRig& rig) {
    return {rig.user.Text(IDC_PARAM_MODEL), rig.user.Text(IDC_PARAM_INTERFACE),
            rig.user.Text(IDC_PARAM_TYPE_CODE),
            rig.user.Enabled(IDC_PARAM_EDIT) && rig.user.Enabled(IDC_PARAM_DELETE)};
}

// Compares field by field rather than as a whole, so a failure names the detail that differs.
void ExpectDetails(const EditorRig& rig, const Details& expected) {
    const Details shown = Shown(rig);
    EXPECT_EQ(shown.model, expected.model);
    EXPECT_EQ(shown.interface, expected.interface);
    EXPECT_EQ(shown.typeCode, expected.typeCode);
    EXPECT_EQ(shown.editable, expected.editable);
}

// Types into the edit dialog on top and confirms it.
void Enter(afx::HeadlessUser& user, const char* product, const char* model, bool atapi,
           const char* offset, bool typeCode) {
    // A fatal assert here lets a caller's ASSERT_NO_FATAL_FAILURE stop the test when no edit
    // dialog is on top.
    ASSERT_EQ(user.Caption(), kEditCaption);
    user.Type(IDC_PRODUCT_NAME, product);
    user.Type(IDC_MODEL_NAME, model);
    user.Click(atapi ? IDC_ATAPI : IDC_SCSI);
    // The offset is always typed with the box ticked, the state in which the offset field is shown
    // enabled. The box is set to the wanted state only afterwards, so an entry can carry an offset
    // with its type code off.
    user.Tick(IDC_TYPE_CODE_CHECK, true);
    user.Type(IDC_OFFSET, offset);
    user.Tick(IDC_TYPE_CODE_CHECK, typeCode);
    user.Enter();
}

TEST(EditorStory, OpensWithTheEntriesInFileOrder) {
    World world;
    EditorRig rig(world, kThreeSections);
    EXPECT_EQ(rig.user.Caption(), kListCaption);
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"NXB-A", "NXB-B", "NXB-S"}));
    const std::vector<afx::ListItem> items = rig.user.Items(IDC_PARAM_LIST);
    // Each item's data is its index, so an item maps to its entry by position in the list held in
    // memory.
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].data, i);
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 0);
    // The file's TC_OFFSET=4 is shown as five hex digits with an H; 20004 below becomes 20004H, so
    // the stored value is read as hex.
    ExpectDetails(rig, {"CD-R/RW KP2140A", "ATAPI", "Type Code Offset = 00004H", true});

    rig.user.Select(IDC_PARAM_LIST, 1);
    ExpectDetails(rig, {"CD-R/RW KP2163A", "ATAPI", "Type Code Offset = 20004H", true});
    rig.user.Select(IDC_PARAM_LIST, 2);
    // A SCSI entry with TC_ENABLE=FALSE shows the resource text instead of an offset line.
    ExpectDetails(rig, {"CD-R/RW KP2140S", "SCSI", Str(IDS_NO_TYPE_CODE), true});

    // The version item of the system menu works here too.
    EXPECT_EQ(rig.user.SystemMenu().back().id, static_cast<UINT>(IDM_ABOUTBOX));
    // The about box shows its own caption; Enter closes it and the list caption returns.
    rig.user.SysCommand(IDM_ABOUTBOX);
    EXPECT_EQ(rig.user.Caption(), "ﾊﾞｰｼﾞｮﾝ情報");
    rig.user.Enter();
    EXPECT_EQ(rig.user.Caption(), kListCaption);
}

TEST(EditorStory, AddWithThePresetsThenADuplicate) {
    World world;
    EditorRig rig(world, kThreeSections);
    rig.user.Click(IDC_PARAM_ADD);
    ASSERT_EQ(rig.user.Caption(), kEditCaption);
    EXPECT_EQ(rig.user.Text(IDC_PRODUCT_NAME), "NXB-");
    EXPECT_EQ(rig.user.Text(IDC_MODEL_NAME), "CD-R/RW KP");
    EXPECT_EQ(rig.user.Check(IDC_ATAPI), BST_CHECKED);
    EXPECT_EQ(rig.user.Check(IDC_SCSI), BST_UNCHECKED);
    EXPECT_EQ(rig.user.Text(IDC_OFFSET), "4");
    EXPECT_EQ(rig.user.Check(IDC_TYPE_CODE_CHECK), BST_CHECKED);
    EXPECT_TRUE(rig.user.Enabled(IDC_OFFSET));
    // Accepting the presets appends NXB- after the three loaded entries and selects it, at index
    // 3.
    rig.user.Enter();

    EXPECT_EQ(rig.Names(), (std::vector<CString>{"NXB-A", "NXB-B", "NXB-S", "NXB-"}));
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 3);
    ExpectDetails(rig, {"CD-R/RW KP", "ATAPI", "Type Code Offset = 00004H", true});

    // The same name again: refused; Yes brings back what was typed.
    rig.user.Click(IDC_PARAM_ADD);
    // NXB- is now taken, so this is refused; the SCSI choice and the offset typed with a trailing
    // h are checked again after Yes.
    ASSERT_NO_FATAL_FAILURE(Enter(rig.user, "NXB-", "MY MODEL", false, "8004h", true));
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message,
              "製品名「NXB-」はすでに存在します。\nこの製品名では登録できません。\n設定をやり直しま"
              "すか？");
    // The box carries the list's caption: the check runs in the list after the edit dialog has
    // been confirmed, and Yes reopens the edit dialog with the typed values.
    EXPECT_EQ(rig.user.Box().text, kListCaption);
    EXPECT_EQ(rig.user.Box().boxType, MB_YESNO | MB_ICONWARNING);
    rig.user.Answer(IDYES);
    ASSERT_EQ(rig.user.Caption(), kEditCaption);
    EXPECT_EQ(rig.user.Text(IDC_PRODUCT_NAME), "NXB-");
    EXPECT_EQ(rig.user.Text(IDC_MODEL_NAME), "MY MODEL");
    EXPECT_EQ(rig.user.Check(IDC_SCSI), BST_CHECKED);
    EXPECT_EQ(rig.user.Text(IDC_OFFSET), "8004h");
    rig.user.Type(IDC_PRODUCT_NAME, "NXB-C");
    rig.user.Enter();
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"NXB-A", "NXB-B", "NXB-S", "NXB-", "NXB-C"}));
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 4);
    // The typed 8004h is read as hex 0x8004 and shown padded to five digits as 08004H.
    ExpectDetails(rig, {"MY MODEL", "SCSI", "Type Code Offset = 08004H", true});

    // No gives the change up.
    rig.user.Click(IDC_PARAM_ADD);
    // NXB-A is taken. No drops the whole add, so the list keeps five entries and the selection
    // stays on the one added last.
    ASSERT_NO_FATAL_FAILURE(Enter(rig.user, "NXB-A", "OTHER", true, "4", true));
    rig.user.Answer(IDNO);
    EXPECT_EQ(rig.user.Caption(), kListCaption);
    EXPECT_EQ(rig.Names().size(), 5u);
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 4);
}

TEST(EditorStory, CancelInTheEditDialogChangesNothing) {
    World world;
    EditorRig rig(world, kThreeSections);
    rig.user.Click(IDC_PARAM_EDIT);
    rig.user.Type(IDC_PRODUCT_NAME, "CHANGED");
    rig.user.Click(IDCANCEL);
    // Cancel throws away the typed name and leaves the list as loaded.
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"NXB-A", "NXB-B", "NXB-S"}));
    rig.user.Click(IDOK);
    // Nothing changed, so Close ends the dialog without a save question.
    EXPECT_TRUE(rig.user.Finished()) << "no change, no question";
}

TEST(EditorStory, EditKeepsOrChangesTheName) {
    World world;
    EditorRig rig(world, kThreeSections);
    rig.user.Select(IDC_PARAM_LIST, 1);
    rig.user.Click(IDC_PARAM_EDIT);
    // The edit dialog shows the entry.
    EXPECT_EQ(rig.user.Text(IDC_PRODUCT_NAME), "NXB-B");
    EXPECT_EQ(rig.user.Text(IDC_MODEL_NAME), "CD-R/RW KP2163A");
    EXPECT_EQ(rig.user.Check(IDC_ATAPI), BST_CHECKED);
    // The edit dialog shows the offset as the file holds it, without the padding and H of the
    // details line.
    EXPECT_EQ(rig.user.Text(IDC_OFFSET), "20004");
    EXPECT_EQ(rig.user.Check(IDC_TYPE_CODE_CHECK), BST_CHECKED);
    // Its own name is no duplicate.
    rig.user.Type(IDC_MODEL_NAME, "CD-R/RW KP2163B");
    // Only the model changed; the entry's own name NXB-B does not count as taken, so no box opens.
    rig.user.Enter();
    EXPECT_FALSE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 1);
    ExpectDetails(rig, {"CD-R/RW KP2163B", "ATAPI", "Type Code Offset = 20004H", true});

    // Another entry's name is, and so is the same name in other letter case: the file finds
    // its sections without regard to case, so the two would become one.
    for (const char* taken : {"NXB-S", "nxb-s"}) {
        rig.user.Click(IDC_PARAM_EDIT);
        rig.user.Type(IDC_PRODUCT_NAME, taken);
        rig.user.Enter();
        ASSERT_TRUE(rig.user.BoxOpen()) << taken;
        // No gives up each refused edit, so entry 1 keeps the name NXB-B until the rename below.
        rig.user.Answer(IDNO);
    }
    rig.user.Click(IDC_PARAM_EDIT);
    rig.user.Type(IDC_PRODUCT_NAME, "NXB-X");
    rig.user.Enter();
    // A rename keeps the entry in its place, at index 1.
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"NXB-A", "NXB-X", "NXB-S"}));
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 1);
}

TEST(EditorStory, DoubleClickEditsButNotWhereThereIsNoItem) {
    World world;
    EditorRig rig(world, kThreeSections);
    // A double click on item 2 opens the edit dialog for that entry; Escape closes it unchanged.
    rig.user.DoubleClick(IDC_PARAM_LIST, 2);
    ASSERT_EQ(rig.user.Caption(), kEditCaption);
    EXPECT_EQ(rig.user.Text(IDC_PRODUCT_NAME), "NXB-S");
    rig.user.Escape();

    World empty;
    // An empty file gives an empty list; a double click where there is no item, index -1, opens
    // nothing.
    EditorRig none(empty, "");
    none.user.DoubleClick(IDC_PARAM_LIST, -1);
    EXPECT_EQ(none.user.Caption(), kListCaption);
    EXPECT_TRUE(none.Names().empty());
}

TEST(EditorStory, DeleteTheLastAndTheOnlyItem) {
    World world;
    EditorRig rig(world, kThreeSections);
    rig.user.Select(IDC_PARAM_LIST, 2);
    rig.user.Click(IDC_PARAM_DELETE);
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message, "項目「NXB-S」を削除します。\nよろしいですか？");
    EXPECT_EQ(rig.user.Box().boxType, MB_YESNO | MB_ICONQUESTION);
    rig.user.Answer(IDNO);
    EXPECT_EQ(rig.Names().size(), 3u);

    rig.user.Click(IDC_PARAM_DELETE);
    rig.user.Answer(IDYES);
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"NXB-A", "NXB-B"}));
    // Deleting the last entry selects the one before it, which is now last.
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 1);
    ExpectDetails(rig, {"CD-R/RW KP2163A", "ATAPI", "Type Code Offset = 20004H", true});

    // The first of several: the one after it takes its place.
    rig.user.Select(IDC_PARAM_LIST, 0);
    rig.user.Click(IDC_PARAM_DELETE);
    rig.user.Answer(IDYES);
    EXPECT_EQ(rig.Names(), std::vector<CString>{"NXB-B"});
    // Deleting the first entry moves the next one to index 0, where the selection stays.
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), 0);

    rig.user.Click(IDC_PARAM_DELETE);
    rig.user.Answer(IDYES);
    EXPECT_TRUE(rig.Names().empty());
    // With nothing left the selection is -1, the details are empty and Edit and Delete are
    // disabled.
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), -1);
    ExpectDetails(rig, {"", "", "", false});
}

TEST(EditorStory, ChangedAndChangedBackClosesWithoutAQuestion) {
    World world;
    EditorRig rig(world, kThreeSections);
    const std::string before = rig.FileText();
    rig.user.Click(IDC_PARAM_EDIT);
    rig.user.Type(IDC_MODEL_NAME, "SOMETHING");
    rig.user.Enter();
    rig.user.Click(IDC_PARAM_EDIT);
    rig.user.Type(IDC_MODEL_NAME, "CD-R/RW KP2140A");
    rig.user.Enter();
    // The list equals what was loaded once more, so the title bar's close asks nothing and returns
    // IDCANCEL.
    rig.user.Close();
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.user.Result(), IDCANCEL);
    EXPECT_EQ(rig.FileText(), before);
}

// After a change, closing asks; the three answers.
class CloseAfterAChange : public ::testing::Test {
  protected:
    // Deletes NXB-A and appends NXB-N as SCSI with offset 8004, leaving NXB-B, NXB-S, NXB-N.
    void Change(EditorRig& rig) {
        rig.user.Select(IDC_PARAM_LIST, 0);
        rig.user.Click(IDC_PARAM_DELETE);
        rig.user.Answer(IDYES);
        rig.user.Click(IDC_PARAM_ADD);
        ASSERT_NO_FATAL_FAILURE(Enter(rig.user, "NXB-N", "CD-R/RW KP9999", false, "8004", true));
    }
    // After a change, closing asks Yes, No or Cancel in a box titled with the list caption.
    void ExpectQuestion(EditorRig& rig) {
        ASSERT_TRUE(rig.user.BoxOpen());
        EXPECT_EQ(rig.user.Box().message, Str(IDS_CONFIRM_SAVE));
        EXPECT_EQ(rig.user.Box().text, kListCaption);
        EXPECT_EQ(rig.user.Box().boxType, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    World world;
};

TEST_F(CloseAfterAChange, CancelStays) {
    EditorRig rig(world, kThreeSections);
    ASSERT_NO_FATAL_FAILURE(Change(rig));
    const std::string before = rig.FileText();
    rig.user.Click(IDOK);
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(rig));
    // Cancel keeps the dialog and the list in memory, and writes nothing.
    rig.user.Answer(IDCANCEL);
    EXPECT_FALSE(rig.user.Finished());
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"NXB-B", "NXB-S", "NXB-N"}));
    EXPECT_EQ(rig.FileText(), before);
}

TEST_F(CloseAfterAChange, NoLeavesTheFileAlone) {
    EditorRig rig(world, kThreeSections);
    ASSERT_NO_FATAL_FAILURE(Change(rig));
    rig.user.Close();
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(rig));
    // No closes with IDCANCEL and leaves the file exactly as the test wrote it.
    rig.user.Answer(IDNO);
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.user.Result(), IDCANCEL);
    EXPECT_EQ(rig.FileText(), kThreeSections);
}

TEST_F(CloseAfterAChange, YesWritesTheListInItsOrder) {
    EditorRig rig(world, kThreeSections);
    ASSERT_NO_FATAL_FAILURE(Change(rig));
    // Someone adds a section by hand while the editor is open.
    {
        // The appended section makes the file differ from what the editor read, which brings a
        // second question after Yes.
        std::ofstream out(rig.path, std::ios::app);
        out << "[HAND]\nMODELNAME=BY HAND\n";
    }
    rig.user.Click(IDOK);
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(rig));
    rig.user.Answer(IDYES);
    // The file changed since it was read: overwriting that change is the user's choice.
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message,
              FormatText(Str(IDS_CHANGED_ON_DISK).c_str(), rig.path.c_str()));
    // Yes overwrites: the whole file is written from the list, so the hand-added section is gone.
    rig.user.Answer(IDYES);
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.user.Result(), IDOK);

    const std::vector<DriveParam> saved = rig.FileEntries();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].productName, "NXB-B");
    EXPECT_EQ(saved[1].productName, "NXB-S");
    EXPECT_EQ(saved[2].productName, "NXB-N");
    EXPECT_EQ(saved[2].modelName, "CD-R/RW KP9999");
    EXPECT_EQ(saved[2].atapi, 0);
    EXPECT_EQ(saved[2].typeCodeEnable, 1);
    // The offset typed as 8004, without an h, is saved as 0x8004, the same hex reading as in the
    // display; the SCSI choice is saved as atapi 0.
    EXPECT_EQ(saved[2].typeCodeOffset, 0x8004u);
    EXPECT_EQ(rig.FileText().find("HAND"), std::string::npos);
}

TEST_F(CloseAfterAChange, EscapeNeitherAsksNorSaves) {
    EditorRig rig(world, kThreeSections);
    ASSERT_NO_FATAL_FAILURE(Change(rig));
    // Escape closes without asking and gives up the changes, even though there are some.
    rig.user.Escape();
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.user.Result(), IDCANCEL);
    EXPECT_EQ(rig.FileText(), kThreeSections);
}

// A list the file cannot hold (an empty product name) is not saved at all: the file stays
// as it was, the user is told, and the dialog stays open with the changes.
TEST_F(CloseAfterAChange, AFailedSaveKeepsFileAndDialog) {
    EditorRig rig(world, kThreeSections);
    ASSERT_NO_FATAL_FAILURE(Change(rig));
    rig.user.Click(IDC_PARAM_ADD);
    // An entry with an empty product name and model makes the list one the file cannot hold.
    ASSERT_NO_FATAL_FAILURE(Enter(rig.user, "", "", true, "4", true));
    rig.user.Click(IDOK);
    // Yes to saving fails here: the box names the path, the file keeps its text and the dialog
    // keeps all four entries.
    rig.user.Answer(IDYES);

    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message,
              "パラメータファイル「" + rig.path +
                  "」を保存できませんでした。\nファイルは変更されていません。");
    EXPECT_EQ(rig.user.Box().boxType, MB_OK | MB_ICONEXCLAMATION);
    rig.user.Answer(IDOK);
    EXPECT_FALSE(rig.user.Finished());
    EXPECT_EQ(rig.FileText(), kThreeSections);
    EXPECT_EQ(rig.Names().size(), 4u);

    // Without the nameless entry the save goes through.
    rig.user.Select(IDC_PARAM_LIST, 3);
    rig.user.Click(IDC_PARAM_DELETE);
    rig.user.Answer(IDYES);
    rig.user.Click(IDOK);
    rig.user.Answer(IDYES);
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.FileEntries().size(), 3u);
}

TEST(EditorStory, MissingFileStartsEmptyAndSavingCreatesIt) {
    World world;
    // With no file and no text written, the editor starts with an empty list and no selection.
    EditorRig rig(world, nullptr, "new.ini");
    EXPECT_TRUE(rig.Names().empty());
    EXPECT_EQ(rig.user.Selection(IDC_PARAM_LIST), -1);
    ExpectDetails(rig, {"", "", "", false});

    rig.user.Click(IDC_PARAM_ADD);
    rig.user.Enter();
    EXPECT_EQ(rig.Names(), std::vector<CString>{"NXB-"});
    rig.user.Close();
    // Saving creates the file, holding the one preset entry.
    rig.user.Answer(IDYES);
    EXPECT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.FileText(),  // with CR LF line ends, as Windows writes a new file
              "[NXB-]\r\nMODELNAME=CD-R/RW KP\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\n"
              "TC_OFFSET=4\r\n");
}

}  // namespace
}  // namespace apptest
