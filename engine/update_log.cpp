/*
 * Builds one text line per update run and writes it to the event log. UpdateLogLine joins the
 * drive's address, the vendor, product and revision fields of its stored INQUIRY data, the image
 * path, the result with its meaning, the last sense and the duration; LogUpdate picks the event
 * type from the result.
 */
#include "engine/update_log.h"

#include <cstdio>
#include <iterator>

#include "engine/scsi_device.h"

namespace {

constexpr int kInquiryRevisionOffset = 32;
constexpr int kInquiryRevisionLength = 4;

// Printable ASCII of an INQUIRY field, trailing blanks dropped.
CString Field(const uint8_t* inquiry, int offset, int length) {
    CString text;
    for (int i = 0; i < length; ++i) {
        const uint8_t c = inquiry[offset + i];
        // Bytes outside printable ASCII become '?', so the bytes A, B, 0x01, blank give "AB?".
        text += c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
    }
    // A field of only blanks ends up empty.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

CString Address(const DriveEntry& drive) {
    char text[96];
    // No NT device kind means the drive was found through ASPI, named adapter:target:LUN.
    if (drive.ntKind == kNtDeviceNone) {
        std::snprintf(text, sizeof text, "ASPI %u:%u:%u", drive.hostAdapter, drive.targetId,
                      drive.lun);
        return text;
    }
    // snprintf cuts any longer text to 95 characters.
    std::snprintf(text, sizeof text, "port %u bus %u target %u lun %u (%s)", drive.hostAdapter,
                  drive.pathId, drive.targetId, drive.lun,
                  CScsiDevice::DevicePath(drive.ntKind, drive.ntNumber).c_str());
    return text;
}

}  // namespace

const char* UpdateResultMeaning(UpdateResult result) {
    // Indexed by result code, so the order follows update_result.h; 14 and 16 name no result there
    // and read as error.
    static const char* const kMeanings[] = {
        "completed",                               // 0
        "drive not in the list",                   // 1
        "entering write mode failed",              // 2
        "image could not be opened",               // 3
        "block transfer failed",                   // 4
        "lock release failed",                     // 5
        "write preparation failed",                // 6
        "drive found the received data invalid",   // 7
        "error while erasing",                     // 8
        "error while writing",                     // 9
        "drive found the written data invalid",    // 10
        "type code could not be read",             // 11
        "type code differs",                       // 12
        "image could not be read",                 // 13
        "error",                                   // 14
        "cancelled before the flash",              // 15
        "error",                                   // 16
        "drive stopped answering while flashing",  // 17
        "drive has changed since discovery",       // 18
        "drive busy with another program",         // 19
    };
    // Negative codes and codes past the table, such as 20, read as error too.
    if (result < 0 || result >= static_cast<UpdateResult>(std::size(kMeanings))) {
        return "error";
    }
    return kMeanings[result];
}

CString UpdateLogLine(const DriveEntry& drive, const char* imagePath, UpdateResult result,
                      const CommandStatus& lastStatus, DWORD durationMs) {
    char tail[160];
    // The duration shows seconds and tenths, truncated: 12345 ms gives 12.3 s. When RunUpdate
    // stops before write mode, the status is still its zeroed start value, logged as 0/00/00.
    std::snprintf(tail, sizeof tail, ": result %d (%s), last sense %X/%02X/%02X, %lu.%lu s",
                  static_cast<int>(result), UpdateResultMeaning(result), lastStatus.senseKey,
                  lastStatus.asc, lastStatus.ascq, static_cast<unsigned long>(durationMs / 1000),
                  static_cast<unsigned long>(durationMs % 1000 / 100));
    // A null image path is logged as empty text.
    return "update of " + Address(drive) + " \"" +
           Field(drive.inquiry, kInquiryVendorOffset, kInquiryVendorLength) + "\" \"" +
           Field(drive.inquiry, kInquiryProductOffset, kInquiryProductLength) + "\" revision \"" +
           Field(drive.inquiry, kInquiryRevisionOffset, kInquiryRevisionLength) + "\" with " +
           (imagePath != nullptr ? imagePath : "") + tail;
}

void LogUpdate(const DriveEntry& drive, const char* imagePath, UpdateResult result,
               const CommandStatus& lastStatus, DWORD durationMs) {
    const CString line = UpdateLogLine(drive, imagePath, result, lastStatus, durationMs);
    const WORD type = result == kUpdateSuccess     ? EVENTLOG_INFORMATION_TYPE
                      : result == kUpdateCancelled ? EVENTLOG_WARNING_TYPE
                                                   : EVENTLOG_ERROR_TYPE;
    // The source is registered per call and released after the report; if registering fails, the
    // line is silently dropped.
    HANDLE source = RegisterEventSourceA(nullptr, "cdrwupdate");
    if (source == nullptr) {
        return;
    }
    LPCSTR strings[] = {line.c_str()};
    ReportEventA(source, type, 0, 0, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}
