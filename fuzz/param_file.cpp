// The parameter file from the input: loaded, saved to a new file and loaded again. What a
// save accepts must load back as the same entries.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "params/param_file.h"

namespace {

bool SameEntries(const CDriveParamList& a, const CDriveParamList& b) {
    if (a.size() != b.size()) return false;
    auto at = b.begin();
    for (const DriveParam& p : a) {
        const DriveParam& q = *at++;
        if (p.productName != q.productName || p.modelName != q.modelName ||
            p.typeCodeOffset != q.typeCodeOffset || p.atapi != q.atapi ||
            p.typeCodeEnable != q.typeCodeEnable) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallEmptyMachine();
    fuzz::TempFolder folder;
    CParamFile loaded(
        folder.Write("in.ini", std::string(reinterpret_cast<const char*>(data), size)));
    CDriveParamList entries;
    loaded.Load(entries);

    CParamFile saved(folder.File("out.ini"));
    if (!saved.Save(entries)) return 0;
    CDriveParamList again;
    saved.Load(again);
    if (!SameEntries(entries, again)) std::abort();
    // Saving over a file that already holds them changes nothing either.
    if (!loaded.Save(entries)) std::abort();
    loaded.Load(again);
    if (!SameEntries(entries, again)) std::abort();
    return 0;
}
