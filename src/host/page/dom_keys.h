// The page's keyboard: KeyboardEvent.code (the physical key position) as
// the XT scan code the window uses for the same key.
#pragma once
#include <cstdint>
#include <string_view>

namespace host {

// The XT (set 1) scan code, 0xE0xx for the enhanced keyboard's grey keys;
// 0 for keys the PC keyboard does not have.
uint16_t xt_scan_code_of_dom_code(std::string_view code);

} // namespace host
