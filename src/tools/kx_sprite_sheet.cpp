// kx_sprite_sheet OUTDIR: draws every sprite and glyph of the game on each
// adapter's screen, as the game would, and saves the pictures as PNG files
// (sprites_ega_hi.png, and _2, _3 ... when one screen does not hold them all).
#include <cstdio>
#include <iterator>
#include <string>

#include "display/build.h"
#include "display/sprite_sheet.h"
#include "host/picture/png.h"
#include "pc/machine.h"
#include "tools/sprite_list.h"

namespace {

// Nothing to wait for: the clock simply jumps.
class HeadlessHost : public pc::Host {
public:
  pc::Time idle_until(pc::Time until) override { return until; }
};

struct SheetTarget {
  const char *name;
  DisplayAdapter build;
  pc::Adapter adapter;
};

constexpr SheetTarget kTargets[] = {
    {"ega_hi", DisplayAdapter::ega_hi, pc::Adapter::ega},
    {"ega_lo", DisplayAdapter::ega_lo, pc::Adapter::ega},
    {"hercules", DisplayAdapter::hercules, pc::Adapter::hercules},
    {"cga", DisplayAdapter::cga, pc::Adapter::cga},
};

bool write_sheets(const std::string &outdir, const SheetTarget &target) {
  HeadlessHost host;
  pc::MachineConfig config;
  config.adapter = target.adapter;
  config.fm_card = false;
  pc::power_on(config, &host);
  select_build(target.build);
  SheetPosition position;
  int page = 1;
  for (bool done = false; !done; ++page) {
    done = draw_sprite_sheet_page(kSpriteList, static_cast<int>(std::size(kSpriteList)), position);
    pc::Picture picture = pc::scan_out();
    std::string path = outdir + "/sprites_" + target.name;
    if (page > 1) {
      path += '_';
      path += std::to_string(page);
    }
    path += ".png";
    if (!host::write_png(path, picture.width, picture.height, picture.pixels.data())) {
      std::fprintf(stderr, "kx_sprite_sheet: cannot write %s\n", path.c_str());
      return false;
    }
    std::printf("%s\n", path.c_str());
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kx_sprite_sheet OUTDIR\n");
    return 2;
  }
  for (const SheetTarget &target : kTargets)
    if (!write_sheets(argv[1], target))
      return 1;
  return 0;
}
