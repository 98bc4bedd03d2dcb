/*
 * Shows the launcher's help: a framed band over rows 11 to 21 with a title, five lines of text
 * from row 13 and a footer, closed by any key.
 */
#include "launcher/launcher.h"
#include "textui/textui.h"

void show_launcher_help() {
  static const char *const lines[] = {
      "This is the graphics select menu to Kestrax. From here you can select",
      "different types of graphics adapters. Select the graphics adapter that",
      "best fits your system. To select an item, use the up and down ARROW keys",
      "and press enter or by pressing the capitalized character of a specific",
      "item.",
  };
  Window *window = open_exploding_window(0, 11, 79, 21, 0x2E, ' ');
  write_centred(11, "[ Help ]");
  for (int line = 0; line < 5; ++line)
    write_at(4, 13 + line, lines[line]);
  write_centred(19, "--- Press any key to return to menu ---");
  // Any key closes the band and returns to the menu loop.
  get_key();
  close_window(window);
}
