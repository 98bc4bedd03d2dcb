// No window, no sound device: the clock jumps from event to event, input
// comes from the script alone, and a run stuck without it ends.
#pragma once
#include "host/run/session.h"

namespace host {

class HeadlessHost : public Session {
public:
  HeadlessHost(const char *program_name, const Options &options, std::vector<Action> actions,
               const Font &font)
      : Session(program_name, options, std::move(actions), font) {
    script_alone_ = true;
  }
};

} // namespace host
