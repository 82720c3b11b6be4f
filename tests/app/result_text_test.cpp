// Which string the status line shows for the result of an update.
#include <gtest/gtest.h>

#include "app/updater_dlg.h"
#include "res/resource.h"

namespace {

// The ids are compared as raw numbers. Results 14 and 16 and the out-of-range values -1 and 1000
// all expect the same fallback, 105, so any unlisted result must map there.
TEST(ResultStringId, EveryResultHasItsText) {
    const struct {
        UpdateResult result;
        UINT string;
    } rows[] = {
        {0, 106},  {1, 107},  {2, 108},  {3, 109},  {4, 110},    {5, 111},  {6, 112},
        {7, 113},  {8, 114},  {9, 115},  {10, 116}, {11, 124},   {12, 125}, {13, 126},
        {14, 105}, {15, 117}, {16, 105}, {-1, 105}, {1000, 105},
        {17, IDS_RESULT_NO_ANSWER}, {18, IDS_RESULT_DRIVE_CHANGED}, {19, IDS_RESULT_DRIVE_BUSY},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CUpdaterDlg::ResultStringId(row.result), row.string) << "result " << row.result;
    }
}

}  // namespace
