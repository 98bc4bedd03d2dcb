#include "hall/replay.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "hall/games.h"
#include "hall/replay_folder.h"
#include "hall/stop_signal.h"

namespace hall {

namespace fs = std::filesystem;

namespace {

// How a child ended besides its exit status.
constexpr int kKilled = -1;     // over its time or memory, or by a signal
constexpr int kNotStarted = -2; // no child, no wait: the hall's fault
constexpr int kStopped = -3;    // the hall is stopping
constexpr int kNoExec = 127;    // the child could not start the program

// A replay yields to the hall: its watchers and batches come first. Added
// to the hall's own niceness.
constexpr int kReplayNice = 10;

bool write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

void set_limit(int resource, rlim_t value) {
  rlimit limit{value, value};
  setrlimit(resource, &limit);
}

// What the child runs, made before it starts: the child shares the hall's
// memory until its exec, and may not allocate.
struct ChildPlan {
  std::string folder, output, path;
  std::vector<std::string> args, env;
  std::vector<char *> argv, envp;
};

ChildPlan plan_child(const std::string &folder, const std::string &program,
                     const std::vector<std::string> &args) {
  ChildPlan plan;
  plan.folder = folder;
  plan.output = folder + "/output.txt";
  plan.path = folder + "/" + program + ".EXE";
  plan.args.push_back(plan.path);
  plan.args.insert(plan.args.end(), args.begin(), args.end());
  plan.env = {"HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
              "XDG_DATA_HOME=" + folder + "/data", "TMPDIR=" + folder, "PATH=/usr/bin:/bin"};
  for (std::string &a : plan.args)
    plan.argv.push_back(a.data());
  plan.argv.push_back(nullptr);
  for (std::string &e : plan.env)
    plan.envp.push_back(e.data());
  plan.envp.push_back(nullptr);
  return plan;
}

// In the child, in the hall's memory until the exec (see spawn_child):
// system calls only. Never returns.
[[noreturn]] void start_program(const ChildPlan &plan, unsigned long cpu,
                                const ReplayLimits &limits, int channel) {
  // A handler of the hall's would run here on the hall's memory: none may
  // (the child's table of handlers is its own).
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL &&
        action.sa_handler != SIG_IGN) {
      action.sa_handler = SIG_DFL;
      action.sa_flags = 0;
      sigaction(signal, &action, nullptr);
    }
  }
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL); // a worker that dies takes its replay along
  nice(kReplayNice);
  sched_param batch{};
  sched_setscheduler(0, SCHED_BATCH, &batch); // woken, it does not preempt the hall
  set_limit(RLIMIT_CPU, cpu);
  set_limit(RLIMIT_AS, limits.address_space);
  set_limit(RLIMIT_FSIZE, limits.file_size);
  set_limit(RLIMIT_CORE, 0);
  int in = open("/dev/null", O_RDONLY);
  int out = open(plan.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || chdir(plan.folder.c_str()) != 0)
    _exit(kNoExec);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  // A replay kept in step with a live run talks to the hall on its 3.
  if (channel == 3)
    fcntl(3, F_SETFD, 0);
  else if (channel >= 0 && dup2(channel, 3) != 3)
    _exit(kNoExec);
  // All of the hall's other descriptors, however many it holds (its
  // clients' sockets among them).
  int first = channel >= 0 ? 4 : 3;
  if (close_range(static_cast<unsigned>(first), ~0u, 0) != 0)
    for (int fd = first; fd < 1024; ++fd)
      close(fd);
  unblock_signals_in_child(); // the hall's threads block its stop signals
  execve(plan.path.c_str(), plan.argv.data(), plan.envp.data());
  _exit(kNoExec);
}

struct ChildStart {
  const ChildPlan *plan;
  unsigned long cpu;
  const ReplayLimits *limits;
  int channel;
};

int child_main(void *start) {
  const ChildStart &s = *static_cast<const ChildStart *>(start);
  start_program(*s.plan, s.cpu, *s.limits, s.channel);
}

// Starts the child as vfork does: it shares the hall's memory, on a stack
// of its own, and this thread waits until it has exec'd (or failed to).
// A fork would copy the page tables of the whole server, whose size grows
// with its live runs; this costs the same however large the hall is. Every
// signal is blocked meanwhile, so that none reaches the child before it has
// put the hall's handlers aside. The pid, or -1.
pid_t spawn_child(const ChildPlan &plan, unsigned long cpu, const ReplayLimits &limits,
                  int channel) {
  constexpr size_t kStackSize = 64 << 10;
  std::unique_ptr<char[]> stack(new (std::nothrow) char[kStackSize]);
  if (!stack)
    return -1;
  ChildStart start{&plan, cpu, &limits, channel};
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pid_t pid = clone(child_main, stack.get() + kStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return pid;
}

// Runs `program` in `folder`; the exit status, or kKilled, kNotStarted or
// kStopped.
int run_child(const std::string &folder, const std::string &program,
              const std::vector<std::string> &args, unsigned long cpu, const ReplayLimits &limits) {
  ChildPlan plan = plan_child(folder, program, args);
  pid_t pid = spawn_child(plan, cpu, limits, -1);
  if (pid < 0)
    return kNotStarted;
  // Wall time too: a child that sleeps uses no CPU.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * cpu + 10);
  for (;;) {
    // Ended, but not yet reaped: its group id cannot go to another process
    // before what it left behind is killed.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return kNotStarted;
    }
    if (info.si_pid == pid)
      break;
    bool stopping = stop_requested();
    if (stopping || std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return stopping ? kStopped : kKilled;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
}

// The programs as the child sees them in its folder: exec in place starts
// them by name from there.
bool link_programs(const std::string &dir, const std::string &folder) {
  std::error_code error;
  for (const char *name : {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"}) {
    fs::path program = fs::absolute(fs::path(dir) / (std::string(name) + ".EXE"), error);
    if (fs::exists(program, error))
      fs::create_symlink(program, fs::path(folder) / (std::string(name) + ".EXE"), error);
    if (error)
      return false;
  }
  return true;
}

} // namespace

pid_t start_replay_child(const std::string &folder, const std::string &program,
                         const std::vector<std::string> &args, unsigned long cpu,
                         const ReplayLimits &limits, int channel) {
  ChildPlan plan = plan_child(folder, program, args);
  return spawn_child(plan, cpu, limits, channel);
}

bool link_replay_programs(const std::string &dir, const std::string &folder) {
  return link_programs(dir, folder);
}

unsigned long cpu_seconds(const ReplayLimits &limits, uint32_t ticks) {
  return static_cast<unsigned long>(
      std::ceil(limits.base_seconds + limits.seconds_per_tick * static_cast<double>(ticks)));
}

namespace {

ReplayResult hall_fault(const std::string &error) {
  ReplayResult result;
  result.status = 500;
  result.hall_fault = true;
  result.error = error;
  return result;
}

} // namespace

ReplayResult replay(const std::string &programs_dir, const CheckedRecording &recording,
                    const ReplayLimits &limits) {
  ReplayResult result;
  ReplayFolder folder;
  if (folder.path().empty() || !link_programs(programs_dir, folder.path()) ||
      !write_file(folder.path() + "/run.txt", recording.replayed))
    return hall_fault("the hall cannot prepare a replay in " + replay_folder_base());
  std::vector<std::string> args{"--headless",       "--script",     "run.txt",
                                "--games-log",      "games.log",    "--achievements-log",
                                "achievements.log", "--splits-log", "splits.log"};
  args.insert(args.end(), recording.machine_options.begin(), recording.machine_options.end());
  int status = run_child(folder.path(), recording.first_program, args,
                         cpu_seconds(limits, recording.ticks), limits);
  if (status == kNotStarted)
    return hall_fault("the hall cannot start a replay (no process)");
  if (status == kNoExec)
    return hall_fault("the hall cannot start its program " + recording.first_program);
  if (status == kStopped)
    return hall_fault("the hall stopped during the replay");
  // 0: the run ended as recorded; 3: it ended waiting for keys that the
  // recording did not have.
  if (status != 0 && status != 3) {
    result.status = 422;
    std::string output = read_replay_output(folder.path() + "/output.txt", 300);
    result.error = status < 0 ? "the replay ran over its time or memory"
                              : "the replay failed: " + output.substr(0, output.find('\n'));
    return result;
  }
  std::optional<std::vector<Entry>> games =
      parse_games_log(read_replay_output(folder.path() + "/games.log", limits.file_size));
  if (!games) {
    result.status = 500;
    result.error = "the replay's games log does not parse";
    return result;
  }
  result.games = *games;
  result.achievements_log =
      read_replay_output(folder.path() + "/achievements.log", limits.file_size);
  result.splits_log = read_replay_output(folder.path() + "/splits.log", limits.file_size);
  return result;
}

std::string programs_build(const std::string &dir) {
  ReplayFolder folder;
  if (folder.path().empty() || !link_programs(dir, folder.path()) ||
      !write_file(folder.path() + "/quit.txt", "0 quit\n"))
    return "";
  ReplayLimits limits;
  int status = run_child(folder.path(), "KXSTART",
                         {"--headless", "--script", "quit.txt", "--record", "run.txt"}, 10, limits);
  if (status != 0)
    return "";
  std::istringstream lines(read_replay_output(folder.path() + "/run.txt", 1 << 16));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("build ", 0) == 0)
      return line.substr(6);
  return "";
}

std::string read_replay_output(const std::string &path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::string text(limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(limit));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

} // namespace hall
