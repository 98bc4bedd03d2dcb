/*
 * Draws each picture with the crt look or the sharp scaler, keeping the chosen one configured for
 * the current sizes. The choice is made again only when the image or area size changes, and such a
 * change also forces a full draw.
 */
#include "host/picture/look_scaler.h"

namespace host {

bool LookScaler::matches(const Image &image, int area_w, int area_h) const {
  return image.width == width_ && image.height == height_ && area_w == area_w_ &&
         area_h == area_h_ && image.monochrome == monochrome_;
}

void LookScaler::draw(const Image &image, const Span *changed, int area_w, int area_h,
                      uint32_t *origin, int pitch, std::vector<Rect> &drawn) {
  if (!matches(image, area_w, area_h)) {
    changed = nullptr; // what was drawn before is of another size
    width_ = image.width;
    height_ = image.height;
    area_w_ = area_w;
    area_h_ = area_h;
    monochrome_ = image.monochrome;
    // The crt look is used only when asked for and when the area gives each line at least
    // kCrtMinRowsPerLine rows; otherwise the sharp scaler draws.
    crt_ = look_ == Look::crt && crt_fits(image.height, area_h);
  }
  if (crt_) {
    const CrtPreset &preset = crt_preset(image.width, image.height, image.monochrome);
    // Each scaler rebuilds its tables only when its own sizes or preset differ.
    if (!crt_look_.matches(image.width, image.height, area_w, area_h, preset))
      crt_look_.configure(image.width, image.height, area_w, area_h, preset);
    crt_look_.draw(image, changed, origin, pitch, drawn);
  } else {
    if (!sharp_.matches(image.width, image.height, area_w, area_h))
      sharp_.configure(image.width, image.height, area_w, area_h);
    sharp_.scale(image, changed, origin, pitch, drawn);
  }
}

} // namespace host
