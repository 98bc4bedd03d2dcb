// The pop-up menu: a growing window with a highlighted bar moved by the
// arrow keys, hot keys, and handlers that may mark their item or close the
// menu.
#pragma once
#include <cstdint>

// A handler gets the item's argument; its result 1 marks the item, 2 removes
// the mark, 4 closes the menu, anything else changes nothing.
using MenuHandler = uint16_t (*)(uint16_t argument);

constexpr uint16_t kMenuItem = 0;
constexpr uint16_t kMenuSeparator = 1;
constexpr uint16_t kMenuEnd = 0xFF;

constexpr uint16_t kMarkItem = 1;
constexpr uint16_t kUnmarkItem = 2;
constexpr uint16_t kCloseMenu = 4;

constexpr uint16_t kMenuCentred = 1; // flag: centre the window horizontally

struct MenuItem {
  char text[64];       // its capital letter shows the hot key
  MenuHandler handler; // may be empty
  uint16_t hot_key;    // lower-case letter, 0 for none
  uint16_t argument;
  uint16_t kind; // kMenuItem, kMenuSeparator or kMenuEnd
};

// Runs until the exit key (0 for none) or a handler closes it; returns 0.
int run_menu(const char *title, int x, int y, uint8_t window_attribute, uint8_t selection_attribute,
             uint8_t title_attribute, uint16_t exit_key, uint16_t flags, const MenuItem *items);
int run_menu_at(int x, int y, uint8_t window_attribute, uint8_t selection_attribute,
                uint16_t exit_key, uint16_t flags, const MenuItem *items);
