/*
 * Checks the window layer of the text library: frames, filled panels, windows that save and
 * restore what they cover, exploding and titled windows, and printing with a window's own text
 * cursor. fill_pattern gives every cell a distinct value, so whole-screen snapshots prove that
 * each close puts back exactly what its open covered. Closes run in the reverse order of the
 * opens. The exploding test also reads virtual time and counts its steps from the cursor port
 * writes.
 */
#include "text_machine.h"

namespace textui_test {
namespace {

class Windows : public TextMachine {};

TEST_F(Windows, FrameCharactersAndCornersLast) {
  fill_pattern();
  uint16_t inside = pc::peekw(text_segment, 2 * 160 + 3 * 2);
  // draw_frame draws only the border in the given attribute; the sampled inside cell keeps its
  // patterned word.
  draw_frame(2, 1, 6, 4, 0x4F);
  EXPECT_EQ(text_at(2, 1, 5), "\xD5\xCD\xCD\xCD\xB8");
  EXPECT_EQ(char_at(2, 2), 0xB3);
  EXPECT_EQ(char_at(6, 3), 0xB3);
  EXPECT_EQ(text_at(2, 4, 5), "\xD4\xCD\xCD\xCD\xBE");
  for (int column = 2; column <= 6; ++column)
    EXPECT_EQ(attr_at(column, 4), 0x4F);
  EXPECT_EQ(pc::peekw(text_segment, 2 * 160 + 3 * 2), inside);

  // Two rows: the side edges drawn once on the bottom row give way to the corners.
  draw_frame(10, 10, 12, 11, 0x07);
  EXPECT_EQ(text_at(10, 10, 3), "\xD5\xCD\xB8");
  EXPECT_EQ(text_at(10, 11, 3), "\xD4\xCD\xBE");
}

TEST_F(Windows, PanelFillsTheInside) {
  fill_pattern();
  std::string before = screen();
  // The inside, columns 3..5 and rows 2..3, takes the fill character in the same attribute as the
  // border.
  draw_panel(2, 1, 6, 4, 0x2E, 0xB0);
  for (int row = 2; row <= 3; ++row)
    for (int column = 3; column <= 5; ++column) {
      EXPECT_EQ(char_at(column, row), 0xB0);
      EXPECT_EQ(attr_at(column, row), 0x2E);
    }
  // Nothing outside the rectangle changed.
  std::string after = screen();
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      if (column < 2 || column > 6 || row < 1 || row > 4) {
        ASSERT_EQ(after.substr(row * 160 + column * 2, 2), before.substr(row * 160 + column * 2, 2))
            << column << "," << row;
      }
}

TEST_F(Windows, NestedWindowsRestoreExactly) {
  fill_pattern();
  std::string original = screen();
  // The windows overlap and close last first; each close must give back the snapshot taken just
  // before that window opened.
  Window *a = open_exploding_window(0, 11, 79, 21, 0x2E, ' ');
  std::string with_a = screen();
  Window *b = open_window(5, 5, 40, 15, 0x4F, 0xB0);
  std::string with_b = screen();
  Window *c = open_titled_window("[ C ]", 30, 0, 60, 24, 0x1F, ' ', 1);
  // The titled window covers part of b, so the screen must change.
  EXPECT_NE(screen(), with_b);
  close_window(c);
  EXPECT_EQ(screen(), with_b);
  close_window(b);
  EXPECT_EQ(screen(), with_a);
  close_window(a);
  EXPECT_EQ(screen(), original);
}

// The exploding window ends as the plain window does; each step fills one
// panel and every fill places the cursor (four CRTC port writes), so the
// virtual time spent counts the steps where the text memory costs no time.
TEST_F(Windows, ExplodingWindowStepsAndFinalPanel) {
  // Reuses the current configuration, so only the wait states change.
  pc::MachineConfig config = pc::config();
  config.video_wait_states = false;
  pc::power_on(config, &host_);
  select_text_memory();
  struct Case {
    int left, top, right, bottom, steps;
  };
  // In every case the step count is the larger of (width - 1) / 2 and (height - 1) / 2, rounded
  // down: 11 columns by 21 rows gives max(5, 10) = 10.
  const Case cases[] = {
      {0, 11, 79, 21, 39},  {30, 2, 40, 22, 10}, {5, 10, 74, 16, 34},
      {25, 13, 56, 20, 15}, {0, 0, 79, 24, 39},  {10, 10, 13, 11, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    fill_pattern();
    std::string original = screen();
    Window *plain = open_window(c.left, c.top, c.right, c.bottom, 0x1E, 0xB1);
    std::string expected = screen();
    close_window(plain);
    ASSERT_EQ(screen(), original);

    pc::Time start = pc::now();
    Window *exploding = open_exploding_window(c.left, c.top, c.right, c.bottom, 0x1E, 0xB1);
    pc::Time spent = pc::now() - start;
    // The exploding window ends on exactly the plain window's picture.
    EXPECT_EQ(screen(), expected);
    // A whole number of four-write groups, so no other port time was spent.
    EXPECT_EQ(spent % (4 * pc::kPortAccessCost), 0u);
    EXPECT_EQ(spent / (4 * pc::kPortAccessCost), static_cast<pc::Time>(c.steps));
    close_window(exploding);
    EXPECT_EQ(screen(), original);
  }
}

TEST_F(Windows, TitledWindowCentresItsTitleOnTheTopBorder) {
  for (int style : {0, 1}) {
    clear_text_screen();
    Window *window = open_titled_window("[ ERROR ]", 5, 10, 74, 16, 0x4F, ' ', style);
    // For both styles the nine-character title fills columns 36..44 with border on each side, in
    // the window attribute.
    EXPECT_EQ(text_at(35, 10, 11), "\xCD[ ERROR ]\xCD");
    EXPECT_EQ(attr_at(36, 10), 0x4F);
    close_window(window);
  }
}

TEST_F(Windows, PrintingMovesTheWindowsTextCursor) {
  Window *window = open_window(10, 5, 20, 9, 0x4F, ' ');
  // Positions count inside the frame, so 2, 1 is column 13, row 7. The newline goes to the
  // inside's first column on the next row, and the carriage return goes back to that column, so X
  // replaces c.
  window_print_at(window, 2, 1, "ab\ncd\rX");
  EXPECT_EQ(text_at(11, 7, 4), "  ab");
  EXPECT_EQ(text_at(11, 8, 2), "Xd");
  // The window's cursor fields hold screen coordinates, not ones inside the frame.
  EXPECT_EQ(window->text_column, 12);
  EXPECT_EQ(window->text_row, 8);
  window_print(window, "\bZ");
  EXPECT_EQ(text_at(11, 8, 2), "Zd");
  // The hardware cursor follows the window's cursor.
  EXPECT_EQ(cursor(), std::make_pair(12, 8));
  close_window(window);
}

TEST_F(Windows, PrintingPastTheLastRowScrollsTheInside) {
  draw_frame(10, 5, 20, 8, 0x4F);
  fill_area(11, 6, 9, 2, 0x1E, '.');
  // save_area makes a window of the frame already drawn; its inside is columns 11..19 on rows
  // 6..7, nine by two.
  Window *window = save_area(10, 5, 20, 8);
  // Twenty-six letters fill three rows of nine, so the inside scrolls once and keeps the last two
  // rows.
  window_print(window, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(text_at(10, 6, 11), "\xB3jklmnopqr\xB3");
  EXPECT_EQ(text_at(10, 7, 11), "\xB3stuvwxyz \xB3");
  EXPECT_EQ(attr_at(11, 6), 0x1E);
  EXPECT_EQ(attr_at(19, 7), 0x4F); // the line scrolled in takes the frame's attribute
  EXPECT_EQ(text_at(10, 8, 3), "\xD4\xCD\xCD");
  EXPECT_EQ(text_at(10, 5, 3), "\xD5\xCD\xCD");
  EXPECT_EQ(cursor(), std::make_pair(19, 7));
  // A line feed on the last row scrolls too.
  window_print(window, "\n!");
  // The newline on the last row scrolls up and '!' starts the fresh row.
  EXPECT_EQ(text_at(11, 6, 9), "stuvwxyz ");
  EXPECT_EQ(text_at(11, 7, 9), "!        ");
  close_window(window);
}

} // namespace
} // namespace textui_test
