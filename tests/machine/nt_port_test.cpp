// The NT SCSI port contract that both machines answer with: pass-through requests checked and
// answered, SCSI_ADDRESS, and the inquiry data chain of a port.
#include "machine/nt_port.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using machine::nt_port::DataDirection;
using machine::nt_port::LogicalUnit;
using machine::nt_port::PassThroughRequest;
using machine::nt_port::ScsiCommand;
using machine::nt_port::ScsiResult;
using machine::nt_port::UnitAddress;

// The request as the program sends it: structure, filler, 14-byte sense area, spare bytes.
struct Block {
    // The request structure comes first, so its Length and the offsets in it are measured from the
    // start of the block.
    SCSI_PASS_THROUGH_DIRECT sptd;
    // The filler puts the sense area past the end of the structure rather than straight after it,
    // so the offset used is more than kStructure.
    ULONG filler;
    UCHAR sense[14];
    // The spare bytes follow the 14-byte sense area; they must stay untouched, which shows that
    // nothing is written past the area.
    UCHAR spare[2];
};
// Used as SenseInfoOffset; since the sense area lies inside the same block, input and output sizes
// must reach kSenseOffset plus the sense length.
constexpr ULONG kSenseOffset = offsetof(Block, sense);
// The only Length that is accepted: one byte less or one byte more is rejected.
constexpr DWORD kStructure = sizeof(SCSI_PASS_THROUGH_DIRECT);

Block WellFormed(void* data, ULONG length) {
    Block b;
    // The whole block is zeroed, padding included, because the tests compare blocks byte for byte
    // with memcmp.
    std::memset(&b, 0, sizeof b);
    b.sptd.Length = sizeof b.sptd;
    b.sptd.CdbLength = 10;
    // Ten distinct CDB bytes, from 0xE0 to 0xE9, so the decoding can be checked byte by byte and
    // in order.
    for (UCHAR i = 0; i < 10; ++i) b.sptd.Cdb[i] = static_cast<UCHAR>(0xE0 + i);
    b.sptd.DataIn = SCSI_IOCTL_DATA_IN;
    b.sptd.DataBuffer = data;
    b.sptd.DataTransferLength = length;
    b.sptd.TimeOutValue = 30;
    b.sptd.SenseInfoLength = sizeof b.sense;
    b.sptd.SenseInfoOffset = kSenseOffset;
    return b;
}

// Four different values, so each field of the address can be seen in the reply where it lands.
UnitAddress Unit() {
    UnitAddress unit;
    unit.port = 2;
    unit.pathId = 1;
    unit.targetId = 5;
    unit.lun = 3;
    return unit;
}

// Each case changes a fresh well-formed block or its buffer sizes; a rejected request must not
// reach the command callback, must report 0 bytes returned and must leave every byte of the block
// as it was.
TEST(NtPortPassThrough, RequestsAreCheckedBeforeAnythingIsExecuted) {
    uint8_t data[8];
    struct Case {
        const char* what;
        void (*change)(Block& b, DWORD& inSize, DWORD& outSize);
        DWORD error;
    };
    const Case cases[] = {
        {"well-formed", [](Block&, DWORD&, DWORD&) {}, ERROR_SUCCESS},
        {"Length one short", [](Block& b, DWORD&, DWORD&) { b.sptd.Length = kStructure - 1; },
         ERROR_INVALID_PARAMETER},
        {"Length one long", [](Block& b, DWORD&, DWORD&) { b.sptd.Length = kStructure + 1; },
         ERROR_INVALID_PARAMETER},
        {"CDB of 0", [](Block& b, DWORD&, DWORD&) { b.sptd.CdbLength = 0; },
         ERROR_INVALID_PARAMETER},
        {"CDB of 16", [](Block& b, DWORD&, DWORD&) { b.sptd.CdbLength = 16; }, ERROR_SUCCESS},
        {"CDB of 17", [](Block& b, DWORD&, DWORD&) { b.sptd.CdbLength = 17; },
         ERROR_INVALID_PARAMETER},
        {"direction unspecified", [](Block& b, DWORD&, DWORD&) { b.sptd.DataIn = 2; },
         ERROR_SUCCESS},
        {"direction 3", [](Block& b, DWORD&, DWORD&) { b.sptd.DataIn = 3; },
         ERROR_INVALID_PARAMETER},
        {"data without buffer", [](Block& b, DWORD&, DWORD&) { b.sptd.DataBuffer = nullptr; },
         ERROR_INVALID_PARAMETER},
        {"no data, no buffer",
         [](Block& b, DWORD&, DWORD&) {
             // With no data to move, a null buffer is accepted; with a nonzero length it is
             // rejected.
             b.sptd.DataBuffer = nullptr;
             b.sptd.DataTransferLength = 0;
         },
         ERROR_SUCCESS},
        {"sense area overlapping the structure",
         [](Block& b, DWORD&, DWORD&) { b.sptd.SenseInfoOffset = kStructure - 1; },
         ERROR_INVALID_PARAMETER},
        {"sense area right after the structure",
         [](Block& b, DWORD&, DWORD&) { b.sptd.SenseInfoOffset = kStructure; }, ERROR_SUCCESS},
        {"sense area ending at the buffers' end",
         [](Block&, DWORD& in, DWORD& out) { in = out = kSenseOffset + 14; }, ERROR_SUCCESS},
        {"sense area past the output buffer",
         [](Block&, DWORD&, DWORD& out) { out = kSenseOffset + 13; }, ERROR_INVALID_PARAMETER},
        {"sense area past the input buffer",
         [](Block&, DWORD& in, DWORD&) { in = kSenseOffset + 13; }, ERROR_INVALID_PARAMETER},
        {"sense area at an offset beyond every buffer",
         [](Block& b, DWORD&, DWORD&) { b.sptd.SenseInfoOffset = 0xFFFFFFF0u; },
         ERROR_INVALID_PARAMETER},
        {"no sense wanted, offset ignored",
         [](Block& b, DWORD&, DWORD&) {
             // With SenseInfoLength 0 the offset is not checked, so even an offset of 0, which
             // lies inside the structure, passes.
             b.sptd.SenseInfoLength = 0;
             b.sptd.SenseInfoOffset = 0;
         },
         ERROR_SUCCESS},
        {"input shorter than the structure",
         [](Block& b, DWORD& in, DWORD&) {
             // The sense area is switched off so that only the structure's own size is being
             // tested against the short buffer.
             b.sptd.SenseInfoLength = 0;
             in = kStructure - 1;
         },
         ERROR_INVALID_PARAMETER},
        {"output shorter than the structure",
         [](Block& b, DWORD&, DWORD& out) {
             b.sptd.SenseInfoLength = 0;
             out = kStructure - 1;
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        Block b = WellFormed(data, sizeof data);
        // Input and output are the same block, as the program sends it, and by default both sizes
        // cover the whole block.
        DWORD inSize = sizeof b, outSize = sizeof b;
        c.change(b, inSize, outSize);
        const Block before = b;
        int executed = 0;
        // Starts at 99 so that a failure is seen to reset the count to 0.
        DWORD returned = 99;
        const DWORD rc = machine::nt_port::PassThroughDirect(
            &b, inSize, &b, outSize, Unit(),
            [&](const ScsiCommand&, ScsiResult&) {
                ++executed;
                return static_cast<DWORD>(ERROR_SUCCESS);
            },
            returned);
        EXPECT_EQ(rc, c.error) << c.what;
        EXPECT_EQ(executed, c.error == ERROR_SUCCESS ? 1 : 0) << c.what;
        if (c.error != ERROR_SUCCESS) {
            EXPECT_EQ(returned, 0u) << c.what;
            EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << c.what;
        }
    }
    DWORD returned = 0;
    Block b = WellFormed(data, sizeof data);
    PassThroughRequest request;
    // A null input buffer is rejected already while decoding.
    EXPECT_EQ(machine::nt_port::DecodePassThrough(nullptr, sizeof b, &b, sizeof b, request),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A null output buffer is rejected too, even with a valid input and size.
    EXPECT_EQ(machine::nt_port::PassThroughDirect(
                  &b, sizeof b, nullptr, sizeof b, Unit(),
                  [](const ScsiCommand&, ScsiResult&) { return DWORD{ERROR_SUCCESS}; }, returned),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Decoding copies only the first CdbLength bytes into the 16-byte CDB and leaves the rest zero,
// and it takes the direction, buffer, length, timeout and sense room from the structure.
TEST(NtPortPassThrough, TheCommandIsWhatTheStructureAsks) {
    uint8_t data[8];
    Block b = WellFormed(data, sizeof data);
    // Cdb[10] is set only to show that a byte past CdbLength is dropped; it is decoded as 0.
    b.sptd.Cdb[10] = 0x77;  // beyond CdbLength: not part of the command
    PassThroughRequest request;
    ASSERT_EQ(machine::nt_port::DecodePassThrough(&b, sizeof b, &b, sizeof b, request),
              static_cast<DWORD>(ERROR_SUCCESS));
    const ScsiCommand& c = request.command;
    EXPECT_EQ(c.cdbLength, 10);
    EXPECT_EQ(std::vector<uint8_t>(c.cdb.begin(), c.cdb.end()),
              (std::vector<uint8_t>{0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0,
                                    0, 0, 0, 0, 0}));
    EXPECT_EQ(c.direction, DataDirection::In);
    EXPECT_EQ(c.data, data);
    EXPECT_EQ(c.length, sizeof data);
    EXPECT_EQ(c.timeoutSeconds, 30u);
    // The sense room is the SenseInfoLength asked for, 14 here.
    EXPECT_EQ(c.senseCapacity, 14);
}

TEST(NtPortPassThrough, TheReplyCarriesStatusSenseLengthAndTheUnitsAddress) {
    // A 14-byte sense reply; longSense below adds 4 more bytes, making 18, which is longer than
    // the area.
    const std::vector<uint8_t> notReady = {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0};
    std::vector<uint8_t> longSense = notReady;
    longSense.insert(longSense.end(), {0x11, 0x22, 0x33, 0x44});
    const struct Case {
        const char* what;
        // Each case gives the sense room asked for, what the command reports (status, sense,
        // residual) and the reply expected back (sense bytes written, bytes transferred).
        UCHAR area;  // SenseInfoLength asked for
        uint8_t status;
        std::vector<uint8_t> sense;
        uint32_t residual;
        size_t senseWritten;
        ULONG transferred;
    } cases[] = {
        {"good, all data moved", 14, 0x00, {}, 0, 0, 8},
        {"good, a residual", 14, 0x00, {}, 3, 0, 5},
        {"residual larger than the length", 14, 0x00, {}, 100, 0, 0},
        {"sense shorter than the area", 14, 0x02, {0x70, 0, 0x06, 0, 0, 0, 0, 0}, 8, 8, 0},
        {"sense as long as the area", 14, 0x02, notReady, 8, 14, 0},
        {"sense longer than the area", 14, 0x02, longSense, 8, 14, 0},
        {"no sense area", 0, 0x02, notReady, 8, 0, 0},
        {"busy", 14, 0x08, {}, 8, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t data[8];
        Block b = WellFormed(data, sizeof data);
        b.sptd.SenseInfoLength = c.area;
        // Sense and spare bytes are filled with 0xEE first, so any byte the reply does not write
        // keeps that value.
        std::memset(b.sense, 0xEE, sizeof b.sense);
        std::memset(b.spare, 0xEE, sizeof b.spare);
        DWORD returned = 0;
        ScsiCommand seen;
        ASSERT_EQ(machine::nt_port::PassThroughDirect(
                      &b, sizeof b, &b, sizeof b, Unit(),
                      [&](const ScsiCommand& command, ScsiResult& result) {
                          seen = command;
                          result.status = c.status;
                          std::copy(c.sense.begin(), c.sense.end(), result.sense.begin());
                          result.senseLength = static_cast<uint8_t>(c.sense.size());
                          result.residual = c.residual;
                          return DWORD{ERROR_SUCCESS};
                      },
                      returned),
                  static_cast<DWORD>(ERROR_SUCCESS))
            << c.what;
        // The command is told the room it has, 0 included, so a unit can know there is no sense
        // area.
        EXPECT_EQ(seen.senseCapacity, c.area) << c.what;
        // The reply writes Length back as the structure size, along with PathId, TargetId and Lun
        // from the unit; the port number has no field in the structure.
        EXPECT_EQ(b.sptd.Length, kStructure);
        EXPECT_EQ(b.sptd.ScsiStatus, c.status) << c.what;
        EXPECT_EQ(b.sptd.PathId, 1);
        EXPECT_EQ(b.sptd.TargetId, 5);
        EXPECT_EQ(b.sptd.Lun, 3);
        EXPECT_EQ(b.sptd.DataTransferLength, c.transferred) << c.what;
        EXPECT_EQ(b.sptd.SenseInfoLength, c.senseWritten) << c.what;
        EXPECT_EQ(b.sptd.SenseInfoOffset, kSenseOffset);
        // Only the sense bytes returned are written; the rest of the area stays as it was.
        std::vector<uint8_t> area(c.sense.begin(), c.sense.begin() + c.senseWritten);
        area.resize(sizeof b.sense, 0xEE);
        EXPECT_EQ(std::vector<uint8_t>(b.sense, b.sense + sizeof b.sense), area) << c.what;
        EXPECT_EQ(b.spare[0], 0xEE);
        // With sense written, the reply reaches the end of the bytes written, for example
        // kSenseOffset + 8; with none, it is just the structure.
        EXPECT_EQ(returned, c.senseWritten > 0 ? kSenseOffset + c.senseWritten : kStructure)
            << c.what;
    }
}

// An error from the command callback is returned as it is; the status and sense length the
// callback set are thrown away, 0 bytes are reported and the request stays byte for byte as it
// was.
TEST(NtPortPassThrough, AFailedCommandFailsTheControlAndLeavesTheRequest) {
    for (DWORD error : {DWORD{ERROR_SEM_TIMEOUT}, DWORD{ERROR_IO_DEVICE}, DWORD{ERROR_NOT_READY}}) {
        uint8_t data[8] = {};
        Block b = WellFormed(data, sizeof data);
        const Block before = b;
        DWORD returned = 99;
        EXPECT_EQ(machine::nt_port::PassThroughDirect(
                      &b, sizeof b, &b, sizeof b, Unit(),
                      [&](const ScsiCommand&, ScsiResult& result) {
                          result.status = 0x02;
                          result.senseLength = 14;
                          return error;
                      },
                      returned),
                  error);
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
}

// The output block starts as all 0xEE, so the reply must write the whole structure there, copying
// request fields such as CdbLength and DataBuffer as well as the results.
TEST(NtPortPassThrough, TheReplyMayGoToAnotherBufferThanTheRequest) {
    uint8_t data[8];
    const Block in = WellFormed(data, sizeof data);
    Block out;
    std::memset(&out, 0xEE, sizeof out);
    DWORD returned = 0;
    ASSERT_EQ(machine::nt_port::PassThroughDirect(
                  &in, sizeof in, &out, sizeof out, Unit(),
                  [](const ScsiCommand&, ScsiResult& result) {
                      result.status = 0x02;
                      result.sense[0] = 0x70;
                      result.senseLength = 1;
                      return DWORD{ERROR_SUCCESS};
                  },
                  returned),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(out.sptd.Length, kStructure);
    EXPECT_EQ(out.sptd.CdbLength, 10);
    EXPECT_EQ(out.sptd.DataBuffer, data);
    EXPECT_EQ(out.sptd.ScsiStatus, 0x02);
    EXPECT_EQ(out.sense[0], 0x70);
    EXPECT_EQ(out.sense[1], 0xEE);
    // One sense byte was written, so the reply ends one byte into the sense area.
    EXPECT_EQ(returned, kSenseOffset + 1);
}

// The address is written whole or not at all: 8 bytes, which is also the value of its Length
// field.
TEST(NtPortAddress, TheUnitsAddressWithItsLength) {
    SCSI_ADDRESS a;
    std::memset(&a, 0xEE, sizeof a);
    DWORD returned = 0;
    ASSERT_EQ(machine::nt_port::WriteScsiAddress(Unit(), &a, sizeof a, returned),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(returned, 8u);
    EXPECT_EQ(a.Length, 8u);
    EXPECT_EQ(a.PortNumber, 2);
    EXPECT_EQ(a.PathId, 1);
    EXPECT_EQ(a.TargetId, 5);
    EXPECT_EQ(a.Lun, 3);

    std::memset(&a, 0xEE, sizeof a);
    // One byte short of room gives ERROR_INSUFFICIENT_BUFFER, leaves the structure untouched
    // (PortNumber still 0xEE) and reports 0 bytes.
    EXPECT_EQ(machine::nt_port::WriteScsiAddress(Unit(), &a, sizeof a - 1, returned),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(a.PortNumber, 0xEE);
    // A null buffer is treated as having no room, whatever size is given.
    EXPECT_EQ(machine::nt_port::WriteScsiAddress(Unit(), nullptr, sizeof a, returned),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// ---- The inquiry data chain

struct Listed {
    // Where the entry starts in the answer, its fixed fields, and its inquiry bytes copied out.
    size_t offset;
    SCSI_INQUIRY_DATA head;
    std::vector<uint8_t> inquiry;
};

// The bus entries form an array that starts at the BusData field of the adapter header; the bytes
// are copied out because the answer's buffer gives no alignment for the structure.
SCSI_BUS_DATA BusData(const std::vector<uint8_t>& answer, size_t bus) {
    SCSI_BUS_DATA data;
    std::memcpy(
        &data,
        answer.data() + offsetof(SCSI_ADAPTER_BUS_INFO, BusData) + bus * sizeof(SCSI_BUS_DATA),
        sizeof data);
    return data;
}

// Walks one bus's chain as a Windows caller does, checking that every entry lies within the
// answer.
std::vector<Listed> Chain(const std::vector<uint8_t>& answer, size_t bus) {
    std::vector<Listed> entries;
    const SCSI_BUS_DATA data = BusData(answer, bus);
    size_t offset = data.InquiryDataOffset;
    // Stops at offset 0, the end of a chain, or after reading one entry more than the bus counts,
    // so a chain that loops ends with the count check failing instead of running forever.
    while (offset != 0 && entries.size() <= data.NumberOfLogicalUnits) {
        Listed e;
        e.offset = offset;
        EXPECT_LE(offset + offsetof(SCSI_INQUIRY_DATA, InquiryData), answer.size());
        // Only the fixed fields are copied, because the inquiry bytes that follow have the length
        // given in InquiryDataLength.
        std::memcpy(&e.head, answer.data() + offset, offsetof(SCSI_INQUIRY_DATA, InquiryData));
        const size_t start = offset + offsetof(SCSI_INQUIRY_DATA, InquiryData);
        EXPECT_LE(start + e.head.InquiryDataLength, answer.size());
        e.inquiry.assign(answer.begin() + start, answer.begin() + start + e.head.InquiryDataLength);
        entries.push_back(e);
        offset = e.head.NextInquiryDataOffset;
    }
    // The bus's count must match the entries that were actually linked.
    EXPECT_EQ(entries.size(), data.NumberOfLogicalUnits);
    return entries;
}

// Ascending bytes make any truncation or reordering visible.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

LogicalUnit Lu(uint8_t bus, uint8_t target, uint8_t lun, std::vector<uint8_t> inquiry,
               bool claimed = true) {
    LogicalUnit u;
    u.bus = bus;
    u.target = target;
    u.lun = lun;
    u.claimed = claimed;
    u.inquiry = std::move(inquiry);
    return u;
}

TEST(NtPortInquiryData, APortWithoutUnitsHasItsBusesWithEmptyChains) {
    // No units, one bus, initiator 7.
    const std::vector<uint8_t> answer = machine::nt_port::LayOutInquiryData({}, 1, 7);
    ASSERT_EQ(answer.size(), 16u);  // 4 + one SCSI_BUS_DATA, padded to 8
    EXPECT_EQ(answer[offsetof(SCSI_ADAPTER_BUS_INFO, NumberOfBuses)], 1);
    EXPECT_EQ(BusData(answer, 0).NumberOfLogicalUnits, 0);
    EXPECT_EQ(BusData(answer, 0).InitiatorBusId, 7);
    // An offset of 0 marks an empty chain.
    EXPECT_EQ(BusData(answer, 0).InquiryDataOffset, 0u);
    // Even with no units, one bus is needed.
    EXPECT_EQ(machine::nt_port::BusesNeeded({}), 1u);
}

TEST(NtPortInquiryData, EachBusChainsItsUnitsInTheOrderGiven) {
    // Units for buses 0 and 2 are mixed in their order, bus 1 has none, and one unit sits on bus
    // 3.
    const std::vector<LogicalUnit> units = {
        Lu(2, 4, 0, Bytes(36, 0x40)), Lu(0, 1, 0, Bytes(36, 0x10), false),
        Lu(2, 0, 1, Bytes(36, 0x60)), Lu(0, 0, 0, Bytes(36, 0x20)),
        Lu(3, 0, 0, Bytes(36, 0x70)),  // beyond the buses listed
    };
    // The highest bus used is 3, so four buses are needed.
    EXPECT_EQ(machine::nt_port::BusesNeeded(units), 4u);
    // Only three buses are laid out, so the unit on bus 3 is left out of the answer.
    const std::vector<uint8_t> answer = machine::nt_port::LayOutInquiryData(units, 3, 0xFF);
    ASSERT_EQ(answer[offsetof(SCSI_ADAPTER_BUS_INFO, NumberOfBuses)], 3);
    EXPECT_EQ(answer.size() % 8, 0u);

    const struct {
        size_t bus;
        std::vector<size_t> units;  // indexes into `units`, in chain order
    } buses[] = {{0, {1, 3}}, {1, {}}, {2, {0, 2}}};
    for (const auto& want : buses) {
        EXPECT_EQ(BusData(answer, want.bus).InitiatorBusId, 0xFF) << want.bus;
        const std::vector<Listed> chain = Chain(answer, want.bus);
        ASSERT_EQ(chain.size(), want.units.size()) << want.bus;
        for (size_t i = 0; i < chain.size(); ++i) {
            const LogicalUnit& u = units[want.units[i]];
            const Listed& e = chain[i];
            // Each entry starts on an 8-byte boundary.
            EXPECT_EQ(e.offset % 8, 0u);
            EXPECT_EQ(e.head.PathId, want.bus);
            EXPECT_EQ(e.head.TargetId, u.target);
            EXPECT_EQ(e.head.Lun, u.lun);
            // An unclaimed unit is listed with DeviceClaimed 0.
            EXPECT_EQ(e.head.DeviceClaimed, u.claimed ? 1 : 0);
            EXPECT_EQ(e.inquiry, u.inquiry);
        }
    }
    EXPECT_EQ(BusData(answer, 1).InquiryDataOffset, 0u);
}

TEST(NtPortInquiryData, InquiryDataIsListedUpTo36Bytes) {
    const struct {
        size_t length, listed;
    } cases[] = {{1, 1}, {5, 5}, {36, 36}, {37, 36}, {96, 36}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> inquiry = Bytes(c.length, 1);
        const std::vector<uint8_t> answer =
            machine::nt_port::LayOutInquiryData({Lu(0, 0, 0, inquiry)}, 1, 7);
        const std::vector<Listed> chain = Chain(answer, 0);
        ASSERT_EQ(chain.size(), 1u);
        EXPECT_EQ(chain[0].inquiry,
                  std::vector<uint8_t>(inquiry.begin(), inquiry.begin() + c.listed))
            << c.length;
        // The last entry is padded to 8 bytes as well.
        EXPECT_EQ(
            answer.size(),
            (chain[0].offset + offsetof(SCSI_INQUIRY_DATA, InquiryData) + c.listed + 7) / 8 * 8)
            << c.length;
    }
}

// The answer is copied only when it fits entirely; otherwise nothing is written and 0 bytes are
// reported.
TEST(NtPortInquiryData, TheAnswerIsHandedOverOnlyWhole) {
    const std::vector<uint8_t> answer =
        machine::nt_port::LayOutInquiryData({Lu(0, 1, 0, Bytes(36, 0))}, 1, 7);
    std::vector<uint8_t> out(answer.size(), 0xEE);
    DWORD returned = 99;
    // One byte too little room fails, and the output stays all 0xEE.
    EXPECT_EQ(machine::nt_port::CopyAnswer(answer, out.data(),
                                           static_cast<DWORD>(answer.size() - 1), returned),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(out, std::vector<uint8_t>(answer.size(), 0xEE));
    // A null buffer fails even with plenty of room stated.
    EXPECT_EQ(machine::nt_port::CopyAnswer(answer, nullptr, 10240, returned),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(machine::nt_port::CopyAnswer(answer, out.data(), static_cast<DWORD>(answer.size()),
                                           returned),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(returned, answer.size());
    EXPECT_EQ(out, answer);
}

}  // namespace
