// One line in the system log for every update run on a drive, for whoever has to find out
// later what was done to it.
#pragma once

#include "engine/drive_entry.h"
#include "engine/scsi_request.h"
#include "engine/update_result.h"
#include "winapi/windows.h"

// The line: drive address and model, firmware revision before the update, image file, result
// code and its meaning, the sense of the last command before write mode was left, duration.
CString UpdateLogLine(const DriveEntry& drive, const char* imagePath, UpdateResult result,
                      const CommandStatus& lastStatus, DWORD durationMs);
// Writes the line to the event log (the system log), source "cdrwupdate".
void LogUpdate(const DriveEntry& drive, const char* imagePath, UpdateResult result,
               const CommandStatus& lastStatus, DWORD durationMs);
// What a result means, in a few English words for the log.
const char* UpdateResultMeaning(UpdateResult result);
