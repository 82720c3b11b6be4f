/*
 * These helpers are shared by the engine tests. PostedEvents registers a framework post observer
 * and records every posted message under a lock, then runs an optional hook. CommandWatch swaps
 * the active machine for one that wraps each opened device, so a hook sees every pass-through
 * opcode after the drive answers, and restores the previous machine when it goes. The remaining
 * helpers build firmware images, drive entries, readable opcode lists, and an UpdateRig whose
 * controller holds one drive and posts to the recorder's window.
 */
#include "tests/engine/engine_support.h"

#include <cstdio>

#include "engine/update_event.h"
#include "framework/window_system.h"
#include "tests/support/command_hook_device.h"
#include "tests/support/forwarding_machine.h"

namespace enginetest {
namespace {

// The lock guards g_active, the one PostedEvents that receives posts. A newer recorder replaces an
// older one.
std::mutex g_activeLock;
PostedEvents* g_active = nullptr;

// A handle no real window has: the events only need to name it.
HWND const kWindowHandle = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7E57));

// Everything as the machine underneath answers it; pass-through commands also reach a hook.
class WatchingMachine : public testsupport::ForwardingMachine {
  public:
    // m_hook is stored once and handed to the wrapper of every device this machine opens.
    WatchingMachine(machine::Machine& inner, std::function<void(uint8_t)> hook)
        : ForwardingMachine(inner), m_hook(std::move(hook)) {}
    std::unique_ptr<machine::Device> OpenDevice(const std::string& path, DWORD access, DWORD share,
                                                DWORD& error) override {
        // A failed open is returned unwrapped, with its error as the inner machine set it.
        auto device = m_inner->OpenDevice(path, access, share, error);
        if (!device) return device;
        return std::make_unique<testsupport::CommandHookDevice>(
            std::move(device), m_hook, testsupport::CommandHookDevice::kAfter);
    }

  private:
    std::function<void(uint8_t)> m_hook;
};

}  // namespace

// The inner machine stays alive while wrapped because Replace hands it back into m_previous, and
// the destructor puts it back as the active machine.
CommandWatch::CommandWatch(std::function<void(uint8_t opcode)> hook) {
    machine::Machine& inner = machine::Active();
    m_previous = machine::Replace(std::make_unique<WatchingMachine>(inner, std::move(hook)));
}

CommandWatch::~CommandWatch() { machine::Replace(std::move(m_previous)); }

PostedEvents::PostedEvents() {
    // The window handle is set before the observer is installed, so the first recorded post can
    // already name it.
    window.m_hWnd = kWindowHandle;
    std::lock_guard<std::mutex> hold(g_activeLock);
    g_active = this;
    afx::detail::SetPostObserver(&PostedEvents::Record);
}

PostedEvents::~PostedEvents() {
    std::lock_guard<std::mutex> hold(g_activeLock);
    afx::detail::SetPostObserver(nullptr);
    g_active = nullptr;
    window.m_hWnd = nullptr;
}

// Returns FALSE when no recorder is active. The message is stored under the instance lock, but the
// hook is copied out and called after that lock is released, so a hook can call All or OnPost
// without blocking on m_lock.
BOOL PostedEvents::Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> hold(g_activeLock);
    if (g_active == nullptr) return FALSE;
    PostedMessage posted{hwnd, message, wParam, lParam, std::this_thread::get_id()};
    std::function<void(const PostedMessage&)> hook;
    {
        std::lock_guard<std::mutex> inner(g_active->m_lock);
        g_active->m_posted.push_back(posted);
        hook = g_active->m_hook;
    }
    if (hook) hook(posted);
    return TRUE;
}

std::vector<PostedMessage> PostedEvents::All() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_posted;
}

// Turns each message into (wParam, lParam), each cut to int, in the order it was posted.
std::vector<std::pair<int, int>> PostedEvents::Events() const {
    std::vector<std::pair<int, int>> events;
    for (const PostedMessage& m : All()) {
        events.emplace_back(static_cast<int>(m.code), static_cast<int>(m.value));
    }
    return events;
}

void PostedEvents::OnPost(std::function<void(const PostedMessage&)> hook) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_hook = std::move(hook);
}

// Fills byte i with (i*7 + i/251) & 0xFF; for i = 251 that is 1758 & 0xFF = 0xDE. The type code is
// cut at the image's end, so MakeImage(9) keeps only "ABC12" at offset 4.
std::vector<uint8_t> MakeImage(size_t size, const std::string& typeCode, uint32_t offset) {
    std::vector<uint8_t> image(size);
    for (size_t i = 0; i < size; ++i) {
        image[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    for (size_t i = 0; i < typeCode.size() && offset + i < size; ++i) {
        image[offset + i] = static_cast<uint8_t>(typeCode[i]);
    }
    return image;
}

// An offset of 4 matches MakeImage's default, so an entry and an image built with defaults agree.
DriveEntry CdRomEntry(int number, int atapi, const std::string& typeCode) {
    DriveEntry entry;
    entry.ntKind = kNtCdRom;
    entry.ntNumber = number;
    entry.atapi = atapi;
    entry.typeCode = typeCode;
    entry.typeCodeOffset = 4;
    return entry;
}

DriveEntry AspiEntry(int adapter, int target, int lun, int atapi, const std::string& typeCode) {
    DriveEntry entry;
    entry.hostAdapter = static_cast<uint8_t>(adapter);
    entry.targetId = static_cast<uint8_t>(target);
    entry.lun = static_cast<uint8_t>(lun);
    entry.atapi = atapi;
    entry.typeCode = typeCode;
    entry.typeCodeOffset = 4;
    return entry;
}

// E4 with byte 9 equal to 0x40 becomes "E4+", any other E4 becomes "E4-", and 00 with byte 5 equal
// to 0x80 becomes "00v".
std::vector<std::string> Opcodes(const std::vector<machine::sim::CommandRecord>& log) {
    std::vector<std::string> codes;
    for (const machine::sim::CommandRecord& r : log) {
        char text[8];
        std::snprintf(text, sizeof(text), "%02X", r.cdb[0]);
        std::string code = text;
        if (r.cdb[0] == 0xE4) code += r.cdb[9] == 0x40 ? "+" : "-";
        if (r.cdb[0] == 0x00 && r.cdb[5] == 0x80) code += "v";
        codes.push_back(code);
    }
    return codes;
}

// Only the first cdbLength bytes are returned, so unused trailing CDB bytes do not enter
// comparisons.
std::vector<uint8_t> Cdb(const machine::sim::CommandRecord& record) {
    return std::vector<uint8_t>(record.cdb.begin(), record.cdb.begin() + record.cdbLength);
}

// Members are built in their declared order, sim before controller, so the simulated machine is
// already active when the controller is constructed.
UpdateRig::UpdateRig(const std::string& description, int platform, const DriveEntry& drive)
    : sim(description), controller(platform, nullptr, nullptr) {
    controller.m_drives.push_back(drive);
    // Posts go to the recorder's window with WM_UPDATE_EVENT; cancel starts at 0.
    controller.m_notifyWnd = &events.window;
    controller.m_notifyMsg = WM_UPDATE_EVENT;
    controller.m_cancel = &cancel;
}

std::string UpdateRig::Image(const std::vector<uint8_t>& bytes, const std::string& name) {
    return dir.Write(name, bytes);
}

std::shared_ptr<machine::sim::Drive> UpdateRig::Drive(const std::string& name) {
    return sim.drive(name);
}

std::vector<std::string> UpdateRig::DriveOpcodes(const std::string& name) {
    return Opcodes(Drive(name)->Log());
}

}  // namespace enginetest
