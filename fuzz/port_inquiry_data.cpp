// IOCTL_SCSI_GET_INQUIRY_DATA answers: any bytes read as a port driver's chain, and units
// from the input laid out as the machines lay them out and read back. The same bytes as a
// pass-through request, which the port contract checks before it writes the reply back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "enum/port_inquiry_data.h"
#include "machine/nt_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDeviceRecordList devices;
    AppendPortDevices(data, size, 3, 0, devices);
    AppendPortDevices(data, size, 3, kDeviceCdRom | kDeviceOptical, devices);

    // The reply travels back in the request's own buffer; the command's data is never touched.
    std::vector<uint8_t> request(data, data + size);
    DWORD returned = 0;
    machine::nt_port::PassThroughDirect(
        request.data(), static_cast<DWORD>(request.size()), request.data(),
        static_cast<DWORD>(request.size()), {},
        [](const machine::nt_port::ScsiCommand&, machine::nt_port::ScsiResult& result) {
            result.status = 2;
            result.sense.fill(0x70);
            result.senseLength = 255;
            return static_cast<DWORD>(ERROR_SUCCESS);
        },
        returned);
    if (returned > size) std::abort();

    FuzzedDataProvider input(data, size);
    std::vector<machine::nt_port::LogicalUnit> units(input.ConsumeIntegralInRange(0, 8));
    size_t onFirstBus = 0;
    for (auto& unit : units) {
        unit.bus = input.ConsumeIntegralInRange<uint8_t>(0, 3);
        unit.target = input.ConsumeIntegral<uint8_t>();
        unit.lun = input.ConsumeIntegral<uint8_t>();
        unit.claimed = input.ConsumeBool();
        unit.inquiry = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(1, 40));
        if (unit.bus == 0) ++onFirstBus;
    }
    const size_t buses = input.ConsumeIntegralInRange<size_t>(1, 5);
    const std::vector<uint8_t> answer =
        machine::nt_port::LayOutInquiryData(units, buses, input.ConsumeIntegral<uint8_t>());
    CDeviceRecordList listed;
    AppendPortDevices(answer.data(), answer.size(), 0, 0, listed);
    if (listed.size() != onFirstBus) std::abort();  // every unit of the first bus, once
    return 0;
}
