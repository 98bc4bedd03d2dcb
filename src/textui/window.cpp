#include "textui/window.h"

#include <cstring>
#include <new>

#include "pc/pc.h"
#include "textui/screen.h"

void draw_frame(int left, int top, int right, int bottom, uint8_t attribute) {
  for (int column = left + 1; column <= right - 1; ++column) {
    put_cell_at(kFrameHorizontal, attribute, column, top);
    put_cell_at(kFrameHorizontal, attribute, column, bottom);
  }
  int row = top + 1;
  do {
    put_cell_at(kFrameVertical, attribute, left, row);
    put_cell_at(kFrameVertical, attribute, right, row);
    ++row;
  } while (row < bottom);
  put_cell_at(kFrameTopLeft, attribute, left, top);
  put_cell_at(kFrameBottomLeft, attribute, left, bottom);
  put_cell_at(kFrameBottomRight, attribute, right, bottom);
  put_cell_at(kFrameTopRight, attribute, right, top);
}

void fill_area(int column, int row, int width, int height, uint8_t attribute, uint8_t character) {
  set_text_cursor(column, row);
  for (int y = row; y < row + height; ++y)
    for (int x = column; x < column + width; ++x)
      put_cell_at(character, attribute, x, y);
}

void draw_panel(int left, int top, int right, int bottom, uint8_t attribute, uint8_t character) {
  draw_frame(left, top, right, bottom, attribute);
  fill_area(left + 1, top + 1, right - left - 1, bottom - top - 1, attribute, character);
}

namespace {

uint16_t cell_offset(int column, int row) {
  return static_cast<uint16_t>(row * 160 + column * 2);
}

// Running out of heap for a saved screen area cannot be absorbed: a window
// whose screen cannot come back would leave the screen wrong for good. The
// program ends instead of writing through a null record.
[[noreturn]] void out_of_memory() {
  clear_text_screen();
  write_string("Not enough memory\n");
  block_cursor();
  pc::dos_exit(1);
}

// The program may end while windows are open (from a menu's handler); their
// records stay the program's until it ends, as under DOS, so they are kept
// listed here rather than lost.
Window *open_windows = nullptr;

} // namespace

Window *save_area(int left, int top, int right, int bottom) {
  int width = right - left;
  int height = bottom - top;
  Window *window = new (std::nothrow) Window;
  if (window == nullptr)
    out_of_memory();
  window->cells = new (std::nothrow) uint16_t[(width + 1) * (height + 1)];
  if (window->cells == nullptr)
    out_of_memory();
  window->width = static_cast<int16_t>(width);
  window->height = static_cast<int16_t>(height);
  window->left = static_cast<int16_t>(left);
  window->top = static_cast<int16_t>(top);
  window->text_column = static_cast<int16_t>(left + 1);
  window->text_row = static_cast<int16_t>(top + 1);
  window->below = open_windows;
  open_windows = window;
  uint16_t *cell = window->cells;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      *cell++ = pc::peekw(text_segment, cell_offset(column, row));
  return window;
}

void close_window(Window *window) {
  const uint16_t *cell = window->cells;
  for (int row = window->top; row <= window->top + window->height; ++row)
    for (int column = window->left; column <= window->left + window->width; ++column)
      pc::pokew(text_segment, cell_offset(column, row), *cell++);
  for (Window **link = &open_windows; *link != nullptr; link = &(*link)->below)
    if (*link == window) {
      *link = window->below;
      break;
    }
  delete[] window->cells;
  delete window;
}

Window *open_window(int left, int top, int right, int bottom, uint8_t attribute,
                    uint8_t character) {
  Window *window = save_area(left, top, right, bottom);
  draw_panel(left, top, right, bottom, attribute, character);
  return window;
}

Window *open_exploding_window(int left, int top, int right, int bottom, uint8_t attribute,
                              uint8_t character) {
  Window *window = save_area(left, top, right, bottom);
  int w = right - left;
  int h = bottom - top;
  // The edges are kept scaled so that the shorter dimension grows by a
  // fraction of a cell per step and both reach the full size together.
  int steps, sx, sy;
  if (w > h) {
    steps = w / 2;
    sx = 1;
    sy = w / h;
  } else {
    steps = h / 2;
    sx = h / w;
    sy = 1;
  }
  int l = (left + w / 2 - 1) * sx;
  int r = (right - w / 2 + 1) * sx;
  int t = (top + h / 2 - 1) * sy;
  int b = (bottom - h / 2 + 1) * sy;
  auto clamp = [&] {
    if (l / sx < left)
      l = left * sx;
    if (r / sx > right)
      r = right * sx;
    if (t / sy < top)
      t = top * sy;
    if (b / sy > bottom)
      b = bottom * sy;
  };
  // A window one row high would start a row above and below itself, outside
  // what was saved: the first panel is held inside the rectangle as well.
  clamp();
  for (int step = 0; step < steps; ++step) {
    draw_panel(l / sx, t / sy, r / sx, b / sy, attribute, character);
    --l;
    ++r;
    --t;
    ++b;
    clamp();
  }
  return window;
}

Window *open_titled_window(const char *title, int left, int top, int right, int bottom,
                           uint8_t attribute, uint8_t character, int style) {
  Window *window = style == 0
                       ? open_window(left, top, right, bottom, attribute, character)
                       : open_exploding_window(left, top, right, bottom, attribute, character);
  write_at(left + 1 + window->width / 2 - static_cast<int>(std::strlen(title)) / 2, top, title);
  return window;
}

void window_print_at(Window *window, int column, int row, const char *text) {
  window->text_column = static_cast<int16_t>(window->left + column + 1);
  window->text_row = static_cast<int16_t>(window->top + row + 1);
  window_print(window, text);
}

void window_print(Window *window, const char *text) {
  set_text_cursor(window->text_column, window->text_row);
  print_in_area(text, window->left + 1, window->top + 1, window->left + window->width,
                window->top + window->height);
  int column, row;
  get_text_cursor(column, row);
  window->text_column = static_cast<int16_t>(column);
  window->text_row = static_cast<int16_t>(row);
}

void print_in_area(const char *text, int l, int t, int r, int b) {
  int column, row;
  get_text_cursor(column, row);
  for (; *text != '\0'; ++text) {
    uint8_t character = static_cast<uint8_t>(*text);
    if (character == '\n') {
      ++row;
      column = l;
    } else if (character == '\r') {
      column = l;
    } else if (character == 8) {
      --column;
    } else {
      put_char_at(character, column, row);
      if (++column == r) {
        ++row;
        column = l;
      }
    }
    if (row == b) {
      // The bottom border's attribute is the frame's: new lines match it.
      pc::bios_scroll_up(1, attribute_at(column, row), static_cast<uint8_t>(l),
                         static_cast<uint8_t>(t), static_cast<uint8_t>(r - 1),
                         static_cast<uint8_t>(b - 1));
      column = l;
      row = b - 1;
    }
  }
  set_text_cursor(column, row);
}
