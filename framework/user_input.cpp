/*
 * Carries out a person's actions on controls and top windows, acting only when the target is on
 * top of the calling thread's modal stack and takes input. Each action first updates the control's
 * state, tells the frontend through NotifyChanged when something visible changed, and moves the
 * focus. It then sends the dialog its WM_COMMAND or WM_SYSCOMMAND at once through CallWindowProc.
 * Message boxes get no commands: a click, Enter, Esc or close sets their boxResult, and the first
 * answer stays.
 */
#include "framework/user_input.h"

#include "framework/window_system.h"
#include "framework/wnd.h"

namespace afx::user {
namespace {

using detail::NotifyChanged;

// On top means the last window of this thread's modal stack, so a dialog under an open message box
// is not on top.
bool IsOnTop(const Window& top) { return TopWindow() == &top; }

// A control of the window on top that a person can reach now.
bool Reachable(const Window& control) {
    return control.parent != nullptr && IsOnTop(*control.parent) && control.TakesInput();
}

// Tells the control's dialog (WM_COMMAND with the notification code and the control).
void Notify(Window& control, UINT code) {
    // The high word of wParam carries the code and the low word the control id; a control without
    // a parent, or a parent without a handler, is told nothing.
    Window* dialog = control.parent;
    if (dialog == nullptr || dialog->handler == nullptr) return;
    detail::CallWindowProc(*dialog->handler, WM_COMMAND,
                           MAKEWPARAM(static_cast<UINT>(control.id), code),
                           reinterpret_cast<LPARAM>(control.hwnd));
}

void SetFocusTo(Window& control) {
    // Only a real change of focus tells the frontend, and it is the dialog, not the control, that
    // is reported.
    if (control.parent != nullptr && control.parent->focus != &control) {
        control.parent->focus = &control;
        NotifyChanged(*control.parent);
    }
}

void SetCheck(Window& button, int check) {
    if (button.check == check) return;
    button.check = check;
    NotifyChanged(button);
}

bool IsBox(const Window& window) { return window.kind == WindowKind::MessageBox; }

bool AnswerBox(Window& box, int button) {
    // A boxResult of 0 means unanswered; once it is set, later answers are refused, and only a
    // button the box has can answer.
    if (!IsBox(box) || !IsOnTop(box) || box.boxResult != 0 || box.Control(button) == nullptr) {
        return false;
    }
    box.boxResult = button;
    return true;
}

}  // namespace

bool Click(Window& control) {
    if (!Reachable(control)) return false;
    // Any control of a message box answers it with its own id instead of being clicked.
    if (IsBox(*control.parent)) return AnswerBox(*control.parent, control.id);
    UINT type = control.style & BS_TYPEMASK;
    switch (control.kind) {
        case WindowKind::PushButton:
            break;
        case WindowKind::CheckBox:
            if (type == BS_AUTOCHECKBOX) {
                SetCheck(control, control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            } else if (type == BS_AUTO3STATE) {
                // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate, back to unchecked.
                SetCheck(control, (control.check + 1) % 3);
            }
            break;
        case WindowKind::RadioButton:
            if (type == BS_AUTORADIOBUTTON) {
                // Clear the other buttons of its group: between the WS_GROUP items around it.
                const auto& controls = control.parent->controls;
                size_t at = 0;
                while (controls[at].get() != &control) ++at;
                // Example: controls A (WS_GROUP), B, C, D (WS_GROUP); clicking C gives at 2 and
                // first 0, the loop checks C, clears A and B if they are radio buttons, and stops
                // at D.
                size_t first = at;
                while (first > 0 && !(controls[first]->style & WS_GROUP)) --first;
                for (size_t i = first; i < controls.size(); ++i) {
                    Window& other = *controls[i];
                    // The group ends just before the next WS_GROUP item, or at the last control.
                    if (i > first && (other.style & WS_GROUP)) break;
                    if (other.kind == WindowKind::RadioButton) {
                        SetCheck(other, &other == &control ? BST_CHECKED : BST_UNCHECKED);
                    }
                }
            }
            break;
        default:
            return false;
    }
    SetFocusTo(control);
    Notify(control, BN_CLICKED);
    return true;
}

bool Select(Window& list, int index) {
    if (!Reachable(list)) return false;
    if (list.kind != WindowKind::ComboBox && list.kind != WindowKind::ListBox) return false;
    // The index must be from 0 to items.size() - 1, so an empty list refuses every index.
    if (index < 0 || static_cast<size_t>(index) >= list.items.size()) return false;
    SetFocusTo(list);
    if (list.curSel != index) {
        list.curSel = index;
        NotifyChanged(list);
    }
    // The notification goes out even when the item was already selected; a combo box always
    // notifies, a list box only with LBS_NOTIFY.
    if (list.kind == WindowKind::ComboBox) {
        Notify(list, CBN_SELCHANGE);
    } else if (list.style & LBS_NOTIFY) {
        Notify(list, LBN_SELCHANGE);
    }
    return true;
}

bool DoubleClick(Window& list, int index) {
    if (!Reachable(list) || list.kind != WindowKind::ListBox) return false;
    // Accepts -1 to items.size() - 1: with three items, 3 is refused, and -1 only moves the focus.
    if (index < -1 || index >= static_cast<int>(list.items.size())) return false;
    SetFocusTo(list);
    // The empty area below the items selects nothing and opens nothing.
    if (index == -1) return true;
    bool changed = list.curSel != index;
    if (changed) {
        list.curSel = index;
        NotifyChanged(list);
    }
    if (list.style & LBS_NOTIFY) {
        if (changed) Notify(list, LBN_SELCHANGE);
        // The handler of the first notification may have changed the dialog.
        if (Reachable(list)) Notify(list, LBN_DBLCLK);
    }
    return true;
}

bool Type(Window& edit, const CString& text) {
    if (!Reachable(edit) || edit.kind != WindowKind::Edit) return false;
    SetFocusTo(edit);
    if (edit.text != text) {
        edit.text = text;
        NotifyChanged(edit);
    }
    // EN_CHANGE is sent even when the text was already the same.
    Notify(edit, EN_CHANGE);
    return true;
}

bool Focus(Window& control) {
    if (!Reachable(control)) return false;
    // These kinds never take the focus, even when enabled and visible.
    if (control.kind == WindowKind::Static || control.kind == WindowKind::GroupBox ||
        control.kind == WindowKind::Icon) {
        return false;
    }
    SetFocusTo(control);
    return true;
}

bool Enter(Window& top) {
    if (!IsOnTop(top)) return false;
    Window* focus = top.focus;
    // A focused push button that takes input wins; otherwise the default button, which may be
    // null.
    Window* button =
        focus != nullptr && focus->kind == WindowKind::PushButton && focus->TakesInput()
            ? focus
            : top.DefaultButton();
    if (IsBox(top)) return button != nullptr && AnswerBox(top, button->id);
    // With no button at all the dialog still gets IDOK, with 0 in lParam for the control.
    int id = button != nullptr ? button->id : IDOK;
    // A disabled or hidden default button swallows Enter.
    if (button != nullptr && !button->TakesInput()) return false;
    if (top.handler == nullptr) return false;
    detail::CallWindowProc(*top.handler, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED),
                           button != nullptr ? reinterpret_cast<LPARAM>(button->hwnd) : 0);
    return true;
}

bool Escape(Window& top) {
    if (!IsOnTop(top)) return false;
    if (IsBox(top)) {
        if (top.Control(IDCANCEL) != nullptr) return AnswerBox(top, IDCANCEL);
        if (top.controls.size() == 1 && top.controls.front()->id == IDOK) {
            return AnswerBox(top, IDOK);
        }
        // A Yes/No box must be answered, unless its default answer is No: Esc takes that.
        const Window* no = top.Control(IDNO);
        if (no != nullptr && (no->style & BS_DEFPUSHBUTTON) != 0) {
            return AnswerBox(top, IDNO);
        }
        return false;
    }
    Window* cancel = top.Control(IDCANCEL);
    // Without a Cancel control the dialog still gets IDCANCEL with lParam 0; a disabled or hidden
    // one blocks Esc.
    if (cancel != nullptr && !cancel->TakesInput()) return false;
    if (top.handler == nullptr) return false;
    detail::CallWindowProc(*top.handler, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           cancel != nullptr ? reinterpret_cast<LPARAM>(cancel->hwnd) : 0);
    return true;
}

bool SysCommand(Window& top, UINT command) {
    if (!IsOnTop(top) || !top.hasSystemMenu) return false;
    bool listed = false;
    for (const MenuItem& item : top.systemMenu) {
        // The command must match an item that is neither a separator nor grayed nor disabled.
        if ((item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) == 0 && item.id == command) {
            listed = true;
        }
    }
    if (!listed) return false;
    // A message box gets no WM_SYSCOMMAND: closing it acts as Esc, and any other listed command is
    // accepted and does nothing.
    if (IsBox(top)) return command == SC_CLOSE ? Escape(top) : true;
    if (top.handler == nullptr) return false;
    detail::CallWindowProc(*top.handler, WM_SYSCOMMAND, command, 0);
    return true;
}

// Needs no control, only a button id the box has, while the box is on top and unanswered.
bool Answer(Window& box, int button) { return AnswerBox(box, button); }

}  // namespace afx::user
