// Screenshots from the window (F12): the screen as a script's `screen`
// capture shows it, at the adapter's own size, saved as kestrax-NNNN.png in
// a folder, numbered on from the highest there and never over another file.
#pragma once
#include <string>

#include "host/picture/font.h"
#include "host/picture/render.h"

namespace host {

constexpr const char *kScreenshotFolder = "screenshots";

// The machine's screen now, blinking text and cursor shown steady.
Image screen_capture(const Font &font, Phosphor phosphor);

// Saves `image` in `folder` (made when missing). Returns the file's path, or
// "" with a one-line `error`.
std::string save_screenshot(const Image &image, const std::string &folder, std::string &error);

// F12: saves `image` in kScreenshotFolder of the current folder and names
// the file, or the trouble, in one line on standard error.
void take_screenshot(const char *program_name, const Image &image);

} // namespace host
