#include "host/entry.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/native/cable/window_link.h"
#include "host/native/live/live_stream.h"
#include "host/native/machine/linked_monitor.h"
#include "host/native/machine/window_host.h"
#include "host/native/machine/window_start.h"
#include "host/native/snapshots/held_snapshot.h"
#include "host/native/snapshots/snapshot_keeper.h"
#include "host/run/config/build_identity.h"
#include "host/run/outputs/run_outputs.h"
#include "host/run/outputs/video_sink.h"
#include "host/run/script/recorder.h"
#include "host/run/session/headless_host.h"
#include "host/run/session/program_setup.h"
#include "host/run/states/states.h"

namespace host {

namespace {

// Snapshots are taken each second in play; while a load runs, only where
// the window keeps one (snapshot_spacing, counted back from the load's end):
// each is a fork, and the machine's writes after it cost a copy of each
// page they touch.
constexpr uint32_t kLiveSnapshotTicks = 18;
constexpr uint32_t kLoadSnapshotTicks = 270;
// A run given nothing since its last snapshot (a menu, a pause, a
// demonstration) is served by that one: its key is the same, so it serves
// every load a new one would, a few seconds of play further from it. A new
// one comes only this often then.
constexpr uint32_t kUnchangedSnapshotTicks = 270;

// The live snapshot this machine took last.
struct LastSnapshot {
  bool taken = false;
  uint32_t tick = 0;
  KeyDigest digest;
};

// The machine's process: the window it shows on, and the session it runs
// with, which a load taken on by a snapshot replaces.
struct Machine {
  const ProgramInfo *info = nullptr;
  WindowLink link;
  std::unique_ptr<ProgramSetup> setup;
  std::unique_ptr<WindowHost> session;
  LastSnapshot last_snapshot;
  // --live: the run streamed to the hall, from the first interrupt on.
  std::unique_ptr<LiveStream> live;
  bool live_started = false;
  LiveStream::Status live_status{};
};
Machine g_machine;

bool snapshots_wanted(const Options &options) {
  const char *wanted = std::getenv("KX_SNAPSHOTS");
  return options.video.empty() && !(wanted && std::strcmp(wanted, "0") == 0);
}

std::unique_ptr<WindowHost> window_session(ProgramSetup &setup, std::string &error) {
  auto host = std::make_unique<WindowHost>(g_machine.info->name, setup.options,
                                           std::move(setup.actions), *setup.font);
  auto monitor = std::make_unique<LinkedMonitor>(g_machine.link);
  if (snapshots_wanted(setup.options))
    host->use_snapshots(monitor.get());
  host->use_monitor(std::move(monitor));
  if (!host->open(error))
    return nullptr;
  host->set_recorded(std::move(setup.run), std::move(setup.state));
  return host;
}

// The arguments the load's program would have been started with here: the
// first program's, or, in a program the run's first handed over to, what
// the handing over gives it, the run's text as it would stand (written to
// the recording as the programs before would have written it).
std::vector<std::string> resumed_arguments(const LoadOrder &order, const Options &options) {
  std::vector<std::string> args{std::filesystem::read_symlink("/proc/self/exe").string()};
  for (const std::string &option : order.options) {
    // A state in the asking machine's memory: a copy in this one's.
    if (option == "--load=" + order.state && order.state.rfind("/dev/fd/", 0) == 0) {
      std::string copy = write_handed_file(order.state_text);
      if (copy.empty())
        return {};
      args.push_back("--load=" + copy);
    } else {
      args.push_back(option);
    }
  }
  const std::vector<std::string> &before = g_machine.session->programs_before();
  if (before.empty())
    return args;
  State state;
  std::string error;
  if (!read_state_text(order.state_text, order.state, state, error, true))
    return {};
  std::string text = state.text;
  for (size_t i = 0; i < before.size(); ++i)
    text += RunOutputs::opening_lines(before[i].c_str(), options, i > 0, build_identity());
  if (!options.record.empty()) {
    Recorder recording;
    if (!recording.open(text, options.record, false, error))
      return {};
  }
  Continuation continuation;
  continuation.active = true;
  continuation.time = pc::now();
  continuation.ticks = pc::ticks();
  continuation.programs = before;
  for (std::string &option : continuation_options(continuation))
    args.push_back(std::move(option));
  std::string run = write_handed_file(text);
  if (run.empty())
    return {};
  args.push_back("--kx-run=" + run);
  return args;
}

// This process is a machine started from a snapshot taken just before
// interrupt `tick`: a session made as the load's program would be takes the
// machine on, and the load goes on from here.
void take_on(const LoadOrder &order, uint32_t tick) {
  const char *name = g_machine.info->name;
  std::vector<std::string> args = resumed_arguments(order, g_machine.setup->options);
  auto setup = std::make_unique<ProgramSetup>();
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  std::string error;
  std::unique_ptr<WindowHost> session;
  if (args.empty() ||
      read_setup(static_cast<int>(argv.size()), argv.data(), *g_machine.info, true, *setup) ||
      !(session = window_session(*setup, error)) || !session->open_outputs(error)) {
    std::fprintf(stderr, "%s: a snapshot could not take the load on%s%s\n", name,
                 error.empty() ? "" : ": ", error.c_str());
    _exit(1);
  }
  g_machine.session->abandon();
  if (g_machine.live) {
    // The run went back to a state: what the hall has is not its past any
    // more. The stream's thread is not in this copy of the process.
    g_machine.live->forsake();
    (void)g_machine.live.release();
    session->set_live_note("not live: a state was loaded");
  }
  pc::replace_host(session.get());
  pc::fm_stop_output(); // the sound starts where the load ends
  session->begin();
  session->resume_at(tick);
  session_replaced(*session);
  g_machine.session = std::move(session);
  g_machine.setup = std::move(setup);
  g_machine.last_snapshot = LastSnapshot{};
}

// Nothing was given since the last live snapshot, which is recent: it
// serves what a new one would.
bool unchanged_since_last(const WindowHost &session, uint32_t tick, const KeyDigest &digest) {
  const LastSnapshot &last = g_machine.last_snapshot;
  return !session.loading() && tick != kLiveSnapshotTicks && last.taken && tick > last.tick &&
         tick - last.tick < kUnchangedSnapshotTicks && last.digest.size == digest.size &&
         last.digest.hash == digest.hash;
}

// The live run's share of each interrupt: the stream starts at the first
// (the recording's opening is written by then), and hears of each one; the
// title follows the stream's state.
void live_tick(WindowHost &session, uint32_t tick) {
  LiveStream &live = *g_machine.live;
  if (!g_machine.live_started) {
    g_machine.live_started = true;
    std::string error;
    if (!live.start(session.recorder().text(), g_machine.setup->options.live_run, tick, error)) {
      std::fprintf(stderr, "%s: not live: %s\n", g_machine.info->name, error.c_str());
      g_machine.live.reset();
      session.set_live_note("not live");
      return;
    }
    session.recorder().listen(&live);
  } else {
    live.reached(tick);
  }
  if (live.status() != g_machine.live_status || tick == 1) {
    g_machine.live_status = live.status();
    session.set_live_note(live.title_note());
  }
}

void at_tick(uint32_t tick) {
  WindowHost &session = *g_machine.session;
  if (g_machine.live)
    live_tick(session, tick);
  uint32_t end = static_cast<uint32_t>(session.load_end() / pc::kTickPeriod);
  // A load takes those it will keep, but no more than one every so often:
  // each costs the load a fork.
  uint32_t every = session.loading() && end > tick
                       ? std::max(snapshot_spacing(end - tick), kLoadSnapshotTicks)
                       : kLiveSnapshotTicks;
  pc::MemoryFiles written;
  // And one a second into the run, which serves every load of it.
  if ((tick % every != 0 && tick != kLiveSnapshotTicks) || !session.uses_snapshots())
    return;
  reap_snapshots();
  KeyDigest digest = session.snapshot_key_digest(tick);
  if (unchanged_since_last(session, tick, digest))
    return;
  if (pc::open_files() > 0 || !pc::written_files(written) || !session.may_snapshot())
    return;
  SnapshotKey what;
  what.program = g_machine.info->name;
  what.tick = tick;
  what.digest = digest;
  if (!session.loading())
    g_machine.last_snapshot = {true, tick, digest};
  what.key = [&session, tick] { return session.snapshot_key(tick); };
  const std::vector<std::string> &before = session.programs_before();
  what.first = before.empty() ? what.program : before.front();
  if (std::optional<LoadOrder> order = take_snapshot(g_machine.link, what))
    take_on(*order, tick);
}

} // namespace

int run(int argc, char **argv, const ProgramInfo &info, int (*program)()) {
  // A write past the file-size limit then fails as a full disk does, and
  // the run ends with its one-line message instead of being killed with
  // a cut file behind it.
  std::signal(SIGXFSZ, SIG_IGN);
  auto setup = std::make_unique<ProgramSetup>();
  if (std::optional<int> status = read_setup(argc, argv, info, true, *setup))
    return *status;
  const Options &options = setup->options;
  pc::MachineConfig config = machine_config(info, options);

  std::optional<HallAddress> hall;
  if (!options.live.empty() && !(hall = parse_hall_url(options.live))) {
    std::fprintf(stderr, "%s: --live: not an address of a hall: %s\n", info.name,
                 options.live.c_str());
    return 2;
  }
  if (options.headless) {
    if (hall) {
      std::fprintf(stderr, "%s: --live streams a run played in the window, not --headless\n",
                   info.name);
      return 2;
    }
    HeadlessHost host(info.name, options, std::move(setup->actions), *setup->font);
    host.set_player_keys(std::move(setup->keyboard));
    host.set_recorded(std::move(setup->run), std::move(setup->state));
    return run_session(host, config, program);
  }
  // The window's process shows the run; the machine runs in its child.
  if (std::optional<int> status = start_window_process(info.name, options))
    return *status;
  std::string error;
  if (!WindowLink::attach(std::getenv(kWindowLinkVariable), g_machine.link, error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 1;
  }
  g_machine.info = &info;
  g_machine.session = window_session(*setup, error);
  if (!g_machine.session) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 1;
  }
  // A live run is one from power on: a run that starts at a state (or a
  // load that starts the program anew) is not streamed.
  if (hall && !options.states.load.empty())
    g_machine.session->set_live_note("not live: a state was loaded");
  else if (hall)
    g_machine.live = std::make_unique<LiveStream>(info.name, *hall);
  g_machine.setup = std::move(setup);
  pc::set_tick_hook(at_tick);
  int status = run_session(*g_machine.session, config, program);
  pc::set_tick_hook(nullptr);
  g_machine.session.reset();
  // What is left of the run goes to the hall before the program ends.
  g_machine.live.reset();
  return status;
}

} // namespace host
