/*
 * Checks the text library's screen primitives on the machine TextMachine powers on. The adapter
 * chooses the text segment and the cursor port. The cursor is checked in BIOS data and in the
 * scanned-out picture, and writing, centring, character and line-reading calls are checked in text
 * memory. Keys are queued before each read, so a read with no key left throws KeysRanOut instead
 * of waiting.
 */
#include "text_machine.h"

namespace textui_test {
namespace {

class Screen : public TextMachine {};

TEST_F(Screen, TextMemoryAndCursorPortFollowTheAdapter) {
  struct Case {
    pc::Adapter adapter;
    uint16_t segment;
    uint16_t port;
  };
  for (const Case &c : {Case{pc::Adapter::colour_text, 0xB800, 0x3D4},
                        Case{pc::Adapter::hercules, 0xB000, 0x3B4}}) {
    power_on(c.adapter);
    EXPECT_EQ(text_segment, c.segment);
    EXPECT_EQ(cursor_port, c.port);
    set_text_cursor(17, 5);
    // The BIOS word holds the row in its high byte and the column in its low byte: column 17 and
    // row 5 give 0x0511.
    EXPECT_EQ(pc::peekw(0x40, 0x50), 0x0511);
    write_at(3, 7, "Hi");
    pc::Picture picture = pc::scan_out();
    ASSERT_EQ(picture.kind, pc::Picture::Kind::text);
    // write_at leaves the displayed cursor just past the text, 3 + 2 = 5 on row 7, so it also
    // reaches the cursor port.
    EXPECT_EQ(picture.text.cursor_column, 5);
    EXPECT_EQ(picture.text.cursor_row, 7);
    EXPECT_EQ(picture.text.cells[7 * 80 + 3] & 0xFF, 'H');
  }
}

TEST_F(Screen, ClearFillsWithGreySpacesAndHomesTheCursor) {
  fill_pattern();
  set_text_cursor(40, 12);
  clear_text_screen();
  // Each of the 2000 cells is a space in attribute 0x07.
  for (int offset = 0; offset < 4000; offset += 2)
    ASSERT_EQ(pc::peekw(text_segment, static_cast<uint16_t>(offset)), 0x0720) << offset;
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
}

TEST_F(Screen, WriteStringWrapsPastTheLastColumnAndKeepsAttributes) {
  fill_area(0, 0, 80, 25, 0x1E, '.');
  set_text_cursor(75, 3);
  // Writing past column 79 goes on at column 0 of the next row. Only characters are stored, so
  // 0x1E stays, and the cursor ends after 'g' at 2, 4.
  write_string("abcdefg");
  EXPECT_EQ(text_at(75, 3, 5), "abcde");
  EXPECT_EQ(text_at(0, 4, 3), "fg.");
  EXPECT_EQ(attr_at(79, 3), 0x1E);
  EXPECT_EQ(cursor(), std::make_pair(2, 4));

  // A newline goes to column 0 of the next row, not only down one.
  write_at(10, 8, "ab\ncd");
  EXPECT_EQ(text_at(10, 8, 3), "ab.");
  EXPECT_EQ(text_at(0, 9, 3), "cd.");
  EXPECT_EQ(cursor(), std::make_pair(2, 9));

  // Only the written cells take 0x4F, the wrapped 'z' included; the next cell keeps 0x1E.
  write_at_attr(78, 20, 0x4F, "xyz");
  EXPECT_EQ(text_at(78, 20, 2), "xy");
  EXPECT_EQ(char_at(0, 21), 'z');
  EXPECT_EQ(attr_at(78, 20), 0x4F);
  EXPECT_EQ(attr_at(0, 21), 0x4F);
  EXPECT_EQ(attr_at(1, 21), 0x1E);
}

TEST_F(Screen, CentredAndAdvancingCharacters) {
  // The start is 40 minus half the length, rounded down: 40 - 2 = 38 for both five and four
  // characters.
  write_centred(5, "12345");
  EXPECT_EQ(text_at(38, 5, 5), "12345");
  write_centred(6, "1234");
  EXPECT_EQ(text_at(38, 6, 4), "1234");

  put_cell_at('q', 0x2E, 5, 10);
  set_text_cursor(5, 10);
  // put_char_advance keeps the attribute already in the cell, 0x2E from put_cell_at.
  put_char_advance('w');
  EXPECT_EQ(char_at(5, 10), 'w');
  EXPECT_EQ(attr_at(5, 10), 0x2E);
  // Character 8 moves the cursor back from 6 to 5 and leaves 'w' in place.
  put_char_advance(8);
  EXPECT_EQ(cursor(), std::make_pair(5, 10));
  EXPECT_EQ(char_at(5, 10), 'w');
}

TEST_F(Screen, GetKeySplitsTheKeyWord) {
  keys({0x1E61, 0x4800, 0x1C0D, 0x3B00});
  // A word with a non-zero low byte returns that character; 0x3B00, with a zero low byte, comes
  // back whole.
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(get_key(), kKeyUp);
  EXPECT_EQ(get_key(), kKeyEnter);
  EXPECT_EQ(get_key(), 0x3B00);
  EXPECT_THROW(get_key(), KeysRanOut);
}

TEST_F(Screen, ReadLineKeys) {
  struct Case {
    const char *typed; // \b backspace, \x1b Esc, ends with Enter unless Esc
    int maximum;
    const char *result;
    const char *echo;
  };
  const Case cases[] = {
      {"hello\r", 10, "hello", "hello     "},
      {"abcdefghijk\r", 10, "abcdefghij", "abcdefghij"},
      {"\b\bab\bc\r", 10, "ac", "ac        "},
      {"abc\x1b", 10, "\x1b", "abc       "},
      {"\r", 10, "", "          "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    clear_text_screen();
    set_text_cursor(20, 12);
    type(c.typed);
    char buffer[11];
    // read_line returns its buffer. It keeps at most `maximum` characters, so the eleventh letter
    // is dropped; after Esc the buffer holds just Esc while the typed text stays on screen.
    EXPECT_EQ(read_line(buffer, c.maximum), buffer);
    EXPECT_STREQ(buffer, c.result);
    EXPECT_EQ(text_at(20, 12, 10), c.echo);
    // Backspaces with nothing typed never move the echo left of column 20.
    EXPECT_EQ(char_at(19, 12), ' ');
  }
}

TEST_F(Screen, ReadLineIgnoresKeysWithoutACharacter) {
  struct Case {
    std::initializer_list<uint16_t> words; // BIOS key words, Enter last
    const char *result;
    const char *echo;
  };
  // Left, Right, Up, F1, Ctrl+2 (a NUL character) among letters.
  const Case cases[] = {
      {{0x4B00, 0x3042, 0x186F, 0x3062, 0x1C0D}, "Bob", "Bob   "},
      {{0x3042, 0x186F, 0x4B00, 0x3062, 0x1C0D}, "Bob", "Bob   "},
      {{0x4D00, 0x4800, 0x3B00, 0x0300, 0x1C0D}, "", "      "},
      {{0x3042, 0x4B00, 0x0E08, 0x186F, 0x1C0D}, "o", "o     "},
      {{0x3042, 0x4B00, 0x011B}, "\x1b", "B     "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.result);
    clear_text_screen();
    set_text_cursor(20, 12);
    keys(c.words);
    char buffer[4];
    // A maximum of 3 needs a buffer of 4 for the terminator; in these cases Left does not move
    // within the line, so the later backspace still removes the B.
    read_line(buffer, 3);
    EXPECT_STREQ(buffer, c.result);
    EXPECT_EQ(text_at(20, 12, 6), c.echo);
  }
}

TEST_F(Screen, ReadLineBackspaceAtEmptyLeavesTheCursor) {
  set_text_cursor(20, 12);
  type("\b\r");
  char buffer[4];
  read_line(buffer, 3);
  // A backspace with nothing typed leaves the cursor where it was.
  EXPECT_EQ(cursor(), std::make_pair(20, 12));
}

} // namespace
} // namespace textui_test
