// One-letter answers read straight from the BIOS keyboard.
#include "platform/bios.h"
#include "text/text.h"

namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Whether the upper-cased character is one of the choices, compared upper-cased.
bool is_choice(char c, const char* choices)
{
    for (; *choices != '\0'; ++choices)
        if (upper(*choices) == c)
            return true;
    return false;
}

} // namespace

// Interrupt 16h function 0: the character code (low byte) and scan code (high byte).
void read_key_codes(char* character, uint8_t* scan_code)
{
    uint16_t key = bios_read_key();
    *character = char(key & 0xFF);
    *scan_code = uint8_t(key >> 8);
}

// Waits for a key out of the choices; there is no way out but one of them.
void wait_choice(char* out, const char* choices)
{
    for (;;) {
        char character;
        uint8_t scan_code;
        read_key_codes(&character, &scan_code);
        if (character == '\0')
            continue;
        *out = upper(character);
        if (is_choice(*out, choices))
            return;
    }
}
