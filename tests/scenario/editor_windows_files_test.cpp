// The editor on parameter files from Windows: every one shows its entries, takes a change and
// saves it without losing or altering anything else; Shift-JIS names show readably.
#include <gtest/gtest.h>

#include "tests/scenario/editor_rig.h"
#include "tests/support/windows_param_files.h"

namespace apptest {
namespace {

// Opens the file in the editor, changes the last entry's offset to 8004 and saves.
TEST(EditorWindowsFiles, ShowEditSaveReload) {
    for (const testsupport::WindowsParamFile& file : testsupport::WindowsParamFiles()) {
        SCOPED_TRACE(file.what);
        World world;
        world.dir.Write("drives.ini", file.before);
        EditorRig rig(world, nullptr);
        if (file.before.find('\0') != std::string::npos && file.before.compare(0, 2, "\xFF\xFE")) {
            // A NUL byte is no text: such a file is not edited, and left as it is.
            ASSERT_TRUE(rig.user.BoxOpen());
            EXPECT_EQ(rig.user.Box().message,
                      FormatText(Str(IDS_NOT_PARAM_FILE).c_str(), rig.path.c_str()));
            rig.user.Answer(IDOK);
            ASSERT_TRUE(rig.user.Finished());
            EXPECT_EQ(rig.FileText(), file.before);
            continue;
        }
        EXPECT_EQ(rig.Names(), std::vector<CString>(file.shown.begin(), file.shown.end()));

        rig.user.Select(IDC_PARAM_LIST, static_cast<int>(file.shown.size()) - 1);
        rig.user.Click(IDC_PARAM_EDIT);
        rig.user.Type(IDC_OFFSET, "8004");
        rig.user.Enter();
        rig.user.Click(IDOK);
        rig.user.Answer(IDYES);
        ASSERT_TRUE(rig.user.Finished());

        EXPECT_EQ(rig.FileText(), file.after);
        const std::vector<DriveParam> saved = rig.FileEntries();
        ASSERT_EQ(saved.size(), file.loaded.size());
        EXPECT_EQ(saved.front().productName, file.loaded.front().productName);
        EXPECT_EQ(saved.back().typeCodeOffset, 0x8004u);
    }
}

TEST(EditorWindowsFiles, ShiftJisNamesShowReadablyAndKeepTheirBytes) {
    // "ドライブ￢": "￢" is one of the characters that code page 932 has two codes for.
    const std::string drive = "\x83\x68\x83\x89\x83\x43\x83\x75\xFA\x54";
    const std::string text = "[" + drive +
                             "]\r\nMODELNAME=KP\x83\x5d\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\n"
                             "TC_OFFSET=4\r\n"
                             "[NXB-B]\r\nMODELNAME=KP-B\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\n"
                             "TC_OFFSET=4\r\n";
    World world;
    EditorRig rig(world, text.c_str());
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"ドライブ￢", "NXB-B"}));
    EXPECT_EQ(rig.user.Text(IDC_PARAM_MODEL), "KPゾ");

    // Changing only the offset keeps both names as the file had them.
    rig.user.Click(IDC_PARAM_EDIT);
    EXPECT_EQ(rig.user.Text(IDC_PRODUCT_NAME), "ドライブ￢");
    EXPECT_EQ(rig.user.Text(IDC_MODEL_NAME), "KPゾ");
    rig.user.Type(IDC_OFFSET, "8004");
    rig.user.Enter();
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"ドライブ￢", "NXB-B"}));

    // The readable name of another entry is taken, and said so readably.
    rig.user.Select(IDC_PARAM_LIST, 1);
    rig.user.Click(IDC_PARAM_EDIT);
    rig.user.Type(IDC_PRODUCT_NAME, "ドライブ￢");
    rig.user.Enter();
    ASSERT_TRUE(rig.user.BoxOpen());
    EXPECT_EQ(rig.user.Box().message.find("製品名「ドライブ￢」"), 0u);
    rig.user.Answer(IDYES);
    // A new name goes into the file in Shift-JIS, as the rest of it.
    rig.user.Type(IDC_PRODUCT_NAME, "ドライブB");
    rig.user.Enter();
    EXPECT_EQ(rig.Names(), (std::vector<CString>{"ドライブ￢", "ドライブB"}));

    rig.user.Click(IDOK);
    rig.user.Answer(IDYES);
    ASSERT_TRUE(rig.user.Finished());
    EXPECT_EQ(rig.FileText(),
              "[" + drive +
                  "]\r\nMODELNAME=KP\x83\x5d\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\nTC_OFFSET=8004\r\n"
                  "[\x83\x68\x83\x89\x83\x43\x83\x75"
                  "B]\r\nMODELNAME=KP-B\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\nTC_OFFSET=4\r\n");
}

}  // namespace
}  // namespace apptest
