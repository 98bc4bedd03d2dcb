// A powered-on machine for the text library: keys go into the BIOS buffer
// beforehand, and a read with none left fails the test instead of hanging.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/pc.h"
#include "textui/textui.h"

namespace textui_test {

struct KeysRanOut {};

class TestHost : public pc::Host {
public:
  pc::Time idle_until(pc::Time until) override { return until; }
  // By default a read with no key left ends the test's call with KeysRanOut.
  void waiting_for_key() override {
    if (!on_keys_out)
      throw KeysRanOut{};
    auto action = std::move(on_keys_out);
    on_keys_out = nullptr;
    action();
  }
  std::function<void()> on_keys_out;
};

inline void keys(std::initializer_list<uint16_t> words) {
  for (uint16_t word : words)
    ASSERT_TRUE(pc::key_arrive(word));
}
inline void type(const char *text) {
  for (; *text; ++text)
    ASSERT_TRUE(pc::key_arrive(static_cast<uint8_t>(*text)));
}

inline uint8_t char_at(int column, int row) {
  return pc::peek(text_segment, static_cast<uint16_t>(row * 160 + column * 2));
}
inline uint8_t attr_at(int column, int row) {
  return pc::peek(text_segment, static_cast<uint16_t>(row * 160 + column * 2 + 1));
}
// The characters of one row from `column`, `length` of them.
inline std::string text_at(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(char_at(column + i, row));
  return text;
}
// All 2000 cells, characters and attributes.
inline std::string screen() {
  std::string cells;
  for (int offset = 0; offset < 4000; ++offset)
    cells += static_cast<char>(pc::peek(text_segment, static_cast<uint16_t>(offset)));
  return cells;
}
// Every cell different, so that a restore in the wrong place shows.
inline void fill_pattern() {
  for (int offset = 0; offset < 4000; ++offset)
    pc::poke(text_segment, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 7 + 3));
}
inline std::pair<int, int> cursor() {
  int column, row;
  get_text_cursor(column, row);
  return {column, row};
}

class TextMachine : public ::testing::Test {
protected:
  void power_on(pc::Adapter adapter = pc::Adapter::colour_text) {
    pc::MachineConfig config;
    config.adapter = adapter;
    config.fm_card = false;
    config.fm_output = false;
    pc::power_on(config, &host_);
    select_text_memory();
    clear_text_screen();
  }
  void SetUp() override { power_on(); }

  TestHost host_;
};

} // namespace textui_test
