// Frames, panels and windows that save the screen under them. Windows nest:
// close them in the reverse order of opening.
#pragma once
#include <cstdint>

struct Window {
  int16_t width;  // right column - left column
  int16_t height; // bottom row - top row
  int16_t left;
  int16_t top;
  int16_t text_column; // where window_print goes on (absolute)
  int16_t text_row;
  uint16_t *cells; // (width + 1) x (height + 1) character/attribute words
  Window *below;   // the window opened before it, while both are open
};

// Frame edges and corners, code page 437.
constexpr uint8_t kFrameHorizontal = 0xCD;
constexpr uint8_t kFrameVertical = 0xB3;
constexpr uint8_t kFrameTopLeft = 0xD5;
constexpr uint8_t kFrameTopRight = 0xB8;
constexpr uint8_t kFrameBottomLeft = 0xD4;
constexpr uint8_t kFrameBottomRight = 0xBE;

void draw_frame(int left, int top, int right, int bottom, uint8_t attribute);
void fill_area(int column, int row, int width, int height, uint8_t attribute, uint8_t character);
void draw_panel(int left, int top, int right, int bottom, uint8_t attribute, uint8_t character);

Window *save_area(int left, int top, int right, int bottom);
void close_window(Window *window);
Window *open_window(int left, int top, int right, int bottom, uint8_t attribute, uint8_t character);
Window *open_exploding_window(int left, int top, int right, int bottom, uint8_t attribute,
                              uint8_t character);

// style 0: open_window; style 1: open_exploding_window. The title is
// centred on the top border.
Window *open_titled_window(const char *title, int left, int top, int right, int bottom,
                           uint8_t attribute, uint8_t character, int style);
void window_print_at(Window *window, int column, int row, const char *text);
void window_print(Window *window, const char *text);
// Prints from the screen cursor in columns l..r-1 and rows t..b-1,
// scrolling the area up when the text runs past its last row.
void print_in_area(const char *text, int l, int t, int r, int b);
