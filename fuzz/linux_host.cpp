// The Linux host on a sysfs tree made from the input (SCSI hosts, device folders with their
// addresses, inquiry attributes, block and generic nodes, the user's rights on the nodes) whose
// SG_IO answers come from the input too, enumerated and searched for supported drives as the
// program does on NT.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/drive_controller.h"
#include "enum/device_enumerator.h"
#include "fuzz/scripted_drive.h"
#include "tests/machine/linux/linux_fixture.h"

namespace {

// A name from a few characters and at most nine of them, so that a number in it fits an int.
std::string ShortName(FuzzedDataProvider& input, const char* alphabet) {
    const std::string letters = alphabet;
    std::string name;
    for (size_t n = input.ConsumeIntegralInRange<size_t>(1, 9); n > 0; --n) {
        name += letters[input.ConsumeIntegralInRange<size_t>(0, letters.size() - 1)];
    }
    return name;
}

std::string Address(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 7) == 0) return ShortName(input, "0123456789:-");
    const int host = input.ConsumeIntegralInRange(0, 3);
    const int channel = input.ConsumeIntegralInRange(0, 2);
    const int target = input.ConsumeIntegralInRange(0, 300);
    const int lun = input.ConsumeIntegralInRange(0, 7);
    return std::to_string(host) + ":" + std::to_string(channel) + ":" + std::to_string(target) +
           ":" + std::to_string(lun);
}

std::string BlockName(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return "";
        case 1:
            return "sr" + std::to_string(input.ConsumeIntegralInRange(0, 3));
        case 2:
            return std::string("sd") + static_cast<char>('a' + input.ConsumeIntegralInRange(0, 3));
        default:
            return ShortName(input, "srdab0123");
    }
}

// One SG_IO answer per command, as the driver fills the header in.
int Answer(fuzz::DriveScript& script, sg_io_hdr_t& header) {
    header.status = script.Byte();
    header.host_status = script.Byte() & 0x0F;
    header.driver_status = script.Byte() & 0x0F;
    header.sb_len_wr = script.Byte();
    script.Bytes(header.sbp, std::min<size_t>(header.sb_len_wr, header.mx_sb_len));
    header.resid = static_cast<int8_t>(script.Byte());
    if (header.dxfer_direction == SG_DXFER_FROM_DEV) {
        script.Bytes(static_cast<uint8_t*>(header.dxferp), header.dxfer_len);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    linux_test::HostTree tree;
    for (int host = 0, hosts = input.ConsumeIntegral<uint8_t>(); host < 4; ++host) {
        if (hosts & (1 << host)) tree.AddHost(host);
    }
    for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        linux_test::DeviceSpec device;
        device.address = Address(input);
        device.block = BlockName(input);
        if (input.ConsumeBool())
            device.generic = "sg" + std::to_string(input.ConsumeIntegralInRange(0, 3));
        device.claimed = input.ConsumeBool();
        device.nodes = input.ConsumeBool();
        const std::string inquiry = input.ConsumeRandomLengthString(64);
        device.inquiry.assign(inquiry.begin(), inquiry.end());
        tree.AddDevice(device);
    }
    // Rights the user lacks: the low bits refuse access to a node, the high bits its opening.
    const uint8_t refusals = input.ConsumeIntegral<uint8_t>();
    const std::string answers = input.ConsumeRemainingBytesAsString();
    fuzz::DriveScript script(reinterpret_cast<const uint8_t*>(answers.data()), answers.size());

    auto host = linux_test::MakeHost(tree);
    const char* const nodes[] = {"sr0", "sr1", "sg0", "sg1"};
    const int errors[] = {EACCES, ENOENT, EBUSY, EPERM};
    for (int i = 0; i < 4; ++i) {
        if (refusals & (1 << i)) host->system->refuseAccess[tree.Node(nodes[i])] = EACCES;
        if (refusals & (0x10 << i)) host->system->refuseOpen[tree.Node(nodes[i])] = errors[i];
    }
    host->system->answer = [&script](const std::string&, sg_io_hdr_t& header) {
        return Answer(script, header);
    };
    std::unique_ptr<machine::Machine> previous = machine::Replace(std::move(host->host));
    {
        CDeviceEnumerator enumerator(kPlatformNt);
        CDeviceRecordList devices;
        enumerator.Enumerate(devices, nullptr, 0);
        CDriveController controller(kPlatformNt, nullptr, nullptr);
        controller.DiscoverDrives();
    }
    machine::Replace(std::move(previous));
    return 0;
}
