/*
 * Draws the launcher's title page and runs the adapter menu without end. Each item calls
 * launch_game with its AdapterCommand index. When run_menu returns, the help page opens and the
 * menu starts again.
 */
#include "launcher/launcher.h"

#include <cstring>

#include "textui/banner.h"
#include "textui/textui.h"

namespace {

const MenuItem adapter_menu[] = {
    {"         Cga 4 color        ", launch_game, 'c', command_cga, kMenuItem},
    {"Ega 16 Color High Resolution", launch_game, 'e', command_ega1, kMenuItem},
    {"eGg 16 Color  Low Resolution", launch_game, 'g', command_ega2, kMenuItem},
    {"         Hercules           ", launch_game, 'h', command_herc, kMenuItem},
    {"", nullptr, 0, 0, kMenuSeparator},
    {"           eXit             ", launch_game, 'x', command_exit, kMenuItem},
    {"", nullptr, 0, 0, kMenuEnd},
};

// 59 characters: centred on column 40, the line starts at 40 - 29 = 11.
const char prompt_line[] = "<<< Use \x18\x19 and ENTER  to select an item or `?' for help >>>";

void draw_title_page() {
  draw_panel(0, 0, 79, 24, 0x13, 0xB0);
  draw_panel(10, 2, 69, 11, 0x03, ' ');
  for (int line = 0; line < 5; ++line)
    write_centred(4 + line, kBannerLines[line]);
  // Row 9 stays empty: the launcher does not look for a sound card.
  write_at_attr(40 - static_cast<int>(std::strlen(prompt_line)) / 2, 23, 0x1F, prompt_line);
}

} // namespace

int launcher_main() {
  select_text_memory();
  clear_text_screen();
  draw_title_page();
  uint8_t selection_attribute = text_segment == 0xB000 ? 0x70 : 0x1F;
  // The loop has no exit of its own; the launcher ends only inside launch_game, by eXit or by a
  // started program.
  for (;;) {
    run_menu("[ Select Graphics Mode ]", 0, 13, 0x03, selection_attribute, 0x0F, '?', kMenuCentred,
             adapter_menu);
    show_launcher_help();
  }
}
