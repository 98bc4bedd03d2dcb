// The code page 437 font, loaded once for the tests that draw text.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "host/picture/font.h"

namespace test_font {

inline const host::Font &font() {
  static host::Font loaded = [] {
    std::string error;
    auto f = host::load_font(host::kDefaultFontPath, error);
    EXPECT_TRUE(f) << error;
    return f ? *f : host::Font{};
  }();
  return loaded;
}

} // namespace test_font
