// KXSTART: the title page and the menu of display adapters that starts the
// game program built for the chosen adapter in the launcher's place.
#pragma once
#include <cstdint>

// The program's entry; it never returns (it ends in "eXit" or by starting a
// game program).
int launcher_main();

// The menu items' argument: an index into this table of command words.
extern const char *const adapter_commands[5];
enum AdapterCommand : uint16_t {
  command_cga,
  command_ega1,
  command_ega2,
  command_herc,
  command_exit
};

// Starts the game program named by the command word; returns 0 when it
// could not be started or the word matched nothing.
uint16_t launch_game(uint16_t command);
void show_launch_error(const char *message, const char *prompt);
void show_launcher_help();
