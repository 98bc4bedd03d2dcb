// The 80x25 text screen: text memory chosen by the adapter, the cursor, and
// characters and strings written straight into text memory.
#pragma once
#include <cstdint>

constexpr int kLastColumn = 79;
constexpr int kLastRow = 24;

// 0xB800 (colour) or 0xB000 (monochrome), and the CRTC index port with it.
extern uint16_t text_segment;
extern uint16_t cursor_port;

void select_text_memory();
void clear_text_screen();
void set_text_cursor(int column, int row);
void get_text_cursor(int &column, int &row);
void block_cursor();
void hide_cursor();

// The *_at/put_char and write_string forms keep the attribute already in the
// cell; put_cell_at and the *_attr forms write one.
void put_char_at(uint8_t character, int column, int row);
void put_cell_at(uint8_t character, uint8_t attribute, int column, int row);
uint8_t attribute_at(int column, int row);
void put_char_advance(uint8_t character);
void write_string(const char *text);
void write_string_attr(uint8_t attribute, const char *text);
void write_at(int column, int row, const char *text);
void write_at_attr(int column, int row, uint8_t attribute, const char *text);
void write_centred(int row, const char *text);
