// Modal loops: how dialogs end, what reaches a dialog while another window is on top, and that
// posted messages keep arriving while a message box is open.
#include <gtest/gtest.h>

#include <thread>

#include "framework/file.h"
#include "test_dialog.h"

using afx::HeadlessError;
using afx::HeadlessUser;
using fwtest::TestDialog;

namespace {

// One way a user can end a dialog, the DoModal result it should give, and the handler log
// TestDialog should hold; act is a plain function pointer, so the table's captureless lambdas
// convert to it.
struct EndCase {
    const char* name;
    void (*act)(HeadlessUser&);
    int result;
    std::vector<std::string> log;
};

// Only Enter and the OK button log "ok", and only the close button logs "close"; Esc and Cancel
// end with IDCANCEL without either. After each way the dialog's window is gone.
TEST(ModalLoop, EachWayOfEndingADialogGivesItsResult) {
    const EndCase cases[] = {
        {"Enter", [](HeadlessUser& u) { u.Enter(); }, IDOK, {"init", "ok"}},
        {"OK button", [](HeadlessUser& u) { u.Click(IDOK); }, IDOK, {"init", "ok"}},
        {"Esc", [](HeadlessUser& u) { u.Escape(); }, IDCANCEL, {"init"}},
        {"Cancel button", [](HeadlessUser& u) { u.Click(IDCANCEL); }, IDCANCEL, {"init"}},
        {"close button", [](HeadlessUser& u) { u.Close(); }, IDCANCEL, {"init", "close"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog dlg;
        HeadlessUser user;
        user.Start([&] { return dlg.DoModal(); });
        c.act(user);
        ASSERT_TRUE(user.Finished());
        EXPECT_EQ(user.Result(), c.result);
        EXPECT_EQ(dlg.log, c.log);
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    }
}

// With allowClose false, the close handler runs but skips the default, so the dialog stays open
// until Escape ends it.
TEST(ModalLoop, ACloseHandlerThatSkipsTheDefaultKeepsTheDialogOpen) {
    TestDialog dlg;
    HeadlessUser user;
    dlg.allowClose = false;
    user.Start([&] { return dlg.DoModal(); });
    user.Close();
    EXPECT_FALSE(user.Finished());
    EXPECT_EQ(dlg.log.back(), "close");
    user.Escape();
    EXPECT_EQ(user.Result(), IDCANCEL);
}

// kAsk has focus, so Enter clicks it, and its handler ends the dialog with 77 instead of the IDOK
// of the default button.
TEST(ModalLoop, EnterClicksTheFocusedPushButtonRatherThanTheDefaultOne) {
    TestDialog dlg;
    HeadlessUser user;
    dlg.onAsk = [](TestDialog& d) { d.EndDialog(77); };
    user.Start([&] { return dlg.DoModal(); });
    user.Focus(fwtest::kAsk);
    user.Enter();
    EXPECT_EQ(user.Result(), 77);
}

// The message box runs its own loop: 50 messages posted from another thread all reach the dialog
// while MessageBox has not yet returned, so answer stays 0.
TEST(ModalLoop, PostedMessagesAreHandledWhileAMessageBoxIsOpen) {
    TestDialog dlg;
    HeadlessUser user;
    int answer = 0;
    dlg.onAsk = [&](TestDialog& d) {
        answer = d.MessageBox("Go on?", "Question", MB_YESNO | MB_ICONQUESTION);
    };
    user.Start([&] { return dlg.DoModal(); });
    user.Click(fwtest::kAsk);
    ASSERT_TRUE(user.BoxOpen());
    EXPECT_EQ(user.Box().message, "Go on?");
    EXPECT_EQ(user.Box().text, "Question");
    EXPECT_EQ(user.Box().boxType, MB_YESNO | MB_ICONQUESTION);

    HWND target = dlg.GetSafeHwnd();
    std::thread worker([target] {
        for (WPARAM i = 1; i <= 50; ++i)
            EXPECT_TRUE(PostMessageA(target, fwtest::WM_TEST_EVENT, i, 0));
    });
    user.WaitUntil([&] { return dlg.events == 50; }, "50 events");
    worker.join();
    EXPECT_EQ(dlg.lastEvent, 50u);  // in the order they were posted
    EXPECT_TRUE(user.BoxOpen());
    EXPECT_EQ(answer, 0);

    // Answering ends the box's loop, and MessageBox hands IDNO back to the handler.
    user.Answer(IDNO);
    EXPECT_EQ(answer, IDNO);
    EXPECT_FALSE(user.BoxOpen());
    // Ends the dialog itself, now that no box is on top.
    user.Escape();
}

// While the inner dialog is modal, the outer one is disabled and takes no input, yet a message
// posted to it is still handled there and not by the inner one.
TEST(ModalLoop, WindowsUnderAModalWindowTakeNoInput) {
    TestDialog outer;
    TestDialog inner;
    HeadlessUser user;
    outer.onAsk = [&](TestDialog&) { inner.DoModal(); };
    user.Start([&] { return outer.DoModal(); });
    user.Click(fwtest::kAsk);
    ASSERT_EQ(user.OpenWindows(), 2u);
    EXPECT_FALSE(user.Of(outer).enabled);
    EXPECT_THROW(user.Answer(IDOK), HeadlessError);  // no message box is open

    // Posted messages still reach the dialog underneath.
    ASSERT_TRUE(PostMessageA(outer.GetSafeHwnd(), fwtest::WM_TEST_EVENT, 1, 0));
    user.Pump();
    EXPECT_EQ(outer.events, 1);
    EXPECT_EQ(inner.events, 0);

    user.Escape();  // ends the inner dialog only
    ASSERT_EQ(user.OpenWindows(), 1u);
    EXPECT_TRUE(user.Of(outer).enabled);
    user.Escape();
    EXPECT_TRUE(user.Finished());
}

// Clicking a disabled control throws, and so does clicking 4711; selecting in a combo box after
// disabling it throws, and its selection stays -1.
TEST(ModalLoop, DisabledControlsTakeNoInput) {
    TestDialog dlg;
    HeadlessUser user;
    user.Start([&] { return dlg.DoModal(); });
    EXPECT_FALSE(user.Enabled(fwtest::kDisabled));
    EXPECT_THROW(user.Click(fwtest::kDisabled), HeadlessError);
    EXPECT_THROW(user.Click(4711), HeadlessError);
    dlg.m_sorted.AddString("x");
    dlg.m_sorted.EnableWindow(FALSE);
    EXPECT_THROW(user.Select(fwtest::kSortedCombo, 0), HeadlessError);
    EXPECT_EQ(user.Selection(fwtest::kSortedCombo), -1);
}

// The dialog ends inside onInit, so only the message box is ever listed; once it is answered,
// DoModal gives the IDCANCEL passed to EndDialog.
TEST(ModalLoop, ADialogEndedDuringInitialisationIsNeverShown) {
    TestDialog dlg;
    HeadlessUser user;
    dlg.onInit = [](TestDialog& d) {
        AfxMessageBox("Cannot start.");
        d.EndDialog(IDCANCEL);
    };
    user.Start([&] { return dlg.DoModal(); });
    ASSERT_EQ(user.OpenWindows(), 1u);  // only the message box
    EXPECT_EQ(user.Box().message, "Cannot start.");
    user.Answer(IDOK);
    ASSERT_TRUE(user.Finished());
    EXPECT_EQ(user.Result(), IDCANCEL);
}

// After Escape the handle is destroyed, so posting to it fails, as posting to a null handle does.
TEST(ModalLoop, PostingToAWindowThatIsGoneFails) {
    TestDialog dlg;
    HeadlessUser user;
    user.Start([&] { return dlg.DoModal(); });
    HWND hwnd = dlg.GetSafeHwnd();
    ASSERT_NE(hwnd, nullptr);
    user.Escape();
    EXPECT_FALSE(PostMessageA(hwnd, fwtest::WM_TEST_EVENT, 0, 0));
    EXPECT_FALSE(PostMessageA(nullptr, fwtest::WM_TEST_EVENT, 0, 0));
}

// The thrown CFileException does not end DoModal: a box naming image.bin with the exclamation icon
// is shown, and after it is answered the dialog is still running; "before" is the last log entry
// because the handler stopped at the throw.
TEST(ModalLoop, AFileExceptionLeavingAHandlerIsReportedAndTheDialogStays) {
    TestDialog dlg;
    HeadlessUser user;
    dlg.onAsk = [](TestDialog& d) {
        d.log.push_back("before");
        throw new CFileException(CFileException::fileNotFound, 2, "image.bin");
    };
    user.Start([&] { return dlg.DoModal(); });
    user.Click(fwtest::kAsk);
    ASSERT_TRUE(user.BoxOpen());
    EXPECT_NE(user.Box().message.find("image.bin"), CString::npos);
    EXPECT_EQ(user.Box().boxType & MB_ICONMASK, MB_ICONEXCLAMATION);
    user.Answer(IDOK);
    EXPECT_FALSE(user.Finished());
    EXPECT_EQ(dlg.log.back(), "before");
    user.Escape();
}

// After the dialog has ended, WaitUntil throws instead of waiting for a condition that cannot
// come.
TEST(ModalLoop, WaitingForSomethingAfterTheDialogEndedFails) {
    TestDialog dlg;
    HeadlessUser user;
    user.Start([&] { return dlg.DoModal(); });
    user.Escape();
    EXPECT_THROW(user.WaitUntil([] { return false; }, "never"), HeadlessError);
}

}  // namespace

namespace {

// The default answer of a Yes/No box, and what Esc does to it.
TEST(MessageBoxDefault, SecondDefaultButtonTakesEnterAndEsc) {
    struct Case {
        UINT type;
        bool escape;
        int answer;  // 0: the key is not taken
    };
    // A plain Yes/No box takes Enter as IDYES and refuses Esc; with MB_DEFBUTTON2, Enter and Esc
    // both give IDNO; Yes/No/Cancel with MB_DEFBUTTON2 gives IDNO on Enter.
    const Case cases[] = {
        {MB_YESNO, false, IDYES},
        {MB_YESNO, true, 0},
        {MB_YESNO | MB_DEFBUTTON2, false, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, true, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, false, IDNO},
    };
    for (const Case& c : cases) {
        TestDialog dlg;
        HeadlessUser user;
        int answer = 0;
        dlg.onAsk = [&](TestDialog& d) { answer = d.MessageBox("Overwrite?", "Question", c.type); };
        user.Start([&] { return dlg.DoModal(); });
        user.Click(fwtest::kAsk);
        ASSERT_TRUE(user.BoxOpen());
        if (c.answer == 0) {
            EXPECT_THROW(user.Escape(), HeadlessError);
            EXPECT_TRUE(user.BoxOpen());
            continue;  // the destructor answers it
        }
        if (c.escape) {
            user.Escape();
        } else {
            user.Enter();
        }
        EXPECT_EQ(answer, c.answer) << c.type << " " << c.escape;
        // The box has been answered, so this Escape ends the dialog.
        user.Escape();
    }
}

}  // namespace
