#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "text/text.h"

namespace {

struct Parts {
    char drive[path_drive_size];
    char directory[path_directory_size];
    char name[path_name_size];
    char extension[path_extension_size];
};

struct SplitCase {
    const char* spec;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
};

// "-" stands for an empty part.
std::string part(const char* text)
{
    return strcmp(text, "-") == 0 ? "" : text;
}

TEST(TextPath, SplitTable)
{
    const SplitCase cases[] = {
        {"*.ARC", "-", "-", "*", "ARC"},
        {"c:\\arc\\*.arc", "C", "\\ARC\\", "*", "ARC"},
        {"C:\\DIR\\", "C", "\\DIR\\", "-", "-"},
        {"C:\\", "C", "\\", "-", "-"},
        {"C:", "C", "-", "-", "-"},
        {"C:FILE.EXT", "C", "-", "FILE", "EXT"},
        {"DIR\\FILE.EXT", "-", "DIR\\", "FILE", "EXT"},
        {"\\FILE", "-", "\\", "FILE", "-"},
        {"FILE.", "-", "-", "FILE", "-"},
        {"A.B.C", "-", "-", "A", "B"},
        {".EXT", "-", "-", "-", "EXT"},
        // Dots left of the last backslash stay in the directory.
        {"C:\\A.B\\*.ARC", "C", "\\A.B\\", "*", "ARC"},
        {"..\\*.ARC", "-", "..\\", "*", "ARC"},
        {"D:.\\SUB.DIR\\X", "D", ".\\SUB.DIR\\", "X", "-"},
        // Parts longer than their fields are cut.
        {"LONGFILENAME.TEXT", "-", "-", "LONGFILE", "TEX"},
        {"a:\\x\\readme.doc", "A", "\\X\\", "README", "DOC"},
    };
    for (const SplitCase& c : cases) {
        Parts p;
        EXPECT_EQ(split_path(c.spec, p.drive, p.directory, p.name, p.extension), 0) << c.spec;
        EXPECT_EQ(p.drive, part(c.drive)) << c.spec;
        EXPECT_EQ(p.directory, part(c.directory)) << c.spec;
        EXPECT_EQ(p.name, part(c.name)) << c.spec;
        EXPECT_EQ(p.extension, part(c.extension)) << c.spec;
    }
}

TEST(TextPath, EmptySpecificationLeavesPartsUntouched)
{
    Parts p{"D", "\\OLD\\", "NAME", "EXT"};
    EXPECT_EQ(split_path("", p.drive, p.directory, p.name, p.extension), 1);
    EXPECT_STREQ(p.drive, "D");
    EXPECT_STREQ(p.directory, "\\OLD\\");
    EXPECT_STREQ(p.name, "NAME");
    EXPECT_STREQ(p.extension, "EXT");
}

TEST(TextPath, LongPartsAndSpecificationsAreCut)
{
    // A directory of 72 characters is cut to its first 66.
    std::string spec = "C:\\" + std::string(70, 'D') + "\\X.Y";
    Parts p;
    EXPECT_EQ(split_path(spec.c_str(), p.drive, p.directory, p.name, p.extension), 0);
    EXPECT_STREQ(p.drive, "C");
    EXPECT_EQ(std::string(p.directory), "\\" + std::string(65, 'D'));
    EXPECT_STREQ(p.name, "X");
    EXPECT_STREQ(p.extension, "Y");

    // Past 79 characters the specification is cut: here inside its name.
    spec = "C:\\DIR\\" + std::string(100, 'N') + ".EXT";
    EXPECT_EQ(split_path(spec.c_str(), p.drive, p.directory, p.name, p.extension), 0);
    EXPECT_STREQ(p.directory, "\\DIR\\");
    EXPECT_STREQ(p.name, "NNNNNNNN");
    EXPECT_STREQ(p.extension, "");
}

TEST(TextPath, JoinGivesBackTheUpperCasedSpecification)
{
    const char* specs[] = {"*.ARC", "c:\\arc\\*.arc", "C:\\DIR\\", "C:", "C:FILE.EXT", "DIR\\FILE.EXT",
                           "\\FILE", "C:\\A.B\\*.ARC", "..\\X.Y"};
    for (const char* spec : specs) {
        Parts p;
        split_path(spec, p.drive, p.directory, p.name, p.extension);
        char joined[path_join_size];
        EXPECT_EQ(join_path(joined, p.drive, p.directory, p.name, p.extension), 0);
        std::string upper = spec;
        for (char& ch : upper)
            ch = char(toupper(ch));
        EXPECT_EQ(joined, upper);
    }
}

TEST(TextPath, JoinCases)
{
    struct Case {
        Parts parts;
        const char* expected;
    };
    const Case cases[] = {
        {{"C", "\\ARC\\", "*", "ARC"}, "C:\\ARC\\*.ARC"},
        {{"", "", "", ""}, ""},
        {{"", "", "FILE", ""}, "FILE"}, // the parts of FILE.
        {{"", "", "A", "B"}, "A.B"},    // the parts of A.B.C
        {{"C", "", "", ""}, "C:"},
    };
    for (const Case& c : cases) {
        char joined[path_join_size];
        join_path(joined, c.parts.drive, c.parts.directory, c.parts.name, c.parts.extension);
        EXPECT_STREQ(joined, c.expected);
    }
}

TEST(TextPath, JoinOfOversizedPartsIsCut)
{
    std::string directory(100, 'D');
    struct {
        char out[path_join_size];
        char guard[4];
    } b;
    memset(&b, '#', sizeof b);
    join_path(b.out, "C", directory.c_str(), "NAME", "EXT");
    EXPECT_EQ(strlen(b.out), path_join_size - 1);
    EXPECT_EQ(memcmp(b.guard, "####", 4), 0);
}

} // namespace
