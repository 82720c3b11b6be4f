// The drive models the program always knows.
#include <gtest/gtest.h>

#include <vector>

#include "params/builtin_drive_table.h"

namespace {

TEST(BuiltinDriveTable, TenModelsEndedByARowWithoutName) {
    int rows = 0;
    std::vector<int> scsi, withoutTypeCode;
    // The table stores no length. Rows are counted from 1 until the row whose modelName is null,
    // and rows 2, 4 and 10 are the ones not marked ATAPI.
    for (const BuiltinDriveRow* row = BuiltinDriveTable; row->modelName != nullptr; ++row) {
        ++rows;
        if (row->atapi != 1) scsi.push_back(rows);
        if (row->typeCodeEnable != 1) withoutTypeCode.push_back(rows);
    }
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(scsi, (std::vector<int>{2, 4, 10}));
    EXPECT_EQ(withoutTypeCode, std::vector<int>{9});
}

}  // namespace
