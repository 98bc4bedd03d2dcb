// A capture of the script: the screen as a PNG file, the text screen as
// UTF-8 text, or the game's state report, written to the action's file.
#pragma once
#include "host/picture/font.h"
#include "host/picture/render.h"
#include "host/run/script.h"

namespace host {

enum class CaptureResult {
  written,
  not_text, // a text capture while the screen is in a graphics mode
  failed,   // the file could not be written, for `reason` (an errno)
};

CaptureResult write_capture(const Action &action, const Font &font, Phosphor phosphor, int &reason);

} // namespace host
