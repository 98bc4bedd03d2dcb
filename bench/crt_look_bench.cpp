// The crt look's pass per frame: the whole picture of each monitor drawn
// into the size the window gives it (a full redraw, as after a resize),
// and the window's share while a 200-line game flies, sharp beside crt.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/picture/look_scaler.h"
#include "host/picture/presenter.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

host::Image noise(int width, int height, bool monochrome) {
  host::Image image{width, height, std::vector<uint32_t>(size_t(width) * height), monochrome};
  std::mt19937 random(1);
  for (uint32_t &pixel : image.pixels)
    pixel = monochrome ? (random() & 1 ? 0xFFB000 : 0) : random() & 0xFFFFFF;
  return image;
}

// A whole frame: width x height of the picture into area_w x area_h.
void BM_CrtLookFrame(benchmark::State &state, int width, int height, bool monochrome, int area_w,
                     int area_h) {
  host::Image image = noise(width, height, monochrome);
  std::vector<uint32_t> target(size_t(area_w) * area_h);
  host::LookScaler scaler(host::Look::crt);
  std::vector<host::Rect> drawn;
  for (auto _ : state) {
    drawn.clear();
    scaler.draw(image, nullptr, area_w, area_h, target.data(), area_w, drawn);
    benchmark::DoNotOptimize(target.data());
  }
  state.SetLabel(scaler.crt() ? "crt" : "sharp (too few rows per line)");
}
BENCHMARK_CAPTURE(BM_CrtLookFrame, ega200_1066x800, 640, 200, false, 1066, 800)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CrtLookFrame, cga_1066x800, 320, 200, false, 1066, 800)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CrtLookFrame, ega350_1866x1400, 640, 350, false, 1866, 1400)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CrtLookFrame, hercules_1856x1392, 720, 348, true, 1856, 1392)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CrtLookFrame, text_1600x1200, 720, 400, false, 1600, 1200)
    ->Unit(benchmark::kMicrosecond);

// The window in play at its default size, 1280x960: a landscape line moved
// every frame on the 640x200 EGA, so rows 50 to 190 change.
void BM_PresentLook(benchmark::State &state, host::Look look) {
  pc::video::reset(pc::Adapter::ega);
  pc::video::set_mode(0x0E);
  std::vector<uint32_t> window(size_t(1280) * 960);
  host::Font font; // no text is shown
  host::Presenter presenter(font, host::Phosphor::white, look);
  host::Presenter::Target target{window.data(), 1280, 1280, 960};
  presenter.present(target, true, true, true);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int y = 50; y < 190; ++y) {
      uint32_t row = 0xA0000 + uint32_t(y) * 80;
      pc::video::write(row + uint32_t((y + frame - 1) % 80), 0);
      pc::video::write(row + uint32_t((y + frame) % 80), 0x81);
    }
    benchmark::DoNotOptimize(presenter.present(target, true, true, false).size());
  }
}
BENCHMARK_CAPTURE(BM_PresentLook, ega200_sharp, host::Look::sharp)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PresentLook, ega200_crt, host::Look::crt)->Unit(benchmark::kMicrosecond);

} // namespace
