// An update on a drive whose every answer (status, sense, residual, data) comes from the
// input: write mode, the transfer with its type-code check, and the polling that reads the
// drive's progress from its sense data, until the answers run out and the drive reports done.
#include <fuzzer/FuzzedDataProvider.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/drive_controller.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scripted_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    DriveEntry drive;
    drive.atapi = input.ConsumeBool() ? 1 : 0;
    drive.ntKind = kNtCdRom;
    drive.ntNumber = 0;
    if (input.ConsumeBool()) drive.typeCode = "ABC123";
    drive.typeCodeOffset = input.ConsumeIntegralInRange<uint32_t>(0, 0x40);
    const std::string image = input.ConsumeRandomLengthString(0x60);
    const std::vector<uint8_t> answers = input.ConsumeRemainingBytes<uint8_t>();

    fuzz::TempFolder folder;
    const std::string imagePath = folder.Write("fw.bin", image);
    fuzz::DriveScript script(answers.data(), answers.size());
    fuzz::ScriptedDriveScope machine(script);
    CDriveController controller(2, nullptr, nullptr);
    std::atomic<int32_t> cancel{0};
    controller.m_cancel = &cancel;
    controller.m_drives.push_back(drive);
    controller.RunUpdate(0, imagePath.c_str());
    return 0;
}
