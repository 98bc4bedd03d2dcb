// The game program's main menu and the pages it opens.
#pragma once
#include <cstdint>

// The menu's handlers; each returns 0, so the menu stays open.
uint16_t play_game(uint16_t argument);
uint16_t show_introduction(uint16_t argument);
uint16_t exit_program(uint16_t argument); // returns only when the player stays

void draw_title_page();
void show_help();
