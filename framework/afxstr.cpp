/*
 * Formats in two passes: the first vsnprintf measures, the second writes into room for the
 * terminator, which is then cut off; an error gives an empty string.
 */
#include "framework/afxstr.h"

#include <cstdarg>
#include <cstdio>

CString FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    CString text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}
