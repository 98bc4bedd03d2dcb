// The picture into an area of a target, in the look chosen: sharp, or the
// crt look where the area gives each scanline room for a beam. The window,
// the page and the video all draw through this, so that one look is the
// same pixels everywhere.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/crt_look.h"
#include "host/picture/render.h"
#include "host/picture/scaler.h"

namespace host {

class LookScaler {
public:
  explicit LookScaler(Look look = Look::sharp) : look_(look) {}
  Look look() const { return look_; }

  // Where `image` goes in a box of that size (Rect::x, y inside the box).
  Rect area(const Image &image, int box_w, int box_h) const {
    return picture_area(look_, image.height, box_w, box_h);
  }
  // True when the last draw was made for this image's size and this area's;
  // a partial draw needs that.
  bool matches(const Image &image, int area_w, int area_h) const;
  // Draws into an area of area_w x area_h, `origin` at its top left:
  // everything (`changed` null, or a new size) or the rows that read a
  // changed one, as Scaler::scale.
  void draw(const Image &image, const Span *changed, int area_w, int area_h, uint32_t *origin,
            int pitch, std::vector<Rect> &drawn);
  // The crt look is drawn (not its fallback to sharp).
  bool crt() const { return crt_; }

private:
  Look look_;
  bool crt_ = false;
  Scaler sharp_;
  CrtLook crt_look_;
  int width_ = 0, height_ = 0, area_w_ = 0, area_h_ = 0;
  bool monochrome_ = false;
};

} // namespace host
