// A fresh test machine for the screen library's tests, and readers of what video
// memory shows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/testing.h"
#include "screen/video.h"

// The three output methods and the adapter each runs on.
enum class Method { direct, snow_safe, bios };

inline const char* method_name(Method m)
{
    return m == Method::direct ? "direct" : m == Method::snow_safe ? "snow_safe" : "bios";
}

// Resets the machine and the library's state, sets or clears "CGA" and "BIOS" and
// runs video_init.
inline void start_machine(AdapterKind kind, int rows, bool cga_variable = false,
                          bool bios_variable = false)
{
    pc_test_reset(kind, rows);
    dos_setenv("CGA", cga_variable ? "1" : nullptr);
    dos_setenv("BIOS", bios_variable ? "1" : nullptr);
    video_state = VideoState{};
    video_init();
}

// The direct method on a VGA, the snow-safe one on a CGA, the BIOS one by "BIOS".
inline void start_method(Method m)
{
    if (m == Method::direct)
        start_machine(AdapterKind::vga, 25);
    else if (m == Method::snow_safe)
        start_machine(AdapterKind::cga, 25);
    else
        start_machine(AdapterKind::vga, 25, false, true);
}

inline const uint8_t* cell(int row, int column)
{
    return video_memory(video_state.screen_segment) + (row * 80 + column) * 2;
}

// count characters of a row from the column.
inline std::string screen_text(int row, int column, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char(cell(row, column + i)[0]);
    return text;
}

inline uint8_t screen_attr(int row, int column)
{
    return cell(row, column)[1];
}

