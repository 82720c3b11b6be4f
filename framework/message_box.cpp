// Message boxes: a modal window with the text, an icon and one button per answer.
#include <algorithm>

#include "framework/window_system.h"

namespace afx::detail {
namespace {

struct Answer {
    int id;
    const char* text;
};

// Any type other than these three, MB_OK included, gets a single OK button.
std::vector<Answer> AnswersFor(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}, {IDCANCEL, "キャンセル"}};
        case MB_YESNO:
            return {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}};
        default:
            return {{IDOK, "OK"}};
    }
}

}  // namespace

int RunMessageBox(Window* owner, const CString& text, const CString& caption, UINT type) {
    // The box gets its own system menu, so it can be closed like a dialog.
    auto box = std::make_unique<Window>();
    box->kind = WindowKind::MessageBox;
    box->parent = owner;
    box->text = caption;
    box->message = text;
    box->boxType = type;
    box->hasSystemMenu = true;
    box->systemMenu = DefaultSystemMenu();
    RegisterWindow(*box);
    const std::vector<Answer> answers = AnswersFor(type);
    // MB_DEFBUTTON2 and 3 make a later answer the default (and focused) one.
    const size_t defaultAnswer = std::min<size_t>((type & MB_DEFMASK) >> 8, answers.size() - 1);
    for (const Answer& answer : answers) {
        auto button = std::make_unique<Window>();
        button->kind = WindowKind::PushButton;
        button->id = answer.id;
        button->parent = box.get();
        button->text = answer.text;
        button->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                        (box->controls.size() == defaultAnswer ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        RegisterWindow(*button);
        box->controls.push_back(std::move(button));
    }
    box->focus = box->controls[defaultAnswer].get();

    bool ownerWasEnabled = owner != nullptr && owner->enabled;
    HWND ownerHwnd = owner != nullptr ? owner->hwnd : nullptr;
    // The owner is disabled only if it was enabled, and only then is it enabled again afterwards.
    if (ownerWasEnabled) {
        owner->enabled = false;
        NotifyChanged(*owner);
    }
    Window& shown = *box;
    // The loop ends once an answer has set boxResult; every answer id is nonzero.
    RunModalLoop(shown, [&shown] { return shown.boxResult != 0; });
    int result = box->boxResult;
    // All handles are unregistered before the window is freed, so FindWindow no longer returns
    // them.
    for (auto& button : box->controls) UnregisterWindow(button->hwnd);
    UnregisterWindow(box->hwnd);
    box.reset();
    // The owner may have gone while the box was open (a message handled meanwhile ended it).
    if (ownerWasEnabled && FindWindow(ownerHwnd) != nullptr) {
        owner->enabled = true;
        NotifyChanged(*owner);
    }
    return result;
}

}  // namespace afx::detail
