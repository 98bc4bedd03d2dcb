// The recording: a script, written as the run goes, that gives the same run
// again. The run so far is kept in memory too (a quick save is that text,
// cut where it was taken), and written to a file when one is asked for. Each
// line is flushed as it is written, so a crash or a closed window keeps
// everything played so far, and a write that fails is known at once
// (problem()).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/run/outputs/output_file.h"
#include "host/run/script/script.h"

namespace host {

// Someone who takes the run's lines as they are written (a live run's
// stream), besides the text and the file.
class RecordingListener {
public:
  virtual ~RecordingListener() = default;
  // One whole line, without its newline.
  virtual void line(const std::string &text) = 0;
  // Hidden options that let the program started in place of this one go
  // on with what the listener does (none: it ends with this program).
  virtual std::vector<std::string> hand_over() { return {}; }
};

class Recorder {
public:
  // Starts the run's text with `so_far` (the run of the program this one
  // replaces, or a state being loaded), and the file at `path` when given:
  // anew, holding `so_far`, or with `append` added to. Returns false with
  // a one-line `error`.
  bool open(const std::string &so_far, const std::string &path, bool append, std::string &error);
  bool is_open() const { return file_.is_open(); }
  void close() { file_.close(); }
  // "cannot write FILE: REASON" once a line could not be written.
  const std::string &problem() const { return file_.problem(); }
  // The run so far, as a script.
  const std::string &text() const { return text_; }
  // While a state is loaded its lines are already here: nothing is added.
  void set_muted(bool muted) { muted_ = muted; }
  // Each line written from now on goes to `listener` too (nullptr: none).
  void listen(RecordingListener *listener) { listener_ = listener; }
  std::vector<std::string> hand_over() const {
    return listener_ ? listener_->hand_over() : std::vector<std::string>{};
  }

  void comment(const std::string &text);
  // Whole lines of text, as they are.
  void lines(const std::string &text);
  // What the run depends on besides its keys (the build and each program
  // as it starts come with RunOutputs::opening_lines): each file as the run
  // first opens it, once per name.
  void file(const std::string &name, const std::optional<std::string> &contents);
  // Key words that entered the BIOS buffer, as they are (no translation).
  void keys(const ScriptTime &time, const std::vector<uint16_t> &words);
  // A capture or quit of the script being played.
  void action(const ScriptTime &time, const Action &action);
  void quit(const ScriptTime &time);
  // A mark for whoever reads the recording: the player loaded a state
  // ("loaded"), rewound ("rewound") or took over a replay ("took-over").
  void note(const ScriptTime &time, const std::string &word);
  // Told of each note as it is taken, and of the tick keys entered at
  // (achievements and splits read them).
  std::function<void(const std::string &word)> on_note;
  std::function<void(uint32_t tick)> on_keys;

private:
  void line(const std::string &text);

  OutputFile file_;
  std::string text_;
  std::set<std::string> files_; // names that have their line
  bool muted_ = false;
  RecordingListener *listener_ = nullptr;
};

} // namespace host
