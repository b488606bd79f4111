/*
 * Checks that DOS paths split into four parts of fixed size and join again, and that paths typed
 * with long or host-style names are turned into DOS form or left as typed. The split and join
 * tests work on strings alone. The last two tests need real directories: each builds a tree under
 * /tmp, moves into it, names it as drive D: in TOVEL_DRIVES and then calls dos_start_plain.
 * Working directory and environment belong to the whole process, so each test ends by going back,
 * unsetting the variable and deleting its tree.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/dos.h"
#include "text/text.h"

namespace {

// The drive is held without its colon and the extension without its dot, while the directory keeps
// its backslashes, the closing one included. join_path puts the colon and the dot back.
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
    // The name ends at its first dot and the extension at the next one, so "A.B.C" gives A and B
    // and the C is lost. Letters come back in upper case.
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
    // An empty specification returns 1 instead of 0 and writes to none of the parts, so values set
    // beforehand survive.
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
    // The cut takes the closing backslash as well, so a directory this long no longer ends in one.
    // Name and extension are still read from behind the real last backslash.
    EXPECT_EQ(std::string(p.directory), "\\" + std::string(65, 'D'));
    EXPECT_STREQ(p.name, "X");
    EXPECT_STREQ(p.extension, "Y");

    // Past 79 characters the specification is cut: here inside its name.
    spec = "C:\\DIR\\" + std::string(100, 'N') + ".EXT";
    // "C:\DIR\" uses 7 of the 79 characters, which leaves 72 N's. The ".EXT" falls behind the cut,
    // so the extension is empty, and the name is then cut to its own 8.
    EXPECT_EQ(split_path(spec.c_str(), p.drive, p.directory, p.name, p.extension), 0);
    EXPECT_STREQ(p.directory, "\\DIR\\");
    EXPECT_STREQ(p.name, "NNNNNNNN");
    EXPECT_STREQ(p.extension, "");
}

TEST(TextPath, JoinGivesBackTheUpperCasedSpecification)
{
    // Only specifications that survive the round trip belong here. "FILE." would come back as
    // "FILE" and "A.B.C" as "A.B", because the parts do not record a closing dot or a second one.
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
    // The colon is written only after a drive and the dot only before an extension, so four empty
    // parts join to an empty string.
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
    // Longer than the 66 characters split_path keeps, so join_path has to limit its output itself
    // and not count on the size of its parts.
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

// Directories typed with long host names come back in the DOS form a command line can
// carry; 8.3 names, missing directories and forms that do not fit stay as typed.
TEST(TextPath, ShortDirectoryTable)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/short_dir_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Resolves links, so that root is the same path getcwd reports after the chdir, even where
    // /tmp is itself a link.
    std::filesystem::path root = std::filesystem::canonical(pattern);
    std::filesystem::create_directories(root / "Long Directory Name" / "sub");
    std::filesystem::create_directories(root / "SUB.DIR");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    setenv("TOVEL_DRIVES", ("D=" + root.string()).c_str(), 1);
    dos_start_plain();
    // Matching ignores case, and a directory that is found gets a closing backslash if it was
    // typed without one. "D:\LONGDI~1\" is 12 characters and needs 13 bytes with its NUL, so a
    // capacity of 12 leaves the text as typed. The relative case is resolved from the current
    // directory, root, and comes back with its drive.
    struct {
        std::string typed;
        size_t capacity;
        std::string shown;
    } cases[] = {
        {"D:\\Long Directory Name\\", 80, "D:\\LONGDI~1\\"},
        {"d:\\long directory name", 80, "D:\\LONGDI~1\\"},
        {"Long Directory Name\\SUB\\", 80, "D:\\LONGDI~1\\SUB\\"},
        {"D:\\Long Directory Name\\", 12, "D:\\Long Directory Name\\"},  // no room for the DOS form
        {"D:\\SUB.DIR\\", 80, "D:\\SUB.DIR\\"},
        {"..\\TMP\\", 80, "..\\TMP\\"},
        {"D:\\No Such Directory\\", 80, "D:\\No Such Directory\\"},
        {"C:\\" + std::string(75, 'D'), 80, "C:\\" + std::string(75, 'D')},
        {"", 80, ""},
    };
    for (const auto& c : cases) {
        char path[80];
        copy_text(path, c.typed.c_str());
        short_directory(path, c.capacity);
        EXPECT_EQ(c.shown, path) << c.typed;
    }
    // Files too, for short_path: a long file name typed in full becomes its alias.
    std::ofstream(root / "Long Directory Name" / "my notes.text") << "x";
    // The alias also cuts the extension to three characters, "text" to "TEX". A pattern with a
    // wildcard names no single file, so its text stays as typed, long directory included.
    for (const auto& [typed, shown] : std::initializer_list<std::pair<std::string, std::string>>{
             {"D:\\Long Directory Name\\my notes.text", "D:\\LONGDI~1\\MYNOTE~1.TEX"},
             {"d:\\long directory name", "D:\\LONGDI~1\\"},
             {"D:\\Long Directory Name\\*.text", "D:\\Long Directory Name\\*.text"},
             {"D:\\LONGDI~1\\MYNOTE~1.TEX", "D:\\LONGDI~1\\MYNOTE~1.TEX"},
         }) {
        char path[80];
        copy_text(path, typed.c_str());
        short_path(path, sizeof path);
        EXPECT_EQ(shown, path) << typed;
        copy_text(path, typed.c_str());
        short_directory(path, sizeof path);
        // short_directory converts only text that names a directory as a whole. Of these four only
        // "d:\long directory name" does; the paths that end in a file or a pattern must come back
        // unchanged.
        EXPECT_EQ(typed == "d:\\long directory name" ? shown : typed, path) << typed;
    }
    // In the form with two parts, an empty drive and a relative directory are completed from the
    // current directory, so both are rewritten. This relies on root still being current and has to
    // run before the chdir back.
    char drive[path_drive_size] = "";
    char directory[path_directory_size] = "LONG DIRECTORY NAME\\";
    short_directory(drive, directory);
    EXPECT_STREQ(drive, "D");
    EXPECT_STREQ(directory, "\\LONGDI~1\\");
    EXPECT_EQ(chdir(saved), 0);
    unsetenv("TOVEL_DRIVES");
    std::filesystem::remove_all(root);
}

// What a user types into a field, host paths included, in the DOS form the fields'
// completion takes; a name or pattern DOS cannot hold as typed is refused, never cut.
TEST(TextPath, TypedTextInDosForm)
{
    char pattern[] = "/tmp/typed_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path root = std::filesystem::canonical(pattern);
    for (const char* directory : {"danger", "arcs", "work/sub/deep", "work/Long Directory Name"})
        std::filesystem::create_directories(root / directory);
    for (const char* file : {"danger/A.DOC", "danger/KEEP.TXT", "work/sub/X.TXT", "work/sub/deep/Y.TXT"})
        std::ofstream(root / file) << "x";
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // One level below the root, so ".." can be told from the current directory: it gives "D:\",
    // while "sub/.." gives "D:\WORK\".
    ASSERT_EQ(chdir((root / "work").c_str()), 0);
    setenv("TOVEL_DRIVES", ("D=" + root.string()).c_str(), 1);
    dos_start_plain();
    std::string host = root.string();
    struct {
        std::string typed;
        std::string dos;     // the DOS form, or
        std::string refusal; // why it is refused
    } cases[] = {
        {"../danger/*.DOC", "D:\\DANGER\\*.DOC", ""},
        {"./sub/*.TXT", "D:\\WORK\\SUB\\*.TXT", ""},
        {"sub/deep/*.TXT", "sub\\deep\\*.TXT", ""},  // DOS takes it as it stands
        {host + "/work/sub/*.TXT", "D:\\WORK\\SUB\\*.TXT", ""},
        {host + "/arcs", "D:\\ARCS\\", ""},  // a directory, typed the host's way
        {host + "/arcs/new.arc", "D:\\ARCS\\new.arc", ""},
        {"/nosuch/dir/*.TXT", "C:\\nosuch\\dir\\*.TXT", ""},  // C: is the host's root
        {"..", "D:\\", ""},
        {"sub/..", "D:\\WORK\\", ""},
        {"Long Directory Name/*.txt", "D:\\WORK\\LONGDI~1\\*.txt", ""},
        {"D:/danger/*.doc", "D:\\danger\\*.doc", ""},
        {"*.doc", "*.doc", ""},
        {"C:\\WORK", "C:\\WORK", ""},
        {"README", "README", ""},
        {"..\\DANGER\\*.DOC", "..\\DANGER\\*.DOC", ""},
        {"", "", ""},
        {"../danger/verylongname*.DOC", "", "Name longer than DOS's 8.3"},
        {"*.text", "", "Name longer than DOS's 8.3"},
        {"README.TXT1", "", "Name longer than DOS's 8.3"},
        {"A.B.C", "", "Name has more than one dot"},
        {"no such file.txt", "", "Character DOS forbids in name"},
        {"C:\\" + std::string(70, 'D') + "\\*.TXT", "", "Path too long for DOS"},
    };
    for (const auto& c : cases) {
        char text[81];
        copy_text(text, c.typed.c_str());
        // Null means accepted, with the DOS form written over the text. Otherwise the result is
        // the reason to show, and the text must still be what was typed.
        const char* refusal = typed_dos_form(text, sizeof text, true);
        EXPECT_EQ(c.refusal, refusal == nullptr ? "" : refusal) << c.typed;
        EXPECT_EQ(c.refusal.empty() ? c.dos : c.typed, text) << c.typed;
    }
    // A directory alone may be longer than the directory part of four parts holds.
    std::string deep = "C:\\" + std::string(8, 'D') + "\\" + std::string(8, 'D') + "\\" + std::string(8, 'D') + "\\" +
                       std::string(8, 'D') + "\\" + std::string(8, 'D') + "\\" + std::string(8, 'D') + "\\" +
                       std::string(8, 'D') + "\\" + std::string(8, 'D') + "\\X";
    char text[81];
    copy_text(text, deep.c_str());
    // The 76 characters fit the buffer, which is enough when the last argument is false. When it
    // is true the text must also fit the four parts, and the 73 characters up to the last
    // backslash exceed the 66 a directory part holds. The second call works on the text the first
    // one left.
    EXPECT_EQ(nullptr, typed_dos_form(text, sizeof text, false));
    EXPECT_STREQ("Path too long for DOS", typed_dos_form(text, sizeof text, true));
    // Leaves the tree before it is deleted, so the process does not stay in a directory that is
    // gone.
    EXPECT_EQ(chdir(saved), 0);
    unsetenv("TOVEL_DRIVES");
    std::filesystem::remove_all(root);
}

} // namespace
