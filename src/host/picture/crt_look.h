// The picture as the adapter's monitor showed it: each scanline a beam whose
// height grows with its brightness (a Gaussian across the line, in linear
// light, so that bright lines bloom into each other and dark ones leave
// gaps), a fine phosphor mask of the screen's own pixels, and the output
// gamma. One pass, from lookup tables made once per size, and like the
// sharp scaler it writes only the target rows that read a changed line.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/render.h"
#include "host/picture/scaler.h"

namespace host {

enum class Look { sharp, crt };

// One monitor: its lines and how its beam and mask look.
struct CrtPreset {
  const char *name;   // "ega350"
  double beam_dark;   // the beam's sigma for a black line, in line heights
  double beam_bright; // and for a full-brightness line
  double mask;        // how much the mask dims the other two colours (0: none)
};

// The monitor for a picture of this size: the EGA's 350 and 200 lines, the
// CGA's 320x200, Hercules' 348 (and its text, monochrome), 80x25 text.
const CrtPreset &crt_preset(int width, int height, bool monochrome);

// A beam needs this many screen rows per scanline; with fewer the picture
// stays sharp.
constexpr int kCrtMinRowsPerLine = 3;

// Where a picture of `lines` lines goes in a box: the largest 4:3 area,
// centred, and with the crt look a whole number of rows per line where
// that leaves room for a beam.
Rect picture_area(Look look, int lines, int box_w, int box_h);
// True when the crt look draws `lines` lines in `area_h` rows.
bool crt_fits(int lines, int area_h);

class CrtLook {
public:
  void configure(int source_w, int source_h, int target_w, int target_h, const CrtPreset &preset);
  bool matches(int source_w, int source_h, int target_w, int target_h,
               const CrtPreset &preset) const {
    return source_w == source_w_ && source_h == source_h_ && target_w == target_w_ &&
           target_h == int(rows_.size()) && &preset == preset_;
  }
  // As Scaler::scale: the target rows that read a changed line (a line's
  // beam reaches into its neighbours' rows), rectangles appended to `drawn`.
  void draw(const Image &source, const Span *changed, uint32_t *target, int pitch,
            std::vector<Rect> &drawn);

private:
  struct Row {
    int near, far;            // the nearest line and the next nearest
    uint16_t near_at, far_at; // their beam tables (by distance)
  };
  // A source row scaled across, kept in across_ for the rows that read it.
  void make_across(const Image &source, int line, Span columns);
  void draw_row(const Row &row, Span columns, uint32_t *out) const;
  Span target_columns(Span span) const;

  int source_w_ = 0, source_h_ = 0, target_w_ = 0;
  const CrtPreset *preset_ = nullptr;
  std::vector<Scaler::Tap> columns_;
  std::vector<int> first_reader_, last_reader_;
  std::vector<Row> rows_;
  std::vector<uint32_t> across_; // every line at the target's width
  // beam_[d][v]: the light at distance d/kSteps of a line whose channel is
  // v, in units of kFull (linear light).
  std::vector<uint16_t> beam_;
  // The output gamma with the mask: encode_[level][light] -> 0..255.
  std::vector<uint8_t> encode_;
  int mask_levels_ = 1;
};

} // namespace host
