// The ways out of the emulated PC: every one gives the terminal back as it was (and
// writes the headless front's final dump), normal exit, pc_exit and signals alike.
#include "platform/exit.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/front_terminal.h"
#include "platform/machine.h"
#include "platform/fronts.h"
#include "platform/pc.h"

static bool stopped = false;
static std::string report;  // what pc_report_at_exit kept

// The screen's text as pc_report_at_exit describes it.
void pc_report_at_exit() {
  VideoView view = video_view();
  std::string text, pending;  // pending: blank rows that count only before a written one
  for (int row = 0; row < view.rows; ++row) {
    // NUL shows as a blank, so rows of either end in blanks only.
    std::string line = cp437_cells_to_utf8(view.cells + row * screen_columns * 2, screen_columns);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) {
      if (!text.empty()) pending += '\n';
      continue;
    }
    text += pending + line + '\n';
    pending.clear();
  }
  report = text;
}

// Gives the front back once, whichever way out comes first; then the report.
void pc_stop() {
  if (stopped) return;
  stopped = true;
  front_stop();
  if (!report.empty()) {
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
  }
}

// Ends the run after the front is given back; atexit handlers run too.
void pc_exit(int status) {
  pc_stop();
  std::exit(status);
}

// Signals that end the program, and faults, which only get the terminal back (stdio
// may be in an unknown state) before their previous handler runs.
static const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static const int fault_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
static struct sigaction previous[NSIG];

// Restores, then lets the previous disposition take the signal: raised again for an
// ending signal (and for a fault signal another process sent), met again when the
// faulting instruction repeats.
static void on_signal(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  bool fault = false;
  for (int s : fault_signals) fault = fault || s == signal_number;
  if (fault) {
    terminal_stop();
  } else {
    pc_stop();
  }
  sigaction(signal_number, &previous[signal_number], nullptr);
  bool sent = info == nullptr || info->si_code <= 0;  // kill(), sigqueue(), tkill()
  if (!fault || signal_number == SIGABRT || sent) raise(signal_number);
  errno = saved_errno;
}

// Takes a signal over unless it is ignored (a program started with nohup keeps
// ignoring hang-ups).
static void take_signal(int signal_number) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &previous[signal_number]);
  if (previous[signal_number].sa_handler == SIG_IGN) return;
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Restoration at exit and on signals, installed once.
void install_exit_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(pc_stop);
  for (int s : ending_signals) take_signal(s);
  for (int s : fault_signals) take_signal(s);
}
