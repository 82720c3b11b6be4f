/*
 * Tests CImageFile::Scan and CImageFile::ModuleDirectory against files written into a scratch
 * folder while a simulated machine scope is active. Each test builds image files from Block and
 * Image, scans the folder and checks the ImageEntry list that comes back. The tests expect Scan to
 * replace the list's contents and return the number of entries. They expect it to look for a
 * 40-byte identification block at offsets 0, 0x20000 and 0x8000, in that order. They also expect a
 * failed read either to throw a CFileException* or, when a CUnreadableImageList is passed, to be
 * noted while the scan goes on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalog/image_file.h"
#include "tests/support/text_files.h"
#include "winapi/impl/handle_table.h"

namespace {

// A 40-byte identification block; each field is padded with NULs to its length.
std::string Block(const std::string& typeCode, const std::string& vendor,
                  const std::string& product, const std::string& revision) {
    // Field slots are type code 4..9, vendor 10..17, product 19..34 and revision 36..39. Bytes
    // 0..3, 18 and 35 belong to no field. replace with the field's own length keeps the block at
    // 40 bytes when each field fits its slot.
    std::string block(40, '\0');
    block.replace(4, typeCode.size(), typeCode);
    block.replace(10, vendor.size(), vendor);
    block.replace(19, product.size(), product);
    block.replace(36, revision.size(), revision);
    return block;
}

// The 8-space vendor and the 16-character product fill their slots to the last byte, so the
// trailing space of the product must survive the scan.
const std::string kGood = Block("AB1234", "        ", "CD-R/RW KP2140A ", "1.10");

// An image of `size` bytes of 0xFF with the given blocks at their offsets.
std::string Image(size_t size, const std::map<size_t, std::string>& blocks) {
    // 0xFF is not a printable byte, so any offset without a placed block can never pass as valid.
    std::string image(size, '\xFF');
    // replace clamps its count to the string's end, so a block placed near the end makes the
    // string grow. For example, Image(0x8000 + 39, {{0x8000, block}}) grows to 0x8000 + 40 bytes
    // before the substr below.
    for (const auto& [offset, block] : blocks) {
        image.replace(offset, block.size(), block);
    }
    // Cutting back to size drops the block's tail: in the example, the block keeps only 39 of its
    // 40 bytes.
    return image.substr(0, size);
}

// Keeps the list's order, so comparing against a vector also checks the order of the entries.
std::vector<std::string> FileNames(const CImageEntryList& list) {
    std::vector<std::string> names;
    for (const ImageEntry& e : list) {
        names.push_back(e.fileName);
    }
    return names;
}

class ImageCatalog : public ::testing::Test {
  protected:
    // Scans the scratch folder; the list must hold one entry per identified file.
    CImageEntryList Scan() {
        CImageFile catalog;
        CImageEntryList list;
        // This entry must be gone after the scan. Otherwise the count check below fails, because
        // size would be one larger than the returned count.
        list.push_back(ImageEntry());  // replaced, not added to
        const int count = catalog.Scan(list, m_dir.path().c_str());
        // The returned count must equal the list size, which holds only if Scan clears the list
        // before adding entries.
        EXPECT_EQ(count, static_cast<int>(list.size()));
        return list;
    }

    // Members are built in declaration order, so the scratch folder exists before the machine
    // scope starts, and it is destroyed after that scope ends.
    testsupport::TempDir m_dir;
    testsupport::SimMachineScope m_machine{""};
};

TEST_F(ImageCatalog, ReadsTheFieldsOfAValidBlock) {
    WriteText(m_dir.File("fw.bin"), Image(0x30000, {{0, kGood}}));
    const CImageEntryList list = Scan();
    ASSERT_EQ(list.size(), 1u);
    const ImageEntry& e = list.front();
    EXPECT_EQ(e.fileName, "fw.bin");
    EXPECT_EQ(e.path, m_dir.File("fw.bin"));
    EXPECT_EQ(e.typeCode, "AB1234");
    EXPECT_EQ(e.vendor, "        ");
    EXPECT_EQ(e.product, "CD-R/RW KP2140A ");  // no trimming
    EXPECT_EQ(e.revision, "1.10");
    EXPECT_EQ(e.fileSize, 0x30000u);
    // A non-zero high part shows that the file's real write time was stored, not a zeroed
    // FILETIME.
    EXPECT_NE(e.lastWriteTime.dwHighDateTime, 0u);
}

TEST_F(ImageCatalog, TriesTheOffsetsInOrderAndStopsAtTheFirstValidBlock) {
    // The 0x1A in the vendor is a control byte, so this block fails the text rule wherever it is
    // placed.
    const std::string bad = Block("AB1234", "VEN\x1A", "P", "R");
    const std::string at0 = Block("ZERO00", "", "", "");
    const std::string at20000 = Block("TWO000", "", "", "");
    const std::string at8000 = Block("EIGHT0", "", "", "");
    struct Case {
        const char* name;
        std::string image;
        const char* typeCode;  // null: not listed
    };
    // Example trace for later.bin: the block at 0 is bad, and the next offset tried is 0x20000,
    // which is valid, so TWO000 wins over the valid block at 0x8000. For cut.bin, 0x8000 + 39
    // bytes leaves the block one byte short, so nothing is listed.
    const Case cases[] = {
        {"all.bin", Image(0x30000, {{0, at0}, {0x8000, at8000}, {0x20000, at20000}}), "ZERO00"},
        // 0x20000 comes before 0x8000.
        {"later.bin", Image(0x30000, {{0, bad}, {0x8000, at8000}, {0x20000, at20000}}), "TWO000"},
        {"last.bin", Image(0x30000, {{0, bad}, {0x8000, at8000}, {0x20000, bad}}), "EIGHT0"},
        // Too short for a block at 0x20000: the one at 0x8000 identifies it.
        {"short.bin", Image(0x8000 + 40, {{0, bad}, {0x8000, at8000}}), "EIGHT0"},
        {"cut.bin", Image(0x8000 + 39, {{0, bad}, {0x8000, at8000}}), nullptr},
        {"tiny.bin", kGood.substr(0, 39), nullptr},
        {"exact.bin", kGood, "AB1234"},
        {"empty.bin", "", nullptr},
        {"none.bin", Image(0x30000, {{0, bad}, {0x8000, bad}, {0x20000, bad}}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recreating the folder leaves only this case's file for the scan.
        std::filesystem::remove_all(m_dir.path());
        std::filesystem::create_directory(m_dir.path());
        WriteText(m_dir.File(c.name), c.image);
        const CImageEntryList list = Scan();
        if (c.typeCode == nullptr) {
            EXPECT_TRUE(list.empty());
        } else {
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list.front().typeCode, c.typeCode);
        }
    }
}

TEST_F(ImageCatalog, TextFieldRule) {
    struct Case {
        const char* what;
        std::string block;
        bool valid;
        const char* typeCode;
    };
    const Case cases[] = {
        {"NUL ends the field, bytes after it are not looked at",
         Block(std::string("AB\0\xFF\xFF\xFF\xFF", 7).substr(0, 6), "", "", ""), true, "AB"},
        {"field starting with NUL is empty", Block("", "V", "P", "R"), true, ""},
        {"all six bytes printable", Block("~ !09z", "", "", ""), true, "~ !09z"},
        {"0x7F", Block("AB\x7F", "", "", ""), false, nullptr},
        {"0x80", Block("AB\x80", "", "", ""), false, nullptr},
        {"0xFF in the vendor", Block("AB", "V\xFF", "", ""), false, nullptr},
        {"0x1F in the product", Block("AB", "", "P\x1F", ""), false, nullptr},
        {"control byte in the revision", Block("AB", "", "", "1\n"), false, nullptr},
        {"bytes outside the fields are not examined",
         [] {
             std::string b = Block("AB", "", "", "");
             // These bytes and bytes 18 and 35 lie outside every field slot.
             b[0] = b[1] = b[2] = b[3] = '\xFF';
             b[18] = b[35] = '\x01';
             return b;
         }(),
         true, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing the same name each time replaces the previous case's file, so no folder reset is
        // needed.
        WriteText(m_dir.File("one.bin"), c.block);
        const CImageEntryList list = Scan();
        ASSERT_EQ(list.size(), c.valid ? 1u : 0u);
        if (c.valid) {
            EXPECT_EQ(list.front().typeCode, c.typeCode);
        }
    }
}

// Only names ending in .bin are listed, in any letter case. d.bin.txt and e.img are skipped, and
// so is the directory folder.bin. locked.bin, which fails to open, is left out without an
// exception.
TEST_F(ImageCatalog, ListsOnlyReadableFilesNamedBinInAnyCase) {
    WriteText(m_dir.File("a.bin"), kGood);
    WriteText(m_dir.File("B.BIN"), kGood);
    WriteText(m_dir.File("c.Bin"), kGood);
    WriteText(m_dir.File("d.bin.txt"), kGood);
    WriteText(m_dir.File("e.img"), kGood);
    WriteText(m_dir.File("locked.bin"), kGood);
    std::filesystem::create_directory(m_dir.File("folder.bin"));
    m_machine->FailFileOpen(m_dir.File("locked.bin"));
    EXPECT_EQ(FileNames(Scan()), (std::vector<std::string>{"a.bin", "B.BIN", "c.Bin"}));
}

TEST_F(ImageCatalog, EmptyOrMissingFolderGivesAnEmptyList) {
    EXPECT_TRUE(Scan().empty());
    CImageFile catalog;
    // Three entries that must be cleared even though the folder does not exist.
    CImageEntryList list(3);
    EXPECT_EQ(catalog.Scan(list, (m_dir.File("missing")).c_str()), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(ImageCatalog, ReadErrorReachesTheCallerAndLeavesNothingOpen) {
    WriteText(m_dir.File("a.bin"), kGood);
    WriteText(m_dir.File("b.bin"), Image(0x30000, {{0x8000, kGood}}));
    // b.bin has 0xFF at 0 and at 0x20000, so the scan reaches 0x8000, where the read fails.
    m_machine->FailFileReadAt(m_dir.File("b.bin"), 0x8000);
    const size_t handles = winapi::HandleTable::Count();
    CImageFile catalog;
    CImageEntryList list;
    int cause = -1;
    // Without an unreadable list, the exception leaves Scan, and the caller must Delete it.
    try {
        catalog.Scan(list, m_dir.path().c_str());
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CFileException::hardIO);
    // An unchanged handle count shows that the directory search was closed while the exception was
    // leaving Scan.
    EXPECT_EQ(winapi::HandleTable::Count(), handles);  // the search was closed
    EXPECT_EQ(catalog.m_hFile, CFile::hFileNull);
}

TEST_F(ImageCatalog, WithAListForThemUnreadableFilesAreNotedAndTheScanGoesOn) {
    WriteText(m_dir.File("a.bin"), kGood);
    WriteText(m_dir.File("b.bin"), Image(0x30000, {{0x8000, kGood}}));
    WriteText(m_dir.File("c.bin"), kGood);
    WriteText(m_dir.File("d.bin"), kGood);
    m_machine->FailFileReadAt(m_dir.File("b.bin"), 0x8000);
    m_machine->FailFileSeek(m_dir.File("d.bin"));
    const size_t handles = winapi::HandleTable::Count();
    CImageFile catalog;
    CImageEntryList list;
    // One stale entry that must be removed before the failures are recorded.
    CUnreadableImageList unreadable(1);  // emptied first
    EXPECT_EQ(catalog.Scan(list, m_dir.path().c_str(), &unreadable), 2);
    EXPECT_EQ(FileNames(list), (std::vector<std::string>{"a.bin", "c.bin"}));
    ASSERT_EQ(unreadable.size(), 2u);
    EXPECT_EQ(unreadable.front().fileName, "b.bin");
    EXPECT_EQ(unreadable.front().cause, CFileException::hardIO);
    // The simulated read failure reports ERROR_CRC, which is kept next to the exception's cause.
    EXPECT_EQ(unreadable.front().osError, ERROR_CRC);
    EXPECT_EQ(unreadable.back().fileName, "d.bin");
    EXPECT_EQ(unreadable.back().cause, CFileException::badSeek);
    EXPECT_EQ(winapi::HandleTable::Count(), handles);
    EXPECT_EQ(catalog.m_hFile, CFile::hFileNull);
}

TEST_F(ImageCatalog, WithoutAFolderScansTheProgramsOwnFolder) {
    WriteText(m_dir.File("fw.bin"), kGood);
    testsupport::SimMachineScope program(ProgramAt(m_dir.File("cdrwupdate")));
    CImageFile catalog;
    CImageEntryList list;
    // Both a null folder and an empty folder mean the program's own folder. The second scan
    // replaces the list, so it still holds one entry.
    EXPECT_EQ(catalog.Scan(list, nullptr), 1);
    EXPECT_EQ(catalog.Scan(list, ""), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().path, m_dir.File("fw.bin"));
}

TEST(ImageCatalogModuleDirectory, IsTheProgramPathUpToItsLastSeparator) {
    struct Case {
        const char* program;
        const char* directory;
    };
    const Case cases[] = {
        {"/opt/tools/cdrwupdate", "/opt/tools"},
        {"/home/u/.local/bin/UPDATE.EXE", "/home/u/.local/bin"},
        {"/cdrwupdate", ""},  // the root: images are "" + "/" + name
        {"cdrwupdate", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        testsupport::SimMachineScope program(ProgramAt(c.program));
        CString directory = "old";
        // The return value is the length of the directory that was written, for example 0 for the
        // root and 1 for ".". The old text "old" is overwritten.
        EXPECT_EQ(CImageFile::ModuleDirectory(directory), static_cast<int>(strlen(c.directory)));
        EXPECT_EQ(directory, c.directory);
    }
}

}  // namespace
