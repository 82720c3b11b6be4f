/*
 * Builds dialogs with WindowBuilder, paints them with PaintScreen onto an 80 x 24 canvas unless a
 * test asks otherwise, and finds text in the result by cell position. Besides glyphs and
 * attributes, PaintScreen fills the shared ViewState: the cursor position, each control's caret
 * and scroll, the open popup, and the hit areas that HitAt searches. The expected positions follow
 * the dialog-unit mapping inside a frame centred on the screen. The tests also cover how text that
 * does not fit is clipped, moved or wrapped.
 */
#include "frontend/terminal/painter.h"

#include <gtest/gtest.h>
#include <iostream>

#include "frontend/terminal/text_width.h"
#include "tests/frontend/terminal/window_builder.h"

namespace frontend {
namespace {

using afx::WindowKind;
using testing::WindowBuilder;

// Where `text` first appears on the canvas, in cells; {-1, -1} when it does not.
std::pair<int, int> Find(const Canvas& canvas, const std::string& text) {
    // RowText gives the row as UTF-8, so the byte offset of a match goes through ColumnOfOffset to
    // become a cell column. Rows are searched from the top, so the first match wins.
    for (int r = 0; r < canvas.rows(); ++r) {
        const std::string row = canvas.RowText(r);
        const size_t at = row.find(text);
        if (at != std::string::npos) {
            return {r, ColumnOfOffset(row, at)};
        }
    }
    return {-1, -1};
}

// Printed with a failed expectation, so that the whole screen shows.
std::string Dump(const Canvas& canvas) {
    std::string text;
    for (int r = 0; r < canvas.rows(); ++r) {
        text += canvas.RowText(r) + "\n";
    }
    return text;
}

class PainterTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(EnsureUtf8Locale()); }

    // Each call paints onto a fresh canvas, but m_view carries over from call to call. So a later
    // paint starts from the scroll and popup state that the earlier one left.
    Canvas Paint(afx::Window& window, int rows = 24, int cols = 80) {
        Canvas canvas(rows, cols);
        PaintScreen(canvas, {&window}, m_view);
        return canvas;
    }

    ViewState m_view;
};

TEST_F(PainterTest, ControlsStandWhereTheirDialogUnitsPutThem) {
    // 229 x 157 units: 57 x 19 cells of client area, framed and centred on 80 x 24.
    WindowBuilder b("CD-R/RWアップデートプログラム", 229, 157);
    b.Add(WindowKind::PushButton, 1, "閉じる", BS_DEFPUSHBUTTON | WS_TABSTOP, {177, 129, 44, 17});
    b.Add(WindowKind::PushButton, 1002, "開始", WS_TABSTOP, {177, 95, 44, 26});
    b.Add(WindowKind::GroupBox, 1003, "ステータス", BS_GROUPBOX, {6, 90, 164, 58});
    b.Add(WindowKind::Static, 1004, "Ready.", SS_CENTER | SS_CENTERIMAGE, {11, 104, 154, 10});
    b.Add(WindowKind::GroupBox, 1006, "ドライブの選択(&T)", BS_GROUPBOX, {7, 3, 213, 35});
    const Canvas canvas = Paint(b.dialog());

    // The frame, 21 x 59, is placed at row 1, column 10, so the title is on row 1 and [-] sits
    // just inside the frame at column 11. [X] takes 65-67, one cell short of the frame's right
    // edge at 68.
    EXPECT_EQ(Find(canvas, "CD-R/RWアップデートプログラム").first, 1);  // title bar
    EXPECT_EQ(Find(canvas, "[-]"), std::make_pair(1, 11));
    EXPECT_EQ(Find(canvas, "[X]"), std::make_pair(1, 65));
    // Client area starts at row 2, column 11.
    EXPECT_EQ(Find(canvas, "┌─ドライブの選択(T)─"), std::make_pair(2, 13));
    EXPECT_EQ(Find(canvas, "┌─ステータス─"), std::make_pair(13, 13));
    // The status line is 38 cells wide from column 14, and Ready. takes 6, so (38 - 6) / 2 = 16
    // puts it at column 30, on the line's only row, 15.
    EXPECT_EQ(Find(canvas, "Ready."), std::make_pair(15, 30));  // centred both ways
    // The start button spans rows 14-16 and columns 55-65, and its eight-cell label sits on the
    // middle row, (11 - 8) / 2 = 1 cell in.
    EXPECT_EQ(Find(canvas, "[ 開始 ]"), std::make_pair(15, 56));
    // With blanks inside, the default button's label would need 12 cells, one more than the
    // button's 11. The expected text is the 10-cell form without them, at column 55 on the
    // button's first row.
    EXPECT_EQ(Find(canvas, "[[閉じる]]"), std::make_pair(18, 55));  // the default button
    EXPECT_EQ(canvas.at(21, 10).glyph, "└");  // the frame's bottom left corner
    // The access key of the group title is underlined, the rest is not.
    const auto [row, col] = Find(canvas, "T)─");
    EXPECT_EQ(canvas.at(row, col).attr & kAttrUnderline, kAttrUnderline);
    EXPECT_EQ(canvas.at(row, col + 1).attr & kAttrUnderline, 0);
}

TEST_F(PainterTest, FocusAndDisabledStatesShow) {
    WindowBuilder b("t", 120, 40);
    afx::Window& ok = b.Add(WindowKind::PushButton, 1, "OK", BS_DEFPUSHBUTTON, {4, 4, 40, 8});
    afx::Window& other = b.Add(WindowKind::PushButton, 2, "No", 0, {60, 4, 40, 8});
    afx::Window& check = b.Add(WindowKind::CheckBox, 3, "&Check", BS_AUTOCHECKBOX, {4, 20, 60, 8});
    check.check = BST_CHECKED;
    afx::Window& radio = b.Add(WindowKind::RadioButton, 4, "Radio", 0, {64, 20, 50, 8});
    radio.enabled = false;

    b.dialog().focus = &other;  // a focused button takes over the default mark
    Canvas canvas = Paint(b.dialog());
    EXPECT_NE(Find(canvas, "[ OK ]").first, -1);
    const auto at = Find(canvas, "[[ No ]]");
    ASSERT_NE(at.first, -1);
    EXPECT_EQ(canvas.at(at.first, at.second).attr & kAttrReverse, kAttrReverse);
    // The cursor sits on the N, three cells after the start of [[ No ]].
    EXPECT_EQ(std::make_pair(m_view.cursorRow, m_view.cursorCol),
              std::make_pair(at.first, at.second + 3));
    EXPECT_NE(Find(canvas, "[x] Check").first, -1);
    const auto r = Find(canvas, "( ) Radio");
    // The disabled radio button is still drawn, but dimmed.
    EXPECT_EQ(canvas.at(r.first, r.second).attr & kAttrDim, kAttrDim);

    b.dialog().focus = &check;
    // With the focus on the check box, no button has the focus, so OK gets its default mark back.
    canvas = Paint(b.dialog());
    EXPECT_NE(Find(canvas, "[[ OK ]]").first, -1);
    (void)ok;
}

TEST_F(PainterTest, ProgressBarFillsInProportionAndClamps) {
    struct Case {
        int lower, upper, pos;
        int filled;
    } cases[] = {
        {0, 1000, 0, 0},  {0, 1000, 500, 19}, {0, 1000, 1000, 38}, {0, 1000, 1200, 38},
        {0, 1000, -5, 0}, {0, 0, 10, 0},      {100, 200, 150, 19},
    };
    // The bar maps to client row 16, column 3, 38 cells wide, which is screen row 18. The expected
    // fill is 38 x (pos - lower) / (upper - lower), held to 0..38. So 500 of 1000 gives 19, 150 in
    // 100..200 gives 19, and the empty range 0..0 gives 0.
    for (const auto& c : cases) {
        WindowBuilder b("t", 229, 157);
        afx::Window& bar = b.Add(WindowKind::Progress, 1005, "", 0, {11, 124, 154, 13});
        bar.lower = c.lower, bar.upper = c.upper, bar.pos = c.pos;
        const Canvas canvas = Paint(b.dialog());
        std::string expected;
        for (int i = 0; i < 38; ++i) {
            expected += i < c.filled ? "█" : "░";
        }
        EXPECT_EQ(Find(canvas, expected).first, 18) << c.lower << ".." << c.upper << " @" << c.pos;
    }
}

TEST_F(PainterTest, TextWithNoRoomAroundIsClippedWithoutSplittingWideCharacters) {
    WindowBuilder b("t", 120, 40);
    // 9 columns between two other controls: four wide characters fit, the fifth would need
    // a tenth column.
    b.Add(WindowKind::Static, 4, "|", 0, {0, 4, 4, 8});
    // Units 4 to 40 become columns 1 to 10, nine cells. The statics at y 12 fill the row below, so
    // the text has only its own row and shows as four wide characters and one blank.
    b.Add(WindowKind::Static, 5, "データを転送しています・・・", 0, {4, 4, 36, 8});
    b.Add(WindowKind::Static, 6, "|", 0, {40, 4, 4, 8});
    b.Add(WindowKind::Static, 7, "|", 0, {0, 12, 4, 8});  // and the row below is taken
    b.Add(WindowKind::Static, 8, "|", 0, {20, 12, 4, 8});
    const Canvas canvas = Paint(b.dialog());
    EXPECT_NE(Find(canvas, "|データを |").first, -1) << Dump(canvas);
}

TEST_F(PainterTest, TooLongTextsTakeTheFreeCellsAroundThemAndAreNeverCut) {
    // The status line of the update dialog: 38 columns in a group box 39 columns wide
    // inside, a progress bar three rows below.
    struct Case {
        const char* text;
        std::vector<std::string> rows;  // what shows from the status row down
    } cases[] = {
        {"開始ボタンをクリックしてください。", {"開始ボタンをクリックしてください。"}},
        // 40 columns: two balanced halves rather than a line and a stub.
        {"アップデート用ドライブが見つかりません。",
         {"アップデート用ドライ", "ブが見つかりません。"}},
        {"タイプコードが異なるため、書き込みできません。",
         {"タイプコードが異なるた", "め、書き込みできません。"}},
    };
    // The first text is 34 cells and fits the 38. The second is 40 cells and splits into two
    // halves of 10 characters each. The third is 46 cells and splits into 11 and 12 characters.
    // The second row, 16, lies between the status line and the bar.
    for (const auto& c : cases) {
        WindowBuilder b("t", 229, 157);
        b.Add(WindowKind::GroupBox, 1003, "ステータス", BS_GROUPBOX, {6, 90, 164, 58});
        b.Add(WindowKind::Static, 1004, c.text, SS_CENTER | SS_CENTERIMAGE, {11, 104, 154, 10});
        afx::Window& bar = b.Add(WindowKind::Progress, 1005, "", 0, {11, 124, 154, 13});
        bar.upper = 1000;
        const Canvas canvas = Paint(b.dialog());
        // The status line, client row 13, is screen row 15, and the first row of text must start
        // there.
        const int first = Find(canvas, c.rows[0]).first;
        ASSERT_EQ(first, 15) << Dump(canvas);
        for (size_t i = 1; i < c.rows.size(); ++i) {
            EXPECT_EQ(Find(canvas, c.rows[i]).first, first + static_cast<int>(i)) << c.text;
        }
        EXPECT_NE(Find(canvas, "░░░░").first, -1);                      // the bar is left alone
        EXPECT_NE(canvas.RowText(first).find("│"), std::string::npos);  // and the frame
    }
}

TEST_F(PainterTest, LeftAlignedTextBlockedOnTheRightMovesLeftToFit) {
    // The editor's type-code label: one column short before the group box's frame.
    WindowBuilder b("t", 250, 93);
    b.Add(WindowKind::GroupBox, 1012, "パラメータ情報(&P)", BS_GROUPBOX, {2, 5, 192, 69});
    b.Add(WindowKind::ListBox, 1011, "", WS_BORDER | WS_VSCROLL, {8, 19, 71, 48});
    b.Add(WindowKind::Static, 1015, "タイプコードを参照しません。", 0, {84, 53, 106, 8});
    b.Add(WindowKind::Static, 1013, "CD-R/RW KP2140A", 0, {84, 23, 106, 8});
    const Canvas canvas = Paint(b.dialog());
    // The label needs 28 cells, but units 84 to 190 give only 27, client cells 21 to 47, and the
    // group box's frame is in cell 48. So the label starts one cell left of the label above it at
    // the same x and ends right against the frame.
    const auto label = Find(canvas, "タイプコードを参照しません。│");
    ASSERT_NE(label.first, -1) << Dump(canvas);
    EXPECT_EQ(label.second, Find(canvas, "CD-R/RW KP2140A").second - 1);
}

TEST_F(PainterTest, ListBoxScrollsToTheSelectionAndShowsItsPlace) {
    WindowBuilder b("t", 250, 93);
    afx::Window& list = b.Add(WindowKind::ListBox, 1011, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER,
                              {8, 19, 71, 48});  // four rows inside the border
    for (int i = 0; i < 10; ++i) {
        list.items.push_back({"NXB-" + std::to_string(i), static_cast<DWORD_PTR>(i)});
    }
    list.curSel = 7;
    const Canvas canvas = Paint(b.dialog());
    // With four rows showing, selection 7 is scrolled to the bottom row, so items 4 to 7 show and
    // item 3 does not.
    EXPECT_EQ(Find(canvas, "NXB-3").first, -1);
    const auto first = Find(canvas, "NXB-4");
    const auto selected = Find(canvas, "NXB-7");
    ASSERT_NE(first.first, -1);
    EXPECT_EQ(selected.first, first.first + 3);
    EXPECT_EQ(canvas.at(selected.first, selected.second).attr & kAttrReverse, kAttrReverse);
    // Arrows at both ends of the bar, the thumb at the bottom of the track.
    const int bar = first.second + 15;
    EXPECT_EQ(canvas.at(first.first, bar).glyph, "▲");
    // Four rows hold an arrow at the top and bottom with a two-row track between them. The thumb
    // is in the track's lower cell because the view is scrolled as far as it goes: top item 4 of
    // 10, with four showing.
    EXPECT_EQ(canvas.at(first.first + 2, bar).glyph, "█");
    EXPECT_EQ(canvas.at(first.first + 3, bar).glyph, "▼");
    // A click on a row finds its item, below the items the empty area.
    const Hit* hit = m_view.HitAt(selected.first, selected.second + 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, HitKind::ListItem);
    EXPECT_EQ(hit->index, 7);

    list.items.resize(2);
    list.curSel = 0;
    const Canvas shortList = Paint(b.dialog());
    const auto top = Find(shortList, "NXB-0");
    // Two items leave the third and fourth rows empty, and a point on the fourth row reports
    // ListBlank.
    const Hit* blank = m_view.HitAt(top.first + 3, top.second);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->kind, HitKind::ListBlank);
}

TEST_F(PainterTest, EditFieldScrollsToKeepTheCaretInView) {
    WindowBuilder b("t", 187, 183);
    afx::Window& edit = b.Add(WindowKind::Edit, 1029, "", WS_BORDER | ES_AUTOHSCROLL,
                              {34, 118, 56, 12});  // 14 cells: 12 of text between brackets
    edit.text = "0123456789ABCDEF";
    b.dialog().focus = &edit;
    m_view.Of(&edit).caret = edit.text.size();
    Canvas canvas = Paint(b.dialog());
    // With the caret after the 16th character, the view keeps a blank cell for it at the right
    // end, so the 11 characters from 5 show.
    const auto tail = Find(canvas, "[56789ABCDEF ]");
    ASSERT_NE(tail.first, -1) << Dump(canvas);
    EXPECT_EQ(m_view.cursorCol, tail.second + 12);  // after F, in the last text cell

    m_view.Of(&edit).caret = 0;
    canvas = Paint(b.dialog());
    EXPECT_NE(Find(canvas, "[0123456789AB]").first, -1);
    // With the caret at 0, the view goes back to the start and the cursor is on the first text
    // cell, one after [.
    EXPECT_EQ(m_view.cursorCol, Find(canvas, "[0123").second + 1);

    edit.text = "製品名ABCDEFGHIJ";  // a wide character cut at the left edge shows as blank
    m_view.Of(&edit).caret = edit.text.size();
    m_view.Of(&edit).scroll = 0;
    canvas = Paint(b.dialog());
    // The text is 16 cells and the caret needs a 17th, so with 12 showing, the first five cells
    // are scrolled off. Those are 製品 and the left half of 名, whose right half is blanked.
    EXPECT_NE(Find(canvas, "[ ABCDEFGHIJ ]").first, -1) << Dump(canvas);
}

TEST_F(PainterTest, DropDownShowsTheSelectionClosedAndItsItemsOpen) {
    WindowBuilder b("t", 229, 157);
    afx::Window& combo = b.Add(WindowKind::ComboBox, 1000, "", CBS_DROPDOWNLIST | WS_VSCROLL,
                               {13, 63, 202, 40});  // opens to three rows
    for (const char* name : {"A.bin", "B.bin", "C.bin", "D.bin"}) {
        combo.items.push_back({name, 0});
    }
    combo.curSel = 1;
    Canvas canvas = Paint(b.dialog());
    const auto closed = Find(canvas, "[B.bin");
    ASSERT_NE(closed.first, -1);
    // The box is 51 cells wide (units 13 to 215), and ▼ is on its second-to-last cell.
    EXPECT_EQ(canvas.at(closed.first, closed.second + 49).glyph, "▼");
    EXPECT_EQ(Find(canvas, "A.bin").first, -1);

    // Closed, only the box takes clicks: what lies where the list would open is free.
    const Hit* box = m_view.HitAt(closed.first, closed.second + 3);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->window, &combo);
    EXPECT_EQ(m_view.HitAt(closed.first + 1, closed.second + 3), nullptr);

    // The third field is the highlighted item, here D.bin at index 3. The selection stays 1, so
    // the closed box still reads B.bin.
    m_view.popup = {Popup::Kind::DropDown, &combo, 3, 0};
    canvas = Paint(b.dialog());
    EXPECT_EQ(Find(canvas, "B.bin").first, closed.first);  // the box stays
    EXPECT_EQ(Find(canvas, "│B.bin").first, closed.first + 1);
    // The open list shows three items below the box, B.bin to D.bin, so the highlight is on its
    // last row.
    EXPECT_EQ(Find(canvas, "│D.bin").first, closed.first + 3);  // scrolled to the highlight
    const auto d = Find(canvas, "D.bin");
    EXPECT_EQ(canvas.at(d.first, d.second).attr & kAttrReverse, kAttrReverse);
    const Hit* hit = m_view.HitAt(d.first, d.second);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, HitKind::PopupItem);
    EXPECT_EQ(hit->index, 3);
}

TEST_F(PainterTest, MessageBoxIsCentredWithCaptionIconTextAndButtons) {
    WindowBuilder b("CD-R/RWアップデートプログラム", 229, 157);
    afx::Window box;
    box.kind = WindowKind::MessageBox;
    box.text = "CD-R/RWアップデートプログラム";
    box.message = "現在、作業中です。\n中止しますか？";
    box.boxType = MB_YESNO | MB_ICONEXCLAMATION;
    box.hasSystemMenu = true;
    for (auto [id, label] : {std::pair{IDYES, "はい(&Y)"}, std::pair{IDNO, "いいえ(&N)"}}) {
        auto button = std::make_unique<afx::Window>();
        button->kind = WindowKind::PushButton;
        button->id = id;
        button->text = label;
        button->parent = &box;
        box.controls.push_back(std::move(button));
    }
    box.focus = box.controls[0].get();
    Canvas canvas(24, 80);
    PaintScreen(canvas, {&b.dialog(), &box}, m_view);

    const auto icon = Find(canvas, "(!)");
    const auto line1 = Find(canvas, "現在、作業中です。");
    const auto line2 = Find(canvas, "中止しますか？");
    EXPECT_EQ(line1.first, icon.first);
    EXPECT_EQ(line2, std::make_pair(line1.first + 1, line1.second));
    // The box's focus is on its first button, IDYES, so that button is drawn with the double
    // brackets.
    const auto yes = Find(canvas, "[[ はい(Y) ]]");
    const auto no = Find(canvas, "[ いいえ(N) ]");
    ASSERT_NE(yes.first, -1) << Dump(canvas);
    EXPECT_EQ(no.first, yes.first);
    // Centred: as much room left of the box as right of it (to a cell).
    const auto corner = Find(canvas, "└─");
    int right = corner.second;
    while (canvas.at(corner.first, right).glyph != "┘") {
        ++right;
    }
    // The left margin is the corner's column and the right margin is 79 minus the ┘ column; an odd
    // leftover cell may go to either side.
    EXPECT_LE(std::abs(corner.second - (79 - right)), 1);
    // Only the box on top takes clicks.
    const Hit* hit = m_view.HitAt(no.first, no.second + 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->window->id, IDNO);
    // [-] belongs to the dialog underneath, at column 11 as in the first test, and gives no hit
    // while the box is up.
    EXPECT_EQ(m_view.HitAt(Find(canvas, "[-]").first, 11), nullptr);
}

TEST_F(PainterTest, SmallTerminalsClipAndFollowTheFocus) {
    WindowBuilder b("t", 187, 183);  // 22 rows of client area
    afx::Window& top = b.Add(WindowKind::Edit, 1020, "first", WS_BORDER, {11, 15, 105, 12});
    afx::Window& bottom = b.Add(WindowKind::RadioButton, 1026, "&ATAPI", 0, {67, 157, 42, 10});
    // Sizes down to 0 x 0 and 1 x 1 must paint without failing. Each size is painted with the
    // focus on the first field and then on the ATAPI button, with m_view kept between the two
    // paints.
    for (const auto& [rows, cols] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{5, 12},
                                     std::pair{10, 30}, std::pair{24, 80}}) {
        b.dialog().focus = &top;
        Canvas canvas = Paint(b.dialog(), rows, cols);
        b.dialog().focus = &bottom;
        canvas = Paint(b.dialog(), rows, cols);
        // From ten rows up, the focused ATAPI button, on client row 20, must be on screen, so the
        // view has moved down to it.
        if (rows >= 10) {
            EXPECT_NE(Find(canvas, "( ) ATAPI").first, -1) << rows << "x" << cols;
        }
    }
    b.dialog().focus = &top;
    const Canvas canvas = Paint(b.dialog(), 10, 30);
    // Back on the first field, the frame is pinned at row 0 and the client begins on row 1. The
    // field's y of 15 rounds to client row 2, which is screen row 3.
    EXPECT_EQ(Find(canvas, "[first").first, 3);  // pinned to the top left
}

TEST_F(PainterTest, SystemMenuListsItsItemsWithShortcuts) {
    WindowBuilder b("t", 229, 157);
    b.dialog().systemMenu = {{MF_STRING, SC_MOVE, "移動(&M)"},
                             {MF_SEPARATOR, 0, ""},
                             {MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4"},
                             {MF_SEPARATOR, 0, ""},
                             {MF_STRING, 0x10, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}};
    // Index 4 counts the separators, so it highlights the version item, the fifth entry.
    m_view.popup = {Popup::Kind::SystemMenu, &b.dialog(), 4, 0};
    const Canvas canvas = Paint(b.dialog());
    const auto close = Find(canvas, "閉じる(C)");
    const auto version = Find(canvas, "ﾊﾞｰｼﾞｮﾝ情報(A)...");
    ASSERT_NE(close.first, -1);
    EXPECT_EQ(version.first, close.first + 2);
    // The text after the tab, Alt+F4, is shown on the Close row, and the separator below it
    // becomes a ├── line joined to the frame.
    EXPECT_NE(canvas.RowText(close.first).find("Alt+F4"), std::string::npos);
    EXPECT_NE(canvas.RowText(close.first + 1).find("├──"), std::string::npos);
    EXPECT_EQ(canvas.at(version.first, version.second).attr & kAttrReverse, kAttrReverse);
    const Hit* hit = m_view.HitAt(version.first, version.second);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, HitKind::PopupItem);
    EXPECT_EQ(hit->index, 4);
}

}  // namespace
}  // namespace frontend
