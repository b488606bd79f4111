// Kept directory listings: changes made by another process, on the host directly or
// through the DOS services are seen at the next look, and the names handed out stay
// with their files. Every case runs with the directory watched and with its times alone.
#include "tests/platform_dos/dos_fixture.h"

#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "platform/dos_state.h"

namespace {

using V = std::vector<std::string>;

class DosListings : public DosTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos_directory_watch_allow(GetParam());
  }
  void TearDown() override {
    dos_directory_watch_allow(true);
    DosTest::TearDown();
  }

  // Runs a shell command in the drive's root, as another process.
  void run(const std::string& command) const {
    ASSERT_EQ(std::system(("cd '" + root + "' && " + command).c_str()), 0) << command;
  }
};

// Every entry a search finds, as "NAME attribute", in listing order.
V search(const std::string& pattern) {
  V found;
  DosFind find;
  int error = dos_find_first(pattern.c_str(), DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN, &find);
  while (error == 0) {
    char attribute[4];
    std::snprintf(attribute, sizeof attribute, "%02X", find.attribute);
    found.push_back(std::string(find.name) + " " + attribute);
    error = dos_find_next(&find);
  }
  return found;
}

// Whether a DOS path opens as a file.
bool opens(const std::string& path) {
  uint16_t handle;
  if (dos_open(path.c_str(), DOS_OPEN_READ, &handle) != 0) return false;
  dos_close(handle);
  return true;
}

struct HostChange {
  const char* what;
  const char* before;   // shell command run before the first listing ("" none)
  const char* command;  // the change, by another process
  const char* dir;      // the directory looked at ("" the root)
  V after;              // what a search shows then
};

const HostChange host_changes[] = {
    {"created", "", "touch new.txt", "", {"LONGNA~1.TXT 20", "NEW.TXT 20", "OLD.TXT 20", "SUB 10"}},
    {"deleted", "", "rm old.txt", "", {"LONGNA~1.TXT 20", "SUB 10"}},
    {"renamed", "", "mv old.txt new.txt", "", {"LONGNA~1.TXT 20", "NEW.TXT 20", "SUB 10"}},
    {"renamed only in case", "", "mv old.txt Old.txt", "", {"OLD.TXT 20", "LONGNA~1.TXT 20", "SUB 10"}},
    // A new long name sorting first takes the next free number; the alias handed out stays.
    {"long name added", "", "touch longname_a.txt",
     "", {"LONGNA~2.TXT 20", "LONGNA~1.TXT 20", "OLD.TXT 20", "SUB 10"}},
    {"moved to another directory", "", "mv old.txt sub/", "SUB", {". 10", ".. 10", "INNER.TXT 20", "OLD.TXT 20"}},
    {"moved out of it", "", "mv sub/inner.txt .", "", {"INNER.TXT 20", "LONGNA~1.TXT 20", "OLD.TXT 20", "SUB 10"}},
    {"made a directory", "", "rm old.txt && mkdir old.txt", "", {"LONGNA~1.TXT 20", "OLD.TXT 10", "SUB 10"}},
    {"directory replaced", "", "rm -r sub && mkdir sub && touch sub/other.txt", "SUB",
     {". 10", ".. 10", "OTHER.TXT 20"}},
    {"link made", "", "ln -s old.txt link.txt", "", {"LINK.TXT 20", "LONGNA~1.TXT 20", "OLD.TXT 20", "SUB 10"}},
    // The target of a dangling link appears: the directory itself does not change.
    {"link target made", "ln -s sub/later.txt link.txt", "touch sub/later.txt",
     "", {"LINK.TXT 20", "LONGNA~1.TXT 20", "OLD.TXT 20", "SUB 10"}},
    {"link target gone", "ln -s sub/inner.txt link.txt", "rm sub/inner.txt",
     "", {"LONGNA~1.TXT 20", "OLD.TXT 20", "SUB 10"}},
    {"hidden name added", "", "touch .hidden", "", {"HIDDEN~1 22", "LONGNA~1.TXT 20", "OLD.TXT 20", "SUB 10"}},
};

// The DOS path of a name in the directory looked at.
std::string in_dir(const HostChange& change, const std::string& name) {
  return *change.dir != '\0' ? std::string(change.dir) + "\\" + name : name;
}

// Plain names first: a directory looked up only by them is not named yet.
V plain_first(V seen) {
  std::stable_partition(seen.begin(), seen.end(), [](const std::string& e) { return e.find('~') == std::string::npos; });
  return seen;
}

// Each change, with the directory first looked at by a search (which names every
// entry) and by opening a plain name alone.
TEST_P(DosListings, ChangesByAnotherProcessAreSeen) {
  for (int searched = 0; searched < 2; ++searched)
  for (const HostChange& change : host_changes) {
    SCOPED_TRACE(std::string(change.what) + (searched ? ", searched first" : ", opened first"));
    write_file("old.txt");
    write_file("longname_b.txt");
    make_dir("sub");
    write_file("sub/inner.txt");
    if (*change.before != '\0') run(change.before);
    std::string pattern = std::string(change.dir) + (*change.dir != '\0' ? "\\*.*" : "*.*");
    V before = search(pattern);
    ASSERT_FALSE(before.empty());
    if (!searched) {  // what was shown is forgotten: the next look is the first
      dos_start_plain();
      dos_directory_watch_allow(GetParam());
    }
    EXPECT_TRUE(opens(in_dir(change, *change.dir != '\0' ? "INNER.TXT" : "OLD.TXT")));
    run(change.command);
    // At once, within the time stamp tick of the change.
    for (const std::string& seen : plain_first(before)) {
      std::string name = seen.substr(0, seen.find(' '));
      if (seen.substr(seen.find(' ') + 1, 1) != "2") continue;  // directories
      bool still = std::find(change.after.begin(), change.after.end(), seen) != change.after.end();
      EXPECT_EQ(opens(in_dir(change, name)), still) << name;
    }
    for (const std::string& seen : plain_first(change.after)) {
      std::string name = seen.substr(0, seen.find(' '));
      if (seen.substr(seen.find(' ') + 1, 1) == "2") {
        EXPECT_TRUE(opens(in_dir(change, name))) << name;
      }
    }
    EXPECT_EQ(search(pattern), change.after);
    run("rm -rf ./* ./.hidden");
    dos_start_plain();
    dos_directory_watch_allow(GetParam());
  }
}

// A directory looked up by plain names alone is read but not named until something
// else is asked of it: the names found are the ones its naming gives, before and after.
TEST_P(DosListings, PlainNamesBeforeTheDirectoryIsNamed) {
  write_file("README.TXT", "upper");
  write_file("readme.txt", "lower");  // differs in case only: the byte-smaller keeps the name
  write_file("Data.Txt", "data");
  make_dir("Sub");
  ASSERT_EQ(symlink("Data.Txt", host("link.txt").c_str()), 0);
  ASSERT_EQ(symlink("nothing.txt", host("gone.txt").c_str()), 0);
  ASSERT_EQ(symlink("Sub", host("dirlink").c_str()), 0);
  struct Look {
    const char* name;
    const char* content;  // nullptr: not found as a file
  };
  const Look looks[] = {{"README.TXT", "upper"}, {"readme.txt", "upper"}, {"DATA.TXT", "data"},
                        {"LINK.TXT", "data"},    {"GONE.TXT", nullptr},   {"SUB", nullptr},
                        {"DIRLINK", nullptr},    {"NOTHING.TXT", nullptr}};
  // Past the number of look-ups after which the directory is named anyway.
  for (int round = 0; round < 80; ++round) {
    for (const Look& look : looks) {
      uint16_t handle;
      int error = dos_open(look.name, DOS_OPEN_READ, &handle);
      if (look.content == nullptr) {
        EXPECT_NE(error, 0) << look.name;
        continue;
      }
      ASSERT_EQ(error, 0) << look.name;
      char text[8] = {};
      dos_read(handle, text, sizeof text - 1, nullptr);
      dos_close(handle);
      EXPECT_STREQ(text, look.content) << look.name;
    }
    if (round == 0) {
      EXPECT_EQ(dos_chdir("DIRLINK"), 0);
      EXPECT_EQ(dos_chdir(".."), 0);
    }
  }
  EXPECT_EQ(search("*.*"), (V{"DATA.TXT 20", "README.TXT 20", "SUB 10", "DIRLINK 10", "LINK.TXT 20", "README~1.TXT 20"}));
}

TEST_P(DosListings, OwnChangesAreSeen) {
  write_file("old.txt", "old");
  write_file("longname_b.txt");
  EXPECT_EQ(search("*.*"), (V{"LONGNA~1.TXT 20", "OLD.TXT 20"}));
  uint16_t handle;
  ASSERT_EQ(dos_create("new.txt", 0, &handle), 0);
  dos_close(handle);
  EXPECT_TRUE(opens("NEW.TXT"));
  EXPECT_EQ(search("*.*"), (V{"LONGNA~1.TXT 20", "NEW.TXT 20", "OLD.TXT 20"}));
  ASSERT_EQ(dos_rename("NEW.TXT", "other.txt"), 0);
  EXPECT_FALSE(opens("NEW.TXT"));
  EXPECT_TRUE(opens("OTHER.TXT"));
  ASSERT_EQ(dos_delete("OTHER.TXT"), 0);
  EXPECT_FALSE(opens("OTHER.TXT"));
  ASSERT_EQ(dos_mkdir("dir"), 0);
  ASSERT_EQ(dos_create("dir\\inner.txt", 0, &handle), 0);
  dos_close(handle);
  EXPECT_EQ(search("*.*"), (V{"DIR 10", "LONGNA~1.TXT 20", "OLD.TXT 20"}));
  EXPECT_TRUE(opens("DIR\\INNER.TXT"));
  ASSERT_EQ(dos_delete("DIR\\INNER.TXT"), 0);
  ASSERT_EQ(dos_rmdir("DIR"), 0);
  EXPECT_FALSE(opens("DIR\\INNER.TXT"));
  // Replacing keeps every name; no scratch name is ever left in sight.
  for (const char* target : {"OLD.TXT", "FRESH.TXT"}) {
    ASSERT_EQ(dos_replace_open(target, &handle), 0);
    ASSERT_EQ(dos_write(handle, "new", 3, nullptr), 0);
    ASSERT_EQ(dos_replace_commit(handle), 0);
  }
  EXPECT_EQ(search("*.*"), (V{"FRESH.TXT 20", "LONGNA~1.TXT 20", "OLD.TXT 20"}));
  EXPECT_EQ(read_host(host("old.txt")), "new");
}

// More changes than are followed name by name while no one looks: the directory is
// read again, and the names handed out before stay.
TEST_P(DosListings, ManyChangesWhileNoOneLooks) {
  write_file("longname_b.txt", "b");
  EXPECT_EQ(search("*.*"), (V{"LONGNA~1.TXT 20"}));
  for (int k = 0; k < 5000; ++k) write_file("n" + std::to_string(k) + ".txt");
  write_file("longname_a.txt", "a");
  V listed = search("*.*");
  EXPECT_EQ(listed.size(), 5002u);
  EXPECT_TRUE(std::find(listed.begin(), listed.end(), "LONGNA~2.TXT 20") != listed.end());
  uint16_t handle;
  char text[4] = {};
  ASSERT_EQ(dos_open("LONGNA~1.TXT", DOS_OPEN_READ, &handle), 0);
  dos_read(handle, text, sizeof text - 1, nullptr);
  dos_close(handle);
  EXPECT_STREQ(text, "b");
  EXPECT_TRUE(opens("N4999.TXT"));
}

// Random changes on the host among names that share aliases, clash in case or look
// like aliases: a name handed out stays with its file while that exists, and the
// names after every step are the same whether the directory is watched or only its
// times are looked at (which reads it again on every change).
TEST_P(DosListings, NamesStayWithTheirFiles) {
  const V pool = {"longname_a.txt", "longname_b.txt", "longname_c.txt", "LONGNA~1.TXT", "readme",
                  "README",         "ReadMe",         "x+y",            "x y",          "plain.txt"};
  auto steps = [&](bool watched) {
    run("rm -rf ./*");
    dos_start_plain();
    dos_directory_watch_allow(watched);
    std::mt19937 random(11);
    std::vector<V> seen;
    std::map<std::string, std::string> names;  // host name -> DOS name while it exists
    for (int step = 0; step < 120; ++step) {
      for (int changes = 1 + int(random() % 3); changes > 0; --changes) {
        const std::string& a = pool[random() % pool.size()];
        const std::string& b = pool[random() % pool.size()];
        if (random() % 3 == 0)
          std::rename(host(a).c_str(), host(b).c_str());
        else if (random() % 2 == 0)
          write_file(a);
        else
          unlink(host(a).c_str());
      }
      std::vector<DosEntry> entries;
      EXPECT_TRUE(dos_list_directory(root, &entries));
      std::map<std::string, std::string> now;
      V listed;
      for (const DosEntry& e : entries) {
        now[e.host] = e.dos;
        listed.push_back(e.host + "=" + e.dos);
        auto before = names.find(e.host);
        if (before != names.end()) {
          EXPECT_EQ(e.dos, before->second) << e.host << " at step " << step;
        }
      }
      names = now;
      seen.push_back(listed);
    }
    return seen;
  };
  std::vector<V> first = steps(GetParam());
  std::vector<V> other = steps(!GetParam());
  EXPECT_EQ(first, other);
}

INSTANTIATE_TEST_SUITE_P(Watched, DosListings, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Watched" : "TimesAlone";
                         });

}  // namespace
