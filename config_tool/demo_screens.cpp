// The five demo screens: still pictures of tovel's windows as a user sees them on a
// 25-line screen, rows 15 to 24. Each is composed the way the real screen is: the
// archive window first, then the window that opens over it. They are built at
// compile time, so a piece placed past column 79 fails the build.
#include "config_tool/config_tool.h"

#include <cassert>
#include <string_view>

namespace {

// Box characters of the PC code table.
constexpr char top_left = '\xDA', top_right = '\xBF', bottom_left = '\xC0',
               bottom_right = '\xD9', horizontal = '\xC4', vertical = '\xB3',
               shade = '\xB1';

constexpr std::string_view sample_archive = "C:\\ARCS\\UTILS.ARC";
constexpr std::string_view archive_keys =
    "\x18\x19 Pgup-dnHomeEnd^Home^End(ESC=EXIT F1=HELP F2=CDIR F8=EDIT F9=SORT F10=DOS)";
constexpr std::string_view picking_keys =
    " F1=HELP         F3=VIEW F4=DELETE F5=STATS F6=SORT F10=DOS";

// One member row of the archive window, as its columns show it.
struct SampleMember {
  std::string_view name, size, date, time, length, method;
};

constexpr SampleMember sample_members[] = {
    {"ARCDOC.TXT", "8127", "12/07/88", "09:30:02", "21548", "CRUNCHED"},
    {"LISTER.COM", "6012", "11/21/88", "14:12:40", "9344", "SQUASHED"},
    {"README", "644", "10/02/88", "08:05:10", "1187", "PACKED"},
    {"SORT.EXE", "15873", "09/15/88", "17:44:56", "22016", "SQUEEZED"},
    {"MENU.BAT", "210", "05/05/87", "14:00:00", "210", "NONE"},
    {"TOOLS.DOC", "17347", "12/07/88", "17:01:04", "42809", "CRUNCHED"},
};

// The statistics of the six members above.
constexpr std::string_view sample_statistics[] = {
    "Statistics for Archive file C:\\ARCS\\UTILS.ARC",
    "Archive file Time=17:01:04:00 Date=12/07/88",
    "Number of files Archived = 6",
    "Total Bytes Archived = 48213  Unarchived = 97114",
    "Last update made on 12/07/88",
};

constexpr std::string_view sample_files[] = {
    "BACKUP.ARC", "GAMES.ARC", "GRAPHICS.ARC", "MODEM.ARC",
    "PASCAL.ARC", "TOOLS.ARC", "UTILS.ARC",    "WORDPROC.ARC",
};

// The first eight lines of the help window: left column, right column.
constexpr std::string_view sample_help[][2] = {
    {"CTL-X = Add archive comment", "O     = Toggle overwrite for extract"},
    {"CTL-C = Add file comments to archive", "ALT-I = Show ARC comments"},
    {"A     = Add file to archive", "I     = Show info about archive file"},
    {"C     = Create new archive          *", "ALT-S = Speed search"},
    {"ALT-D = Delete all extracted files", "F9    = Sort archive listing"},
    {"D     = Delete file from archive", "F2    = Switch to another arc"},
    {"CTL-D = Delete files from archive", "F10   = Temporary exit to DOS"},
    {"ALT-P = Enter drive:path for extract", "T     = Test archive integrity"},
};

// A fresh picture: every line 80 blanks.
constexpr DemoScreen blank_screen() {
  DemoScreen screen{};
  for (auto& line : screen.lines) {
    for (int column = 0; column < demo_width; ++column) line[column] = ' ';
    line[demo_width] = '\0';
  }
  return screen;
}

// Text at a line and column; the text must end by column 79.
constexpr void put(DemoScreen& screen, int line, int column, std::string_view text) {
  for (char c : text) {
    assert(column < demo_width);
    screen.lines[line][column++] = c;
  }
}

// A run of one character over columns first to last.
constexpr void fill(DemoScreen& screen, int line, int first, int last, char c) {
  for (int column = first; column <= last; ++column) put(screen, line, column, {&c, 1});
}

// Text left-aligned in a field of the width, blank-padded (format %-W.Ws).
constexpr int put_left(DemoScreen& screen, int line, int column, std::string_view text,
                       int width) {
  text = text.substr(0, width);
  put(screen, line, column, text);
  fill(screen, line, column + static_cast<int>(text.size()), column + width - 1, ' ');
  return column + width;
}

// Text right-aligned in a field of the width (format %Ws).
constexpr int put_right(DemoScreen& screen, int line, int column, std::string_view text,
                        int width) {
  put(screen, line, column + width - static_cast<int>(text.size()), text);
  return column + width;
}

// The top or bottom edge of a frame from left to right, with a bracketed title
// centred the way windows place their titles.
constexpr void edge(DemoScreen& screen, int line, int left, int right, char first,
                    char last, std::string_view title) {
  put(screen, line, left, {&first, 1});
  fill(screen, line, left + 1, right - 1, horizontal);
  put(screen, line, right, {&last, 1});
  if (title.empty()) return;
  int width = right - left + 1;
  int n = static_cast<int>(title.size()) + 2;
  int p = left + (width - n) / 2;
  put(screen, line, p, "[");
  put(screen, line, p + 1, title);
  put(screen, line, p + n - 1, "]");
}

// A window drawn over what the lines show: single frame, blank inside, bracketed
// title and footer centred on the top and bottom edges.
constexpr void frame(DemoScreen& screen, int top, int left, int bottom, int right,
                     std::string_view title, std::string_view footer) {
  edge(screen, top, left, right, top_left, top_right, title);
  for (int line = top + 1; line < bottom; ++line) {
    put(screen, line, left, {&vertical, 1});
    fill(screen, line, left + 1, right - 1, ' ');
    put(screen, line, right, {&vertical, 1});
  }
  edge(screen, bottom, left, right, bottom_left, bottom_right, footer);
}

// A member row of the archive window from column 1: the marker's nine columns, then
// name, size, date, time, length and method as the window formats them.
constexpr void put_member(DemoScreen& screen, int line, const SampleMember& member,
                          bool selected) {
  int column = put_left(screen, line, 1, selected ? "========>" : "", 9);
  column = put_left(screen, line, column, member.name, 13) + 2;
  column = put_right(screen, line, column, member.size, 8) + 2;
  column = put_right(screen, line, column, member.date, 8) + 2;
  column = put_right(screen, line, column, member.time, 8) + 2;
  column = put_right(screen, line, column, member.length, 8) + 2;
  put_right(screen, line, column, member.method, 8);
}

// The archive window over all ten lines: top border with the archive path, column
// header, dashes, then `shown` member rows from line 3 (the first one selected),
// blank rows, and the bottom border with the key line.
constexpr DemoScreen archive_window(int shown) {
  DemoScreen screen = blank_screen();
  frame(screen, 0, 0, 9, 79, sample_archive, archive_keys);
  int column = put_left(screen, 1, 1, "SELECT   ", 9);
  column = put_left(screen, 1, column, "NAME", 13) + 2;
  for (std::string_view title : {"SIZE", "DATE", "TIME", "LENGTH"})
    column = put_right(screen, 1, column, title, 8) + 2;
  put(screen, 1, column, "COMPRESSION   ");
  fill(screen, 2, 1, 78, '-');
  for (int i = 0; i < shown; ++i) put_member(screen, 3 + i, sample_members[i], i == 0);
  return screen;
}

constexpr DemoScreen make_demo_archive() { return archive_window(6); }

// The statistics window over the top of the archive window: its frame, five lines
// in a panel with eight shade columns on either side, two member rows below it.
constexpr DemoScreen make_demo_stats() {
  DemoScreen screen = archive_window(0);
  frame(screen, 0, 0, 6, 79, "STAT WINDOW", "Press any Key to Continue");
  for (int i = 0; i < 5; ++i) {
    fill(screen, 1 + i, 1, 8, shade);
    fill(screen, 1 + i, 71, 78, shade);
    put(screen, 1 + i, 9, sample_statistics[i]);
  }
  put_member(screen, 7, sample_members[4], false);
  put_member(screen, 8, sample_members[5], false);
  return screen;
}

// The file list window in the sixteen left columns, over an archive window that
// shows two members; the picking mode's key line on the bottom row.
constexpr DemoScreen make_demo_file_list() {
  DemoScreen screen = archive_window(2);
  frame(screen, 0, 0, 9, 15, "FILE LIST", "ESC=EXIT");
  for (int i = 0; i < 8; ++i) put_left(screen, 1 + i, 2, sample_files[i], 12);
  put_left(screen, 9, 16, picking_keys, 64);
  return screen;
}

// The file mask prompt box (columns 1 to 76) over an archive window that shows two
// members, with the mask field holding "*.*".
constexpr DemoScreen make_demo_input() {
  DemoScreen screen = archive_window(2);
  frame(screen, 5, 1, 8, 76, "ENTER ARCHIVE FILE MASK BELOW:", "PRESS ESC TO CANCEL");
  put(screen, 6, 2, "*.*");
  return screen;
}

// The help window: eight lines of two key columns with a bar between them.
constexpr DemoScreen make_demo_help() {
  DemoScreen screen = blank_screen();
  frame(screen, 0, 0, 9, 79, "HELP WINDOW",
        "ESC | ENTER to exit help or any listed key to perform that function");
  for (int i = 0; i < 8; ++i) {
    put_left(screen, 1 + i, 1, sample_help[i][0], 37);
    put(screen, 1 + i, 38, "|");
    put(screen, 1 + i, 39, sample_help[i][1]);
  }
  return screen;
}

}  // namespace

constexpr DemoScreen demo_archive = make_demo_archive();
constexpr DemoScreen demo_stats = make_demo_stats();
constexpr DemoScreen demo_file_list = make_demo_file_list();
constexpr DemoScreen demo_input = make_demo_input();
constexpr DemoScreen demo_help = make_demo_help();
