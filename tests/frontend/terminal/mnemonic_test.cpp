/*
 * Checks that ParseLabel removes the & marker, upper-cases the key, and gives the byte offset of
 * the key in the shown text.
 */
#include "frontend/terminal/mnemonic.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

TEST(MnemonicTest, LabelsShowWithoutMarkersAndNameTheirKey) {
    struct Case {
        const char* source;
        const char* text;
        char32_t key;
        size_t at;
    } cases[] = {
        {"追加(&A)", "追加(A)", U'A', 7},
        {"&SCSI", "SCSI", U'S', 0},
        {"ﾀｲﾌﾟｺｰﾄﾞの取得が可能(&t)", "ﾀｲﾌﾟｺｰﾄﾞの取得が可能(t)", U'T', 43},
        {"A && B", "A & B", 0, std::string::npos},
        {"閉じる", "閉じる", 0, std::string::npos},
        {"trailing&", "trailing&", 0, std::string::npos},
        {"&One &Two", "One Two", U'O', 0},  // the first marker counts
    };
    // The offsets are in bytes. 追加 is six bytes of UTF-8 and ( a seventh, so A is at 7; the
    // half-width label's 14 characters before ( take 42 bytes, so t is at 43.
    for (const auto& c : cases) {
        const Label label = ParseLabel(c.source);
        EXPECT_EQ(label.text, c.text) << c.source;
        EXPECT_EQ(label.mnemonic, c.key) << c.source;
        EXPECT_EQ(label.mnemonicAt, c.at) << c.source;
    }
}

}  // namespace
}  // namespace frontend
