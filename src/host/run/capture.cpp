#include "host/run/capture.h"

#include <cstdio>
#include <string>

#include "host/picture/cp437.h"
#include "host/picture/png.h"

namespace host {

namespace {

bool write_file(const std::string &path, const std::string &content) {
  FILE *file = std::fopen(path.c_str(), "wbe");
  if (!file)
    return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && ok;
}

} // namespace

CaptureResult write_capture(const Action &action, const Font &font, Phosphor phosphor) {
  bool ok = true;
  if (action.kind == Action::Kind::state) {
    ok = write_file(action.file, pc::report_state() + "\n");
  } else {
    pc::Picture picture = pc::scan_out();
    if (action.kind == Action::Kind::text) {
      if (picture.kind != pc::Picture::Kind::text)
        return CaptureResult::not_text;
      ok = write_file(action.file, text_dump(picture.text));
    } else {
      Image image;
      render(picture, font, RenderSettings{phosphor, true, true}, image);
      ok = write_png(action.file, image.width, image.height, image.pixels.data());
    }
  }
  return ok ? CaptureResult::written : CaptureResult::failed;
}

} // namespace host
