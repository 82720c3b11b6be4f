#include "framework/code_page.h"

// On Linux the program's text is UTF-8 and iconv converts; a system without iconv (Windows,
// whose narrow text is code page 932 already) converts nothing.
#if __has_include(<iconv.h>)
#include <iconv.h>
#define CDRW_HAVE_ICONV 1
#else
#define CDRW_HAVE_ICONV 0
#endif

namespace {

// Windows writes code page 932, Microsoft's Shift-JIS with its extensions.
const char kCodePage932[] = "CP932";
const char kUtf8[] = "UTF-8";

bool Convert(const char* to, const char* from, const CString& text, CString& converted) {
#if !CDRW_HAVE_ICONV
    (void)to, (void)from, (void)text, (void)converted;
    return false;
#else
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    CString input = text;
    char* in = &input[0];
    size_t inLeft = input.size();
    CString output(input.size() * 4, '\0');  // a byte becomes at most three of UTF-8
    char* out = &output[0];
    size_t outLeft = output.size();
    const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) {
        return false;
    }
    output.resize(output.size() - outLeft);
    converted = output;
    return true;
#endif
}

}  // namespace

bool AfxTextFromCodePage932(const CString& text, CString& converted) {
    return Convert(kUtf8, kCodePage932, text, converted);
}

bool AfxTextToCodePage932(const CString& text, CString& converted) {
    return Convert(kCodePage932, kUtf8, text, converted);
}
