// Putting the screen back into the shell's line mode.
#include "file_list/line_mode.h"

#include "screen/video.h"

void reapply_line_mode() {
  set_screen_lines(video_state.rows);
  if (!video_state.mono && (video_state.ega_present || video_state.vga_present)) set_blink(0);
}
