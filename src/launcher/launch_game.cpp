/*
 * Turns a menu command into action: the command indexes adapter_commands, each program word is
 * compared with it in turn, and a match starts that game program in the launcher's place. An error
 * window appears only when the start comes back; "EXIT" clears the text screen, restores the block
 * cursor and ends through pc::dos_exit.
 */
#include <cstring>

#include "launcher/launcher.h"
#include "pc/pc.h"
#include "textui/textui.h"

const char *const adapter_commands[5] = {"CGA", "EGA1", "EGA2", "HERC", "EXIT"};

namespace {

const char continue_prompt[] = "Press any key to continue";

// Each word is tested in turn; a started program never comes back here.
void try_program(const char *word, const char *wanted, const char *file_name, const char *message) {
  if (std::strcmp(word, wanted) != 0)
    return;
  // Comes back only when the program could not be started.
  pc::execute_in_place(file_name);
  show_launch_error(message, continue_prompt);
}

} // namespace

uint16_t launch_game(uint16_t command) {
  const char *word = adapter_commands[command];
  try_program(word, "CGA", "kxcolor", "ERROR--> File KXCOLOR.EXE not found");
  try_program(word, "EGA1", "KXEGAHI.EXE", "ERROR--> File KXEGAHI.EXE not found");
  try_program(word, "EGA2", "kxegalo", "ERROR--> File KXEGALO.EXE not found");
  try_program(word, "HERC", "kxherc", "ERROR--> File KXHERC.EXE not found");
  if (std::strcmp(word, "EXIT") == 0) {
    clear_text_screen();
    block_cursor();
    pc::dos_exit(0);
  }
  return 0;
}

void show_launch_error(const char *message, const char *prompt) {
  Window *window = open_titled_window("[ ERROR ]", 5, 10, 74, 16, 0x4F, ' ', 1);
  // Text is centred on window column 34: the 35-character message starts at 34 - 17 = 17, the
  // 25-character prompt at 34 - 12 = 22.
  window_print_at(window, 34 - static_cast<int>(std::strlen(message)) / 2, 1, message);
  window_print_at(window, 34 - static_cast<int>(std::strlen(prompt)) / 2, 3, prompt);
  get_key();
  close_window(window);
}
