// The simulated ASPI module (WNASPI32.DLL): its host adapters and the drives behind them,
// reached through GetASPI32SupportInfo and SendASPI32Command. A request completes before
// SendASPI32Command returns, or later on a thread of the module that then signals the
// request's event, or never (a drive that does not answer).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "machine/event.h"
#include "machine/sim/machine_state.h"
#include "winapi/wnaspi32.h"

namespace machine::sim {
namespace {

// Serves the two ASPI exports for one MachineState. Requests run on the calling thread unless the
// drive's spec makes them asynchronous; a completer thread then finishes them. m_pending lets
// Abort and the completers agree on which requests are still open.
class AspiModule : public Module {
  public:
    explicit AspiModule(std::shared_ptr<MachineState> state) : m_state(std::move(state)) {}
    ~AspiModule() override;

    FARPROC Proc(const std::string& name) override;
    std::string Path() override { return m_state->desc.aspi.path; }

    DWORD SupportInfo();
    DWORD Send(void* srb);

  private:
    // A request sent and not yet completed. What the drive needs is copied at sending time,
    // so that the completing thread touches the issuer's request block only to complete it.
    struct Pending {
        // The issuer's block; it is written only to complete or abort the request.
        SRB_ExecSCSICmd* srb;
        HANDLE event;  // null without SRB_EVENT_NOTIFY
        std::shared_ptr<Drive> drive;
        CommandRequest request;
        // A private copy of all 16 CDB bytes, which request.cdb points into, so the drive reads
        // the CDB as it was at sending time.
        std::array<uint8_t, 16> cdb;
        BYTE senseLength;
        BYTE flags;
        // SRB_BufLen at sending time; Fill needs it because the residual count overwrites
        // SRB_BufLen.
        DWORD bufferLength;
    };
    struct Completer {
        std::thread thread;
        // Set by the thread as its last step, so a later CompleteLater can join it without
        // waiting; it is shared so it survives the Completer being moved.
        std::shared_ptr<std::atomic<bool>> done;
    };

    int AdapterCount() const;
    AdapterSpec Adapter(int index) const;
    BYTE HostAdapterInquiry(SRB_HAInquiry& srb);
    BYTE DeviceType(SRB_GDEVBlock& srb);
    BYTE Execute(SRB_ExecSCSICmd& srb);
    BYTE Abort(SRB_Abort& srb);
    BYTE AnswerMissingLun(SRB_ExecSCSICmd& srb);
    void CompleteLater(const std::shared_ptr<Pending>& p, uint32_t delayMs);
    // Writes the outcome into the request block; SRB_Status last.
    static void Fill(const Pending& p, const CommandReply& reply);
    static void Signal(HANDLE event);

    const std::shared_ptr<MachineState> m_state;
    std::mutex m_lock;  // guards m_pending and m_completers
    std::vector<std::shared_ptr<Pending>> m_pending;
    std::vector<Completer> m_completers;
    std::atomic<bool> m_stopping{false};
};

DWORD ExportedGetASPI32SupportInfo();
DWORD ExportedSendASPI32Command(LPSRB srb);

// Stopping is set first, so a completer past its delay leaves its wait loop and skips the drive.
AspiModule::~AspiModule() {
    m_stopping = true;
    for (Completer& c : m_completers) c.thread.join();
}

// Through void (*)(), the type that converts to and from every function pointer type.
template <class F>
FARPROC AsFarProc(F* f) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// Returns null for each export the description leaves out, as a lookup of a missing export would.
FARPROC AspiModule::Proc(const std::string& name) {
    const AspiSpec& spec = m_state->desc.aspi;
    if (name == "GetASPI32SupportInfo" && spec.hasSupportInfo)
        return AsFarProc(&ExportedGetASPI32SupportInfo);
    if (name == "SendASPI32Command" && spec.hasSendCommand)
        return AsFarProc(&ExportedSendASPI32Command);
    return nullptr;
}

int AspiModule::AdapterCount() const {
    const AspiSpec& spec = m_state->desc.aspi;
    // A non-negative adapterCount from the description wins; -1 means the highest adapter index
    // plus one, so adapters 0 and 2 make 3.
    if (spec.adapterCount >= 0) return spec.adapterCount;
    int count = 0;
    for (const AdapterSpec& a : m_state->desc.adapters) count = std::max(count, a.index + 1);
    return count;
}

// An index with no section of its own gets a default AdapterSpec, so an adapter that is counted
// but not described still answers.
AdapterSpec AspiModule::Adapter(int index) const {
    for (const AdapterSpec& a : m_state->desc.adapters)
        if (a.index == index) return a;
    AdapterSpec a;
    a.index = index;
    return a;
}

DWORD AspiModule::SupportInfo() {
    const AspiSpec& spec = m_state->desc.aspi;
    if (spec.rawSupportInfo) return spec.supportInfo;
    int count = AdapterCount();
    if (count == 0) return static_cast<DWORD>(SS_NO_ADAPTERS) << 8;
    // The status goes in bits 8-15 and the count in the low byte: 3 adapters give SS_COMP<<8 | 3,
    // and a count of 300 reports 44.
    return (static_cast<DWORD>(SS_COMP) << 8) | static_cast<DWORD>(count & 0xFF);
}

// Dispatches on SRB_Cmd and, whatever the outcome, appends an AspiRecord of the request to the
// machine's records under the machine lock.
DWORD AspiModule::Send(void* block) {
    if (block == nullptr) return SS_INVALID_SRB;
    auto* header = static_cast<SRB_Header*>(block);
    AspiRecord record;
    record.command = header->SRB_Cmd;
    record.adapter = header->SRB_HaId;
    record.flags = header->SRB_Flags;
    BYTE status;
    switch (header->SRB_Cmd) {
        case SC_HA_INQUIRY:
            status = HostAdapterInquiry(*static_cast<SRB_HAInquiry*>(block));
            break;
        case SC_GET_DEV_TYPE: {
            auto& srb = *static_cast<SRB_GDEVBlock*>(block);
            record.target = srb.SRB_Target;
            record.lun = srb.SRB_Lun;
            status = DeviceType(srb);
            break;
        }
        case SC_EXEC_SCSI_CMD: {
            auto& srb = *static_cast<SRB_ExecSCSICmd*>(block);
            record.target = srb.SRB_Target;
            record.lun = srb.SRB_Lun;
            record.bufferLength = srb.SRB_BufLen;
            // At most 16 CDB bytes are recorded even when SRB_CDBLen is larger; Execute then
            // rejects that block.
            record.cdb.assign(srb.CDBByte, srb.CDBByte + std::min<int>(srb.SRB_CDBLen, 16));
            status = Execute(srb);
            break;
        }
        case SC_ABORT_SRB:
            status = Abort(*static_cast<SRB_Abort*>(block));
            break;
        default:
            // An unknown command has no handler to set SRB_Status, so it is set here.
            status = SS_INVALID_CMD;
            header->SRB_Status = status;
            break;
    }
    // The recorded status is the value returned, which is SS_PENDING for a request that finishes
    // later.
    record.status = status;
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->aspiRecords.push_back(std::move(record));
    return status;
}

BYTE AspiModule::HostAdapterInquiry(SRB_HAInquiry& srb) {
    int count = AdapterCount();
    if (srb.SRB_HaId >= count) return srb.SRB_Status = SS_INVALID_HA;
    AdapterSpec a = Adapter(srb.SRB_HaId);
    if (!a.answers) return srb.SRB_Status = SS_ERR;
    srb.HA_Count = static_cast<BYTE>(count);
    srb.HA_SCSI_ID = static_cast<BYTE>(a.scsiId);
    std::memset(srb.HA_ManagerId, 0, sizeof srb.HA_ManagerId);
    // Manager and identifier are cut at 16 bytes and zero-padded, with no terminator when a string
    // is exactly 16 long.
    std::memcpy(srb.HA_ManagerId, a.manager.data(), std::min<size_t>(a.manager.size(), 16));
    std::memset(srb.HA_Identifier, 0, sizeof srb.HA_Identifier);
    std::memcpy(srb.HA_Identifier, a.identifier.data(), std::min<size_t>(a.identifier.size(), 16));
    std::memset(srb.HA_Unique, 0, sizeof srb.HA_Unique);
    srb.HA_Unique[3] = static_cast<BYTE>(a.maxTargets);
    const DWORD maxTransfer = 0x10000;  // bytes 4-7: largest transfer, little-endian
    std::memcpy(srb.HA_Unique + 4, &maxTransfer, sizeof maxTransfer);
    return srb.SRB_Status = SS_COMP;
}

BYTE AspiModule::DeviceType(SRB_GDEVBlock& srb) {
    if (srb.SRB_HaId >= AdapterCount()) return srb.SRB_Status = SS_INVALID_HA;
    std::shared_ptr<Drive> drive = m_state->DriveOnAspi(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun);
    if (!drive) return srb.SRB_Status = SS_NO_DEVICE;
    int type = drive->spec().aspiDeviceType;
    // A spec value of -1 takes the device type from the low five bits of INQUIRY byte 0: 0x05
    // gives 5.
    if (type < 0) type = drive->InquiryData()[0] & 0x1F;
    srb.SRB_DeviceType = static_cast<BYTE>(type);
    return srb.SRB_Status = SS_COMP;
}

BYTE AspiModule::Execute(SRB_ExecSCSICmd& srb) {
    if (srb.SRB_HaId >= AdapterCount()) return srb.SRB_Status = SS_INVALID_HA;
    bool in = (srb.SRB_Flags & SRB_DIR_IN) != 0;
    bool out = (srb.SRB_Flags & SRB_DIR_OUT) != 0;
    // A block asking for both directions, or giving a length without a buffer, is refused before
    // any drive is consulted.
    if (srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > 16 || (in && out) ||
        (srb.SRB_BufLen > 0 && srb.SRB_BufPointer == nullptr))
        return srb.SRB_Status = SS_INVALID_SRB;

    // Is anybody at this target? A SCSI-1 target reads the LUN from CDB byte 1.
    bool targetAnswers = false;
    bool scsi1 = false;
    // A target answers when any drive sits at it, whatever that drive's LUN. If any of those
    // drives is SCSI-1, the LUN is read from the CDB.
    for (const auto& d : m_state->drives) {
        const DriveSpec& s = d->spec();
        if (!s.onAspi || s.aspi.adapter != srb.SRB_HaId || s.aspi.target != srb.SRB_Target)
            continue;
        targetAnswers = true;
        scsi1 = scsi1 || s.scsi1;
    }
    if (!targetAnswers) {
        // A target with no drive reports a selection time-out from the adapter.
        srb.SRB_HaStat = HASTAT_SEL_TO;
        srb.SRB_TargStat = 0;
        return srb.SRB_Status = SS_ERR;
    }
    // SCSI-1 takes bits 5-7 of CDB byte 1: 0x40 gives LUN 2.
    int lun = scsi1 ? (srb.CDBByte[1] >> 5) & 7 : srb.SRB_Lun;
    std::shared_ptr<Drive> drive = m_state->DriveOnAspi(srb.SRB_HaId, srb.SRB_Target, lun);
    if (!drive) return AnswerMissingLun(srb);

    auto p = std::make_shared<Pending>();
    p->srb = &srb;
    // SRB_PostProc is taken as an event handle only with SRB_EVENT_NOTIFY; without that flag, no
    // event is set.
    p->event = (srb.SRB_Flags & SRB_EVENT_NOTIFY) ? static_cast<HANDLE>(srb.SRB_PostProc) : nullptr;
    p->drive = drive;
    std::memcpy(p->cdb.data(), srb.CDBByte, 16);
    p->senseLength = srb.SRB_SenseLen;
    p->flags = srb.SRB_Flags;
    p->bufferLength = srb.SRB_BufLen;
    p->request.cdb = p->cdb.data();
    p->request.cdbLength = srb.SRB_CDBLen;
    // With neither direction flag set, the command decides the direction.
    p->request.direction = in ? Direction::In : out ? Direction::Out : Direction::ByCommand;
    p->request.data = srb.SRB_BufPointer;
    p->request.length = srb.SRB_BufLen;
    p->request.via = Transport::Aspi;
    p->request.srbLun = srb.SRB_Lun;
    p->request.lun = lun;

    const DriveSpec& spec = drive->spec();
    // Only an event-notified request can finish later, since nothing else would tell the issuer it
    // is done. asyncAll or a listed opcode chooses that path.
    bool later = p->event != nullptr && (spec.asyncAll || spec.asyncOpcodes.count(p->cdb[0]) > 0);
    // SS_PENDING is set and the request listed before the drive runs, so Abort can find a request
    // whose drive never answers.
    srb.SRB_Status = SS_PENDING;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_pending.push_back(p);
    }
    if (later) {
        CompleteLater(p, spec.asyncDelayMs);
        return SS_PENDING;
    }
    CommandReply reply = drive->Execute(p->request);
    if (reply.kind == CommandReply::NoAnswer) {
        // It stays pending until aborted; a timed wait for it can pass at once.
        if (auto event = FindEvent(p->event))
            event->MarkNeverSignalled();
        return SS_PENDING;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The request is unlisted before Fill, so Abort can no longer find and complete this
        // block.
        m_pending.erase(std::find(m_pending.begin(), m_pending.end(), p));
    }
    // Fill writes SRB_Status last and the event is set only afterwards, so a waiter woken by the
    // event sees the whole outcome.
    Fill(*p, reply);
    Signal(p->event);
    return srb.SRB_Status;
}

// A logical unit that the target does not have: INQUIRY says so with peripheral qualifier
// 3, anything else is refused with LOGICAL UNIT NOT SUPPORTED.
BYTE AspiModule::AnswerMissingLun(SRB_ExecSCSICmd& srb) {
    // A stack-built Pending with no drive or request, holding just what Fill reads from the block.
    Pending p{&srb, nullptr, nullptr, {}, {}, srb.SRB_SenseLen, srb.SRB_Flags, srb.SRB_BufLen};
    CommandReply reply;
    if (srb.CDBByte[0] == 0x12) {
        // 0x7F puts qualifier 3 in bits 5-7 and device type 0x1F in bits 0-4; the other 35 bytes
        // are zero.
        uint8_t none[36] = {0x7F};
        // Copies the smallest of the allocation length, 36 and SRB_BufLen: an allocation length of
        // 96 with a 20-byte buffer copies 20.
        reply.transferred = std::min<uint32_t>({srb.CDBByte[4], sizeof none, srb.SRB_BufLen});
        if (reply.transferred > 0) std::memcpy(srb.SRB_BufPointer, none, reply.transferred);
    } else {
        // CHECK CONDITION with fixed-format sense: key 5 in byte 2, additional length 10 in byte 7
        // (8+10 = 18 bytes), and ASC in byte 12.
        reply.status = 0x02;
        reply.sense[0] = 0x70;
        reply.sense[2] = 5;
        reply.sense[7] = 10;
        reply.sense[12] = 0x25;
        reply.senseLength = 18;
    }
    if (srb.SRB_Flags & SRB_EVENT_NOTIFY) p.event = static_cast<HANDLE>(srb.SRB_PostProc);
    Fill(p, reply);
    Signal(p.event);
    return srb.SRB_Status;
}

void AspiModule::Fill(const Pending& p, const CommandReply& reply) {
    SRB_ExecSCSICmd& srb = *p.srb;
    // Both statuses are reset, so nothing from an earlier use of the block remains.
    srb.SRB_HaStat = 0;
    srb.SRB_TargStat = 0;
    BYTE status = SS_COMP;
    switch (reply.kind) {
        case CommandReply::Done:
            srb.SRB_TargStat = reply.status;
            if (reply.status != 0) status = SS_ERR;
            // Sense is copied only for CHECK CONDITION and only when the issuer asked for some,
            // limited by the three sizes.
            if (reply.status == 0x02 && p.senseLength > 0) {
                size_t n =
                    std::min<size_t>({p.senseLength, sizeof srb.SenseArea, reply.senseLength});
                std::memcpy(srb.SenseArea, reply.sense.data(), n);
            }
            break;
        case CommandReply::HostFailure:
            srb.SRB_HaStat = reply.hostStatus;
            status = SS_ERR;
            break;
        case CommandReply::IoFailure:
        // IoFailure and NoAnswer both show as an adapter phase error.
        case CommandReply::NoAnswer:
            srb.SRB_HaStat = HASTAT_PHASE_ERR;
            status = SS_ERR;
            break;
    }
    if (p.flags & SRB_ENABLE_RESIDUAL_COUNT)
        srb.SRB_BufLen = p.bufferLength - std::min(p.bufferLength, reply.transferred);
    srb.SRB_Status = status;
}

void AspiModule::Signal(HANDLE event) {
    // A handle that names no event is ignored, so a null event signals nothing.
    if (auto e = FindEvent(event)) e->Set();
}

void AspiModule::CompleteLater(const std::shared_ptr<Pending>& p, uint32_t delayMs) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread holds its own copy of p, so the request outlives its removal from m_pending.
    std::thread thread([this, p, delayMs, done] {
        // The delay runs on the machine's clock rather than on real time.
        m_state->clock->Sleep(delayMs);
        // The issuer reads the request block until it starts waiting; only then is the
        // block ours to write. A closed event means the issuer has given up on it.
        for (;;) {
            auto event = FindEvent(p->event);
            if (m_stopping || !event) break;
            if (event->HasWaiterOrClosed()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        auto event = FindEvent(p->event);
        // m_lock is held from the pending check through Fill, so Abort cannot complete the same
        // block in between.
        std::unique_lock<std::mutex> hold(m_lock);
        auto it = std::find(m_pending.begin(), m_pending.end(), p);
        // When the request was aborted or nobody waits, the drive never runs, and an unaborted
        // block is left showing SS_PENDING.
        if (it == m_pending.end() || !event || m_stopping) {  // aborted, or nobody waits
            if (it != m_pending.end()) m_pending.erase(it);
            *done = true;
            return;
        }
        CommandReply reply = p->drive->Execute(p->request);
        // The request stays listed, so Abort can still end it later.
        if (reply.kind == CommandReply::NoAnswer) {
            event->MarkNeverSignalled();
        } else {
            m_pending.erase(it);
            Fill(*p, reply);
            // The lock is released before Set, so a woken waiter that sends an abort or another
            // command does not block on m_lock.
            hold.unlock();
            event->Set();
        }
        *done = true;
    });
    std::lock_guard<std::mutex> hold(m_lock);
    // Finished completers are joined as new ones start, so they do not pile up.
    for (auto it = m_completers.begin(); it != m_completers.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_completers.erase(it);
        } else {
            ++it;
        }
    }
    // Every thread started here is recorded under the lock and joined either by a later
    // CompleteLater or by the destructor.
    m_completers.push_back({std::move(thread), done});
}

// Finds the pending request by block address. SS_ABORTED is written under m_lock, so a completer
// either completed the block first or finds the request gone.
BYTE AspiModule::Abort(SRB_Abort& srb) {
    if (srb.SRB_HaId >= AdapterCount()) return srb.SRB_Status = SS_INVALID_HA;
    std::shared_ptr<Pending> aborted;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
            if (static_cast<void*>((*it)->srb) == srb.SRB_ToAbort) {
                aborted = *it;
                m_pending.erase(it);
                break;
            }
        if (aborted) aborted->srb->SRB_Status = SS_ABORTED;
    }
    // A block that is not pending, because it finished, was never sent or was already aborted,
    // gives SS_ABORT_FAIL.
    if (!aborted) return srb.SRB_Status = SS_ABORT_FAIL;
    // The issuer's event is set after the aborted status is written, waking a waiter on that
    // request.
    Signal(aborted->event);
    return srb.SRB_Status = SS_COMP;
}

// keep holds a reference to the module, so the returned pointer stays valid until the caller drops
// keep.
Module* CurrentModule(std::shared_ptr<Module>& keep) {
    keep = LoadedAspiModule();
    return keep.get();
}

DWORD ExportedGetASPI32SupportInfo() {
    std::shared_ptr<Module> keep;
    auto* m = static_cast<AspiModule*>(CurrentModule(keep));
    // Without a loaded module, both exports act as if there were no adapters.
    return m ? m->SupportInfo() : static_cast<DWORD>(SS_NO_ADAPTERS) << 8;
}

DWORD ExportedSendASPI32Command(LPSRB srb) {
    std::shared_ptr<Module> keep;
    auto* m = static_cast<AspiModule*>(CurrentModule(keep));
    if (m) return m->Send(srb);
    if (srb) static_cast<SRB_Header*>(srb)->SRB_Status = SS_NO_ADAPTERS;
    return SS_NO_ADAPTERS;
}

}  // namespace

std::shared_ptr<Module> CreateAspiModule(const std::shared_ptr<MachineState>& state) {
    return std::make_shared<AspiModule>(state);
}

std::shared_ptr<Module> LoadedAspiModule() {
    // Only a SimMachine can have an ASPI module; any other active machine gives null.
    auto* sim = dynamic_cast<SimMachine*>(&Active());
    return sim ? sim->LoadedAspiModule() : nullptr;
}

}  // namespace machine::sim
