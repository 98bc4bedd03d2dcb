// A capture of the script: the screen as a PNG file, the text screen as
// UTF-8 text, or the game's state report, written to the action's file.
#pragma once
#include "host/picture/font.h"
#include "host/picture/render.h"
#include "host/run/script/script.h"

namespace host {

enum class CaptureResult {
  written,
  not_text, // a text capture while the screen is in a graphics mode
  failed,   // the file could not be written, for `reason` (an errno)
};

// A capture of a recording (Action::from_recording) is written only into a
// regular file or a new one, never through a link.
CaptureResult write_capture(const Action &action, const Font &font, Phosphor phosphor, int &reason);

// A recording may come from anyone: its captures may write only new files
// of plain names in the run's folder that are none of the game's or the
// host's (KESTRAX.SCR and the files the recording carries, the programs,
// saves/ and screenshots/). "" when `name` is one (`must_be_new`: and no
// file of that name is there yet), or what is wrong.
std::string recorded_capture_problem(const std::string &name, const RecordedRun &run,
                                     bool must_be_new);

} // namespace host
