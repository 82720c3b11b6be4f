/*
 * Checks how CParamFile::Load turns an INI-style text file into a CDriveParamList: one entry per
 * bracketed section, kept in file order, with MODELNAME, ATAPI, TC_ENABLE and TC_OFFSET read into
 * the entry's fields. LoadText writes the text to a fresh temporary file, loads it, and expects
 * status 0. The test then compares the resulting list with what it expects. A missing file, keys
 * that are not read, and a section with no keys are covered too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/param_file.h"
#include "tests/support/text_files.h"

namespace {

// Collects the section names in list order, so a whole sequence can be compared with one
// assertion.
std::vector<std::string> ProductNames(const CDriveParamList& list) {
    std::vector<std::string> names;
    for (const DriveParam& p : list) {
        names.push_back(p.productName);
    }
    return names;
}

// Loads a file holding `text` and returns its entries.
CDriveParamList LoadText(const std::string& text) {
    testsupport::TempDir dir;
    WriteText(dir.File("params.ini"), text);
    CParamFile file(dir.File("params.ini"));
    CDriveParamList list;
    file.Load(list);
    EXPECT_EQ(file.GetStatus(), 0);
    return list;
}

// Loading notes which file it read through the file services, which a machine answers.
class ParamFileLoad : public ::testing::Test {
  protected:
    testsupport::SimMachineScope m_machine{""};
};

TEST_F(ParamFileLoad, ReadsSectionsInFileOrder) {
    testsupport::TempDir dir;
    WriteText(dir.File("params.ini"),
              "[NXB-B]\n"
              "MODELNAME=CD-R/RW KP2160S\n"
              "ATAPI=FALSE\n"
              "TC_ENABLE=TRUE\n"
              "TC_OFFSET=20004\n"
              "[NXB-A]\n"
              "MODELNAME=CD-R/RW KP2140A\n"
              "ATAPI=TRUE\n"
              "TC_ENABLE=FALSE\n"
              "TC_OFFSET=8004\n");
    CParamFile file(dir.File("params.ini"));
    CDriveParamList list;
    list.push_back(DriveParam());  // replaced, not added to
    EXPECT_TRUE(file.Load(list));
    // Exactly two names in file order, with NXB-B first, means the default entry pushed before
    // Load is gone.
    ASSERT_EQ(ProductNames(list), (std::vector<std::string>{"NXB-B", "NXB-A"}));
    const DriveParam& b = list.front();
    EXPECT_EQ(b.modelName, "CD-R/RW KP2160S");
    EXPECT_EQ(b.atapi, 0);
    EXPECT_EQ(b.typeCodeEnable, 1);
    // TC_OFFSET digits are read as hexadecimal, so "20004" becomes 0x20004 and not 20004.
    EXPECT_EQ(b.typeCodeOffset, 0x20004u);
    const DriveParam& a = list.back();
    EXPECT_EQ(a.modelName, "CD-R/RW KP2140A");
    EXPECT_EQ(a.atapi, 1);
    EXPECT_EQ(a.typeCodeEnable, 0);
    EXPECT_EQ(a.typeCodeOffset, 0x8004u);
}

TEST_F(ParamFileLoad, ValuesAreReadStrictly) {
    struct Case {
        const char* what;
        const char* lines;  // the section's keys
        int atapi;
        int typeCodeEnable;
        uint32_t offset;
        const char* model;
    };
    // With no key given, an entry reads atapi 1, typeCodeEnable 1, offset 4 and an empty model.
    // Offsets are hex: "20004H" still gives 0x20004, "0x20004" stops after the leading 0 and gives
    // 0, and "123456789" keeps only its low 32 bits, 0x23456789.
    const Case cases[] = {
        {"flags exactly TRUE", "ATAPI=TRUE\nTC_ENABLE=TRUE\n", 1, 1, 4, ""},
        {"lower-case values are not TRUE", "ATAPI=true\nTC_ENABLE=True\n", 0, 0, 4, ""},
        {"anything else is not TRUE", "ATAPI=1\nTC_ENABLE=YES\n", 0, 0, 4, ""},
        {"lower-case key ignored", "atapi=FALSE\nTc_Enable=FALSE\n", 1, 1, 4, ""},
        {"unknown key ignored", "SPEED=FALSE\n", 1, 1, 4, ""},
        {"offset plain", "TC_OFFSET=20004\n", 1, 1, 0x20004, ""},
        {"offset with H", "TC_OFFSET=20004H\n", 1, 1, 0x20004, ""},
        {"offset with 0x", "TC_OFFSET=0x20004\n", 1, 1, 0, ""},
        {"offset of nine digits", "TC_OFFSET=123456789\n", 1, 1, 0x23456789, ""},
        {"offset empty", "TC_OFFSET=\n", 1, 1, 0, ""},
        {"model name as written", "MODELNAME=DVD/CDRW KP5?70\n", 1, 1, 4, "DVD/CDRW KP5?70"},
        {"model name in quotes keeps its blanks", "MODELNAME=\" KP 2 \"\n", 1, 1, 4, " KP 2 "},
        {"empty model name", "MODELNAME=\n", 1, 1, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The "[X]" header is prepended so each case's keys form exactly one section.
        const CDriveParamList list = LoadText(std::string("[X]\n") + c.lines);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front().atapi, c.atapi);
        EXPECT_EQ(list.front().typeCodeEnable, c.typeCodeEnable);
        EXPECT_EQ(list.front().typeCodeOffset, c.offset);
        EXPECT_EQ(list.front().modelName, c.model);
    }
}

TEST_F(ParamFileLoad, MissingFileGivesAnEmptyList) {
    testsupport::TempDir dir;
    CParamFile file(dir.File("none.ini"));
    // The list starts with two default entries, which shows that a failed load still empties it.
    CDriveParamList list(2);
    EXPECT_FALSE(file.Load(list));
    EXPECT_TRUE(list.empty());
    // A missing file is not reported through the status; only Load's false return tells of it.
    EXPECT_EQ(file.GetStatus(), 0);
}

TEST_F(ParamFileLoad, SectionWithoutKeysIsAnEntry) {
    // The comment line before the first header makes no entry, and a header with no keys still
    // makes one entry with an empty model name.
    const CDriveParamList list = LoadText("; hand-written\n[Bare]\n");
    ASSERT_EQ(ProductNames(list), std::vector<std::string>{"Bare"});
    EXPECT_EQ(list.front().modelName, "");
}

}  // namespace
