/*
 * Checks the cell grid that text is drawn into: a wide character takes two cells, the second
 * marked as a continuation. Any write that would leave half of one, at a clip edge, the canvas
 * edge or by overwriting, blanks that half instead. The tests also cover rows outside the canvas,
 * control characters, and rectangles that reach past the canvas.
 */
#include "frontend/terminal/canvas.h"

#include <gtest/gtest.h>

#include "frontend/terminal/text_width.h"

namespace frontend {
namespace {

class CanvasTest : public ::testing::Test {
  protected:
    // The ASSERT ends each test at once when no UTF-8 locale can be set, since every expectation
    // counts 開 and 始 as two cells each.
    void SetUp() override { ASSERT_TRUE(EnsureUtf8Locale()); }
};

TEST_F(CanvasTest, WideCharactersTakeTwoCellsAndShowOnce) {
    Canvas canvas(1, 8);
    // Put returns the column after the text: 開 fills 1-2, 始 fills 3-4 and ! fills 5, so the result
    // is 6.
    EXPECT_EQ(canvas.Put(0, 1, "開始!"), 6);
    EXPECT_EQ(canvas.RowText(0), " 開始!  ");
    EXPECT_TRUE(canvas.at(0, 2).continuation);
    EXPECT_FALSE(canvas.at(0, 3).continuation);
}

TEST_F(CanvasTest, ClipEdgesBlankTheHalfOfACutWideCharacter) {
    struct Case {
        CellRect clip;
        int col;
        const char* row;
    } cases[] = {
        {{0, 0, 1, 4}, 0, "開始   "},   // fits exactly
        {{0, 0, 1, 3}, 0, "開     "},   // right edge cuts 始: its inside half is blank
        {{0, 1, 1, 6}, 0, "  始   "},   // left edge cuts 開
        {{0, 0, 1, 7}, 6, "       "},   // starts in the last column: nothing wide fits
        {{0, 0, 1, 7}, -1, " 始    "},  // starts left of the canvas
    };
    // Each case gets a fresh seven-column canvas, so the blanks of one case cannot carry into the
    // next.
    for (const auto& c : cases) {
        Canvas canvas(1, 7);
        canvas.Put(0, c.col, "開始", kAttrNormal, c.clip);
        EXPECT_EQ(canvas.RowText(0), c.row) << c.clip.col << "+" << c.clip.cols << " @" << c.col;
    }
}

TEST_F(CanvasTest, OverwritingHalfOfAWideCharacterBlanksTheOtherHalf) {
    Canvas canvas(1, 6);
    canvas.Put(0, 0, "開始");
    canvas.Put(0, 1, "x");  // right half of 開
    EXPECT_EQ(canvas.RowText(0), " x始  ");
    canvas.Put(0, 2, "y");  // left half of 始
    EXPECT_EQ(canvas.RowText(0), " xy   ");
    for (int c = 0; c < 6; ++c) {
        EXPECT_FALSE(canvas.at(0, c).continuation) << c;
    }
}

TEST_F(CanvasTest, RowsOutsideTheClipAndControlCharactersAreSafe) {
    Canvas canvas(2, 4);
    canvas.Put(5, 0, "far");
    canvas.Put(-1, 0, "far");
    // The tab and the 0x7F byte each become one ?, so the row stays four cells wide.
    canvas.Put(0, 0, "a\tb\x7f");
    EXPECT_EQ(canvas.RowText(0), "a?b?");
    EXPECT_EQ(canvas.RowText(1), "    ");
}

TEST_F(CanvasTest, FillAndAttributesStayInsideTheCanvas) {
    Canvas canvas(2, 3);
    canvas.Fill({-1, -1, 9, 9}, kAttrReverse);
    // AddAttr ORs bold onto the reverse already there, and of its rectangle only cell 1,2 lies
    // inside the 2 x 3 canvas.
    canvas.AddAttr({1, 2, 5, 5}, kAttrBold);
    EXPECT_EQ(canvas.at(0, 0).attr, kAttrReverse);
    EXPECT_EQ(canvas.at(1, 2).attr, kAttrReverse | kAttrBold);
    EXPECT_EQ(canvas.at(1, 1).attr, kAttrReverse);
}

}  // namespace
}  // namespace frontend
