/*
 * Draws a pop-up menu and runs it until it closes. run_menu sizes the window from its items, draws
 * the title, the items and the separators, then loops: it draws the bar on the selected item,
 * reads a key, and moves the bar, calls the item's handler or selects by hot key. A hot key only
 * selects its item; the next pass acts as if Enter had been pressed, so the item's handler runs at
 * once. The exit key, or a handler that returns kCloseMenu, closes the window and returns 0.
 * run_menu_at is the same menu with no title.
 */
#include "textui/menu.h"

#include <cstring>

#include "textui/input.h"
#include "textui/screen.h"
#include "textui/window.h"

namespace {

constexpr uint8_t kSeparatorLeft = 0xC3;
constexpr uint8_t kSeparatorLine = 0xC4;
constexpr uint8_t kSeparatorRight = 0xB4;
constexpr uint8_t kMark = 0x07;

// The item's text padded with spaces to the menu's width.
void draw_bar(const MenuItem &item, int width, int x, int row, uint8_t attribute) {
  // Bar width is the longest item text, so every bar covers the same columns and spaces fill past
  // shorter texts.
  char bar[64];
  std::memset(bar, ' ', sizeof bar);
  int length = static_cast<int>(std::strlen(item.text));
  std::memcpy(bar, item.text, static_cast<size_t>(length));
  bar[width] = '\0';
  write_at_attr(x, row, attribute, bar);
}

} // namespace

int run_menu(const char *title, int x, int y, uint8_t window_attribute, uint8_t selection_attribute,
             uint8_t title_attribute, uint16_t exit_key, uint16_t flags, const MenuItem *items) {
  // Separators are counted and measured like items, so their text also sets the width.
  int n = 0;
  int width = 0;
  while (items[n].kind != kMenuEnd) {
    int length = static_cast<int>(std::strlen(items[n].text));
    if (length > width)
      width = length;
    ++n;
  }
  // The window spans width + 4 columns, from x to x + width + 3; for width 20, x becomes 40 - 11 =
  // 29.
  if (flags & kMenuCentred)
    x = 40 - (width + 3) / 2;

  // Items take rows y + 1 to y + n, the mark column is x + 1 and the text starts at x + 2.
  Window *window = open_exploding_window(x, y, x + width + 3, y + n + 1, window_attribute, ' ');

  if (title != nullptr && title[0] != '\0') {
    char cut[64];
    int length = static_cast<int>(std::strlen(title));
    // A title wider than the window's inside is cut to the item width.
    if (length > width + 3) {
      std::memcpy(cut, title, static_cast<size_t>(width));
      cut[width] = '\0';
      title = cut;
      length = width;
    }
    // Centred over the window: with width 20 and a 6-character title, it starts at x + 1 + 11 - 3
    // = x + 9.
    write_at_attr(x + 1 + (width + 3) / 2 - length / 2, y, title_attribute, title);
  }

  for (int j = 0; j < n; ++j) {
    int row = y + 1 + j;
    if (items[j].kind == kMenuSeparator) {
      put_char_at(kSeparatorLeft, x, row);
      // Separators run over the full width, joining the window's sides at x and x + width + 3.
      for (int column = x + 1; column <= x + width + 2; ++column)
        put_char_at(kSeparatorLine, column, row);
      put_char_at(kSeparatorRight, x + width + 3, row);
    } else {
      write_at(x + 2, row, items[j].text);
    }
  }

  int selected = 0;
  hide_cursor();
  bool hot_key_chosen = false;
  for (;;) {
    draw_bar(items[selected], width, x + 2, y + 1 + selected, selection_attribute);
    // The key read on the previous pass matched a hot key, so this pass acts as Enter on the item
    // just selected.
    uint16_t key = hot_key_chosen ? kKeyEnter : get_key();
    hot_key_chosen = false;

    if (key == kKeyDown) {
      draw_bar(items[selected], width, x + 2, y + 1 + selected, window_attribute);
      // Moving wraps from the last item to the first; landing on a separator steps one further.
      selected = selected == n - 1 ? 0 : selected + 1;
      if (items[selected].kind == kMenuSeparator)
        selected = selected == n - 1 ? 0 : selected + 1;
    } else if (key == kKeyUp) {
      draw_bar(items[selected], width, x + 2, y + 1 + selected, window_attribute);
      selected = selected == 0 ? n - 1 : selected - 1;
      if (items[selected].kind == kMenuSeparator)
        selected = selected == 0 ? n - 1 : selected - 1;
    } else if (key == kKeyEnter) {
      const MenuItem &item = items[selected];
      if (item.handler != nullptr) {
        int row = y + 1 + selected;
        // Sets the attribute's high bit on the bar while the handler runs; the next pass redraws
        // it with the selection attribute.
        draw_bar(item, width, x + 2, row, static_cast<uint8_t>(window_attribute + 0x80));
        uint16_t result = item.handler(item.argument);
        if (result == kMarkItem) {
          // The mark goes in the column left of the text.
          put_cell_at(kMark, window_attribute, x + 1, row);
        } else if (result == kUnmarkItem) {
          put_cell_at(' ', window_attribute, x + 1, row);
        } else if (result == kCloseMenu) {
          close_window(window);
          return 0;
        }
      }
    } else {
      // Setting 0x20 lower-cases a capital, e.g. 'F' (0x46) gives 'f' (0x66), to match the
      // lower-case hot keys; a key with no character gives 0x20.
      uint16_t letter = (key & 0xFF) | 0x20;
      for (int j = 0; j < n; ++j) {
        if (items[j].hot_key == letter) {
          draw_bar(items[selected], width, x + 2, y + 1 + selected, window_attribute);
          selected = j;
          hot_key_chosen = true;
          break;
        }
      }
    }

    // Checked after the key has acted: an exit key that is also Enter, an arrow or a hot key does
    // its action first, though a hot key's handler would not run.
    if (exit_key != 0 && key == exit_key) {
      close_window(window);
      return 0;
    }
  }
}

int run_menu_at(int x, int y, uint8_t window_attribute, uint8_t selection_attribute,
                uint16_t exit_key, uint16_t flags, const MenuItem *items) {
  // With no title, the title attribute is never used; the selection attribute fills it.
  return run_menu(nullptr, x, y, window_attribute, selection_attribute, selection_attribute,
                  exit_key, flags, items);
}
