// The host's side of one program run that both hosts share: the script
// (keystrokes at their ticks, captures of finished pictures), the logs, the
// WAV file and exec in place.
//
// Captures wait for a finished picture: an action of tick N that captures
// is taken at the first halt after interrupt N has been served (the program
// has drawn its frame for that tick), or when the program waits for a key.
// Keystrokes of tick N enter the BIOS buffer just before interrupt N.
#pragma once
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host/font.h"
#include "host/options.h"
#include "host/script.h"
#include "host/wav_writer.h"
#include "pc/machine.h"

namespace host {

class Session : public pc::Host {
public:
  Session(const char *program_name, const Options &options, std::vector<Action> actions,
          const Font &font);
  ~Session() override;

  // Opens the logs and the WAV file (appending when continuing a run).
  // Returns false with a one-line `error`.
  bool open_outputs(std::string &error);
  // After power on: the keys a previous program left, the actions of tick 0.
  void start();
  // After the program has ended: the last of the sound, the files closed.
  void finish();

  void before_tick(uint32_t tick) override;
  void frame_ready() override;
  void waiting_for_key() override;
  void fm_register_written(uint8_t reg, uint8_t value) override;
  void mpu_byte_received(bool command, uint8_t value) override;
  void fm_samples(const int16_t *frames, size_t count) override;
  void exec_program(const std::string &path) override;

protected:
  // Takes the captures whose tick has come; throws pc::PowerOff at quit.
  void take_due_captures();
  bool script_done() const { return next_ == actions_.size() && due_.empty(); }
  virtual void play_samples(const int16_t *frames, size_t count) { (void)frames, (void)count; }
  // The process makes no more sound (it ends or execs): play out the rest.
  virtual void sound_finished() {}

  const char *name_;
  const Options &options_;
  const Font &font_;

private:
  void run_actions_until(uint32_t tick);
  void capture(const Action &action);
  void flush_outputs();

  std::vector<Action> actions_;
  size_t next_ = 0;        // first action not yet started
  std::deque<size_t> due_; // captures (and quit) waiting for a finished picture
  FILE *opl_log_ = nullptr;
  FILE *mpu_log_ = nullptr;
  WavWriter wav_;
};

} // namespace host
