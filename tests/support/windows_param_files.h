// Parameter files as users bring them from Windows or edit them with Windows and DOS tools,
// one for each way such a file differs from what the program writes, with what the program
// is to read from it and the file it is to save after one change by the user.
#pragma once

#include <string>
#include <vector>

#include "params/drive_param.h"
#include "tests/support/text_files.h"

namespace testsupport {

inline DriveParam ParamEntry(const std::string& product, const std::string& model, int atapi = 1,
                             uint32_t offset = 4) {
    DriveParam p;
    p.productName = product;
    p.modelName = model;
    p.typeCodeOffset = offset;
    p.atapi = atapi;
    p.typeCodeEnable = 1;
    return p;
}

// One section as the program writes it, type code read.
inline std::string ParamSection(const std::string& product, const std::string& model,
                                const char* atapi, const char* offset, const std::string& eol) {
    return "[" + product + "]" + eol + (model.empty() ? "" : "MODELNAME=" + model + eol) +
           "ATAPI=" + atapi + eol + "TC_ENABLE=TRUE" + eol + "TC_OFFSET=" + offset + eol;
}

struct WindowsParamFile {
    const char* what;
    std::string before;
    std::vector<DriveParam> loaded;
    std::vector<std::string> shown;  // the product names as the editor lists them
    std::string after;               // saved once the last entry's offset is 8004
};

inline const std::vector<WindowsParamFile>& WindowsParamFiles() {
    using namespace std::string_literals;
    const std::string drive = "\x83\x68\x83\x89\x83\x43\x83\x75";  // "ドライブ" in Shift-JIS
    const std::string zo = "\x83\x5d";                             // "ゾ": its second byte is ']'
    const std::string a = "\x83\x41";                              // "ア": its second byte is 'A'
    static const std::vector<WindowsParamFile> files = {
        {"CR line ends",
         "[NXB-A]\rMODELNAME=KP-A\rATAPI=TRUE\r[NXB-B]\rMODELNAME=KP-B\rATAPI=FALSE\r",
         {ParamEntry("NXB-A", "KP-A"), ParamEntry("NXB-B", "KP-B", 0)},
         {"NXB-A", "NXB-B"},
         ParamSection("NXB-A", "KP-A", "TRUE", "4", "\r") +
             ParamSection("NXB-B", "KP-B", "FALSE", "8004", "\r")},
        {"blanks of DOS and Windows tools",
         "[NXB-A]\r\nMODELNAME=\fKP-A\v\r\n\vATAPI\f=TRUE\x1a\r\nTC_OFFSET=4\x1a\r\n\x1a",
         {ParamEntry("NXB-A", "KP-A")},
         {"NXB-A"},
         ParamSection("NXB-A", "KP-A", "TRUE", "8004", "\r\n")},
        {"CR and NUL inside a line",
         "[NXB-A]\r\nMODELNAME=KP-A\rjunk\r\nATAPI=TRUE\0junk\r\n"s,
         {ParamEntry("NXB-A", "KP-A")},
         {"NXB-A"},
         ParamSection("NXB-A", "KP-A", "TRUE", "8004", "\r\n")},
        {"UTF-16 LE",
         Utf16LeFile("[ドライブA]\r\nMODELNAME=KP-A\r\nATAPI=FALSE\r\n"),
         {ParamEntry("ドライブA", "KP-A", 0)},
         {"ドライブA"},
         Utf16LeFile(ParamSection("ドライブA", "KP-A", "FALSE", "8004", "\r\n"))},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF[ドライブA]\nMODELNAME=KP-A\n",
         {ParamEntry("ドライブA", "KP-A")},
         {"ドライブA"},
         "\xEF\xBB\xBF" + ParamSection("ドライブA", "KP-A", "TRUE", "8004", "\n")},
        {"keys differing in case: the first counts",
         "[NXB-A]\r\natapi=FALSE\r\nATAPI=TRUE\r\n",
         {ParamEntry("NXB-A", "", 0)},
         {"NXB-A"},
         ParamSection("NXB-A", "", "FALSE", "8004", "\r\n")},
        {"']' inside a name",
         "[NXB-A]B]\nMODELNAME=KP]\n",
         {ParamEntry("NXB-A]B", "KP]")},
         {"NXB-A]B"},
         ParamSection("NXB-A]B", "KP]", "TRUE", "8004", "\n")},
        {"Shift-JIS names",
         "[" + drive + "]\r\nMODELNAME=KP" + zo + "\r\n[" + a + "]\r\n[" + zo + "]\r\n",
         {ParamEntry(drive, "KP" + zo), ParamEntry(a, ""), ParamEntry(zo, "")},
         {"ドライブ", "ア", "ゾ"},
         ParamSection(drive, "KP" + zo, "TRUE", "4", "\r\n") +
             ParamSection(a, "", "TRUE", "4", "\r\n") +
             ParamSection(zo, "", "TRUE", "8004", "\r\n")},
        {"LF line ends stay",
         "; by hand\n[NXB-A]\nMODELNAME=KP-A\n",
         {ParamEntry("NXB-A", "KP-A")},
         {"NXB-A"},
         "; by hand\n" + ParamSection("NXB-A", "KP-A", "TRUE", "8004", "\n")},
    };
    return files;
}

}  // namespace testsupport
