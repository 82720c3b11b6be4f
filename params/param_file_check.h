// What a path given to the parameter editor holds, looked at before the editor reads it: a
// firmware image or any other file that is not a text parameter file must never be edited,
// since saving would write INI text into it.
#pragma once

#include "framework/afxstr.h"

enum class ParamFileKind {
    kParameterFile,     // text an INI file could be, or empty
    kMissing,           // no file yet: saving creates it
    kLinkLeadsNowhere,  // a symbolic link whose file is missing, or a loop of links
    kNotParameterFile,  // NUL bytes (a name holding a NUL in a UTF-16 file too), or no line
                        // that an INI file could hold
};

ParamFileKind CheckParamFile(const CString& path);
