// What the window pays per shown frame, from a finished frame in the
// adapter to the window's pixels (the copy to the display itself excluded):
// the changed rows scanned out, turned into pixels and scaled to 1280x960.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/picture/canvas_frame.h"
#include "host/picture/font.h"
#include "host/picture/presenter.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

constexpr int kWindowW = 1280, kWindowH = 960;

const host::Font &font() {
  static host::Font font = [] {
    std::string error;
    return host::load_font(host::kDefaultFontPath, error).value_or(host::Font{});
  }();
  return font;
}

// A landscape line across the whole play area, moved every frame: every
// row from 90 to 330 changes, as when the jet flies.
void move_landscape(int frame) {
  for (int y = 90; y < 330; ++y) {
    uint32_t row = 0xA0000 + uint32_t(y) * 80;
    pc::video::write(row + uint32_t((y + frame - 1) % 80), 0);
    pc::video::write(row + uint32_t((y + frame) % 80), 0x81);
  }
}

enum class Scene { ega_moving, ega_still, text_cursor_blinking };

void BM_Present(benchmark::State &state, Scene scene) {
  pc::video::reset(scene == Scene::text_cursor_blinking ? pc::Adapter::colour_text
                                                        : pc::Adapter::ega);
  pc::video::set_mode(scene == Scene::text_cursor_blinking ? 3 : 0x10);
  std::vector<uint32_t> window(size_t(kWindowW) * kWindowH);
  host::Presenter presenter(font(), host::Phosphor::white);
  host::Presenter::Target target{window.data(), kWindowW, kWindowW, kWindowH};
  int frame = 0;
  presenter.present(target, true, true, true);
  for (auto _ : state) {
    ++frame;
    if (scene == Scene::ega_moving)
      move_landscape(frame);
    bool cursor = scene != Scene::text_cursor_blinking || frame % 2;
    benchmark::DoNotOptimize(presenter.present(target, true, cursor, false).size());
  }
}
BENCHMARK_CAPTURE(BM_Present, ega_moving, Scene::ega_moving)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Present, ega_still, Scene::ega_still)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Present, text_cursor_blinking, Scene::text_cursor_blinking)
    ->Unit(benchmark::kMicrosecond);

// What the page pays per frame before the browser's share: the changed rows
// scanned out, turned into pixels and into the canvas's RGBA bytes, and the
// rectangles to put (the browser then copies those and scales the canvas).
void BM_PagePicture(benchmark::State &state, Scene scene) {
  pc::video::reset(scene == Scene::text_cursor_blinking ? pc::Adapter::colour_text
                                                        : pc::Adapter::ega);
  pc::video::set_mode(scene == Scene::text_cursor_blinking ? 3 : 0x10);
  host::CanvasFrame frame(font(), host::Phosphor::white);
  int number = 0;
  frame.update(true, true);
  for (auto _ : state) {
    ++number;
    if (scene == Scene::ega_moving)
      move_landscape(number);
    bool cursor = scene != Scene::text_cursor_blinking || number % 2;
    benchmark::DoNotOptimize(frame.update(true, cursor));
  }
}
BENCHMARK_CAPTURE(BM_PagePicture, ega_moving, Scene::ega_moving)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PagePicture, ega_still, Scene::ega_still)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PagePicture, text_cursor_blinking, Scene::text_cursor_blinking)
    ->Unit(benchmark::kMicrosecond);

} // namespace
