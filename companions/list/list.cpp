// list: the viewer. "list FILE" shows a file, "list /s" what comes on standard input,
// full-screen through the host's pager ($PAGER, else less), as a DOS user saw it: DOS
// text in code page 437 with its line ends, end mark and ANSI colour (the pager gets
// -R through LESS), UTF-8 text as it stands, a binary file in hexadecimal
// (view_text.h). FILE is a DOS path, or a host path when no DOS name stands for it
// (list run from a host shell). The text is written in the locale's character set.
//
// Exit status: the pager's; 0 after list's own view, used when no pager can be
// started on a terminal; 1 when the file cannot be found, the command line is wrong,
// or no pager can be started without a terminal (the text is then copied to standard
// output, so it is still seen).
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "companions/list/page_view.h"
#include "companions/list/view_text.h"
#include "platform/dos.h"
#include "version/version.h"

static const char usage_text[] =
    "Usage: list [/D | /U] FILE\n"
    "       list [/D | /U] /S\n"
    "Shows FILE (a DOS or host path), or with /S standard input, a page at a time\n"
    "through the pager ($PAGER, else less; list's own view when there is none).\n"
    "  /D  read the text as DOS text: code page 437, CR LF, the 1Ah end mark\n"
    "  /U  read the text as UTF-8, as it stands\n"
    "Without /D or /U the bytes decide; a binary file shows in hexadecimal.\n";

// The pager's argv: $PAGER split at blanks, else less.
static std::vector<std::string> pager_command() {
  const char* pager = std::getenv("PAGER");
  std::istringstream in(pager != nullptr ? pager : "");
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) words.push_back("less");
  return words;
}

// Writes all of the text to a descriptor; false when it stops taking it (a pager that
// was quit before the end).
static bool write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Reads a descriptor to its end.
static std::string read_all(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) bytes.append(buffer, size_t(n));
  }
  return bytes;
}

// Runs the pager with the text on its standard input and waits. Returns its status,
// or -1 when it cannot be started. less takes colour sequences raw (-R, before the
// user's own LESS options).
static int run_pager(const std::string& text) {
  std::vector<std::string> words = pager_command();
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const char* user_less = std::getenv("LESS");
  std::string less = std::string("-R") + (user_less != nullptr && *user_less != 0 ? " " : "") +
                     (user_less != nullptr ? user_less : "");
  int report[2], data[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  if (pipe2(data, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {report[0], report[1], data[0], data[1]}) close(fd);
    return -1;
  }
  if (pid == 0) {
    dup2(data[0], 0);
    std::signal(SIGPIPE, SIG_DFL);
    setenv("LESS", less.c_str(), 1);
    execvp(argv[0], argv.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  close(data[0]);
  int error;
  ssize_t got = read(report[0], &error, sizeof error);
  close(report[0]);
  if (got <= 0) write_all(data[1], text);  // a pager quit early takes no more: fine
  close(data[1]);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got > 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The locale's character set, when it is not UTF-8; "" for UTF-8.
static std::string locale_charset;

// UTF-8 text in the locale's character set: as it is in a UTF-8 locale, else through
// iconv with transliteration (a character the set lacks becomes its nearest or '?').
static std::string to_locale(const std::string& text) {
  if (locale_charset.empty()) return text;
  bool ascii = true;
  for (char c : text) ascii = ascii && uint8_t(c) < 0x80;
  if (ascii) return text;
  iconv_t cd = iconv_open((locale_charset + "//TRANSLIT").c_str(), "UTF-8");
  if (cd == iconv_t(-1)) return text;
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    out.append(buffer, size_t(to - buffer));
    if (done == size_t(-1) && errno != E2BIG) {
      out += '?';  // neither the character nor a stand-in: passed over
      ++in;
      --in_left;
      while (in_left > 0 && (uint8_t(*in) & 0xC0) == 0x80) {
        ++in;
        --in_left;
      }
    }
  }
  iconv_close(cd);
  return out;
}

// Shows the text: through the pager; without one, in list's own view on a terminal,
// else copied to standard output. Returns the exit status.
static int show(const std::string& text) {
  std::string local = to_locale(text);
  int status = run_pager(local);
  if (status >= 0) return status;
  int keys = isatty(STDOUT_FILENO) ? open("/dev/tty", O_RDONLY | O_CLOEXEC) : -1;
  if (keys >= 0 && isatty(keys)) {
    page_view(text, keys, stdout, to_locale);
    close(keys);
    return 0;
  }
  if (keys >= 0) close(keys);
  write_all(STDOUT_FILENO, local);
  return 1;
}

// The host file a name stands for: its DOS path when that names an existing file,
// else the name as a host path.
static std::string host_file(const char* name) {
  char host[4096];
  struct stat st;
  if (dos_host_path(name, host, sizeof host) == 0 && stat(host, &st) == 0 && S_ISREG(st.st_mode)) return host;
  if (stat(name, &st) == 0 && S_ISREG(st.st_mode)) return name;
  return "";
}

// True when the word is the switch /letter, in either case.
static bool is_switch(const char* word, char letter) {
  return word[0] == '/' && (word[1] | 0x20) == letter && word[2] == 0;
}

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv, "list", usage_text))
    return 0;
  dos_start_plain();
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) locale_charset = nl_langinfo(CODESET);
  std::signal(SIGPIPE, SIG_IGN);

  Reading reading = Reading::automatic;
  bool from_input = false;
  const char* name = nullptr;
  bool wrong = false;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "/?") == 0 || std::strcmp(word, "--help") == 0) {
      std::fputs(usage_text, stdout);
      return 0;
    }
    if (is_switch(word, 's')) from_input = true;
    else if (is_switch(word, 'd')) reading = Reading::dos;
    else if (is_switch(word, 'u')) reading = Reading::plain;
    else if (name == nullptr) name = word;
    else wrong = true;
  }
  if (wrong || from_input == (name != nullptr)) {
    std::fputs(usage_text, stderr);
    return 1;
  }
  std::string bytes;
  if (from_input) {
    bytes = read_all(STDIN_FILENO);
  } else {
    // A host path, as a host shell gives it, in the DOS form naming the same file.
    char dos[dos_path_size];
    std::string file = host_file(dos_host_argument(name, dos, sizeof dos) == 0 ? dos : name);
    int fd = file.empty() ? -1 : open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "list: %s not found\n", name);
      return 1;
    }
    bytes = read_all(fd);
    close(fd);
  }
  return show(view_text(bytes, reading, from_input ? "Standard input" : name).text);
}
