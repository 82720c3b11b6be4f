/*
 * Converts product and model names between the Shift-JIS bytes a parameter file may hold and the
 * UTF-8 text the editor shows, and decides which form goes back into the file.
 */
#include "params/name_text.h"

#include "framework/code_page.h"
#include "text/profile_names.h"

namespace {

// The name converted from Shift-JIS, when it needs that and is valid Shift-JIS.
bool FromShiftJis(const CString& stored, CString& shown) {
    return !profile_names::IsUtf8(stored) && AfxTextFromCodePage932(stored, shown);
}

}  // namespace

bool SameSectionName(const CString& a, const CString& b) {
    return profile_names::SameProfileName(a, b);
}

CNameText::CNameText(const CDriveParamList& loaded) {
    CString shown;
    // One name anywhere in the list that converts from Shift-JIS is enough for typed names to be
    // stored in Shift-JIS.
    for (const DriveParam& param : loaded) {
        m_shiftJis = m_shiftJis || FromShiftJis(param.productName, shown) ||
                     FromShiftJis(param.modelName, shown);
    }
}

CString CNameText::Shown(const CString& stored) const {
    CString shown;
    return FromShiftJis(stored, shown) ? shown : stored;
}

CString CNameText::Stored(const CString& typed, const CString& stored) const {
    // Comparing with the shown form keeps the original bytes for an untouched field, even one that
    // was converted for display.
    if (typed == Shown(stored)) {
        return stored;
    }
    CString converted;
    return m_shiftJis && AfxTextToCodePage932(typed, converted) ? converted : typed;
}
