// The resource formats: dialog templates, string table entries and icons. Their style values
// are Win32's (winapi/winuser.h, winapi/commctrl.h).
#pragma once

#include <cstddef>

#include "winapi/commctrl.h"
#include "winapi/winuser.h"

namespace res {

// The window class of a template item, as a resource compiler names it.
enum class ControlClass { Button, Static, Edit, ComboBox, ListBox, Progress };

// One control of a dialog template. Position and size are in dialog units.
struct DialogItemTemplate {
    ControlClass controlClass;
    const char* text;  // UTF-8; null for none
    int id;
    short x, y, cx, cy;
    DWORD style;
    UINT iconId;  // for SS_ICON statics: the icon resource shown
};

// A dialog template: caption, font, size in dialog units, styles and the controls in
// template order, which is also the tab order.
struct DialogTemplate {
    UINT id;
    const char* caption;
    const char* fontName;
    WORD pointSize;
    short cx, cy;
    DWORD style;
    DWORD exStyle;
    const DialogItemTemplate* items;
    size_t itemCount;
};

// An icon: its size in pixels and a small picture in text rows that a terminal can draw
// (each row the same number of columns).
struct IconResource {
    UINT id;
    int width, height;
    const char* const* rows;
    size_t rowCount;
};

// The program's resources. Null when there is no resource with that id.
const DialogTemplate* FindDialogTemplate(UINT id);
const char* FindString(UINT id);  // UTF-8, line breaks as \n
const IconResource* FindIcon(UINT id);

}  // namespace res
