// Running a program through the headless front and reading its screen dumps.
#include "tests/support/e2e.h"

#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX has the program declare this variable itself.
extern char** environ;

namespace {

// UTF-8 text as code points; a malformed byte stands for itself.
std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    uint8_t first = uint8_t(text[i]);
    int length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 1;
    // A sequence cut off by the end of the text is taken one byte at a time, which also keeps the
    // loop below from reading past the end.
    if (i + size_t(length) > text.size()) length = 1;
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. E2 94 80 gives 2, then 0x94 adds 0x14 and 0x80 adds 0, making 0x2500.
    char32_t code = length == 1 ? first : char32_t(first & (0x7F >> length));
    for (int k = 1; k < length; ++k) code = code << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
    out += code;
    i += size_t(length);
  }
  return out;
}

// Splits each code point into groups of six bits, highest first, behind a lead byte that tells the
// length. U+00A0 becomes C2 A0: 0xA0 >> 6 is 2, and the low six bits are 0x20.
std::string encode_utf8(const std::u32string& text) {
  std::string out;
  for (char32_t code : text) {
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xC0 | code >> 6);
      out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += char(0xE0 | code >> 12);
      out += char(0x80 | (code >> 6 & 0x3F));
      out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xF0 | code >> 18);
      out += char(0x80 | (code >> 12 & 0x3F));
      out += char(0x80 | (code >> 6 & 0x3F));
      out += char(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// A file that cannot be opened reads as empty text, so a program that ended before writing a dump
// simply yields no dumps.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Our environment with the additions; an addition replaces a variable of its name.
std::vector<std::string> child_environment(const std::vector<std::string>& additions) {
  std::vector<std::string> env;
  // An entry without "=" counts as a name in full, because substr takes npos as "to the end".
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** p = environ; *p; ++p) {
    std::string entry = *p;
    bool replaced = false;
    for (const std::string& addition : additions) replaced = replaced || name_of(addition) == name_of(entry);
    if (!replaced) env.push_back(entry);
  }
  // A later addition replaces an earlier one of the same name (a test's own setting
  // over the runner's).
  for (size_t i = 0; i < additions.size(); ++i) {
    bool later = false;
    for (size_t j = i + 1; j < additions.size(); ++j) later = later || name_of(additions[j]) == name_of(additions[i]);
    if (!later) env.push_back(additions[i]);
  }
  return env;
}

// Waits for the child until the deadline; true when it ended, with its wait status.
bool wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int* wait_status) {
  for (;;) {
    pid_t done = waitpid(pid, wait_status, WNOHANG);
    // waitpid gives 0 while the child still runs. An error also ends the wait, as polling again
    // would not bring the child back. The deadline is tested afterwards, so a child that has
    // already ended is never reported as late.
    if (done == pid || done < 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::string E2eScreen::row(int r) const {
  if (r < 0 || r >= int(cells.size())) return "";
  std::u32string line = cells[size_t(r)];
  while (!line.empty() && (line.back() == U' ' || line.back() == U'\u00A0')) line.pop_back();
  return encode_utf8(line);
}

// Columns count code points, not bytes. A row outside the dump gives "", and n is cut at the row's
// end, but c must not exceed the row's length, because substr throws beyond it.
std::string E2eScreen::text(int r, int c, int n) const {
  if (r < 0 || r >= int(cells.size()) || c < 0) return "";
  return encode_utf8(cells[size_t(r)].substr(size_t(c), size_t(n)));
}

// Outside the dump the result is 0, which a caller cannot tell from a cell whose attribute is 0.
uint8_t E2eScreen::attr(int r, int c) const {
  if (r < 0 || r >= int(attrs.size()) || c < 0 || c >= int(attrs[size_t(r)].size())) return 0;
  return attrs[size_t(r)][size_t(c)];
}

// Searches decoded rows, so the column found is a screen column even after multi-byte characters.
// Text that runs over two rows is not found. Either pointer may be null, and both targets stay
// unchanged on failure.
bool E2eScreen::find(const std::string& wanted, int* r, int* c) const {
  std::u32string needle = decode_utf8(wanted);
  for (size_t i = 0; i < cells.size(); ++i) {
    size_t at = cells[i].find(needle);
    if (at != std::u32string::npos) {
      if (r) *r = int(i);
      if (c) *c = int(at);
      return true;
    }
  }
  return false;
}

bool E2eScreen::contains(const std::string& wanted) const { return find(wanted, nullptr, nullptr); }

std::string E2eScreen::to_string() const {
  std::string out = "dump " + std::to_string(number) + (label.empty() ? "" : ": " + label) + ", cursor " +
                    std::to_string(cursor_row) + "," + std::to_string(cursor_column) + " " + cursor + "\n";
  for (int r = 0; r < int(cells.size()); ++r) out += row(r) + "\n";
  return out;
}

const E2eScreen& E2eRun::last() const {
  // Static, so the reference outlives the call when there are no dumps. Otherwise it points into
  // dumps and is good only while this run exists and its dumps are unchanged.
  static const E2eScreen empty;
  return dumps.empty() ? empty : dumps.back();
}

std::vector<E2eScreen> e2e_parse_dumps(const std::string& text) {
  std::vector<E2eScreen> dumps;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== dump ", 0) != 0) continue;
    E2eScreen screen;
    // 9 is the length of "=== dump ", so the number starts there.
    screen.number = std::atoi(line.c_str() + 9);
    size_t colon = line.find(": ");
    if (colon != std::string::npos) screen.label = line.substr(colon + 2);
    if (!std::getline(in, line)) break;
    char blink[8] = "", cursor[16] = "";
    // The widths 7 and 15 leave room for the terminators in the two buffers, and [a-z] stops at
    // the comma that the format expects next.
    std::sscanf(line.c_str(), "rows %d, mode %d, blink %7[a-z], cursor %d,%d %15s", &screen.rows, &screen.mode, blink,
                &screen.cursor_row, &screen.cursor_column, cursor);
    screen.blink = std::strcmp(blink, "on") == 0;
    screen.cursor = cursor;
    // The row count is tested before getline, so the line after the last row is not swallowed. A
    // dump cut short is still kept with the rows it has, which is why the accessors check the real
    // sizes.
    for (int r = 0; r < screen.rows && std::getline(in, line); ++r) screen.cells.push_back(decode_utf8(line));
    std::getline(in, line);  // --- attributes
    for (int r = 0; r < screen.rows && std::getline(in, line); ++r) {
      std::vector<uint8_t> attrs;
      // Two hex digits make one cell: "1F07" gives 0x1F and 0x07. A single digit left at the end
      // is ignored.
      for (size_t i = 0; i + 1 < line.size(); i += 2) attrs.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
      screen.attrs.push_back(attrs);
    }
    dumps.push_back(screen);
  }
  return dumps;
}

// Runs the program in its own process group with keys, dump and output in a temporary directory,
// waits up to the timeout, then collects the results and deletes the files. Set-up failures and
// timeouts are reported as test failures here, so callers still get a run to look at.
E2eRun e2e_run(const E2eOptions& options) {
  E2eRun run;
  std::string base = ::testing::TempDir() + "e2e_XXXXXX";
  // mkdtemp writes the real name over the X's, so it needs a writable, terminated buffer.
  std::vector<char> directory(base.begin(), base.end());
  directory.push_back('\0');
  if (!mkdtemp(directory.data())) {
    ADD_FAILURE() << "cannot make a temporary directory";
    return run;
  }
  std::string dir = directory.data();
  std::string keys_path = dir + "/keys", dump_path = dir + "/dump", output_path = dir + "/output";
  write_file(keys_path, options.keys);

  std::vector<std::string> additions = {"TOVEL_FRONT=headless", "TOVEL_KEYS=" + keys_path, "TOVEL_DUMP=" + dump_path};
  // DOS names this process handed out (a temporary directory's, for the program's
  // argument or key script) mean the same in the program, even after other tests
  // have added names beside them.
  if (const char* names = dos_names_entry(); names[0] != '\0') additions.push_back(names);
  // Added last so that a test's own setting wins over those above in child_environment.
  additions.insert(additions.end(), options.env.begin(), options.env.end());
  std::vector<std::string> env = child_environment(additions);
  std::vector<std::string> args = {options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv, envp;
  // argv and envp point into the strings of args and env, so neither vector may change from here
  // until execve.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // Parent and child both set the group: whichever runs first, it exists before the parent
    // signals -pid.
    setpgid(0, 0);
    int null_fd = open("/dev/null", O_RDONLY);
    int out_fd = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(out_fd, 2);
    // _exit leaves the test process's copied stdio buffers and exit handlers alone. 126 means the
    // directory change failed and 127 that the program could not be started; a relative program
    // path is resolved after this change.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return run;
  }
  setpgid(pid, pid);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  int wait_status = 0;
  if (!wait_until(pid, deadline, &wait_status)) {
    // SIGTERM first: the program writes a final dump that shows where it stood.
    run.timed_out = true;
    kill(-pid, SIGTERM);
    // Two seconds to finish the final dump; then SIGKILL, which cannot be caught, makes the
    // blocking wait below end.
    if (!wait_until(pid, std::chrono::steady_clock::now() + std::chrono::seconds(2), &wait_status)) {
      kill(-pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
    }
  }
  kill(-pid, SIGKILL);  // anything the program left running in its group
  // A death by signal becomes 128 plus its number, as in a shell: SIGTERM, 15, gives 143.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
  run.output = read_file(output_path);
  run.dumps = e2e_parse_dumps(read_file(dump_path));
  // Reported only now so that the message can include the output and the last screen.
  if (run.timed_out) {
    ADD_FAILURE() << options.program << " did not end within " << options.timeout_seconds << " s\n"
                  << run.output << run.last().to_string();
  }
  unlink(keys_path.c_str());
  unlink(dump_path.c_str());
  unlink(output_path.c_str());
  // rmdir removes only an empty directory, so the three files have to go first.
  rmdir(dir.c_str());
  return run;
}
