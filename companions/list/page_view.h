// list's own page-at-a-time view, for a host without a pager: the same text a pager
// would get, shown a screen at a time with Space, b and q.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The screen lines the text makes on a terminal this wide: "\n" and "\r\n" end a line,
// a longer line goes on in the next one, TAB moves to the next multiple of 8 columns,
// a UTF-8 character takes one column and a colour sequence none. A line that goes on
// starts in the colour it had, and every screen line ends in the default colour.
std::vector<std::string> screen_lines(std::string_view text, int width);

// Shows the text on the terminal out (its alternate screen), keys read from the
// terminal keys_fd: Space, f or PgDn the next page, b or PgUp the page before, Enter,
// j or Down one line on, k or Up one line back, q or Esc the end; Space on the last
// page ends as well. Each line
// goes out through convert (the locale's character set). The terminal is given back as
// it was, also when a signal ends the program.
void page_view(std::string_view text, int keys_fd, FILE* out, std::string (*convert)(const std::string&));
