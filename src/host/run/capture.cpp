/*
 * Writes one capture action to its file. A state action takes the machine's state report plus a
 * newline, a text action the scanned-out text screen as a dump, and any other the scanned-out
 * picture rendered with the given font and phosphor and saved as PNG. Every failure ends as an
 * errno in `reason`, with EIO when errno was left at zero.
 */
#include "host/run/capture.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/picture/cp437.h"
#include "host/picture/png.h"

namespace host {

namespace {

// 0, or the reason the file could not be written.
int write_file(const std::string &path, const std::string &content) {
  FILE *file = std::fopen(path.c_str(), "wbe");
  if (!file)
    return errno;
  int reason = 0;
  if (std::fwrite(content.data(), 1, content.size(), file) != content.size())
    reason = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && reason == 0)
    reason = errno != 0 ? errno : EIO;
  return reason;
}

} // namespace

CaptureResult write_capture(const Action &action, const Font &font, Phosphor phosphor,
                            int &reason) {
  reason = 0;
  if (action.kind == Action::Kind::state) {
    reason = write_file(action.file, pc::report_state() + "\n");
  } else {
    pc::Picture picture = pc::scan_out();
    if (action.kind == Action::Kind::text) {
      if (picture.kind != pc::Picture::Kind::text)
        return CaptureResult::not_text;
      reason = write_file(action.file, text_dump(picture.text));
    } else {
      Image image;
      render(picture, font, RenderSettings{phosphor, true, true}, image);
      // errno is cleared first, so a PNG failure that sets no errno is told apart and reported as
      // EIO.
      errno = 0;
      if (!write_png(action.file, image.width, image.height, image.pixels.data()))
        reason = errno != 0 ? errno : EIO;
    }
  }
  return reason == 0 ? CaptureResult::written : CaptureResult::failed;
}

} // namespace host
