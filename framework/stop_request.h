// How the program's windows learn that they are closed because the program was asked to stop
// (an interrupt, terminate or hang-up signal) rather than by the user's Esc: the frontend
// notes the request before it closes them the way Esc does, and a window with work that
// would be lost keeps it somewhere. What the program then has to tell goes to standard error
// once the frontend has given the terminal back (the entry prints the exit notes).
#pragma once

#include <vector>

#include "framework/afxstr.h"

namespace afx {

// Frontend: the program has been asked to stop (or, for a test, no longer). Any thread.
void SetStopRequested(bool requested);
// Whether that happened.
bool StopRequested();

// A line for standard error after the windows are gone.
void AddExitNote(const CString& line);
// The notes so far, in order; they are taken out.
std::vector<CString> TakeExitNotes();

}  // namespace afx
