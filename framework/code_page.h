// Text between the program's own narrow text and Windows' Japanese code page (932, Microsoft's
// Shift-JIS), for names that files from the Japanese Windows version hold. Where the
// program's narrow text is code page 932 itself there is nothing to convert, and these say so.
#pragma once

#include "framework/afxstr.h"

// `text` (code page 932) as the program's text; false when it is not valid code page 932 or
// cannot be converted here.
bool AfxTextFromCodePage932(const CString& text, CString& converted);
// The program's `text` in code page 932; false when code page 932 cannot hold it or it cannot
// be converted here.
bool AfxTextToCodePage932(const CString& text, CString& converted);
