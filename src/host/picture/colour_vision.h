// The picture for a player who tells colours apart differently: each colour
// is moved so that the colours the adapters show stay apart for that
// vision (protan: weak red, deutan: weak green, tritan: weak blue, mono: no
// colour at all). Only what is shown changes: captures keep the adapter's
// own colours.
#pragma once
#include <cstdint>
#include <string>

namespace host {

enum class Vision { normal, protan, deutan, tritan, mono };

// "protan" and so on; false for a name that is none.
bool vision_of_name(const std::string &name, Vision &vision);
const char *vision_name(Vision vision);

// The colour shown for 0xRRGGBB.
uint32_t shown_colour(Vision vision, uint32_t rgb);

// The colour as a player of that vision sees it (a simulation, for tests
// and for checking the pictures).
uint32_t seen_colour(Vision vision, uint32_t rgb);

} // namespace host
