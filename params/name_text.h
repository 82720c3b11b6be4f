// Product and model names as the parameter file holds them and as the editor shows them.
// The program's texts are UTF-8 on Linux, while a file from the Japanese Windows version holds
// Shift-JIS (code page 932). The editor shows such a name converted, and writes back the bytes
// it read for every name that the user leaves as it was.
#pragma once

#include "framework/afxstr.h"
#include "params/drive_param.h"

// Whether two product names name one section of the parameter file, by the rule the profile
// functions find sections with: letters match without regard to case, but in a name that is
// not UTF-8 a Shift-JIS character is compared byte for byte (its second byte may look like a
// letter).
bool SameSectionName(const CString& a, const CString& b);

class CNameText {
  public:
    CNameText() = default;
    // Names the user types go into the file in Shift-JIS when the file holds some already.
    explicit CNameText(const CDriveParamList& loaded);

    // The name as the editor shows it: converted from Shift-JIS when it is not UTF-8 but is
    // valid Shift-JIS, else as it is.
    CString Shown(const CString& stored) const;
    // What the file is to hold for `typed`, the text of a field that showed `stored`: `stored`
    // itself while the text is unchanged, else the text in the file's encoding (as typed when
    // Shift-JIS cannot hold it).
    CString Stored(const CString& typed, const CString& stored) const;

  private:
    bool m_shiftJis = false;
};
