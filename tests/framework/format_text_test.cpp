// printf-style formatting into a string: the whole text, however long, and nothing after it.
#include <gtest/gtest.h>

#include "framework/afxstr.h"

namespace {

TEST(FormatText, GivesWhatPrintfWouldWriteWithoutTruncating) {
    const CString longName(5000, 'x');
    const struct {
        CString formatted;
        CString expected;
    } rows[] = {
        {FormatText("Type Code Offset = %05lXH", 0x4ul), "Type Code Offset = 00004H"},
        {FormatText("%lX", 0x20004ul), "20004"},
        {FormatText("%s (%s%s)", "FW.BIN", "CD-R/RW KP2140A ", "1.20"),
         "FW.BIN (CD-R/RW KP2140A 1.20)"},
        // UTF-8 passes through byte for byte.
        {FormatText("HA:%d SCSI-ID:%02d　%s", 1, 2, "ドライブ"), "HA:1 SCSI-ID:02　ドライブ"},
        {FormatText("%s", ""), ""},
        {FormatText("%s", longName.c_str()), longName},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.formatted, row.expected);
    }
}

}  // namespace
