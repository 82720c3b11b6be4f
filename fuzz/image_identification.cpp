// A firmware image made from the input, its bytes at one of the offsets where the
// identification block may lie, scanned as the catalogue scans the program's folder.
#include <cstdlib>
#include <fstream>
#include <string>

#include "catalog/image_file.h"
#include "fuzz/fuzz_support.h"

namespace {

bool Printable(const CString& text, size_t longest) {
    if (text.size() > longest) return false;
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::InstallEmptyMachine();
    fuzz::TempFolder folder;
    {
        // The bytes before the chosen offset stay a hole of zeros.
        std::ofstream image(folder.File("fw.bin"), std::ios::binary);
        image.seekp(kIdentificationOffsets[data[0] % 3]);
        image.write(reinterpret_cast<const char*>(data + 1),
                    static_cast<std::streamsize>(size - 1));
    }
    CImageFile catalogue;
    CImageEntryList images;
    if (catalogue.Scan(images, folder.path().c_str()) != static_cast<int>(images.size())) {
        std::abort();
    }
    for (const ImageEntry& image : images) {
        if (!Printable(image.typeCode, 6) || !Printable(image.vendor, 8) ||
            !Printable(image.product, 16) || !Printable(image.revision, 4)) {
            std::abort();
        }
    }
    return 0;
}
