// LoadLibraryA, GetProcAddress, FreeLibrary, GetModuleFileNameA. A module is loaded once and
// counted; its name is matched without regard to case, as Windows does.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "machine/machine.h"
#include "winapi/impl/handle_table.h"
#include "winapi/winbase.h"

namespace {

// One loaded module behind an HMODULE, shared by every LoadLibraryA of the same key until
// FreeLibrary drops the count to zero.
class ModuleObject : public winapi::KernelObject {
  public:
    ModuleObject(std::string key, std::string name, std::shared_ptr<machine::Module> module)
        : key(std::move(key)),
          name(std::move(name)),
          module(std::move(module)),
          generation(machine::Generation()) {}
    // CloseHandle refuses it, so the handle leaves the table only through FreeLibrary.
    bool ClosableByCloseHandle() const override { return false; }

    const std::string key;   // upper-case base name with extension
    const std::string name;  // as first loaded
    const std::shared_ptr<machine::Module> module;
    // LoadLibraryA compares this with machine::Generation(), so a handle loaded under an earlier
    // machine is not handed out again.
    const uint64_t generation;  // the machine it came from
    int references = 1;         // guarded by g_lock
};

std::mutex g_lock;
// Maps each key to the handle most recently loaded for it; g_lock also guards the references count
// of every ModuleObject.
std::map<std::string, HMODULE> g_loaded;  // key -> handle

// "c:\windows\system\wnaspi32" and "WNASPI32.DLL" name the same module.
std::string ModuleKey(const std::string& name) {
    size_t slash = name.find_last_of("\\/");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // The suffix is added only when the base has no dot at all: "wnaspi32" becomes "WNASPI32.DLL",
    // while "fw.bin" stays "FW.BIN".
    if (base.find('.') == std::string::npos) base += ".DLL";
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return base;
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string key = ModuleKey(lpLibFileName);
    // Held across lookup, load and insertion, so two threads loading one key share one handle and
    // one count.
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_loaded.find(key);
    if (it != g_loaded.end()) {
        auto object = winapi::HandleTable::Find<ModuleObject>(it->second);
        if (object && object->generation == machine::Generation()) {
            ++object->references;
            return it->second;
        }
        g_loaded.erase(it);  // left loaded on a machine that has been replaced since
    }
    DWORD error = ERROR_MOD_NOT_FOUND;
    std::shared_ptr<machine::Module> module = machine::Active().LoadModule(key, error);
    if (!module) {
        // A load that fails but leaves error at ERROR_SUCCESS still reports ERROR_MOD_NOT_FOUND.
        SetLastError(error == ERROR_SUCCESS ? ERROR_MOD_NOT_FOUND : error);
        return nullptr;
    }
    HANDLE handle =
        winapi::HandleTable::Add(std::make_shared<ModuleObject>(key, lpLibFileName, module));
    HMODULE hmodule = reinterpret_cast<HMODULE>(handle);
    g_loaded[key] = hmodule;
    return hmodule;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    auto object = winapi::HandleTable::Find<ModuleObject>(hModule);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // No g_lock is taken here: the shared_ptr from Find keeps the module alive for this call even
    // if FreeLibrary removes the handle meanwhile. A null name is reported as not found.
    FARPROC proc = lpProcName == nullptr ? nullptr : object->module->Proc(lpProcName);
    if (proc == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto object = winapi::HandleTable::Find<ModuleObject>(hLibModule);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--object->references == 0) {
        auto it = g_loaded.find(object->key);
        // After a generation change the key may point to a newer handle, and that handle has to
        // stay registered.
        if (it != g_loaded.end() && it->second == hLibModule) g_loaded.erase(it);
        winapi::HandleTable::Remove(hLibModule);
    }
    return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string path;
    // A null handle asks for the program's own file, as the active machine names it.
    if (hModule == nullptr) {
        path = machine::Active().ModuleFileName();
    } else if (auto object = winapi::HandleTable::Find<ModuleObject>(hModule)) {
        path = object->module->Path();
        if (path.empty()) path = object->name;
    } else {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (nSize == 0 || lpFilename == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Too small: the path is cut to nSize - 1 characters, still terminated, and nSize returned.
    if (path.size() >= nSize) {
        // For example, a 10-character path with nSize 5 gives its first 4 characters, a NUL, and
        // the result 5.
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
