/*
 * Routes the machine's events to the run's output files. open() creates or appends each file the
 * options name. The event methods then write to those files unless a state is loading. Each file
 * keeps its own first failure, and problem() reports one of them. The recorder's callbacks, set in
 * open(), capture this object, so it has to stay where it is while the recorder can call them.
 */
#include "host/run/outputs/run_outputs.h"

#include <cerrno>
#include <cstdio>

#include "host/run/config/printable.h"
#include "pc/machine.h"

namespace host {

bool RunOutputs::open(const std::string &so_far, const std::string &build, std::string &error) {
  bool continues = options_.continuation.active;
  // Append is chosen once for every file, so a continued run or a states append never truncates
  // what an earlier program wrote; the first file that fails to open stops the rest.
  bool append = continues || options_.states.append;
  if (!options_.opl_log.empty() && !opl_log_.open(options_.opl_log, append, error))
    return false;
  if (!options_.mpu_log.empty() && !mpu_log_.open(options_.mpu_log, append, error))
    return false;
  if (!options_.wav.empty()) {
    // WavWriter::open reports only through errno, so the message is built here; a header that
    // could not be written on creation shows up instead as a problem just after.
    if (!wav_.open(options_.wav, pc::kFmSampleRate, append)) {
      error = cannot_write(options_.wav, errno);
      return false;
    }
    if (!wav_.problem().empty()) {
      error = wav_.problem();
      return false;
    }
  }
  if (!options_.games_log.empty() && !games_log_.open(options_.games_log, append, name_, error))
    return false;
  if (!achievements_.open(append, error))
    return false;
  recorder_.on_note = [this](const std::string &word) { achievements_.note(word); };
  recorder_.on_keys = [this](uint32_t tick) { achievements_.keys_entered(tick); };
  // The run's text is kept with or without --record: a state is made of it.
  if (!recorder_.open(so_far, options_.record, continues, error))
    return false;
  recorder_.lines(opening_lines(name_, options_, continues, build));
  if (!recorder_.problem().empty()) {
    error = recorder_.problem();
    return false;
  }
  return true;
}

// Example: program "kx" with no FM card and an MPU-401 gives "# recorded by kx; play it again with
// --script FILE --no-fm --mpu401", "build B", "program kx"; continuing, only "# kx continues the
// run" and "program kx".
std::string RunOutputs::opening_lines(const char *program_name, const Options &options,
                                      bool continues, const std::string &build) {
  std::string name = program_name, text;
  if (continues) {
    text += "# " + name + " continues the run\n";
  } else {
    std::string machine =
        (options.fm_card ? "" : " --no-fm") + std::string(options.mpu401 ? " --mpu401" : "");
    text += "# recorded by " + name + "; play it again with --script FILE" + machine + "\n";
    text += "build " + build + "\n";
  }
  return text + "program " + name + "\n";
}

void RunOutputs::abandon() {
  wav_.abandon();
  opl_log_.close();
  mpu_log_.close();
  games_log_.abandon();
  achievements_.abandon();
  recorder_.close();
}

void RunOutputs::set_loading(bool loading) {
  loading_ = loading;
  recorder_.set_muted(loading);
}

void RunOutputs::fm_register_written(uint8_t reg, uint8_t value) {
  if (!opl_log_.is_open() || loading_)
    return;
  char line[32];
  // A line such as "1234 0xB0 0x2A"; with ten digits of ticks it takes 21 bytes, inside the 32
  // here.
  int n = std::snprintf(line, sizeof line, "%u 0x%02X 0x%02X\n", pc::ticks(), reg, value);
  opl_log_.write({line, static_cast<size_t>(n)});
}

void RunOutputs::mpu_byte_received(bool command, uint8_t value) {
  if (!mpu_log_.is_open() || loading_)
    return;
  char line[32];
  int n = std::snprintf(line, sizeof line, "%u %s 0x%02X\n", pc::ticks(),
                        command ? "command" : "data", value);
  mpu_log_.write({line, static_cast<size_t>(n)});
}

void RunOutputs::fm_samples(const int16_t *frames, size_t count) {
  if (loading_)
    return;
  // Comparing fullness before and after this write prints the message once, at the write that
  // fills the file, and never when no WAV file is open.
  bool was_full = wav_.full();
  wav_.write(frames, count);
  if (wav_.is_open() && !was_full && wav_.full())
    std::fprintf(stderr, "%s: %s is full (a WAV file holds 4 GiB); the rest is not recorded\n",
                 name_, printable(options_.wav).c_str());
}

void RunOutputs::picture_finished() {
  if (!loading_) {
    games_log_.look();
    achievements_.look();
  }
}

void RunOutputs::flush() {
  opl_log_.flush();
  mpu_log_.flush();
  wav_.flush();
}

void RunOutputs::close() {
  wav_.close();
  opl_log_.close();
  mpu_log_.close();
  games_log_.close();
  achievements_.close();
  recorder_.close();
}

// The list's order decides, so the result is the first failing file here, not the one that failed
// earliest; the pointer names a member and lives as long as this object.
const std::string *RunOutputs::problem() const {
  for (const std::string *problem :
       {&opl_log_.problem(), &mpu_log_.problem(), &wav_.problem(), &games_log_.problem(),
        &achievements_.problem(), &recorder_.problem()})
    if (!problem->empty())
      return problem;
  return nullptr;
}

} // namespace host
