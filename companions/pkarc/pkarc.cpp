// pkarc, the archiver: adds, moves, updates, freshens and deletes members of an ARC
// archive, edits its comments and lists it. Works on DOS paths through the emulated
// DOS, so it takes the command lines the shell composes and runs from a Linux shell.
//
//   pkarc -<command>[g<password>] <archive>[.ARC] [<file spec> | @<list file> ...]
//
// Every change is written to a new file beside the archive, which takes the archive's
// place only once it is complete and on disk (one rename over the old); a run that
// fails or is killed leaves the archive as it was. Sources moved with -m are deleted
// only after that. Names and comments reach the host in the locale's characters
// (control bytes made visible); comments typed there are kept in code page 437, their
// lines ended by CR LF, as DOS programs read them.
#include "companions/arc/arc_dos.h"
#include "platform/cp437.h"
#include "version/version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

const char usage_text[] =
    "Usage: pkarc -<command>[g<password>] <archive>[.ARC] [<file spec> | @<list file> ...]\n"
    "Commands: a  add files            m  move files into the archive\n"
    "          u  update (add new and newer files)   f  freshen (replace older members)\n"
    "          d  delete members       x  edit the archive comment\n"
    "          c  edit member comments v  list members   vc  list with comments\n"
    "A list file holds one name a line, optionally after a first line \"@\" + directory.\n";

// A member of the archive being written: copied from the old archive, or made from a
// file as it is written.
struct OutMember {
  ArcHeader header;
  std::string comment;
  bool from_old = false;
  uint64_t old_offset = 0;
  std::string source;      // the file it is made from
  uint32_t found_size = 0; // the file's size when it was found
  const char* verb = nullptr;  // "Adding" or "Replacing" for new members
  size_t order = 0;        // of the new members, in the order they were found
};

// One run of the program: the command line, the archive's write lock, the old
// archive, the outcome so far.
struct Run {
  ArcCommand command;
  int lock = -1;
  bool exists = false;
  ArcOpenArchive old;
  int status = status_ok;
};

// Reports a failure on standard error and marks the run failed.
void fail(Run& run, const char* format, const std::string& a, const std::string& b = "") {
  arc_report_failure(stderr, "pkarc", format, a, b);
  run.status = status_failed;
}

// Opens the old archive when there is one, without reading its directory yet; a
// read-only one is refused before any work when the command would rewrite it. A
// command that rewrites it takes its write lock first (waiting while another program
// holds it), so it reads the archive as the writer before it left it, and keeps the
// lock to the end of the run.
bool open_old_file(Run& run, bool may_create, bool rewriting) {
  if (rewriting) {
    if (int error = dos_lock(run.command.archive.c_str(), DosLockWait::tell, &run.lock)) {
      fail(run, "cannot open %s: %s", run.command.archive, arc_path_error_text(error, run.command.archive));
      return false;
    }
  }
  int error = arc_open_archive(run.command.archive.c_str(), &run.old, false);
  if (error == DOS_FILE_NOT_FOUND) {
    if (may_create) return true;
    fail(run, "%s: no such archive", run.command.archive);
    return false;
  }
  if (error) {
    fail(run, "cannot open %s: %s", run.command.archive, arc_path_error_text(error, run.command.archive));
    return false;
  }
  run.exists = true;
  uint8_t attribute = 0;
  if (rewriting && dos_get_attributes(run.command.archive.c_str(), &attribute) == 0 &&
      (attribute & DOS_ATTR_READ_ONLY)) {
    fail(run, "cannot write %s: %s; the archive is left as it is", run.command.archive,
         arc_path_error_text(DOS_ACCESS_DENIED, run.command.archive));
    return false;
  }
  return true;
}

// Reads the opened archive's directory; a damaged archive is never rewritten.
bool read_old_directory(Run& run, bool rewriting) {
  if (!run.exists) return true;
  arc_read_archive_directory(run.old);
  const ArcDirectory& dir = run.old.directory;
  if (!rewriting) {
    // A listing shows what can be read, and tells what cannot.
    if (arc_report_directory(stderr, stdout, "pkarc", run.command.archive, dir)) run.status = status_failed;
    return dir.error != arc_not_archive && dir.error != arc_read_failed;
  }
  // An archive is rewritten only when every byte of it is a member this program keeps:
  // anything else would be lost without a word.
  if (dir.error != arc_ok) {
    arc_report_directory(stderr, stderr, "pkarc", run.command.archive, dir);
    if (dir.error != arc_not_archive && dir.error != arc_read_failed)
      fail(run, "%s is damaged, and a rewrite would lose what cannot be read; the archive is left as it is "
                "(pkxarc extracts its intact members)", run.command.archive);
    run.status = status_failed;
    return false;
  }
  if (dir.start > 0) {
    fail(run, "%s: the archive starts after %s bytes of other data (a banner or a self-extracting program), "
              "which a rewrite would lose; the archive is left as it is", run.command.archive, std::to_string(dir.start));
    return false;
  }
  bool directories = std::any_of(dir.members.begin(), dir.members.end(),
                                 [](const ArcMember& m) { return m.directory != 0; });
  if (dir.extras || directories) {
    fail(run, "%s holds subdirectories or information items, which this archiver does not write; the archive is "
              "left as it is", run.command.archive);
    return false;
  }
  return true;
}

// The old archive opened and its directory read, as above.
bool open_old(Run& run, bool may_create, bool rewriting = true) {
  return open_old_file(run, may_create, rewriting) && read_old_directory(run, rewriting);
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

// New members are made as the archive is written, in its order: files up to
// `small_file` bytes are read whole and compressed side by side in batches of at most
// `batch_bytes`; a larger file is compressed on its own, in two passes over it, piece
// by piece. Both grow with the workers, so memory stays bounded whatever the sizes and
// counts of the files (a member's trials take a few times its size, and a member in a
// batch a kilobyte or two besides: `batch_members` bounds those).
constexpr size_t batch_members = 4096;
struct Making {
  Run* run = nullptr;
  std::vector<OutMember>* members = nullptr;
  unsigned workers = 1;
  size_t small_file = 0;
  size_t batch_bytes = 0;
  size_t keep_bytes = 0;                     // of a large file's coding, kept from its first pass
  std::vector<size_t> batch;                 // the batch made last: indexes into members
  std::vector<ArcPackedMember> packed;       // their data, in that order
  std::vector<bool> grown;                   // too large by the time they were read
  size_t next = 0;                           // of the batch, the next to be written
  std::vector<std::string> report;           // a line per new member, told once all is written
};

// The new members from members[at] on, as far as the batch goes (a file too large
// for a batch ends it; when it is the first, the batch is empty), read while the
// workers compress those read already. A file that has grown too large since it was
// found is left out, and goes alone at its turn.
bool make_batch(Making& k, size_t at) {
  std::vector<OutMember>& members = *k.members;
  k.batch.clear();
  k.packed.clear();
  k.grown.clear();
  k.next = 0;
  std::vector<uint64_t> sizes;
  uint64_t bytes = 0;
  for (size_t i = at; i < members.size(); ++i) {
    const OutMember& m = members[i];
    if (m.from_old) continue;
    if (m.found_size > k.small_file || k.batch.size() == batch_members ||
        (!k.batch.empty() && bytes + m.found_size > k.batch_bytes))
      break;
    bytes += m.found_size;
    k.batch.push_back(i);
    sizes.push_back(m.found_size);
  }
  std::vector<ArcFileData> files(k.batch.size());
  k.grown.assign(k.batch.size(), false);
  auto load = [&](size_t j, std::span<const uint8_t>* data) {
    OutMember& m = members[k.batch[j]];
    if (int error = arc_read_file(m.source.c_str(), &files[j], k.small_file)) {
      fail(*k.run, "cannot read %s: %s; the archive is left as it was", m.source, arc_path_error_text(error, m.source));
      return false;
    }
    k.grown[j] = !files[j].whole;
    m.header.date = files[j].date;
    m.header.time = files[j].time;
    m.header.length = static_cast<uint32_t>(files[j].bytes.size());
    *data = files[j].bytes;
    return true;
  };
  return arc_compress_loaded(sizes, load, k.run->command.password, k.workers, &k.packed);
}

// Sequential reads of a source file through DOS, keeping the first DOS error.
struct FileReader {
  uint16_t handle = 0;
  int error = 0;
};
ArcRead file_reader(FileReader& f) {
  return [&f](void* buffer, size_t size) -> long long {
    uint16_t done = 0;
    f.error = dos_read(f.handle, buffer, static_cast<uint16_t>(std::min<size_t>(size, 0x8000)), &done);
    return f.error ? -1 : done;
  };
}

// A large file as a member: its methods tried in a first pass over it, its header
// written, then its data coded in a second.
bool make_large(Making& k, OutMember& m, ArcOutput& out) {
  Run& run = *k.run;
  FileReader file;
  int error = dos_open(m.source.c_str(), DOS_OPEN_READ, &file.handle);
  if (error) {
    fail(run, "cannot read %s: %s; the archive is left as it was", m.source, arc_path_error_text(error, m.source));
    return false;
  }
  ArcRead read = file_reader(file);
  ArcStreamChoice choice;
  int result = dos_get_stamp(file.handle, &m.header.time, &m.header.date) ? arc_read_failed
                                                                           : arc_stream_choose(read, k.workers, &choice, arc_stream_piece,
                                                                                               k.keep_bytes);
  if (result == arc_ok) {
    m.header.type = choice.type;
    m.header.crc = choice.crc;
    m.header.length = static_cast<uint32_t>(choice.length);
    m.header.size = static_cast<uint32_t>(choice.size);
    std::vector<uint8_t> bytes;
    arc_write_header(m.header, bytes);
    arc_output_put(out, bytes.data(), bytes.size());
    file.error = arc_seek(file.handle, 0);
    result = file.error ? arc_read_failed
                        : arc_stream_code(choice, read, run.command.password,
                                          [&out](const uint8_t* b, size_t n) { return arc_output_put(out, b, n); });
  }
  dos_close(file.handle);
  if (result == arc_write_failed) return true;  // the output's error is told by the caller
  if (result != arc_ok) {
    fail(run, "cannot read %s: %s; the archive is left as it was", m.source,
         result == arc_read_failed ? arc_path_error_text(file.error ? file.error : DOS_ACCESS_DENIED, m.source)
                                   : arc_error_text(result));
    return false;
  }
  return true;
}

// Writes a new member: from the batch it is in, making the next batch when it is in
// none; a file too large for any batch goes alone.
bool make_member(Making& k, size_t index, ArcOutput& out) {
  OutMember& m = (*k.members)[index];
  bool batched = k.next < k.batch.size() && k.batch[k.next] == index;
  if (!batched) {
    if (!make_batch(k, index)) return false;
    batched = !k.batch.empty();
  }
  if (batched && k.grown[k.next]) {
    ++k.next;
    if (!make_large(k, m, out)) return false;
  } else if (batched) {
    ArcPackedMember& p = k.packed[k.next++];
    m.header.type = p.type;
    m.header.crc = p.crc;
    m.header.size = static_cast<uint32_t>(p.data.size());
    std::vector<uint8_t> bytes;
    arc_write_header(m.header, bytes);
    arc_output_put(out, bytes.data(), bytes.size());
    arc_output_put(out, p.data.data(), p.data.size());
    p.data = {};
  } else if (!make_large(k, m, out)) {
    return false;
  }
  char figures[40];
  std::snprintf(figures, sizeof figures, "  %-8s  saved %3d%%\n", arc_method_name(m.header.type),
                arc_saving(m.header.size, m.header.length));
  char verb[16];
  std::snprintf(verb, sizeof verb, "  %-10s ", m.verb);
  k.report[m.order] = verb + arc_shown(m.header.name, 12) + figures;
  return true;
}

// A stretch of the old archive into the new one, in pieces so that a member of any
// size takes little memory; false when the old archive cannot be read.
bool copy_old_stretch(Run& run, uint64_t from, uint64_t length, ArcOutput& out, std::vector<uint8_t>& bytes) {
  for (uint64_t done = 0; done < length && !out.error;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(length - done, arc_output_buffer));
    if (!arc_read_at(run.old, from + done, bytes, n)) return false;
    arc_output_put(out, bytes.data(), n);
    done += n;
  }
  return true;
}

// An old member's header and data into the new archive; false (told) when the old
// archive cannot be read.
bool copy_old_member(Run& run, const ArcHeader& header, uint64_t offset, ArcOutput& out, std::vector<uint8_t>& bytes) {
  // Header and data as they stand (bytes after a name's end included), so that members
  // other programs wrote stay theirs byte for byte.
  uint64_t from = offset - arc_header_bytes(header.type);
  if (copy_old_stretch(run, from, offset + header.size - from, out, bytes)) return true;
  dos_close(out.handle);
  fail(run, "cannot read %s; the archive is left as it was", run.command.archive);
  return false;
}

// Opens the new archive beside the old one; false (told) when it cannot be.
bool open_new_archive(Run& run, ArcOutput& out) {
  int error = dos_replace_open(run.command.archive.c_str(), &out.handle);
  if (error)
    fail(run, "cannot write %s: %s; the archive is left as it was", run.command.archive,
         arc_path_error_text(error, run.command.archive));
  return error == 0;
}

// Ends the new archive: the end mark and the comments (of the members given, those
// with one), everything written and flushed, then `tell` (the lines that say what was
// done), and the new archive put in place.
bool finish_archive(Run& run, ArcOutput& out, const std::string& comment, const std::vector<ArcMember>& commented,
                    const std::function<void()>& tell) {
  if (!out.error) {
    std::vector<uint8_t> bytes;
    arc_write_header(ArcHeader{}, bytes);
    arc_write_comments(comment, commented, bytes);
    arc_output_put(out, bytes.data(), bytes.size());
  }
  int error = arc_output_flush(out);
  if (error) {
    dos_close(out.handle);
    fail(run, "cannot write %s: %s; the archive is left as it was", run.command.archive,
         arc_path_error_text(error, run.command.archive));
    return false;
  }
  if (tell) tell();
  arc_close_archive(run.old);
  error = dos_replace_commit(out.handle);
  if (error) {
    fail(run, "cannot put the new %s in place: %s; the archive is left as it was", run.command.archive,
         arc_path_error_text(error, run.command.archive));
    return false;
  }
  return true;
}

// Writes the members in name order, the end mark and the comments into a new file
// beside the archive, then puts it in place, flushed to disk. New members are made on
// the way (when `making` is given), and their lines told once all is written; old ones
// are copied from the old archive.
bool write_archive(Run& run, std::vector<OutMember>& members, const std::string& comment, Making* making = nullptr) {
  std::stable_sort(members.begin(), members.end(), [](const OutMember& a, const OutMember& b) {
    return std::strcmp(a.header.name, b.header.name) < 0;
  });
  ArcOutput out;
  if (!open_new_archive(run, out)) return false;
  if (making) making->members = &members;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < members.size() && !out.error; ++i) {
    OutMember& m = members[i];
    if (!m.from_old) {
      if (!make_member(*making, i, out)) {
        dos_close(out.handle);
        return false;
      }
      continue;
    }
    if (!copy_old_member(run, m.header, m.old_offset, out, bytes)) return false;
  }
  std::vector<ArcMember> commented(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    commented[i].header = members[i].header;
    commented[i].comment = members[i].comment;
  }
  std::function<void()> tell;
  if (making)
    tell = [&run, making] {
      std::printf("%s archive %s\n", run.exists ? "Updating" : "Creating", arc_shown(run.command.archive).c_str());
      for (const std::string& line : making->report) std::fputs(line.c_str(), stdout);
    };
  return finish_archive(run, out, comment, commented, tell);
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

// DOS stamps compare as one number, date first.
uint32_t stamp(uint16_t date, uint16_t time) { return static_cast<uint32_t>(date) << 16 | time; }

// The file specifications of the command line, list files expanded. When what names
// the things worked on ("files", "members") is given, at least one must be there.
bool take_specs(Run& run, std::vector<std::string>* specs, const char* what) {
  std::string failed;
  if (int error = arc_expand_words(run.command.words, specs, &failed)) {
    fail(run, "cannot read the list file %s: %s", failed, arc_path_error_text(error, failed));
    return false;
  }
  if (what != nullptr && specs->empty()) {
    fail(run, "no %s named", what);
    return false;
  }
  return true;
}

// a, m, u and f: find the files, merge them into the archive by name, compressing them
// while it is written (on the CPUs the process may use), and for m delete the sources
// once the archive is in place.
int add_files(Run& run, char letter) {
  if (!open_old(run, letter != 'f')) return run.status;
  std::vector<std::string> specs;
  if (!take_specs(run, &specs, "files")) return run.status;
  std::vector<ArcFoundFile> chosen;
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, const ArcMember*> old_members_by_name;
  if (run.exists)
    for (const ArcMember& m : run.old.directory.members) old_members_by_name.emplace(m.header.name, &m);
  for (const std::string& spec : specs) {
    std::vector<ArcFoundFile> found = arc_find_files(spec);
    drop_own_files(run, found);
    if (found.empty() && letter != 'f' && letter != 'u') fail(run, "no file matches %s", spec);
    for (const ArcFoundFile& f : found) {
      if (taken.count(f.member)) continue;  // the same name from an earlier specification
      auto known = old_members_by_name.find(f.member);
      const ArcMember* old = known == old_members_by_name.end() ? nullptr : known->second;
      bool newer = old && stamp(f.date, f.time) > stamp(old->header.date, old->header.time);
      if ((letter == 'u' && old && !newer) || (letter == 'f' && !newer)) continue;
      taken.insert(f.member);
      chosen.push_back(f);
    }
  }
  if (run.status != status_ok) {
    std::fprintf(stderr, "The archive is left as it was.\n");
    return run.status;
  }
  if (chosen.empty()) {
    std::printf("%s: nothing to %s.\n", arc_shown(run.command.archive).c_str(), letter == 'f' ? "freshen" : "update");
    return run.status;
  }

  // The new members take the place of old ones of their names; they are made while
  // the archive is written. A source that cannot be read stops the run with the
  // archive as it was.
  std::vector<OutMember> members = old_members(run);
  std::unordered_map<std::string, size_t> old_at;
  for (size_t i = 0; i < members.size(); ++i) old_at.emplace(members[i].header.name, i);
  std::vector<bool> replaced(members.size(), false);
  std::vector<OutMember> fresh(chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    OutMember& m = fresh[i];
    std::memcpy(m.header.name, chosen[i].member, 13);
    m.source = chosen[i].path;
    m.found_size = chosen[i].size;
    m.order = i;
    auto same = old_at.find(m.header.name);
    m.verb = same == old_at.end() ? "Adding" : "Replacing";
    if (same != old_at.end()) {
      m.comment = members[same->second].comment;
      replaced[same->second] = true;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < members.size(); ++i)
    if (!replaced[i]) members[kept++] = std::move(members[i]);
  members.resize(kept);
  for (OutMember& m : fresh) members.push_back(std::move(m));
  Making making;
  making.run = &run;
  making.workers = arc_worker_count();
  making.report.resize(chosen.size());
  making.batch_bytes = (size_t{8} << 20) + (size_t{2} << 20) * making.workers;
  making.small_file = (size_t{2} << 20) + (size_t{1} << 20) * making.workers;
  making.keep_bytes = (size_t{16} << 20) + (size_t{8} << 20) * making.workers;
  std::string comment = run.exists ? run.old.directory.comment : "";
  if (!write_archive(run, members, comment, &making)) return run.status;
  // The new archive is on disk now: only then do the moved files go.
  if (letter == 'm') {
    for (const OutMember& m : members) {
      if (m.source.empty()) continue;
      if (int error = dos_delete(m.source.c_str()))
        fail(run, "%s is in the archive but cannot be deleted: %s", m.source, arc_path_error_text(error, m.source));
    }
  }
  return run.status;
}

// The name part of a specification, for matching member names.
std::string name_part(const std::string& spec) { return spec.substr(arc_directory_part(spec).size()); }

// The specifications of a delete, made ready to match each member once: those whose
// 8.3 form holds no wildcard are found by that form (one look-up however many there
// are), the others tried in turn.
struct FormHash {
  size_t operator()(const std::pair<uint64_t, uint64_t>& form) const {
    return std::hash<uint64_t>()(form.first * 0x9E3779B97F4A7C15ull ^ form.second);
  }
};
struct DeleteSpecs {
  std::vector<std::string> specs;
  std::vector<ArcPattern> patterns;
  // 8.3 form (as words) -> specifications
  std::unordered_map<std::pair<uint64_t, uint64_t>, std::vector<uint32_t>, FormHash> plain;
  std::vector<uint32_t> wild;  // specifications with wildcards
  std::vector<uint8_t> used;
};

DeleteSpecs delete_specs(const std::vector<std::string>& specs) {
  DeleteSpecs d;
  d.specs = specs;
  d.used.assign(specs.size(), false);
  d.patterns.reserve(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    std::string name = name_part(specs[i]);
    const ArcPattern& p = d.patterns.emplace_back(arc_pattern(name.c_str()));
    char form[12];
    arc_fcb_form(name.c_str(), form);
    if (std::strchr(form, '?') == nullptr)
      d.plain[{p.form[0], p.form[1]}].push_back(static_cast<uint32_t>(i));
    else
      d.wild.push_back(static_cast<uint32_t>(i));
  }
  return d;
}

// The first specification that matches the member name, or UINT32_MAX; every one that
// matches counts as used.
uint32_t first_match(DeleteSpecs& d, const char (&name)[13]) {
  uint64_t form[2];
  arc_name_form_words(name, form);
  uint32_t first = UINT32_MAX;
  auto try_spec = [&](uint32_t spec) {
    if (!arc_match_form(name, form, d.patterns[spec])) return;
    d.used[spec] = true;
    first = std::min(first, spec);
  };
  if (!d.plain.empty()) {
    auto found = d.plain.find({form[0], form[1]});
    // Of the names of that form, the one meant when either is longer than the form.
    if (found != d.plain.end())
      for (uint32_t spec : found->second) try_spec(spec);
  }
  for (uint32_t spec : d.wild) try_spec(spec);
  return first;
}

// The lines that tell the deleted members, "  Deleting   NAME", put together by hand
// in archive order as they are found. A member is told under the first specification
// that matches it, in the order of the specifications and then of the archive, so
// with several specifications each line's specification and place are noted too.
struct DeletedLines {
  std::string text;
  size_t count = 0;
  std::vector<std::pair<uint32_t, uint32_t>> order;  // specification, where the line starts
};

void note_deleted(DeletedLines& lines, const DeleteSpecs& d, uint32_t spec, const char* name) {
  if (d.specs.size() > 1) lines.order.emplace_back(spec, static_cast<uint32_t>(lines.text.size()));
  lines.text.append("  Deleting   ", 13);
  arc_append_shown(lines.text, name);
  lines.text.push_back('\n');
  ++lines.count;
}

// Tells the specifications that matched no member, then, when members go, that the
// archive is updated and the lines. Result false when nothing is deleted.
bool tell_deleted(Run& run, const DeleteSpecs& d, DeletedLines& lines) {
  for (size_t i = 0; i < d.specs.size(); ++i)
    if (!d.used[i]) fail(run, "no member matches %s", d.specs[i]);
  if (lines.count == 0) return false;
  std::printf("Updating archive %s\n", arc_shown(run.command.archive).c_str());
  if (std::is_sorted(lines.order.begin(), lines.order.end())) {
    std::fwrite(lines.text.data(), 1, lines.text.size(), stdout);
    return true;
  }
  std::sort(lines.order.begin(), lines.order.end());
  for (const auto& entry : lines.order) {
    size_t end = lines.text.find('\n', entry.second) + 1;
    std::fwrite(lines.text.data() + entry.second, 1, end - entry.second, stdout);
  }
  return true;
}

// d in one pass over an archive as this program writes them (members from its first
// byte on, none of them in a subdirectory, the end mark as its last two bytes, kept
// names in order): each member is matched as it passes, and the ones kept are copied
// on into the new archive, which is opened only once they fill its buffer (else after
// the walk, as the general way does). Result false, with nothing told, when the
// archive is not such a one: the general way then takes it from its start.
bool delete_in_one_pass(Run& run, DeleteSpecs& d) {
  uint64_t size = run.old.size;
  uint8_t end[2];
  if (size < 2 || arc_read_archive(run.old, size - 2, end, 2) != 2 || end[0] != arc_mark || end[1] != arc_end)
    return false;
  // Small buffers, used again and again: every page of memory a short run touches
  // first costs it more than the copying. The new archive is opened once what is kept
  // fills its buffer; the lines told take room for all the members the archive can
  // hold (a header takes 25 bytes at least, a line 62 at most), in address space only
  // until it is used.
  constexpr size_t piece = 1 << 15;
  ArcOutput out;
  out.limit = piece;
  out.buffer.reserve(piece);
  bool opened = false;
  DeletedLines lines;
  lines.text.reserve(static_cast<size_t>(std::min<uint64_t>(size / 25 * 62, 1 << 24)));
  auto give_up = [&] {
    if (opened) dos_close(out.handle);
    return false;
  };
  char last_kept[13] = {};
  std::vector<uint8_t> bytes;
  for (uint64_t offset = 0;;) {
    uint8_t h[29];
    long long at_hand = arc_read_archive(run.old, offset, h, sizeof h);
    if (at_hand < 2 || h[0] != arc_mark) return give_up();
    if (h[1] == arc_end) {
      if (offset + 2 != size) return give_up();
      break;
    }
    size_t header_bytes = arc_header_bytes(h[1]);
    if (h[1] > arc_max_type || static_cast<size_t>(at_hand) < header_bytes) return give_up();
    ArcHeader header;
    arc_read_header(std::span<const uint8_t>(h, header_bytes), &header);
    if (header.size > size - offset - header_bytes) return give_up();
    uint64_t length = header_bytes + header.size;
    uint32_t spec = first_match(d, header.name);
    if (spec != UINT32_MAX) {
      note_deleted(lines, d, spec, header.name);
      offset += length;
      continue;
    }
    if (std::strcmp(last_kept, header.name) > 0) return give_up();
    std::memcpy(last_kept, header.name, sizeof last_kept);
    if (!opened && out.buffer.size() + length > out.limit) {
      int error = dos_replace_open(run.command.archive.c_str(), &out.handle);
      if (error) return false;  // told by the general way, in its order
      opened = true;
    }
    // Header and data as they stand, as copy_old_member copies them.
    if (!copy_old_stretch(run, offset, length, out, bytes)) return give_up();
    offset += length;
  }
  if (!tell_deleted(run, d, lines)) {
    if (opened) dos_close(out.handle);
    return true;
  }
  if (!opened && !open_new_archive(run, out)) return true;
  finish_archive(run, out, "", {}, nullptr);
  return true;
}

// d: removes the members matching any specification, in one pass over an archive as
// this program writes them, else from its directory: the ones kept are copied in name
// order straight from the old archive.
int delete_members(Run& run) {
  if (!open_old_file(run, false, true)) return run.status;
  std::vector<std::string> specs;
  std::string failed;
  if (arc_expand_words(run.command.words, &specs, &failed) == 0 && !specs.empty()) {
    DeleteSpecs d = delete_specs(specs);
    if (delete_in_one_pass(run, d)) return run.status;
  }
  specs.clear();
  if (!read_old_directory(run, true) || !take_specs(run, &specs, "members")) return run.status;
  DeleteSpecs d = delete_specs(specs);
  const std::vector<ArcMember>& old = run.old.directory.members;
  DeletedLines lines;
  std::vector<uint32_t> kept;
  for (size_t i = 0; i < old.size(); ++i) {
    uint32_t spec = first_match(d, old[i].header.name);
    if (spec == UINT32_MAX) kept.push_back(static_cast<uint32_t>(i));
    else note_deleted(lines, d, spec, old[i].header.name);
  }
  if (!tell_deleted(run, d, lines)) return run.status;
  auto by_name = [&old](uint32_t a, uint32_t b) { return std::strcmp(old[a].header.name, old[b].header.name) < 0; };
  if (!std::is_sorted(kept.begin(), kept.end(), by_name)) std::stable_sort(kept.begin(), kept.end(), by_name);
  ArcOutput out;
  if (!open_new_archive(run, out)) return run.status;
  std::vector<uint8_t> bytes;
  std::vector<ArcMember> commented;
  for (uint32_t i : kept) {
    if (out.error) break;
    if (!copy_old_member(run, old[i].header, old[i].offset, out, bytes)) return run.status;
    if (!old[i].comment.empty()) commented.push_back(old[i]);
  }
  finish_archive(run, out, run.old.directory.comment, commented, nullptr);
  return run.status;
}

// Reads one line the user types, without its line end, in code page 437; false at the
// end of input. On a terminal the cursor is shown meanwhile (the program that started
// this one may have hidden it, and puts its own back when this one ends).
bool read_line(std::string* line) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::fputs("\x1b[?25h", stdout);
    std::fflush(stdout);
  }
  char buffer[512];
  if (!std::fgets(buffer, sizeof buffer, stdin)) return false;
  std::string typed = buffer;
  while (!typed.empty() && (typed.back() == '\n' || typed.back() == '\r')) typed.pop_back();
  *line = dos_text_from_host(typed);
  return true;
}

// x: shows the archive comment and asks for a new one.
int edit_archive_comment(Run& run) {
  if (!open_old(run, false)) return run.status;
  const std::string& current = run.old.directory.comment;
  std::printf("Archive comment of %s:\n%s", arc_shown(run.command.archive).c_str(),
              current.empty() ? "(none)\n" : arc_shown_lines(current).c_str());
  std::printf("Type the new comment, up to 20 lines; an empty line ends it.\n"
              "An empty first line keeps the comment, a first line \"-\" removes it.\n");
  std::fflush(stdout);
  std::string comment, line;
  for (int n = 0; n < 20 && read_line(&line) && !line.empty(); ++n) comment += (n ? "\r\n" : "") + line;
  if (comment.empty()) {
    std::printf("Comment kept.\n");
    return run.status;
  }
  if (comment == "-") comment.clear();
  if (comment.size() > arc_max_archive_comment) {
    comment.resize(arc_max_archive_comment);
    if (comment.back() == '\r') comment.pop_back();  // no line end cut in half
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
              arc_shown(run.command.archive).c_str());
  bool changed = false;
  for (OutMember& m : members) {
    bool wanted = specs.empty() ||
                  std::any_of(specs.begin(), specs.end(), [&](const std::string& s) { return arc_match(m.header.name, name_part(s).c_str()); });
    if (!wanted) continue;
    std::printf("%s  now: %s\n%-12s  new: ", arc_shown(m.header.name, 12).c_str(),
                m.comment.empty() ? "(none)" : arc_shown(m.comment).c_str(), "");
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
  std::printf("Archive: %s\n", arc_shown(run.command.archive).c_str());
  if (comments) std::fputs(arc_shown_lines(dir.comment).c_str(), stdout);
  std::printf("\nName          Length    Method    Saved    Size  Date       Time   CRC\n"
              "------------  --------  --------  -----  --------  ---------  -----  ----\n");
  uint64_t length = 0, size = 0;
  std::string line;  // "%s  %8u  %-8s  %4d%%  %8u  %s  %s  %04X\n", put together by hand
  for (const ArcMember& m : dir.members) {
    const ArcHeader& h = m.header;
    line.clear();
    arc_append_shown(line, arc_member_path(dir, m), 12);
    line += "  ";
    arc_append_number(line, h.length, 8);
    line += "  ";
    arc_append_padded(line, m.trimmed ? "trimmed" : arc_method_name(h.type), 8);
    line += "  ";
    arc_append_number(line, static_cast<uint64_t>(arc_saving(h.size, h.length)), 4);
    line += "%  ";
    arc_append_number(line, h.size, 8);
    line.append("  ").append(arc_date_text(h.date)).append("  ").append(arc_time_text(h.time)).append("  ");
    arc_append_number(line, h.crc, 4, '0', true);
    line += '\n';
    fwrite_unlocked(line.data(), 1, line.size(), stdout);  // no other thread writes to it
    if (comments) std::fputs(arc_shown_lines(m.comment, "              ").c_str(), stdout);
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
  dos_unlock(run.lock);
  std::fflush(stdout);
  return status;
}
