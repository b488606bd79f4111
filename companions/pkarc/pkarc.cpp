// pkarc, the archiver: adds, moves, updates, freshens and deletes members of an ARC
// archive, edits its comments and lists it. Works on DOS paths through the emulated
// DOS, so it takes the command lines the shell composes and runs from a Linux shell.
//
//   pkarc -<command>[g<password>] <archive>[.ARC] [<file spec> | @<list file> ...]
//
// Every change is written to a new file beside the archive, which takes the archive's
// place only once it is complete and on disk (one rename over the old); a run that
// fails or is killed leaves the archive as it was. Sources moved with -m are deleted
// only after that.
#include "companions/arc/arc_dos.h"
#include "version/version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

const char usage_text[] =
    "Usage: pkarc -<command>[g<password>] <archive>[.ARC] [<file spec> | @<list file> ...]\n"
    "Commands: a  add files            m  move files into the archive\n"
    "          u  update (add new and newer files)   f  freshen (replace older members)\n"
    "          d  delete members       x  edit the archive comment\n"
    "          c  edit member comments v  list members   vc  list with comments\n"
    "A list file holds one name a line, optionally after a first line \"@\" + directory.\n";

// A member of the archive being written: copied from the old archive, or new data.
struct OutMember {
  ArcHeader header;
  std::string comment;
  bool from_old = false;
  uint64_t old_offset = 0;
  std::vector<uint8_t> data;
  std::string source;      // the file it was made from
  const char* verb = nullptr;  // "Adding" or "Replacing" for new members
};

// One run of the program: the command line, the old archive, the outcome so far.
struct Run {
  ArcCommand command;
  bool exists = false;
  ArcOpenArchive old;
  int status = status_ok;
};

// Reports a failure on standard error and marks the run failed.
void fail(Run& run, const char* format, const std::string& a, const std::string& b = "") {
  arc_report_failure(stderr, "pkarc", format, a, b);
  run.status = status_failed;
}

// Opens the old archive when there is one; a damaged archive is never rewritten, and
// a read-only one is refused before any work when the command would rewrite it.
bool open_old(Run& run, bool may_create, bool rewriting = true) {
  int error = arc_open_archive(run.command.archive.c_str(), &run.old);
  if (error == DOS_FILE_NOT_FOUND) {
    if (may_create) return true;
    fail(run, "%s: no such archive", run.command.archive);
    return false;
  }
  if (error) {
    fail(run, "cannot open %s: %s", run.command.archive, arc_dos_error_text(error));
    return false;
  }
  run.exists = true;
  uint8_t attribute = 0;
  if (rewriting && dos_get_attributes(run.command.archive.c_str(), &attribute) == 0 &&
      (attribute & DOS_ATTR_READ_ONLY)) {
    fail(run, "cannot write %s: %s; the archive is left as it is", run.command.archive,
         arc_dos_error_text(DOS_ACCESS_DENIED));
    return false;
  }
  if (run.old.directory.error != arc_ok) {
    fail(run, "%s: %s; the archive is left as it is", run.command.archive,
         arc_error_text(run.old.directory.error));
    return false;
  }
  return true;
}

// The old archive's members as members of the new one, data still in the old file.
std::vector<OutMember> old_members(const Run& run) {
  std::vector<OutMember> members;
  if (!run.exists) return members;
  for (const ArcMember& m : run.old.directory.members) {
    OutMember out;
    out.header = m.header;
    out.comment = m.comment;
    out.from_old = true;
    out.old_offset = m.offset;
    members.push_back(std::move(out));
  }
  return members;
}

// Writes the members in name order, the end mark and the comments into a new file
// beside the archive, then puts it in the archive's place, flushed to disk.
bool write_archive(Run& run, std::vector<OutMember>& members, const std::string& comment) {
  std::stable_sort(members.begin(), members.end(), [](const OutMember& a, const OutMember& b) {
    return std::strcmp(a.header.name, b.header.name) < 0;
  });
  uint16_t handle;
  int error = dos_replace_open(run.command.archive.c_str(), &handle);
  if (error) {
    fail(run, "cannot write %s: %s; the archive is left as it was", run.command.archive, arc_dos_error_text(error));
    return false;
  }
  std::vector<uint8_t> bytes;
  std::vector<ArcMember> commented;
  for (OutMember& m : members) {
    bytes.clear();
    arc_write_header(m.header, bytes);
    error = arc_write_all(handle, bytes.data(), bytes.size());
    if (!error && m.from_old) {
      if (!arc_read_at(run.old, m.old_offset, bytes, m.header.size)) {
        dos_close(handle);
        fail(run, "cannot read %s; the archive is left as it was", run.command.archive);
        return false;
      }
      error = arc_write_all(handle, bytes.data(), bytes.size());
    } else if (!error) {
      error = arc_write_all(handle, m.data.data(), m.data.size());
    }
    if (error) break;
    ArcMember c;
    c.header = m.header;
    c.comment = m.comment;
    commented.push_back(c);
  }
  if (!error) {
    bytes.clear();
    arc_write_header(ArcHeader{}, bytes);
    arc_write_comments(comment, commented, bytes);
    error = arc_write_all(handle, bytes.data(), bytes.size());
  }
  if (error) {
    dos_close(handle);
    fail(run, "cannot write %s: %s; the archive is left as it was", run.command.archive, arc_dos_error_text(error));
    return false;
  }
  arc_close_archive(run.old);
  error = dos_replace_commit(handle);
  if (error) {
    fail(run, "cannot put the new %s in place: %s; the archive is left as it was", run.command.archive,
         arc_dos_error_text(error));
    return false;
  }
  return true;
}

// Drops the files that are the archive itself or one of its rewrite files. The files a
// specification finds share one directory, so only the first one's full path is asked
// for (each full path costs DOS a walk through the directories).
void drop_own_files(const Run& run, std::vector<ArcFoundFile>& found) {
  char archive[dos_path_size], first[dos_path_size];
  if (found.empty() || dos_full_path(run.command.archive.c_str(), archive, sizeof archive) ||
      dos_full_path(found[0].path.c_str(), first, sizeof first))
    return;
  std::string directory = arc_directory_part(first);
  auto own = [&](const ArcFoundFile& f) {
    std::string full = directory + f.path.substr(arc_directory_part(f.path).size());
    if (full == archive) return true;
    size_t dot = full.rfind('.');
    return dot != std::string::npos && full.compare(dot, 3, ".$$") == 0 && full.compare(0, dot, archive, 0, dot) == 0;
  };
  found.erase(std::remove_if(found.begin(), found.end(), own), found.end());
}

const ArcMember* find_member(const Run& run, const char* name) {
  if (!run.exists) return nullptr;
  for (const ArcMember& m : run.old.directory.members)
    if (std::strcmp(m.header.name, name) == 0) return &m;
  return nullptr;
}

// DOS stamps compare as one number, date first.
uint32_t stamp(uint16_t date, uint16_t time) { return static_cast<uint32_t>(date) << 16 | time; }

// The file specifications of the command line, list files expanded. When what names
// the things worked on ("files", "members") is given, at least one must be there.
bool take_specs(Run& run, std::vector<std::string>* specs, const char* what) {
  std::string failed;
  if (int error = arc_expand_words(run.command.words, specs, &failed)) {
    fail(run, "cannot read the list file %s: %s", failed, arc_dos_error_text(error));
    return false;
  }
  if (what != nullptr && specs->empty()) {
    fail(run, "no %s named", what);
    return false;
  }
  return true;
}

// a, m, u and f: find the files, read and compress them (on every core), merge them
// into the archive by name, and for m delete the sources once the archive is in place.
int add_files(Run& run, char letter) {
  if (!open_old(run, letter != 'f')) return run.status;
  std::vector<std::string> specs;
  if (!take_specs(run, &specs, "files")) return run.status;
  std::vector<ArcFoundFile> chosen;
  for (const std::string& spec : specs) {
    std::vector<ArcFoundFile> found = arc_find_files(spec);
    drop_own_files(run, found);
    if (found.empty() && letter != 'f' && letter != 'u') fail(run, "no file matches %s", spec);
    for (const ArcFoundFile& f : found) {
      if (std::any_of(chosen.begin(), chosen.end(), [&](const ArcFoundFile& c) { return std::strcmp(c.member, f.member) == 0; }))
        continue;  // the same name from an earlier specification
      const ArcMember* old = find_member(run, f.member);
      bool newer = old && stamp(f.date, f.time) > stamp(old->header.date, old->header.time);
      if ((letter == 'u' && old && !newer) || (letter == 'f' && !newer)) continue;
      chosen.push_back(f);
    }
  }
  if (run.status != status_ok) {
    std::fprintf(stderr, "The archive is left as it was.\n");
    return run.status;
  }
  if (chosen.empty()) {
    std::printf("%s: nothing to %s.\n", run.command.archive.c_str(), letter == 'f' ? "freshen" : "update");
    return run.status;
  }

  // Read every file first: a source that cannot be read stops the run before anything
  // is written. Then compress them side by side.
  std::vector<OutMember> fresh(chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    ArcFileData file;
    if (int error = arc_read_file(chosen[i].path.c_str(), &file)) {
      fail(run, "cannot read %s: %s; the archive is left as it was", chosen[i].path, arc_dos_error_text(error));
      return run.status;
    }
    OutMember& m = fresh[i];
    std::memcpy(m.header.name, chosen[i].member, 13);
    m.header.date = file.date;
    m.header.time = file.time;
    m.header.length = static_cast<uint32_t>(file.bytes.size());
    m.data = std::move(file.bytes);
    m.source = chosen[i].path;
  }
  std::vector<std::span<const uint8_t>> originals;
  for (const OutMember& m : fresh) originals.emplace_back(m.data);
  std::vector<ArcPackedMember> packed =
      arc_compress_all(originals, run.command.password, std::max(2u, std::thread::hardware_concurrency()));
  for (size_t i = 0; i < fresh.size(); ++i) {
    fresh[i].header.type = packed[i].type;
    fresh[i].header.crc = packed[i].crc;
    fresh[i].header.size = static_cast<uint32_t>(packed[i].data.size());
    fresh[i].data = std::move(packed[i].data);
  }

  std::vector<OutMember> members = old_members(run);
  for (OutMember& m : fresh) {
    auto same = std::find_if(members.begin(), members.end(), [&](const OutMember& o) { return std::strcmp(o.header.name, m.header.name) == 0; });
    m.verb = same == members.end() ? "Adding" : "Replacing";
    if (same != members.end()) {
      m.comment = same->comment;
      members.erase(same);
    }
  }
  std::printf("%s archive %s\n", run.exists ? "Updating" : "Creating", run.command.archive.c_str());
  for (OutMember& m : fresh) {
    std::printf("  %-10s %-12s  %-8s  saved %3d%%\n", m.verb, m.header.name, arc_method_name(m.header.type),
                arc_saving(m.header.size, m.header.length));
    members.push_back(std::move(m));
  }
  std::string comment = run.exists ? run.old.directory.comment : "";
  if (!write_archive(run, members, comment)) return run.status;
  // The new archive is on disk now: only then do the moved files go.
  if (letter == 'm') {
    for (const OutMember& m : members) {
      if (m.source.empty()) continue;
      if (int error = dos_delete(m.source.c_str()))
        fail(run, "%s is in the archive but cannot be deleted: %s", m.source, arc_dos_error_text(error));
    }
  }
  return run.status;
}

// The name part of a specification, for matching member names.
std::string name_part(const std::string& spec) { return spec.substr(arc_directory_part(spec).size()); }

// d: removes the members matching any specification.
int delete_members(Run& run) {
  if (!open_old(run, false)) return run.status;
  std::vector<std::string> specs;
  if (!take_specs(run, &specs, "members")) return run.status;
  std::vector<OutMember> members = old_members(run);
  std::vector<std::string> deleted;
  for (const std::string& spec : specs) {
    std::string pattern = name_part(spec);
    const auto& all = run.old.directory.members;
    if (std::none_of(all.begin(), all.end(), [&](const ArcMember& m) { return arc_match(m.header.name, pattern.c_str()); }))
      fail(run, "no member matches %s", spec);
    for (auto it = members.begin(); it != members.end();) {
      if (arc_match(it->header.name, pattern.c_str())) {
        deleted.emplace_back(it->header.name);
        it = members.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (deleted.empty()) return run.status;
  std::printf("Updating archive %s\n", run.command.archive.c_str());
  for (const std::string& name : deleted) std::printf("  %-10s %s\n", "Deleting", name.c_str());
  write_archive(run, members, run.old.directory.comment);
  return run.status;
}

// Reads one line from standard input without its line end; false at the end of input.
bool read_line(std::string* line) {
  char buffer[512];
  if (!std::fgets(buffer, sizeof buffer, stdin)) return false;
  *line = buffer;
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

// x: shows the archive comment and asks for a new one.
int edit_archive_comment(Run& run) {
  if (!open_old(run, false)) return run.status;
  const std::string& current = run.old.directory.comment;
  std::printf("Archive comment of %s:\n%s\n", run.command.archive.c_str(), current.empty() ? "(none)" : current.c_str());
  std::printf("Type the new comment, up to 20 lines; an empty line ends it.\n"
              "An empty first line keeps the comment, a first line \"-\" removes it.\n");
  std::fflush(stdout);
  std::string comment, line;
  for (int n = 0; n < 20 && read_line(&line) && !line.empty(); ++n) comment += (n ? "\n" : "") + line;
  if (comment.empty()) {
    std::printf("Comment kept.\n");
    return run.status;
  }
  if (comment == "-") comment.clear();
  if (comment.size() > arc_max_archive_comment) {
    comment.resize(arc_max_archive_comment);
    std::printf("The comment is cut to %zu characters.\n", arc_max_archive_comment);
  }
  std::vector<OutMember> members = old_members(run);
  if (write_archive(run, members, comment)) std::printf(comment.empty() ? "Comment removed.\n" : "Comment saved.\n");
  return run.status;
}

// c: asks for a comment for each member (or each member matching the specifications).
int edit_member_comments(Run& run) {
  if (!open_old(run, false)) return run.status;
  std::vector<std::string> specs;
  if (!take_specs(run, &specs, nullptr)) return run.status;
  std::vector<OutMember> members = old_members(run);
  std::printf("Member comments of %s (one line each; Enter keeps a comment, \"-\" removes it):\n",
              run.command.archive.c_str());
  bool changed = false;
  for (OutMember& m : members) {
    bool wanted = specs.empty() ||
                  std::any_of(specs.begin(), specs.end(), [&](const std::string& s) { return arc_match(m.header.name, name_part(s).c_str()); });
    if (!wanted) continue;
    std::printf("%-12s  now: %s\n%-12s  new: ", m.header.name, m.comment.empty() ? "(none)" : m.comment.c_str(), "");
    std::fflush(stdout);
    std::string line;
    if (!read_line(&line)) {
      std::printf("\n");
      break;
    }
    if (line.empty()) continue;
    m.comment = line == "-" ? "" : line.substr(0, arc_max_member_comment);
    changed = true;
  }
  if (!changed) {
    std::printf("No comment changed.\n");
    return run.status;
  }
  if (write_archive(run, members, run.old.directory.comment)) std::printf("Comments saved.\n");
  return run.status;
}

// v and vc: the members with their sizes, method, saving, stamp and CRC.
int list_archive(Run& run, bool comments) {
  if (!open_old(run, false, false)) return run.status;
  const ArcDirectory& dir = run.old.directory;
  std::printf("Archive: %s\n", run.command.archive.c_str());
  if (comments && !dir.comment.empty()) std::printf("%s\n", dir.comment.c_str());
  std::printf("\nName          Length    Method    Saved    Size  Date       Time   CRC\n"
              "------------  --------  --------  -----  --------  ---------  -----  ----\n");
  uint64_t length = 0, size = 0;
  for (const ArcMember& m : dir.members) {
    const ArcHeader& h = m.header;
    std::printf("%-12s  %8u  %-8s  %4d%%  %8u  %s  %s  %04X\n", h.name, h.length, arc_method_name(h.type),
                arc_saving(h.size, h.length), h.size, arc_date_text(h.date).c_str(), arc_time_text(h.time).c_str(), h.crc);
    if (comments && !m.comment.empty()) std::printf("              %s\n", m.comment.c_str());
    length += h.length;
    size += h.size;
  }
  std::printf("------------  --------            -----  --------\n"
              "%-5zu members %8llu            %4d%%  %8llu\n", dir.members.size(),
              static_cast<unsigned long long>(length),
              length ? static_cast<int>(length > size ? (length - size) * 100 / length : 0) : 0,
              static_cast<unsigned long long>(size));
  return run.status;
}

}  // namespace

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "pkarc", usage_text)) return status_ok;
  Run run;
  if (!arc_start_program(argc, argv, "pkarc", usage_text, {"a", "m", "u", "f", "d", "x", "c", "v", "vc"},
                         &run.command))
    return status_usage;
  const std::string& letters = run.command.letters;
  int status;
  if (letters == "d") status = delete_members(run);
  else if (letters == "x") status = edit_archive_comment(run);
  else if (letters == "c") status = edit_member_comments(run);
  else if (letters == "v" || letters == "vc") status = list_archive(run, letters == "vc");
  else status = add_files(run, letters[0]);
  arc_close_archive(run.old);
  std::fflush(stdout);
  return status;
}
