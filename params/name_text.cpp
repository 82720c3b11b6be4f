#include "params/name_text.h"

#include "framework/code_page.h"

namespace {

// Well-formed UTF-8; halves of surrogate pairs count, as the profile functions count them.
bool IsUtf8(const CString& text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char first = byte(i);
        const size_t length = first < 0x80                     ? 1
                              : first >= 0xC2 && first <= 0xDF ? 2
                              : first >= 0xE0 && first <= 0xEF ? 3
                              : first >= 0xF0 && first <= 0xF4 ? 4
                                                               : 0;
        if (length == 0 || text.size() - i < length) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) {
                return false;
            }
        }
        // Overlong forms, and code points past U+10FFFF.
        if ((first == 0xE0 && byte(i + 1) < 0xA0) || (first == 0xF0 && byte(i + 1) < 0x90) ||
            (first == 0xF4 && byte(i + 1) > 0x8F)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool IsLeadByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The name converted from Shift-JIS, when it needs that and is valid Shift-JIS.
bool FromShiftJis(const CString& stored, CString& shown) {
    return !IsUtf8(stored) && AfxTextFromCodePage932(stored, shown);
}

}  // namespace

bool SameSectionName(const CString& a, const CString& b) {
    if (a.size() != b.size()) {
        return false;
    }
    const bool shiftJis = !IsUtf8(a);
    for (size_t i = 0; i < a.size(); ++i) {
        if (shiftJis && IsLeadByte(a[i]) && i + 1 < a.size()) {
            if (a.compare(i, 2, b, i, 2) != 0) {
                return false;
            }
            ++i;
        } else if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

CNameText::CNameText(const CDriveParamList& loaded) {
    CString shown;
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
    if (typed == Shown(stored)) {
        return stored;
    }
    CString converted;
    return m_shiftJis && AfxTextToCodePage932(typed, converted) ? converted : typed;
}
