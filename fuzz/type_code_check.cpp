// Drive matching and the type-code check: an inquiry pattern against an inquiry field, the
// parameter rows against inquiry data, and an image's type code against what a scripted
// drive reads back from its flash.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/drive_controller.h"
#include "engine/drive_matching.h"
#include "framework/file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scripted_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string pattern = input.ConsumeRandomLengthString(24);
    const std::vector<uint8_t> field =
        input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint8_t>() % 20);
    const bool matched =
        MatchInquiryPattern(pattern.c_str(), field.data(), static_cast<int>(field.size()));
    if (pattern.empty() && !matched) std::abort();  // an empty pattern matches anything

    DriveEntry drive;
    const std::vector<uint8_t> inquiry = input.ConsumeBytes<uint8_t>(kInquiryLength);
    std::copy(inquiry.begin(), inquiry.end(), drive.inquiry);
    drive.atapi = input.ConsumeBool() ? 1 : 0;
    drive.ntKind = kNtCdRom;
    drive.ntNumber = 0;
    const int32_t offset = input.ConsumeIntegral<int32_t>();
    const std::string image = input.ConsumeRandomLengthString(64);
    const std::vector<uint8_t> answers = input.ConsumeRemainingBytes<uint8_t>();

    fuzz::TempFolder folder;
    fuzz::DriveScript script(answers.data(), answers.size());
    fuzz::ScriptedDriveScope machine(script);
    CDriveController controller(2, nullptr, nullptr);
    DriveParam param;
    controller.IsSupportedVendor(drive.inquiry);
    controller.FindDriveParam(drive.inquiry, param);
    controller.SelectDrive(drive);

    CFile file;
    if (!file.Open(folder.Write("fw.bin", image).c_str(), CFile::modeRead)) std::abort();
    controller.CheckTypeCode(offset, file);
    file.Close();
    return 0;
}
