// Children on the PC screen: the program runs in a pseudo-terminal of 80 x rows; what
// it writes goes through libvterm into video memory at once, the front shows it, keys
// go to it encoded as an xterm sends them, and the cursor stays where it leaves it.
//
// libvterm starts with a copy of the screen (each character as a private-use code
// point, each attribute as explicit colours), so scrolling and screen switches carry
// the shell's text along as on a PC. A cell the child writes in its default colours
// takes the attribute the cell had, as DOS output does; for that an attribute plane
// follows every cell and moves with it.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>
#include <vterm.h>

#include "platform/bios.h"
#include "platform/child_run.h"
#include "platform/cp437.h"
#include "platform/front.h"
#include "platform/machine.h"

namespace {

constexpr int columns = 80;
constexpr int max_rows = 50;
constexpr char32_t preload_base = 0xE000;  // U+E000 + byte: a cell copied from video memory

// How long the runner waits for what (milliseconds).
constexpr long quiet_before_script_key = 80;  // a scripted key waits for this much silence
constexpr long quiet_end_without_keys = 3000; // headless: quiet this long, no key left: end it
constexpr long headless_run_limit = 60000;    // headless: no child runs longer
constexpr long kill_grace = 1000;             // after SIGHUP, SIGKILL
constexpr long drain_after_exit = 1000;       // output still read after the child ended
constexpr long drain_quiet = 20;              // ... until it has been silent this long
constexpr long flush_interval = 30;           // the front is updated at most this often
constexpr size_t pending_limit = 4096;        // keys held for a child that does not read
constexpr size_t sent_kept = 16384;           // what went to the child, kept to tell unread keys

// PC colour numbers in ANSI order (black, red, green, yellow, blue, magenta, cyan,
// white) and back; the same permutation both ways.
constexpr uint8_t ansi_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The 16 PC colours as a VGA shows them, for colours given as RGB.
constexpr uint8_t pc_rgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

struct ScreenRun {
  VTerm* vt;
  VTermScreen* screen;
  int rows;
  bool mono;
  uint8_t* cells;                    // video memory, page 0
  uint8_t plane[max_rows * columns];  // the attribute each cell had
  int cursor_row, cursor_column;
  std::string to_child;              // keys and terminal answers not yet written
  bool changed;
  // What went to the child, in order, and which keystroke each part encodes (0 for a
  // terminal answer), so that keys the child never read can be told at its end.
  std::string sent;
  struct Part {
    uint16_t key;
    size_t bytes;
  };
  std::vector<Part> parts;
  uint16_t encoding;                 // the keystroke send_key is encoding, else 0
  bool in_key;                       // the last part is the keystroke being encoded
};

// Milliseconds of the monotonic clock.
long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The PC colour (0-15) nearest a libvterm colour.
uint8_t pc_colour(ScreenRun* run, VTermColor colour) {
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    uint8_t idx = colour.indexed.idx;
    return uint8_t(ansi_pc[idx & 7] | (idx & 8));
  }
  vterm_screen_convert_color_to_rgb(run->screen, &colour);
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = long(colour.rgb.red) - pc_rgb[i][0];
    long dg = long(colour.rgb.green) - pc_rgb[i][1];
    long db = long(colour.rgb.blue) - pc_rgb[i][2];
    long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return uint8_t(best);
}

// The character byte and attribute a libvterm cell shows as on the PC.
void pc_cell(ScreenRun* run, const VTermScreenCell& cell, uint8_t had, uint8_t* ch, uint8_t* attr) {
  char32_t code = cell.chars[0];
  if (code >= preload_base && code < preload_base + 256) {
    // A cell as the screen held it: exactly its old byte and attribute.
    *ch = uint8_t(code - preload_base);
    *attr = uint8_t(pc_colour(run, cell.bg) << 4 | pc_colour(run, cell.fg));
    return;
  }
  if (code == 0 || code == 0xFFFFFFFF) {
    *ch = ' ';
  } else {
    int byte = unicode_to_cp437(code);
    *ch = byte > 0 ? uint8_t(byte) : uint8_t('?');
  }
  bool fg_default = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  bool bg_default = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  if (fg_default && bg_default && !cell.attrs.bold && !cell.attrs.reverse) {
    *attr = had;
    return;
  }
  uint8_t fg = fg_default ? had & 0x0F : pc_colour(run, cell.fg);
  uint8_t bg = bg_default ? had >> 4 : pc_colour(run, cell.bg);
  if (cell.attrs.bold) fg |= 0x08;
  if (cell.attrs.reverse) std::swap(fg, bg);
  if (run->mono) {
    // A monochrome screen knows normal, bright, reverse and underline only.
    if (!bg_default || cell.attrs.reverse)
      *attr = (bg & 0x07) != 0 ? 0x70 : uint8_t(0x07 | (fg & 0x08));
    else
      *attr = uint8_t((had & 0xF7) | (fg & 0x08));
    if (cell.attrs.underline && *attr != 0x70) *attr = uint8_t((*attr & 0x08) | 0x01);
    return;
  }
  *attr = uint8_t(bg << 4 | fg);
}

// Cells libvterm changed: copied into video memory and the attribute plane.
int on_damage(VTermRect rect, void* user) {
  ScreenRun* run = static_cast<ScreenRun*>(user);
  for (int r = rect.start_row; r < rect.end_row && r < run->rows; ++r) {
    for (int c = rect.start_col; c < rect.end_col && c < columns; ++c) {
      VTermScreenCell cell;
      if (!vterm_screen_get_cell(run->screen, VTermPos{r, c}, &cell)) continue;
      int i = r * columns + c;
      uint8_t ch, attr;
      pc_cell(run, cell, run->plane[i], &ch, &attr);
      run->cells[i * 2] = ch;
      run->cells[i * 2 + 1] = attr;
      run->plane[i] = attr;
    }
  }
  run->changed = true;
  return 1;
}

// Scrolling and inserting move cells with their attributes, as the BIOS does.
int on_moverect(VTermRect dest, VTermRect src, void* user) {
  ScreenRun* run = static_cast<ScreenRun*>(user);
  int height = src.end_row - src.start_row;
  int width = src.end_col - src.start_col;
  bool upward = dest.start_row < src.start_row || (dest.start_row == src.start_row && dest.start_col <= src.start_col);
  for (int k = 0; k < height; ++k) {
    int row = upward ? k : height - 1 - k;
    int from = (src.start_row + row) * columns + src.start_col;
    int to = (dest.start_row + row) * columns + dest.start_col;
    std::memmove(run->cells + to * 2, run->cells + from * 2, size_t(width) * 2);
    std::memmove(run->plane + to, run->plane + from, size_t(width));
  }
  run->changed = true;
  return 1;
}

// The child's cursor, kept for the BIOS.
int on_movecursor(VTermPos pos, VTermPos oldpos, int visible, void* user) {
  ScreenRun* run = static_cast<ScreenRun*>(user);
  run->cursor_row = std::clamp(pos.row, 0, run->rows - 1);
  run->cursor_column = std::clamp(pos.col, 0, columns - 1);
  run->changed = true;
  return 1;
}

// The cursor shown or hidden as the child asks (ESC [ ? 25 h / l): bit 5 of the BIOS
// cursor start hides it, the shape stays. The shell's own cursor comes back when the
// child ends.
int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  if (prop != VTERM_PROP_CURSORVISIBLE) return 0;
  ScreenRun* run = static_cast<ScreenRun*>(user);
  uint8_t row, column, start, end;
  bios_get_cursor(0, &row, &column, &start, &end);
  bios_set_cursor_type(value->boolean ? uint8_t(start & ~0x20) : uint8_t(start | 0x20), end);
  run->changed = true;
  return 1;
}

// Answers of the terminal (cursor reports, device attributes) and encoded keys.
void on_output(const char* bytes, size_t length, void* user) {
  ScreenRun* run = static_cast<ScreenRun*>(user);
  if (run->to_child.size() + length > pending_limit * 2) return;
  run->to_child.append(bytes, length);
  if (run->sent.size() > sent_kept) {
    // Only the last part can still be unread: the oldest half goes.
    size_t drop = 0, count = 0;
    while (count < run->parts.size() && drop < sent_kept / 2) drop += run->parts[count++].bytes;
    run->sent.erase(0, drop);
    run->parts.erase(run->parts.begin(), run->parts.begin() + long(count));
  }
  run->sent.append(bytes, length);
  if (!run->parts.empty() && run->encoding != 0 && run->parts.back().key == run->encoding && run->in_key)
    run->parts.back().bytes += length;
  else
    run->parts.push_back({run->encoding, length});
  run->in_key = run->encoding != 0;
}

const VTermScreenCallbacks screen_callbacks = {
    on_damage, on_moverect, on_movecursor, on_settermprop, nullptr, nullptr, nullptr, nullptr};

// Gives libvterm the screen as video memory holds it, and the BIOS cursor.
void preload(ScreenRun* run) {
  std::string feed;
  int last_attr = -1;
  char utf8[4];
  for (int r = 0; r < run->rows; ++r) {
    feed += "\x1b[" + std::to_string(r + 1) + ";1H";
    for (int c = 0; c < columns; ++c) {
      int i = r * columns + c;
      uint8_t attr = run->cells[i * 2 + 1];
      run->plane[i] = attr;
      if (attr != last_attr) {
        int fg = ansi_pc[attr & 7] | (attr & 8);
        int bg = ansi_pc[(attr >> 4) & 7] | ((attr >> 4) & 8);
        feed += "\x1b[0;38;5;" + std::to_string(fg) + ";48;5;" + std::to_string(bg) + "m";
        last_attr = attr;
      }
      feed.append(utf8, size_t(utf8_encode(preload_base + run->cells[i * 2], utf8)));
    }
  }
  uint8_t row, column, start, end;
  bios_get_cursor(0, &row, &column, &start, &end);
  feed += "\x1b[0m\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  vterm_input_write(run->vt, feed.data(), feed.size());
  vterm_screen_flush_damage(run->screen);
  run->cursor_row = row;
  run->cursor_column = column;
}

// Letters of the keys by scan code (US layout), for Alt with a letter or digit.
char alt_character(uint8_t scan) {
  static const char top[] = "qwertyuiop", middle[] = "asdfghjkl", bottom[] = "zxcvbnm";
  static const char digits[] = "1234567890-=";
  if (scan >= 0x10 && scan <= 0x19) return top[scan - 0x10];
  if (scan >= 0x1E && scan <= 0x26) return middle[scan - 0x1E];
  if (scan >= 0x2C && scan <= 0x32) return bottom[scan - 0x2C];
  if (scan >= 0x78 && scan <= 0x83) return digits[scan - 0x78];
  return 0;
}

// A BIOS keystroke as the bytes an xterm sends (through libvterm, which knows the
// modes the child has set, such as application cursor keys).
void send_key(ScreenRun* run, uint16_t bios_key) {
  uint8_t ascii = uint8_t(bios_key);
  uint8_t scan = uint8_t(bios_key >> 8);
  VTermModifier none = VTERM_MOD_NONE;
  if (ascii != 0 && ascii != 0xE0) {
    if (ascii == 8 && scan == 0x0E) return vterm_keyboard_key(run->vt, VTERM_KEY_BACKSPACE, none);
    if (ascii == 13) return vterm_keyboard_key(run->vt, VTERM_KEY_ENTER, none);
    if (ascii == 9) return vterm_keyboard_key(run->vt, VTERM_KEY_TAB, none);
    if (ascii == 27) return vterm_keyboard_key(run->vt, VTERM_KEY_ESCAPE, none);
    if (ascii < 32) {
      char byte = char(ascii);
      on_output(&byte, 1, run);
      return;
    }
    return vterm_keyboard_unichar(run->vt, ascii < 128 ? ascii : uint32_t(cp437_to_unicode(ascii)), none);
  }
  struct Special {
    uint8_t scan;
    VTermKey key;
    int modifier;
  };
  static const Special specials[] = {
      {0x0F, VTERM_KEY_TAB, VTERM_MOD_SHIFT},    {0x47, VTERM_KEY_HOME, 0},
      {0x48, VTERM_KEY_UP, 0},                   {0x49, VTERM_KEY_PAGEUP, 0},
      {0x4B, VTERM_KEY_LEFT, 0},                 {0x4D, VTERM_KEY_RIGHT, 0},
      {0x4F, VTERM_KEY_END, 0},                  {0x50, VTERM_KEY_DOWN, 0},
      {0x51, VTERM_KEY_PAGEDOWN, 0},             {0x52, VTERM_KEY_INS, 0},
      {0x53, VTERM_KEY_DEL, 0},                  {0x73, VTERM_KEY_LEFT, VTERM_MOD_CTRL},
      {0x74, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},   {0x75, VTERM_KEY_END, VTERM_MOD_CTRL},
      {0x76, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL}, {0x77, VTERM_KEY_HOME, VTERM_MOD_CTRL},
      {0x84, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
  };
  for (const Special& s : specials)
    if (s.scan == scan) return vterm_keyboard_key(run->vt, s.key, VTermModifier(s.modifier));
  // Function keys: F1-F10 alone, with Shift, Ctrl, Alt; F11 and F12 likewise.
  static const VTermModifier modifiers[] = {VTERM_MOD_NONE, VTERM_MOD_SHIFT, VTERM_MOD_CTRL, VTERM_MOD_ALT};
  if (scan >= 0x3B && scan <= 0x44)
    return vterm_keyboard_key(run->vt, VTermKey(VTERM_KEY_FUNCTION(scan - 0x3B + 1)), none);
  if (scan >= 0x54 && scan <= 0x71) {
    int k = scan - 0x54;
    return vterm_keyboard_key(run->vt, VTermKey(VTERM_KEY_FUNCTION(k % 10 + 1)), modifiers[k / 10 + 1]);
  }
  if (scan >= 0x85 && scan <= 0x8C) {
    int k = scan - 0x85;
    int modifier = k < 2 ? 0 : (k - 2) / 2 + 1;
    return vterm_keyboard_key(run->vt, VTermKey(VTERM_KEY_FUNCTION(11 + k % 2)), modifiers[modifier]);
  }
  if (char c = alt_character(scan)) vterm_keyboard_unichar(run->vt, uint32_t(c), VTERM_MOD_ALT);
}

// A keystroke for the child, encoded and remembered as one part of what it was sent.
void send_key_part(ScreenRun* run, uint16_t bios_key) {
  run->encoding = bios_key;
  run->in_key = false;
  send_key(run, bios_key);
  run->encoding = 0;
  run->in_key = false;
}

// The keystrokes the child never read, oldest first: the parts at the end of what it
// was sent that are still in its terminal's input queue (read back here, once it has
// ended) or were never written. Only whole keystrokes whose bytes are there exactly
// as they were sent count (a line the child's terminal edited, with a Backspace, gives
// back nothing); answers of the terminal are dropped.
std::vector<uint16_t> unread_keys(ScreenRun* run, int slave) {
  std::string unread;
  struct termios modes;
  if (tcgetattr(slave, &modes) == 0) {
    // Out of line mode, a line not yet ended is readable too.
    modes.c_lflag &= ~tcflag_t(ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    int waiting = 0;
    if (tcsetattr(slave, TCSANOW, &modes) == 0 && ioctl(slave, FIONREAD, &waiting) == 0 && waiting > 0) {
      unread.resize(size_t(waiting));
      ssize_t n = read(slave, unread.data(), unread.size());
      unread.resize(n > 0 ? size_t(n) : 0);
    }
  }
  unread += run->to_child;
  std::vector<uint16_t> keys;
  if (unread.empty() || unread.size() > run->sent.size()) return keys;
  // The terminal may have turned Enter's CR into LF.
  std::string tail = run->sent.substr(run->sent.size() - unread.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    bool same = tail[i] == unread[i] || (tail[i] == '\r' && unread[i] == '\n');
    if (!same) return keys;
  }
  size_t covered = 0;
  size_t first = run->parts.size();
  while (first > 0 && covered + run->parts[first - 1].bytes <= unread.size()) covered += run->parts[--first].bytes;
  for (size_t i = first; i < run->parts.size(); ++i)
    if (run->parts[i].key != 0) keys.push_back(run->parts[i].key);
  return keys;
}

// Writes what is pending for the child, as much as it takes now.
void write_pending(ScreenRun* run, int master) {
  while (!run->to_child.empty()) {
    ssize_t n = write(master, run->to_child.data(), run->to_child.size());
    if (n <= 0) return;
    run->to_child.erase(0, size_t(n));
  }
}

// Reads what the child wrote (a bounded amount per call) into libvterm. false when
// the terminal is closed on the child's side.
bool read_output(ScreenRun* run, int master, long* last_output) {
  char buffer[16384];
  for (int round = 0; round < 4; ++round) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      vterm_input_write(run->vt, buffer, size_t(n));
      *last_output = now_ms();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    return false;  // EIO: nobody holds the terminal any more
  }
  vterm_screen_flush_damage(run->screen);
  return true;
}

// Shows the state of the run: cursor into the BIOS, the front updated.
void show(ScreenRun* run) {
  bios_set_cursor_pos(0, uint8_t(run->cursor_row), uint8_t(run->cursor_column));
  front_flush();
  run->changed = false;
}

// The terminal was resized while the child runs: its terminal takes the rows now in
// view (the pseudo-terminal's size tells the child), and the view holds them.
void follow_rows(ScreenRun* run, int master) {
  int rows = std::clamp(front_child_rows(), 1, max_rows);
  if (rows == run->rows) return;
  if (rows < run->rows && run->cursor_row < rows) {
    // libvterm keeps the bottom rows of a shrinking screen when any below the cut hold
    // text, and every preloaded cell does: the rows below the cursor and the cut are
    // cleared first, so the top rows stay (with the cursor below the cut, the screen
    // scrolls to keep the cursor's row, as a terminal does).
    std::string clear = "\x1b" "7\x1b[" + std::to_string(rows + 1) + ";1H\x1b[J\x1b" "8";
    vterm_input_write(run->vt, clear.data(), clear.size());
  }
  run->rows = rows;  // first: the damage of a taller screen reaches the new rows
  vterm_set_size(run->vt, rows, columns);
  vterm_screen_flush_damage(run->screen);
  struct winsize size = {};
  size.ws_row = uint16_t(rows);
  size.ws_col = columns;
  ioctl(master, TIOCSWINSZ, &size);
  front_hold_child_rows(rows);
  run->changed = true;
}

}  // namespace

// Runs the child in a pseudo-terminal shown in video memory: output in, keys out,
// until it ends (or is ended: see the bounds above), then the cursor where it left it.
int child_run_on_screen(const ChildSpec& spec) {
  static ScreenRun run;
  run = ScreenRun{};
  // The rows the user sees, so nothing the child draws is hidden (fewer than the PC's
  // on a short terminal).
  run.rows = std::clamp(front_child_rows(), 1, max_rows);
  run.mono = bios_data_word(0x63) == 0x3B4;
  run.cells = video_memory(run.mono ? 0xB000 : 0xB800);
  struct winsize size = {};
  size.ws_row = uint16_t(run.rows);
  size.ws_col = columns;
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);  // kept here to the end: its input queue is read back
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  run.vt = vterm_new(run.rows, columns);
  vterm_set_utf8(run.vt, 1);
  vterm_output_set_callback(run.vt, on_output, &run);
  run.screen = vterm_obtain_screen(run.vt);
  vterm_screen_enable_altscreen(run.screen, 1);
  vterm_screen_reset(run.screen, 1);
  // Callbacks only now: the reset paints a blank screen that must not reach video memory.
  vterm_screen_set_callbacks(run.screen, &screen_callbacks, &run);
  // Damage cell by cell (the default): merged damage still pending when libvterm
  // scrolls would be painted from the rows as they are after the scroll.
  preload(&run);
  uint8_t shell_row, shell_column, shell_cursor_start, shell_cursor_end;
  bios_get_cursor(0, &shell_row, &shell_column, &shell_cursor_start, &shell_cursor_end);

  front_hold_child_rows(run.rows);
  show(&run);  // the screen as the shell left it, before the child takes over
  pid_t pid = child_spawn(spec, slave);
  if (pid < 0) {
    front_hold_child_rows(0);
    vterm_free(run.vt);
    close(slave);
    close(master);
    return -1;
  }

  bool headless = front_input_fd() < 0;
  long start = now_ms();
  long last_output = start, last_key = start, last_flush = 0;
  long exited_at = -1, hangup_at = -1;
  bool terminal_open = true, keys_left = true;
  int status = 0;
  for (;;) {
    long now = now_ms();
    if (exited_at < 0) {
      int wait_status;
      if (waitpid(pid, &wait_status, WNOHANG) == pid) {
        status = child_exit_status(wait_status);
        exited_at = now;
      }
    }
    if (exited_at >= 0 && (!terminal_open || now - last_output >= drain_quiet || now - exited_at >= drain_after_exit))
      break;

    struct pollfd fds[2];
    int count = 0;
    if (terminal_open) fds[count++] = {master, short(POLLIN | (run.to_child.empty() ? 0 : POLLOUT)), 0};
    int input = exited_at < 0 ? front_input_fd() : -1;
    if (input >= 0) fds[count++] = {input, POLLIN, 0};
    poll(fds, nfds_t(count), 10);

    if (terminal_open) {
      terminal_open = read_output(&run, master, &last_output);
      write_pending(&run, master);
    }
    now = now_ms();
    if (exited_at < 0) {
      uint16_t key;
      if (!headless) {
        while (run.to_child.size() < pending_limit && front_take_key(&key)) send_key_part(&run, key);
        follow_rows(&run, master);
      } else if (keys_left && now - last_output >= quiet_before_script_key && now - last_key >= quiet_before_script_key) {
        // A scripted key goes to the child only once it has been quiet a while, so
        // keys meant for the shell after a quick child stay in the script. A section
        // that waits for a text is asked again after the next output.
        if (run.changed) show(&run);  // the script may dump or look at the screen
        int taken = front_take_key(&key);
        if (taken == 1) {
          send_key(&run, key);
          last_key = now;
        } else if (taken == 0) {
          keys_left = false;
        }
      }
      if (headless && hangup_at < 0 &&
          ((!keys_left && now - last_output >= quiet_end_without_keys && now - last_key >= quiet_end_without_keys) ||
           now - start >= headless_run_limit)) {
        kill(-pid, SIGHUP);
        kill(pid, SIGHUP);
        hangup_at = now;
      }
      if (hangup_at >= 0 && now - hangup_at >= kill_grace) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
      }
    }
    if (run.changed && now - last_flush >= flush_interval) {
      show(&run);
      last_flush = now;
    }
  }
  if (terminal_open) read_output(&run, master, &last_output);
  vterm_screen_flush_damage(run.screen);
  front_hold_child_rows(0);
  bios_set_cursor_type(shell_cursor_start, shell_cursor_end);
  show(&run);
  // Keys typed for the child that it never read are the program's, as in the
  // keyboard buffer of a PC (the headless front's child sections are the child's).
  if (!headless)
    for (uint16_t key : unread_keys(&run, slave)) key_queue_push(key);
  vterm_free(run.vt);
  close(slave);
  close(master);
  return status;
}
