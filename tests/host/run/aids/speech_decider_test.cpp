// What speech says of a text screen: a new page whole (frames left out),
// the item a menu's bar moves to, the character a name grows by; and in
// graphics the game's screens and, on asking, the status.
#include <gtest/gtest.h>

#include <cstring>

#include "host/run/aids/speech_decider.h"

namespace {

constexpr uint8_t kNormal = 0x1F, kBar = 0x70;

struct Screen {
  pc::TextScreen text{};
  Screen() {
    for (uint16_t &cell : text.cells)
      cell = uint16_t(0xB0 | kNormal << 8); // shading
  }
  void write(int row, int column, const char *words, uint8_t colour = kNormal) {
    for (size_t i = 0; i < std::strlen(words); ++i)
      text.cells[row * 80 + column + int(i)] = uint16_t(uint8_t(words[i]) | colour << 8);
  }
  void colour_row(int row, int first, int end, uint8_t colour) {
    for (int column = first; column < end; ++column)
      text.cells[row * 80 + column] =
          uint16_t((text.cells[row * 80 + column] & 0xFF) | colour << 8);
  }
};

using Said = std::vector<std::string>;

TEST(SpeechDecider, APageThenAMenuMoveThenTyping) {
  host::SpeechDecider decider;
  Screen screen;
  screen.write(2, 10, "\xC9\xCD\xCD Kestrax \xCD\xCD\xBB");
  screen.write(5, 30, " Play game  ", kBar);
  screen.write(6, 30, " Introduction ");
  screen.write(7, 30, " Exit  now ");
  EXPECT_EQ(decider.text_screen(screen.text),
            (Said{"Kestrax", "Play game", "Introduction", "Exit now"}));
  EXPECT_EQ(decider.text_screen(screen.text), Said{});

  // The bar moves down: both rows change colour, the one it is on is said.
  screen.colour_row(5, 30, 42, kNormal);
  screen.colour_row(6, 30, 44, kBar);
  EXPECT_EQ(decider.text_screen(screen.text), Said{"Introduction"});

  screen.write(10, 20, "Your name: AB");
  EXPECT_EQ(decider.text_screen(screen.text), Said{"Your name: AB"});
  screen.write(10, 33, "C");
  EXPECT_EQ(decider.text_screen(screen.text), Said{"C"});

  // Asked again (the host's key), the page is said whole.
  decider.forget();
  EXPECT_EQ(decider.text_screen(screen.text).size(), 5u);
}

TEST(SpeechDecider, GraphicsScreensAndTheStatusFromTheReport) {
  host::SpeechDecider decider;
  std::string briefing =
      R"({"score":1200,"jets":4,"mission":2,"targets_left":3,"screen":"briefing"})";
  std::string playing =
      R"({"score":1450,"jets":4,"mission":2,"targets_left":2,"screen":"playing"})";
  EXPECT_EQ(decider.play_screen(briefing),
            Said{"Briefing, mission 2. 3 targets left. Press Enter to fly."});
  EXPECT_EQ(decider.play_screen(briefing), Said{});
  EXPECT_EQ(decider.play_screen(playing), Said{"Flying."});
  EXPECT_EQ(host::SpeechDecider::status(playing), "Score 1450. Jets 4. Mission 2. Targets left 2.");
  EXPECT_EQ(host::report_number(playing, "nothing", -1), -1);
}

} // namespace
