// The video's picture path (--video), per video frame at the default size:
// a new picture of the game scaled the window's sharp way and converted to
// the codec's pixels, on the writer's thread; and the whole frame with
// H.264 encoding, for a new picture and for one repeated (the game draws
// 18.2 pictures a second into 60 frames). Encoding runs on the encoder's
// threads too, so those are timed by the wall clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/picture/render.h"
#include "host/picture/scaler.h"
#include "host/video/encoder.h"

namespace {

constexpr int kVideoW = 1440, kVideoH = 1080;

// An EGA picture with a landscape line that moves every frame.
void draw_picture(host::Image &image, int frame) {
  image.width = 640;
  image.height = 350;
  image.pixels.assign(size_t(640) * 350, 0);
  for (int y = 90; y < 330; ++y)
    image.pixels[size_t(y) * 640 + size_t((y * 3 + frame) % 640)] = 0xFFFF55;
  for (int x = 0; x < 640; ++x)
    image.pixels[size_t(340) * 640 + size_t(x)] = x % 2 ? 0xAAAAAA : 0x555555;
}

enum class Step { scaled, picture_path, new_frame, repeated_frame };

void BM_VideoFrame(benchmark::State &state, Step step) {
  host::video::Encoder encoder;
  if (!encoder.open("/dev/null", host::VideoKind::mp4, kVideoW, kVideoH, 49716)) {
    state.SkipWithError(encoder.problem().c_str());
    return;
  }
  host::Image image;
  host::Scaler scaler;
  scaler.configure(640, 350, kVideoW, kVideoH);
  std::vector<uint32_t> frame(size_t(kVideoW) * kVideoH);
  std::vector<host::Rect> drawn;
  int n = 0;
  draw_picture(image, 0);
  scaler.scale(image, nullptr, frame.data(), kVideoW, drawn);
  for (auto _ : state) {
    ++n;
    if (step != Step::repeated_frame) {
      state.PauseTiming();
      draw_picture(image, n);
      state.ResumeTiming();
      drawn.clear();
      scaler.scale(image, nullptr, frame.data(), kVideoW, drawn);
    }
    if (step == Step::scaled)
      benchmark::DoNotOptimize(frame.data());
    else if (step == Step::picture_path)
      benchmark::DoNotOptimize(encoder.convert(frame.data(), kVideoW));
    else if (step == Step::new_frame)
      benchmark::DoNotOptimize(encoder.add_frame(frame.data(), kVideoW));
    else
      benchmark::DoNotOptimize(encoder.repeat_frame());
  }
}
BENCHMARK_CAPTURE(BM_VideoFrame, scaled, Step::scaled)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_VideoFrame, picture_path, Step::picture_path)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_VideoFrame, new_frame_encoded, Step::new_frame)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VideoFrame, repeated_frame_encoded, Step::repeated_frame)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
