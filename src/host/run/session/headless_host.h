// No window, no sound device: the clock jumps from event to event, input
// comes from the script alone, and a run stuck without it ends.
//
// For tests of a replay the player steers, --kx-keyboard names a script of
// the keys a player presses (and a quit, as closing a window): each is
// pressed when the machine's clock reaches its moment, through the same
// path as a window's keys. While the replay is paused the machine stands
// still, and the next of them comes at once.
#pragma once
#include "host/run/session/session.h"

namespace host {

class HeadlessHost : public Session {
public:
  HeadlessHost(const char *program_name, const Options &options, std::vector<Action> actions,
               const Font &font)
      : Session(program_name, options, std::move(actions), font) {
    script_alone_ = options.replay.keyboard.empty();
  }
  void set_player_keys(std::vector<Action> keys) { player_keys_ = std::move(keys); }

protected:
  bool steers_replays() const override { return !options_.replay.keyboard.empty(); }
  pc::Time wait_until(pc::Time until) override;
  void on_poll() override;

private:
  // The moment the player's next key is due, when one is.
  std::optional<pc::Time> next_key() const;
  void press_next();

  std::vector<Action> player_keys_;
};

} // namespace host
