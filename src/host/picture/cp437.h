// Code page 437 as Unicode, for the text dumps of the screen.
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

// `c` (below U+10000, as every glyph is) appended as UTF-8.
void append_utf8(std::string &out, char32_t c);

// The character the glyph shows; 0x00 (blank) becomes a space.
char32_t cp437_to_unicode(uint8_t code);

// The 80x25 characters as 25 lines of UTF-8, each ended by '\n', trailing
// spaces kept.
std::string text_dump(const pc::TextScreen &screen);

} // namespace host
