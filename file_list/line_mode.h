// The line mode after an outside program changed it.
#pragma once

// Switches back to the row count of video_state and, on an EGA or VGA colour screen,
// to bright backgrounds again.
void reapply_line_mode();
