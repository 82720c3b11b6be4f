/*
 * Implements the window classes on top of a model of windows. Each CWnd holds a handle, and
 * WindowOf or afx::FindWindow turns that handle into the model Window whose fields the methods
 * read and change. Setters write a field and usually call NotifyChanged so the frontend hears of
 * it. Getters give a neutral value (0, null, FALSE or empty) when the object is not bound. A
 * CMenu's or CDC's handle is the window's own handle reinterpreted, so menu and drawing calls
 * reach the same Window. SendMessage hands messages to the bound handler, whose WindowProc tries
 * the message map first and falls back to DefWindowProc.
 */
#include "framework/wnd.h"

#include "framework/app.h"
#include "framework/window_system.h"

using afx::Window;
using afx::detail::NotifyChanged;
using afx::detail::WindowOf;

// Three items: Move, a separator, and Close with its Alt+F4 accelerator text. GetSystemMenu(TRUE)
// restores exactly this list.
std::vector<afx::MenuItem> afx::detail::DefaultSystemMenu() {
    return {{MF_STRING, SC_MOVE, "移動(&M)"},
            {MF_SEPARATOR, 0, ""},
            {MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4"}};
}

// ---- CMenu

static Window* MenuWindow(HMENU menu) { return afx::FindWindow(reinterpret_cast<HWND>(menu)); }

// Fails when the menu handle maps to no window. For a separator, the id and text arguments are
// ignored; a null text on a string item is stored as empty.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    Window* w = MenuWindow(m_hMenu);
    if (w == nullptr) return FALSE;
    afx::MenuItem item;
    item.flags = nFlags;
    if ((nFlags & MF_SEPARATOR) == 0) {
        item.id = static_cast<UINT>(nIDNewItem);
        item.text = lpszNewItem != nullptr ? lpszNewItem : "";
    }
    w->systemMenu.push_back(item);
    NotifyChanged(*w);
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const {
    Window* w = MenuWindow(m_hMenu);
    // An unbound menu reports (UINT)-1, the same value GetMenuItemID uses for "no item".
    return w == nullptr ? static_cast<UINT>(-1) : static_cast<UINT>(w->systemMenu.size());
}

UINT CMenu::GetMenuItemID(int nPos) const {
    Window* w = MenuWindow(m_hMenu);
    // Negative or past-the-end positions are rejected before indexing, e.g. nPos 3 on the three
    // default items gives (UINT)-1.
    if (w == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= w->systemMenu.size()) {
        return static_cast<UINT>(-1);
    }
    return w->systemMenu[nPos].id;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    rString.clear();
    Window* w = MenuWindow(m_hMenu);
    if (w == nullptr) return 0;
    const auto& items = w->systemMenu;
    for (size_t i = 0; i < items.size(); ++i) {
        // By position, nIDItem is an index and a separator matches with its empty text. By
        // command, separators are skipped, so they never match a command id.
        bool match = (nFlags & MF_BYPOSITION)
                         ? i == nIDItem
                         : ((items[i].flags & MF_SEPARATOR) == 0 && items[i].id == nIDItem);
        if (match) {
            rString = items[i].text;
            // An item whose text is empty also returns 0, so 0 alone does not tell "found" from
            // "missing".
            return static_cast<int>(rString.size());
        }
    }
    return 0;
}

// ---- Painting

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
    // The handle is the window's own, set by CPaintDC. Drawing is only appended to the window's
    // painted list, and a null icon is refused.
    Window* w = afx::FindWindow(reinterpret_cast<HWND>(m_hDC));
    if (w == nullptr || hIcon == nullptr) return FALSE;
    w->painted.push_back(afx::PaintedIcon{hIcon, x, y});
    return TRUE;
}

// With a null or unbound pWnd, m_hDC stays null, so DrawIcon and the destructor find no window and
// do nothing.
CPaintDC::CPaintDC(CWnd* pWnd) {
    Window* w = pWnd != nullptr ? WindowOf(*pWnd) : nullptr;
    if (w == nullptr) return;
    // Begin painting: the window is valid again and its picture starts afresh.
    w->needsPaint = false;
    w->painted.clear();
    m_hDC = reinterpret_cast<HDC>(w->hwnd);
}

CPaintDC::~CPaintDC() {
    Window* w = afx::FindWindow(reinterpret_cast<HWND>(m_hDC));
    // The frontend hears once, at the end of painting, with the whole recorded picture rather than
    // once per DrawIcon.
    if (w != nullptr) NotifyChanged(*w);
}

// ---- CWnd

CWnd::~CWnd() {
    if (Window* w = WindowOf(*this)) {
        // If this object is the handler, the handler falls back to the window's own object. When
        // this object is that own object, the handler becomes null instead, so the window keeps no
        // pointer to an object being destroyed.
        if (w->handler == this) w->handler = w->ownWnd.get() != this ? w->ownWnd.get() : nullptr;
    }
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    Window* w = afx::FindWindow(hWnd);
    return w == nullptr ? nullptr : w->handler;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    Window* w = afx::FindWindow(hWnd);
    // Refuses when this object is bound already. The next check also refuses when another object,
    // not the window's own one, already handles the window.
    if (w == nullptr || m_hWnd.load() != nullptr) return FALSE;
    if (w->handler != nullptr && w->handler != w->ownWnd.get()) return FALSE;
    w->handler = this;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    // The handle is cleared atomically, so a thread calling PostMessage at the same moment reads
    // either the old handle or null.
    HWND hwnd = m_hWnd.exchange(nullptr);
    if (Window* w = afx::FindWindow(hwnd)) {
        // Only restores the own object when this object was the handler. The returned handle is
        // the previous one, or null if none.
        if (w->handler == this) w->handler = w->ownWnd.get();
    }
    return hwnd;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    Window* w = WindowOf(*this);
    Window* control = w == nullptr ? nullptr : w->Control(nID);
    // Returns the control's handler: a subclassed member object if there is one, otherwise the
    // control's own object.
    return control == nullptr ? nullptr : control->handler;
}

int CWnd::GetDlgCtrlID() const {
    Window* w = WindowOf(*this);
    return w == nullptr ? 0 : w->id;
}

CWnd* CWnd::GetParent() const {
    Window* w = WindowOf(*this);
    return w == nullptr || w->parent == nullptr ? nullptr : w->parent->handler;
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    Window* w = WindowOf(*this);
    if (w == nullptr) return;
    CString text = lpszString != nullptr ? lpszString : "";
    // Setting the same text again sends no change notification.
    if (w->text == text) return;
    w->text = text;
    NotifyChanged(*w);
}

void CWnd::GetWindowText(CString& rString) const {
    Window* w = WindowOf(*this);
    rString = w == nullptr ? CString() : w->text;
}

int CWnd::GetWindowTextLength() const {
    Window* w = WindowOf(*this);
    return w == nullptr ? 0 : static_cast<int>(w->text.size());
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) {
    if (CWnd* control = GetDlgItem(nID)) control->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.clear();
    if (CWnd* control = GetDlgItem(nID)) control->GetWindowText(rString);
    // Returns 0 both for an empty text and for a missing control.
    return static_cast<int>(rString.size());
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    Window* w = WindowOf(*this);
    if (w == nullptr) return FALSE;
    bool wasDisabled = !w->enabled;
    if (w->enabled != (bEnable != FALSE)) {
        w->enabled = bEnable != FALSE;
        NotifyChanged(*w);
    }
    // Returns the previous state, e.g. disabling an enabled window returns FALSE even though the
    // window changed.
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    Window* w = WindowOf(*this);
    return w != nullptr && w->enabled ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    Window* w = WindowOf(*this);
    if (w == nullptr) return FALSE;
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    // SW_HIDE and SW_SHOW leave showCmd alone, so a hidden minimized window becomes minimized
    // again when shown.
    switch (nCmdShow) {
        case SW_HIDE:
            w->visible = false;
            break;
        case SW_SHOW:
            w->visible = true;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            w->visible = true;
            w->showCmd = SW_SHOWMINIMIZED;
            break;
        case SW_SHOWMAXIMIZED:
            w->visible = true;
            w->showCmd = SW_SHOWMAXIMIZED;
            break;
        default:  // SW_SHOWNORMAL, SW_RESTORE and the rest
            w->visible = true;
            w->showCmd = SW_SHOWNORMAL;
            break;
    }
    // Only top-level windows track needsPaint: showing one asks for a paint, hiding one drops the
    // pending paint.
    if (w->IsTopLevel()) w->needsPaint = w->visible;
    NotifyChanged(*w);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    Window* w = WindowOf(*this);
    return w != nullptr && w->visible ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    Window* w = WindowOf(*this);
    // Reads showCmd only, so a hidden window that was minimized still reports iconic.
    return w != nullptr && w->showCmd == SW_SHOWMINIMIZED ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
    Window* w = WindowOf(*this);
    if (w == nullptr) return nullptr;
    // Focus is stored in the dialog: a control's focus goes into its parent. Focusing the
    // top-level window itself clears the focused control. The previous control's handler is
    // returned.
    Window* dialog = w->IsTopLevel() ? w : w->parent;
    if (dialog == nullptr) return nullptr;
    Window* previous = dialog->focus;
    dialog->focus = w->IsTopLevel() ? nullptr : w;
    NotifyChanged(*dialog);
    return previous == nullptr ? nullptr : previous->handler;
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    Window* w = WindowOf(*this);
    if (w == nullptr || !w->hasSystemMenu) return nullptr;
    if (bRevert) {
        w->systemMenu = afx::detail::DefaultSystemMenu();
        NotifyChanged(*w);
        return nullptr;
    }
    // One CMenu member is reused on every call, and it is mutable so this const method can set its
    // handle. The pointer lives as long as this CWnd.
    m_systemMenu.m_hMenu = reinterpret_cast<HMENU>(w->hwnd);
    return &m_systemMenu;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    Window* w = WindowOf(*this);
    if (w == nullptr) return nullptr;
    // A reference to the big or small slot lets one path swap either icon and return the old one.
    HICON& slot = bBigIcon ? w->bigIcon : w->smallIcon;
    HICON previous = slot;
    slot = hIcon;
    NotifyChanged(*w);
    return previous;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    Window* w = WindowOf(*this);
    if (w == nullptr) return nullptr;
    return bBigIcon ? w->bigIcon : w->smallIcon;
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
    Window* w = WindowOf(*this);
    if (w == nullptr || lpwndpl == nullptr) return FALSE;
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->flags = 0;
    lpwndpl->showCmd = w->showCmd;  // a hidden window reports its restored state
    lpwndpl->ptMinPosition = POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    // The model keeps dialog units. Right and bottom are converted from x+cx and y+cy, not from
    // the width alone.
    lpwndpl->rcNormalPosition =
        RECT{afx::DialogUnitsToPixelsX(w->rect.x), afx::DialogUnitsToPixelsY(w->rect.y),
             afx::DialogUnitsToPixelsX(w->rect.x + w->rect.cx),
             afx::DialogUnitsToPixelsY(w->rect.y + w->rect.cy)};
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) {
    Window* w = WindowOf(*this);
    if (w == nullptr || lpwndpl == nullptr) return FALSE;
    // Only showCmd is applied; the positions in lpwndpl are ignored.
    ShowWindow(static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    Window* w = WindowOf(*this);
    if (lpRect == nullptr) return;
    *lpRect = RECT{0, 0, 0, 0};
    if (w == nullptr) return;
    lpRect->right = afx::DialogUnitsToPixelsX(w->rect.cx);
    lpRect->bottom = afx::DialogUnitsToPixelsY(w->rect.cy);
}

void CWnd::Invalidate(BOOL) {
    Window* w = WindowOf(*this);
    if (w == nullptr) return;
    // The paint request goes to the top-level window, because only top-level windows track
    // needsPaint. A control therefore repaints its dialog.
    Window* top = w->IsTopLevel() ? w : w->parent;
    if (top != nullptr) top->needsPaint = true;
    NotifyChanged(*w);
}

// A null text becomes empty and a null caption becomes the application's name. An unbound window
// passes a null owner.
int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    return afx::detail::RunMessageBox(WindowOf(*this), lpszText != nullptr ? lpszText : "",
                                      lpszCaption != nullptr ? lpszCaption : AfxGetAppName(),
                                      nType);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Reads the atomic handle directly instead of looking up the model, so other threads may post.
    return afx::detail::PostToWindow(m_hWnd.load(), message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowOf(*this);
    // The message goes to the window's current handler, which may be a subclassing object other
    // than this one.
    if (w == nullptr || w->handler == nullptr) return 0;
    return afx::detail::CallWindowProc(*w->handler, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    UINT code = 0;
    UINT id = 0;
    // Only WM_COMMAND is split, e.g. MAKEWPARAM(IDCANCEL, BN_CLICKED) gives id IDCANCEL and code
    // BN_CLICKED.
    if (message == WM_COMMAND) {
        code = HIWORD(wParam);
        id = LOWORD(wParam);
    }
    LRESULT result = 0;
    if (DispatchToMap(message, code, id, wParam, lParam, &result)) return result;
    return DefWindowProc(message, wParam, lParam);
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM) {
    Window* w = WindowOf(*this);
    if (w == nullptr) return 0;
    switch (message) {
        case WM_SYSCOMMAND:
            // The low four bits of a WM_SYSCOMMAND code are masked off before the SC_ value is
            // compared.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Goes through SendMessage, so a mapped OnClose handler sees the close before
                    // default processing.
                    return SendMessage(WM_CLOSE);
                case SC_MINIMIZE:
                    ShowWindow(SW_MINIMIZE);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(SW_RESTORE);
                    return 0;
                default:
                    return 0;
            }
        case WM_CLOSE:
            // A dialog closes as if its Cancel button had been pressed.
            if (w->kind == afx::WindowKind::Dialog) {
                // lParam carries the Cancel button's handle, or 0 when the dialog has no IDCANCEL
                // control. The command is sent either way.
                Window* cancel = w->Control(IDCANCEL);
                SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            cancel != nullptr ? reinterpret_cast<LPARAM>(cancel->hwnd) : 0);
            }
            return 0;
        case WM_PAINT:
            w->needsPaint = false;
            return 0;
        default:
            return 0;
    }
}

LRESULT CWnd::Default() {
    // Default processing needs the message currently being dispatched; outside dispatch there is
    // none and 0 is returned.
    const afx::detail::Message* m = afx::detail::CurrentMessage();
    return m == nullptr ? 0 : DefWindowProc(m->message, m->wParam, m->lParam);
}

// Each of these handlers just applies default processing to the current message.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    // Only a terminating entry; lookups continue in CCmdTarget's map through the base pointer.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {&CCmdTarget::GetThisMessageMap, entries};
    return &messageMap;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
