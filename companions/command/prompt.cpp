// The prompt: PROMPT's text with its $ codes.
#include <cctype>
#include <cstdio>

#include "companions/command/interpreter.h"
#include "version/version.h"

// $P drive and directory, $N drive, $G > $L < $B | $Q = $$ $ $_ new line, $T time,
// $D date, $V version, $H erases a character, $E Esc; an unknown code shows nothing.
std::string expand_prompt(const char* prompt) {
  std::string out;
  for (const char* p = prompt; *p != '\0'; ++p) {
    if (*p != '$') {
      out += *p;
      continue;
    }
    // A "$" at the very end has no code; leaving here keeps the loop's own step from passing the
    // terminating zero.
    if (*++p == '\0') break;
    uint8_t drive = dos_get_drive();
    char cwd[dos_directory_size];
    uint16_t year;
    uint8_t month, day, weekday, hours, minutes, seconds, hundredths;
    char text[48];
    // Codes work in either case: $p is $P.
    switch (std::toupper(static_cast<unsigned char>(*p))) {
      case 'P':
        if (dos_get_cwd(drive, cwd, sizeof cwd) != 0) cwd[0] = '\0';
        out += std::string(1, char('A' + drive)) + ":\\" + cwd;
        break;
      case 'N': out += char('A' + drive); break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case '$': out += '$'; break;
      case '_': out += '\n'; break;
      case 'E': out += '\x1b'; break;
      case 'H':
        // This takes back a character of the text built so far, so "AB$H" gives "A"; at the start
        // there is nothing to erase.
        if (!out.empty()) out.pop_back();
        break;
      case 'V':
        std::snprintf(text, sizeof text, "Tovel command version %s", tovel_version());
        out += text;
        break;
      case 'T':
        dos_get_time(&hours, &minutes, &seconds, &hundredths);
        // The hour is padded with a blank and the rest with zeros: 9, 5, 3 and 7 give "
        // 9:05:03.07".
        std::snprintf(text, sizeof text, "%2u:%02u:%02u.%02u", hours, minutes, seconds, hundredths);
        out += text;
        break;
      case 'D': {
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        dos_get_date(&year, &month, &day, &weekday);
        // Weekday 0 is Sunday, and the remainder keeps the index inside the seven names. The month
        // comes before the day.
        std::snprintf(text, sizeof text, "%s %02u-%02u-%04u", days[weekday % 7], month, day, year);
        out += text;
        break;
      }
      default: break;
    }
  }
  return out;
}

std::string prompt_text() {
  const char* prompt = dos_getenv("PROMPT");
  // An empty PROMPT counts as unset, so the PROMPT command without text brings back the default.
  return expand_prompt(prompt != nullptr && *prompt != '\0' ? prompt : "$P$G");
}
