// How the drive controller merges the parameter file's entries with the built-in rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/drive_controller.h"
#include "params/param_file.h"
#include "tests/support/text_files.h"

namespace {

// Inquiry data with a blank vendor and the given product identification.
std::vector<uint8_t> Inquiry(const char* product) {
    // Builds a zeroed inquiry block of kInquiryLength bytes, then blanks bytes 8 to 15 (vendor)
    // and 16 to 31 (product); the product is copied over the blanks and cut at 16 characters, so a
    // shorter name keeps trailing blanks.
    std::vector<uint8_t> data(kInquiryLength, 0);
    std::memset(&data[8], ' ', 8);
    std::memset(&data[16], ' ', 16);
    std::memcpy(&data[16], product, std::min<size_t>(16, std::strlen(product)));
    return data;
}

// Both file sections name the same model, so which entry FindDriveParam picks shows the order; 12
// rows with two from the file leaves ten built-in rows behind them.
TEST(BuiltinDriveTable, FileEntriesComeFirstAndWin) {
    testsupport::TempDir dir;
    WriteText(dir.File("params.ini"),
              "[Mine]\nMODELNAME=CD-R/RW KP2140A\nATAPI=FALSE\nTC_ENABLE=FALSE\nTC_OFFSET=8\n"
              "[Later]\nMODELNAME=CD-R/RW KP2140A\nTC_OFFSET=C\n");
    testsupport::SimMachineScope program(
        ProgramAt(dir.File("cdrwupdate")));  // a simulated machine without drives
    CParamFile file(dir.File("params.ini"));
    CDriveParamList loaded;
    file.Load(loaded);
    CDriveController controller(VER_PLATFORM_WIN32_NT, nullptr, &loaded);

    ASSERT_EQ(controller.m_driveParams.size(), 12u);
    std::vector<std::string> order;
    for (const DriveParam& p : controller.m_driveParams) {
        // Rows from the file carry a product name and are shown bracketed; built-in rows have none
        // and are shown by model name.
        order.push_back(p.productName.empty() ? p.modelName : "[" + p.productName + "]");
    }
    EXPECT_EQ(order.front(), "[Mine]");
    EXPECT_EQ(order[1], "[Later]");
    EXPECT_EQ(order[2], "CD-R/RW KP2140A");
    EXPECT_EQ(order.back(), "CD-R/RW KP318S");

    DriveParam match;
    // "Mine" wins over "Later" because it comes first, so its offset 8 is used, not Later's C.
    ASSERT_EQ(controller.FindDriveParam(Inquiry("CD-R/RW KP2140A").data(), match), 1);
    EXPECT_EQ(match.productName, "Mine");
    EXPECT_EQ(match.typeCodeOffset, 8u);
    // KP2160S is in no file section, so the built-in row answers: no product name and atapi 0.
    ASSERT_EQ(controller.FindDriveParam(Inquiry("CD-R/RW KP2160S").data(), match), 1);
    EXPECT_EQ(match.productName, "");
    EXPECT_EQ(match.atapi, 0);
}

TEST(BuiltinDriveTable, EmptyModelNameInTheFileHidesEveryBuiltInRow) {
    testsupport::TempDir dir;
    testsupport::SimMachineScope program(ProgramAt(dir.File("cdrwupdate")));
    CParamFile file(dir.File("params.ini"));
    DriveParam any;
    any.productName = "Any";
    any.typeCodeOffset = 4;
    // The saved entry has no model name; after loading it still matches KP2140A ahead of that
    // model's built-in row.
    ASSERT_TRUE(file.Save({any}));
    CDriveParamList loaded;
    file.Load(loaded);
    CDriveController controller(VER_PLATFORM_WIN32_NT, nullptr, &loaded);
    DriveParam match;
    ASSERT_EQ(controller.FindDriveParam(Inquiry("CD-R/RW KP2140A").data(), match), 1);
    EXPECT_EQ(match.productName, "Any");
}

}  // namespace
