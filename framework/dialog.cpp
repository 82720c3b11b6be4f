/*
 * Builds a modal dialog's window model from a resource template, runs it, and moves values between
 * its controls and the dialog object's members. DoModal calls CreateFromTemplate, which makes the
 * dialog and one registered child Window per template item, each with a handler object of its own
 * class. It then sends WM_INITDIALOG, whose default OnInitDialog calls UpdateData(FALSE), and runs
 * the modal loop until EndDialog sets m_endRequested. UpdateData builds a CDataExchange and calls
 * DoDataExchange, whose DDX_ functions find each control through PrepareCtrl and read or write its
 * text, check state or radio position. On the way out, WM_DESTROY is sent, every handle is
 * unregistered and the owner is enabled again.
 */
#include "framework/dialog.h"

#include <cstdio>
#include <cstdlib>

#include "framework/app.h"
#include "framework/window_system.h"

using afx::Window;
using afx::WindowKind;
using afx::detail::NotifyChanged;
using afx::detail::WindowOf;

namespace {

// For buttons the BS_TYPEMASK bits decide the kind: any button type other than push, radio or
// group box, for example BS_AUTOCHECKBOX, becomes a CheckBox.
WindowKind KindOf(const res::DialogItemTemplate& item) {
    switch (item.controlClass) {
        case res::ControlClass::Button:
            switch (item.style & BS_TYPEMASK) {
                case BS_PUSHBUTTON:
                case BS_DEFPUSHBUTTON:
                    return WindowKind::PushButton;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    return WindowKind::RadioButton;
                case BS_GROUPBOX:
                    return WindowKind::GroupBox;
                default:
                    return WindowKind::CheckBox;
            }
        case res::ControlClass::Static:
            // Only the SS_ICON type makes a static an Icon; every other static type stays a text
            // static.
            return (item.style & SS_TYPEMASK) == SS_ICON ? WindowKind::Icon : WindowKind::Static;
        case res::ControlClass::Edit:
            return WindowKind::Edit;
        case res::ControlClass::ComboBox:
            return WindowKind::ComboBox;
        case res::ControlClass::ListBox:
            return WindowKind::ListBox;
        case res::ControlClass::Progress:
            return WindowKind::Progress;
    }
    // A control class that none of the cases handles falls back to a plain static.
    return WindowKind::Static;
}

// The object GetDlgItem hands out: of the control's own class, so that the program may
// treat it as one.
std::unique_ptr<CWnd> MakeOwnWnd(WindowKind kind) {
    // All four button kinds share CButton; Icon, Static and any other kind get a CStatic.
    switch (kind) {
        case WindowKind::PushButton:
        case WindowKind::CheckBox:
        case WindowKind::RadioButton:
        case WindowKind::GroupBox:
            return std::make_unique<CButton>();
        case WindowKind::ComboBox:
            return std::make_unique<CComboBox>();
        case WindowKind::ListBox:
            return std::make_unique<CListBox>();
        case WindowKind::Edit:
            return std::make_unique<CEdit>();
        case WindowKind::Progress:
            return std::make_unique<CProgressCtrl>();
        default:
            return std::make_unique<CStatic>();
    }
}

// The dialog is placed at 0,0 with the template's size in dialog units; a null caption or font
// name becomes an empty string.
std::unique_ptr<Window> CreateFromTemplate(const res::DialogTemplate& t) {
    auto dialog = std::make_unique<Window>();
    dialog->kind = WindowKind::Dialog;
    dialog->text = t.caption != nullptr ? t.caption : "";
    dialog->style = t.style;
    dialog->exStyle = t.exStyle;
    dialog->rect = afx::DialogRect{0, 0, t.cx, t.cy};
    dialog->fontName = t.fontName != nullptr ? t.fontName : "";
    dialog->pointSize = t.pointSize;
    dialog->visible = false;  // shown once initialised
    dialog->hasSystemMenu = (t.style & WS_SYSMENU) != 0;
    // Only a template with WS_SYSMENU gives the dialog the default system menu.
    if (dialog->hasSystemMenu) dialog->systemMenu = afx::detail::DefaultSystemMenu();
    afx::detail::RegisterWindow(*dialog);
    // Controls are appended in template order, and that order is the tab order that FirstTabStop
    // and DDX_Radio walk.
    for (size_t i = 0; i < t.itemCount; ++i) {
        const res::DialogItemTemplate& item = t.items[i];
        auto control = std::make_unique<Window>();
        control->kind = KindOf(item);
        control->id = item.id;
        control->parent = dialog.get();
        control->text = item.text != nullptr ? item.text : "";
        control->style = item.style;
        control->rect = afx::DialogRect{item.x, item.y, item.cx, item.cy};
        // Enabled and visible come from the WS_DISABLED and WS_VISIBLE bits, so an item without
        // WS_VISIBLE starts hidden.
        control->enabled = (item.style & WS_DISABLED) == 0;
        control->visible = (item.style & WS_VISIBLE) != 0;
        // The template's icon id is used only for Icon controls.
        if (control->kind == WindowKind::Icon) control->icon = afx::IconHandle(item.iconId);
        afx::detail::RegisterWindow(*control);
        // The own object takes the control's handle and becomes its handler, so the control's
        // messages reach an object of its own class until some other object is bound to it.
        control->ownWnd = MakeOwnWnd(control->kind);
        control->ownWnd->m_hWnd = control->hwnd;
        control->handler = control->ownWnd.get();
        dialog->controls.push_back(std::move(control));
    }
    return dialog;
}

// The first control that takes the focus: enabled, visible, a tab stop.
Window* FirstTabStop(const Window& dialog) {
    // Walks the controls in template order, so the earliest qualifying control wins; returns null
    // when none qualifies.
    for (const auto& control : dialog.controls) {
        if ((control->style & WS_TABSTOP) && control->enabled && control->visible) {
            return control.get();
        }
    }
    return nullptr;
}

}  // namespace

// ---- Data exchange

HWND CDataExchange::PrepareCtrl(int nIDC) {
    // A dialog object with no window in the model is handled like a missing control and also
    // aborts.
    Window* dialog = WindowOf(*m_pDlgWnd);
    Window* control = dialog == nullptr ? nullptr : dialog->Control(nIDC);
    if (control == nullptr) {
        std::fprintf(stderr, "data exchange with control %d, which the dialog does not have\n",
                     nIDC);
        // Aborting instead of returning null matters because the DDX_ functions dereference the
        // result without checking it.
        std::abort();
    }
    return control->hwnd;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // An object that already has a handle is left alone, which is what keeps repeated UpdateData
    // calls from binding it again.
    if (rControl.GetSafeHwnd() != nullptr) return;
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hwnd)) {
        std::fprintf(stderr, "control %d is bound to another object already\n", nIDC);
        std::abort();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    Window* control = afx::FindWindow(pDX->PrepareCtrl(nIDC));
    // The text goes through the control's handler, that is, the bound member or the control's own
    // object.
    CWnd* wnd = control->handler;
    if (pDX->m_bSaveAndValidate) {
        wnd->GetWindowText(value);
    } else {
        wnd->SetWindowText(value.c_str());
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    Window* first = afx::FindWindow(pDX->PrepareCtrl(nIDC));
    // Finds the first button's index in its dialog's control list; the scan assumes the control is
    // in that list.
    const auto& controls = first->parent->controls;
    size_t i = 0;
    while (controls[i].get() != first) ++i;
    // Saving starts from -1, so the value stays -1 when no button of the group is checked; with
    // several checked, the last one wins.
    if (pDX->m_bSaveAndValidate) value = -1;
    // The group runs up to the next control that starts a group; only radio buttons count.
    int position = 0;
    for (size_t j = i; j < controls.size(); ++j) {
        Window& control = *controls[j];
        // The first button is not taken as the end of the group, even though it usually carries
        // WS_GROUP itself.
        if (j != i && (control.style & WS_GROUP)) break;
        // Controls of other kinds inside the group neither take a position nor end the scan.
        // Example: radio A (WS_GROUP), static, radio B, radio C, edit (WS_GROUP) gives A=0, B=1,
        // C=2. Loading 2 checks C and unchecks A and B.
        if (control.kind != WindowKind::RadioButton) continue;
        if (pDX->m_bSaveAndValidate) {
            if (control.check == BST_CHECKED) value = position;
        } else {
            int check = position == value ? BST_CHECKED : BST_UNCHECKED;
            // Only buttons whose state really changes are notified.
            if (control.check != check) {
                control.check = check;
                NotifyChanged(control);
            }
        }
        ++position;
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    Window* control = afx::FindWindow(pDX->PrepareCtrl(nIDC));
    if (pDX->m_bSaveAndValidate) {
        // Saving copies the check state as it is.
        value = control->check;
        return;
    }
    // An out-of-range value, for example 7, is also written back to the member as BST_UNCHECKED,
    // because value is a reference.
    if (value < BST_UNCHECKED || value > BST_INDETERMINATE) value = BST_UNCHECKED;
    if (control->check != value) {
        control->check = value;
        NotifyChanged(*control);
    }
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    // Returns FALSE only when this object has no window in the model; otherwise DoDataExchange
    // runs and the result is TRUE, because the DDX_ functions abort instead of failing.
    if (WindowOf(*this) == nullptr) return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

// ---- CDialog

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_template(res::FindDialogTemplate(nIDTemplate)) {}

// Only a pointer to the template is kept, so the template must stay alive for as long as DoModal
// may be called.
CDialog::CDialog(const res::DialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_template(&dialogTemplate) {}

CDialog::~CDialog() {
    if (GetSafeHwnd() != nullptr) {
        // Its modal loop still runs on the object: nothing sound can follow.
        std::fprintf(stderr, "a dialog object was destroyed while its window was open\n");
        std::abort();
    }
}

INT_PTR CDialog::DoModal() {
    // Also returns -1 when this object's window is already open, so DoModal cannot be entered
    // twice on one object.
    if (m_template == nullptr || GetSafeHwnd() != nullptr) return -1;
    std::unique_ptr<Window> window = CreateFromTemplate(*m_template);
    // Without a parent object, the owner is the current top modal window, which may be null.
    Window* owner = m_pParentWnd != nullptr ? WindowOf(*m_pParentWnd) : afx::TopWindow();
    window->parent = owner;
    window->handler = this;
    m_hWnd = window->hwnd;
    // Both are reset on every run, so an end request left over from an earlier run cannot end this
    // one at once; a run that ends without EndDialog returns IDCANCEL.
    m_endRequested = false;
    m_result = IDCANCEL;

    // The owner takes no input while its modal dialog is open.
    bool ownerWasEnabled = owner != nullptr && owner->enabled;
    HWND ownerHwnd = owner != nullptr ? owner->hwnd : nullptr;
    if (ownerWasEnabled) {
        owner->enabled = false;
        NotifyChanged(*owner);
    }

    // WM_INITDIALOG is sent through the message map before the window is shown; its result is the
    // BOOL from OnInitDialog.
    LRESULT setFocus = afx::detail::CallWindowProc(*this, WM_INITDIALOG, 0, 0);
    // If EndDialog was called during initialisation, the window is never shown and the loop never
    // runs, but the teardown below still happens.
    if (!m_endRequested) {
        // Focus goes to the first tab stop only when OnInitDialog returned TRUE and did not set a
        // focus itself.
        if (setFocus && window->focus == nullptr) window->focus = FirstTabStop(*window);
        if (!window->visible) ShowWindow(SW_SHOWNORMAL);
        afx::detail::RunModalLoop(*window, [this] { return m_endRequested; });
    }

    // WM_DESTROY is sent while the handles are still registered, so its handlers can still reach
    // the controls.
    afx::detail::CallWindowProc(*this, WM_DESTROY, 0, 0);
    // A dialog that served as the main window is cleared from the application, so the application
    // does not point at an object without a window.
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
    // Unbind the member objects and forget every handle before the window goes away.
    for (auto& control : window->controls) {
        // Clearing the bound members' handles lets GetSafeHwnd return null again, so a later
        // DoModal binds them anew through DDX_Control.
        if (control->handler != nullptr) control->handler->m_hWnd = nullptr;
        control->ownWnd->m_hWnd = nullptr;
        afx::detail::UnregisterWindow(control->hwnd);
    }
    // With the handle cleared, the destructor's check passes and DoModal can be called again.
    m_hWnd = nullptr;
    afx::detail::UnregisterWindow(window->hwnd);
    window.reset();

    // Handles are never reused: a handle that is still known is still the owner.
    if (ownerWasEnabled && afx::FindWindow(ownerHwnd) != nullptr) {
        owner->enabled = true;
        NotifyChanged(*owner);
    }
    return m_result;
}

// Adapts the BOOL of the virtual OnInitDialog to the LRESULT that the message-map entry expects.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// Only records the request; the window stays until the modal loop checks the flag. A second call
// replaces the result.
void CDialog::EndDialog(int nResult) {
    m_result = nResult;
    m_endRequested = true;
}

void CDialog::OnOK() {
    // When the exchange fails, the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
