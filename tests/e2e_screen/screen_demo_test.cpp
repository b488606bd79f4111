#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"

namespace {

// Types a name, then Enter on an empty field (the error box), a key to close it, and
// Esc to leave.
const char* const script = "<dump start>Ann<Enter><dump hello><Enter><dump error><Space><dump closed><Esc>";

E2eRun run_demo(std::vector<std::string> env = {})
{
    return e2e_run({.program = SCREEN_DEMO_PATH, .args = {}, .env = env, .cwd = "", .keys = script});
}

const E2eScreen& dump(const E2eRun& run, const std::string& label)
{
    for (const E2eScreen& screen : run.dumps)
        if (screen.label == label)
            return screen;
    ADD_FAILURE() << "no dump " << label;
    static const E2eScreen none;
    return none;
}

TEST(E2eScreenDemo, WindowsPromptErrorBoxAndExit)
{
    const E2eRun run = run_demo();
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;

    const E2eScreen& start = dump(run, "start");
    // Titled windows with shadows, a centred line, the prompt waiting with its cursor.
    EXPECT_EQ(start.text(1, 2, 39), "┌──────────[SCREEN LIBRARY]───────────┐") << start.to_string();
    EXPECT_EQ(start.text(9, 2, 39), "└───────────────[DEMO]────────────────┘");
    EXPECT_EQ(start.text(3, 2, 39), "│     Windows, shadows and titles     │");
    EXPECT_EQ(start.attr(3, 2), 0x1F);
    EXPECT_EQ(start.attr(3, 3), 0x1E);
    EXPECT_EQ(start.attr(10, 3), 0x07); // the shadow row under the window
    EXPECT_EQ(start.attr(2, 41), 0x07); // and the columns to its right
    EXPECT_EQ(start.text(10, 3, 1), "▒");
    EXPECT_EQ(start.text(3, 46, 25), " centred     [   ARC    ]");
    EXPECT_EQ(start.text(6, 46, 20), " zeros       [-0042]");
    EXPECT_EQ(start.text(15, 10, 13), "│ Your name: ");
    EXPECT_EQ(start.cursor_row, 15);
    EXPECT_EQ(start.cursor_column, 23);
    EXPECT_EQ(start.cursor, "underline");

    const E2eScreen& hello = dump(run, "hello");
    EXPECT_EQ(hello.text(17, 12, 11), "Hello, Ann!") << hello.to_string();
    EXPECT_EQ(hello.text(15, 23, 3), "   "); // the field starts empty again

    // The error box over the top left corner.
    const E2eScreen& error = dump(run, "error");
    EXPECT_EQ(error.text(0, 0, 31), "╔═══════════[ERROR]═══════════╗") << error.to_string();
    EXPECT_EQ(error.text(2, 0, 31), "║   AN ERROR HAS OCCURRED     ║");
    EXPECT_EQ(error.text(3, 0, 31), "║     NO NAME WAS TYPED       ║");
    EXPECT_EQ(error.text(5, 0, 31), "╚══[PRESS A KEY TO CONTINUE]══╝");
    EXPECT_EQ(error.attr(3, 10), 0x4F);
    EXPECT_EQ(error.cursor, "hidden");

    // Closed: what it covered is back.
    const E2eScreen& closed = dump(run, "closed");
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(closed.row(row), hello.row(row)) << row;

    // Esc: the screen the demonstration found is back, blank.
    const E2eScreen& last = run.last();
    EXPECT_EQ(last.label, "exit");
    for (int row = 0; row < last.rows; ++row)
        EXPECT_EQ(last.row(row), "") << row;
}

// The snow-safe method (a CGA) and the BIOS method draw the same screens.
TEST(E2eScreenDemo, EveryOutputMethodDrawsTheSameScreens)
{
    const E2eRun direct = run_demo();
    for (const std::vector<std::string>& env : {std::vector<std::string>{"TOVEL_ADAPTER=cga"},
                                                std::vector<std::string>{"BIOS=1"}}) {
        const E2eRun other = run_demo(env);
        EXPECT_EQ(other.status, 0) << env[0] << other.output;
        ASSERT_EQ(other.dumps.size(), direct.dumps.size()) << env[0];
        for (size_t i = 0; i < direct.dumps.size(); ++i) {
            EXPECT_EQ(other.dumps[i].to_string(), direct.dumps[i].to_string()) << env[0] << " " << i;
            EXPECT_EQ(other.dumps[i].attrs, direct.dumps[i].attrs) << env[0] << " " << i;
        }
    }
}

} // namespace
