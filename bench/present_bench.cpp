// What the window pays per shown frame, from a finished frame in the
// adapter to the window's pixels (the copy to the display itself excluded):
// scan-out, the picture's changes, scaling to 1280x960.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/font.h"
#include "host/render.h"
#include "host/scaler.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

constexpr int kWindowW = 1280, kWindowH = 960;

bool same_picture(const pc::Picture &a, const pc::Picture &b) {
  if (a.kind != b.kind)
    return false;
  if (a.kind == pc::Picture::Kind::text) {
    const pc::TextScreen &s = a.text, &t = b.text;
    return std::equal(std::begin(s.cells), std::end(s.cells), std::begin(t.cells)) &&
           s.cursor_column == t.cursor_column && s.cursor_row == t.cursor_row &&
           s.cursor_visible == t.cursor_visible;
  }
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The window's path before it learnt changes from the adapter.
class OldPresenter {
public:
  explicit OldPresenter(const host::Font &font) : font_(font) {}
  void present(bool cursor, uint32_t *target, int pitch) {
    pc::Picture picture = pc::scan_out();
    if (have_ && same_picture(picture, last_) && cursor == shown_cursor_)
      return;
    host::render(picture, font_, {host::Phosphor::white, true, cursor}, image_);
    last_ = std::move(picture);
    have_ = true;
    shown_cursor_ = cursor;
    host::Rect rect = host::changed_rect(shown_, image_);
    std::swap(shown_, image_);
    if (!scaler_.matches(shown_.width, shown_.height, kWindowW, kWindowH)) {
      scaler_.configure(shown_.width, shown_.height, kWindowW, kWindowH);
      area_.assign(size_t(kWindowW) * kWindowH, 0);
    }
    host::Rect region = scaler_.target_of(rect);
    if (region.empty())
      return;
    scaler_.scale(shown_, region, area_.data(), kWindowW);
    SDL_ConvertPixels(region.w, region.h, SDL_PIXELFORMAT_RGB888,
                      &area_[size_t(region.y) * kWindowW + region.x], kWindowW * 4,
                      SDL_PIXELFORMAT_RGB888, target + size_t(region.y) * pitch + region.x,
                      pitch * 4);
  }

private:
  const host::Font &font_;
  host::Scaler scaler_;
  std::vector<uint32_t> area_;
  pc::Picture last_;
  bool have_ = false, shown_cursor_ = true;
  host::Image image_, shown_;
};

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
  OldPresenter presenter(font());
  int frame = 0;
  presenter.present(true, window.data(), kWindowW);
  for (auto _ : state) {
    ++frame;
    if (scene == Scene::ega_moving)
      move_landscape(frame);
    presenter.present(scene != Scene::text_cursor_blinking || frame % 2, window.data(), kWindowW);
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK_CAPTURE(BM_Present, ega_moving, Scene::ega_moving)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Present, ega_still, Scene::ega_still)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Present, text_cursor_blinking, Scene::text_cursor_blinking)
    ->Unit(benchmark::kMicrosecond);

} // namespace
