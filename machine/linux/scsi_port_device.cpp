/*
 * Answers IOCTL_SCSI_GET_INQUIRY_DATA for one SCSI host presented as an NT port; every other code
 * fails. Each unit's inquiry data comes from the cached inquiry file in its sysfs device
 * directory, or else from an INQUIRY sent through its generic node. Units with no data are left
 * out, and the rest are laid out through nt_port with their bus, target, LUN and claimed flag.
 */
#include "machine/linux/scsi_port_device.h"

#include <fcntl.h>

#include <algorithm>

#include "machine/linux/sg_command.h"
#include "machine/nt_port.h"

namespace machine::linux_host {
namespace {

constexpr uint32_t kInquiryTimeoutSeconds = 10;
// Linux does not tell the initiator's own id.
constexpr uint8_t kUnknownInitiator = 0xFF;

std::vector<uint8_t> SendInquiry(HostSystem& system, int fd) {
    std::vector<uint8_t> data(nt_port::kListedInquiryLength);
    nt_port::ScsiCommand command;
    // A 6-byte INQUIRY whose allocation length, in byte 4, is the buffer size.
    command.cdb = {0x12, 0, 0, 0, static_cast<uint8_t>(data.size()), 0};
    command.cdbLength = 6;
    command.direction = nt_port::DataDirection::In;
    command.data = data.data();
    command.length = static_cast<uint32_t>(data.size());
    command.timeoutSeconds = kInquiryTimeoutSeconds;
    command.senseCapacity = 32;
    nt_port::ScsiResult result;
    int err = 0;
    // A failed transfer or a non-zero status returns empty data, which leaves the unit out of the
    // list.
    if (ExecuteSgIo(system, fd, command, result, err) != ERROR_SUCCESS || result.status != 0) {
        return {};
    }
    // Keeps only the bytes the device sent. The min empties the data, rather than wrapping, when
    // the residual is larger than the buffer.
    data.resize(data.size() - std::min<size_t>(result.residual, data.size()));
    return data;
}

}  // namespace

ScsiPortDevice::ScsiPortDevice(std::shared_ptr<const HostContext> context,
                               std::vector<ScsiUnit> units)
    : m_context(std::move(context)), m_units(std::move(units)) {}

DWORD ScsiPortDevice::IoControl(DWORD code, const void*, DWORD, void* out, DWORD outSize,
                                DWORD& returned) {
    // Reset first, so that every failure reports no bytes.
    returned = 0;
    if (code != IOCTL_SCSI_GET_INQUIRY_DATA) return ERROR_INVALID_FUNCTION;
    std::vector<nt_port::LogicalUnit> listed;
    for (const ScsiUnit& unit : m_units) {
        nt_port::LogicalUnit entry;
        entry.inquiry = InquiryOf(unit);
        // A unit without inquiry data is not listed at all.
        if (entry.inquiry.empty()) continue;
        // These casts lose nothing, because ReadScsiTopology drops units whose channel, target or
        // LUN exceeds a byte.
        entry.bus = static_cast<uint8_t>(unit.channel);
        entry.target = static_cast<uint8_t>(unit.target);
        entry.lun = static_cast<uint8_t>(unit.lun);
        entry.claimed = unit.claimed;
        listed.push_back(std::move(entry));
    }
    return nt_port::CopyAnswer(
        nt_port::LayOutInquiryData(listed, nt_port::BusesNeeded(listed), kUnknownInitiator), out,
        outSize, returned);
}

std::vector<uint8_t> ScsiPortDevice::InquiryOf(const ScsiUnit& unit) {
    std::string cached;
    // An empty cached file counts as missing, so the device is asked directly.
    if (ReadWholeFile(unit.deviceDir + "/inquiry", cached) && !cached.empty()) {
        return std::vector<uint8_t>(cached.begin(), cached.end());
    }
    // A unit without a generic node cannot be asked.
    if (unit.genericName.empty()) return {};
    HostSystem& system = *m_context->system;
    const std::string node = m_context->Node(unit.genericName);
    int fd = system.Open(node, O_RDWR | O_NONBLOCK);
    // INQUIRY is allowed on a node opened for reading only.
    if (fd < 0) fd = system.Open(node, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return {};
    std::vector<uint8_t> data = SendInquiry(system, fd);
    // The node is opened and closed for this single command.
    system.Close(fd);
    return data;
}

}  // namespace machine::linux_host
