// Typing with a controller while the program waits for a line of text (the
// text screen with its cursor showing, as the score table's name entry):
// the d-pad picks a character of a strip the host draws over the picture,
// A types it, X deletes the last one, Start (or B, as ever) ends the line as
// Enter does. Each character enters as its key's own keystroke would.
#pragma once
#include <cstdint>
#include <optional>

#include "host/picture/text_strip.h"
#include "host/run/input/keystroke.h"

namespace host {

class NameStrip {
public:
  // What a button does while the strip shows.
  struct Press {
    bool taken = false;           // the strip's: the button's own key does not enter
    std::optional<Keystroke> key; // what enters instead
  };
  Press press(int button, uint8_t locks);
  // The strip as drawn: the current row of characters, the one picked.
  const TextStrip &view() const { return view_; }

  NameStrip() { show(); }

private:
  void show();
  int row_ = 0, column_ = 0;
  TextStrip view_;
};

// True while the program waits for text: a text mode shows the cursor.
bool wants_text();

} // namespace host
