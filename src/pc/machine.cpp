// The board: it powers the cards on and wires them to the buses, and holds
// what is neither a card's nor the bus's: the CPU's interrupt flag and
// vectors, the safe points where interrupts are delivered (the clock's
// events), the BIOS services that are not the video adapter's, and the
// host's way in. The cards see only the buses below them (pc/bus.h).
#include <algorithm>
#include <array>

#include "pc/dos.h"
#include "pc/fm.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory_files.h"
#include "pc/mpu401.h"
#include "pc/pc.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace pc {
namespace {

// A software interrupt into the BIOS keyboard service costs a few
// microseconds, so a program polling it still lets time pass.
constexpr Time kBiosCallCost = 10 * kPortAccessCost;
// The host is given a chance to pump its events this often while the
// program runs without halting.
constexpr Time kPollInterval = kTimePerSecond / 200;

// Used before power on: the clock simply jumps.
class NoHost : public Host {
public:
  Time idle_until(Time until) override { return until; }
};
NoHost g_no_host;

MachineConfig g_config;
Host *g_host = &g_no_host;
Time g_next_poll = 0;
bool g_interrupts = true; // the CPU's interrupt flag
bool g_in_interrupt = false;
bool g_waiting_for_key = false;
uint32_t g_ticks = 0;
std::array<Isr, 256> g_vectors{};
StateReporter g_reporter = nullptr;
TickHook g_tick_hook = nullptr;

// A safe point: delivers the timer interrupt when one is pending and the
// CPU accepts it. Returns true when one was served.
bool deliver_due() {
  if (!g_interrupts || g_in_interrupt || !timer::tick_pending(now()))
    return false;
  timer::take_tick(now());
  ++g_ticks;
  if (g_tick_hook)
    g_tick_hook(g_ticks);
  g_host->before_tick(g_ticks);
  if (Isr isr = g_vectors[8]) {
    g_in_interrupt = true;
    g_interrupts = false;
    isr();
    g_interrupts = true; // IRET restores the flags
    g_in_interrupt = false;
  }
  return true;
}

} // namespace

// An access or a delay that reaches the next event: stops at every tick
// boundary so that each interrupt lands when it is due, and now and then
// at the host.
void bus::at_event(Time cost) {
  g_clock.left += static_cast<int64_t>(cost); // back to the moment before the access
  Time target = now() + cost;
  while (now() < target) {
    set_now(std::min({target, timer::next_tick_time(now()), g_next_poll}));
    deliver_due();
    if (now() >= g_next_poll) {
      g_next_poll = now() + kPollInterval;
      g_host->poll();
    }
  }
  set_next_event(timer::tick_pending(now()) ? 0
                                            : std::min(timer::next_tick_time(now()), g_next_poll));
}

namespace {

// Lets `cost` of virtual time pass: an add and a compare until the next event.
void spend(Time cost) {
  bus::cycle(cost, [] {});
}

// The machine's own ports: the interrupt controller (nothing in service,
// nothing masked; end of interrupt and mask writes need no model), the
// timer, and the sound cards, which answer only when fitted.
bool pic_in(uint16_t, uint8_t &value) {
  value = 0;
  return true;
}
bool pic_out(uint16_t, uint8_t) {
  return true;
}
bool timer_in(uint16_t, uint8_t &value) {
  value = timer::read_data(now());
  return true;
}
bool timer_control_out(uint16_t, uint8_t value) {
  timer::write_control(value, now());
  return true;
}
bool fm_in(uint16_t port, uint8_t &value) {
  return fm::port_in(port, now(), value);
}
bool fm_out(uint16_t port, uint8_t value) {
  return fm::port_out(port, value, now());
}

void attach_ports() {
  bus::g_ports.clear();
  bus::g_ports.attach(0x20, 0x21, pic_in, pic_out);
  bus::g_ports.attach(0x40, timer_in, nullptr);
  bus::g_ports.attach(0x43, nullptr, timer_control_out);
  bus::g_ports.attach(0x388, 0x389, fm_in, fm_out);
  bus::g_ports.attach(0x330, 0x331, mpu401::port_in, mpu401::port_out);
  video::attach_ports(bus::g_ports);
}

void init_bios_data_area() {
  bool monochrome = g_config.adapter == Adapter::hercules;
  // Diskette drive installed; initial video mode 80x25 monochrome (11) or colour (10).
  pokew(kBiosDataSegment, kBdaEquipmentWord, monochrome ? 0x0031 : 0x0021);
  pokew(kBiosDataSegment, 0x13, 640); // memory size in KiB
  pokew(kBiosDataSegment, kBdaTickCount, static_cast<uint16_t>(g_config.start_ticks));
  pokew(kBiosDataSegment, kBdaTickCount + 2, static_cast<uint16_t>(g_config.start_ticks >> 16));
  poke(kBiosDataSegment, 0x49, monochrome ? 7 : 3);
}

} // namespace

void power_on(const MachineConfig &config, Host *host) {
  g_config = config;
  g_host = host ? host : &g_no_host;
  bus::set_now(config.start_time);
  g_next_poll = now() + kPollInterval;
  bus::g_video.cost = config.video_wait_states ? kVideoAccessCost : 0;
  bus::set_next_event(0);
  g_interrupts = true;
  g_in_interrupt = false;
  g_waiting_for_key = false;
  g_ticks = config.start_ticks;
  g_vectors.fill(nullptr);
  g_vectors[8] = timer::bios_tick_handler;
  bus::g_ram.fill(0);
  g_reporter = nullptr;
  timer::reset(config.start_time);
  keyboard::reset();
  fm::reset(config, g_host);
  mpu401::reset(config.mpu401, g_host);
  dos::reset(g_host);
  video::reset(config.adapter);
  attach_ports();
  init_bios_data_area();
  video::set_mode(3);
}

void replace_host(Host *host) {
  g_host = host ? host : &g_no_host;
  fm::set_host(g_host);
  mpu401::set_host(g_host);
  dos::set_host(g_host);
}

void set_tick_hook(TickHook hook) {
  g_tick_hook = hook;
}

bool written_files(MemoryFiles &files) {
  return dos::written_files(files);
}

int open_files() {
  return dos::open_files();
}

const MachineConfig &config() {
  return g_config;
}
uint32_t ticks() {
  return g_ticks;
}
bool halted_for_key() {
  return g_waiting_for_key;
}

void use_memory_files(const MemoryFiles &files, bool only_these) {
  memory_files::set(files, only_these);
}

void add_memory_file(const std::string &name, const std::optional<std::string> &contents) {
  memory_files::add(name, contents);
}

bool key_arrive(uint16_t word) {
  return keyboard::arrive(word);
}
int keys_waiting() {
  return keyboard::waiting();
}
uint32_t keys_arrived() {
  return keyboard::arrivals();
}

void fm_render_to_now() {
  fm::render_to(now());
}
void fm_render_to(Time until) {
  fm::render_to(until);
}
void fm_start_output() {
  fm::start_output(now());
}
void fm_stop_output() {
  fm::stop_output();
}

// ---- CPU ---------------------------------------------------------------------

void cli() {
  g_interrupts = false;
}
void sti() {
  g_interrupts = true;
}

void halt() {
  g_host->frame_ready();
  Time until = timer::next_tick_time(now());
  if (!g_interrupts || g_in_interrupt) {
    // Nothing could wake the CPU; move on to the next tick rather than hang.
    g_host->idle_until(until);
    bus::set_now(until);
    g_next_poll = now() + kPollInterval;
    bus::set_next_event(0);
    return;
  }
  if (!deliver_due()) {
    for (;;) {
      uint32_t keys_before = keyboard::arrivals();
      Time reached = g_host->idle_until(until);
      bus::set_now(std::clamp(reached, now(), until));
      bool served = deliver_due();
      if (served || keyboard::arrivals() != keys_before)
        break;
      until = timer::next_tick_time(now());
    }
  }
  g_next_poll = now() + kPollInterval;
  bus::set_next_event(0);
}

Isr get_vector(uint8_t number) {
  return g_vectors[number];
}
void set_vector(uint8_t number, Isr handler) {
  g_vectors[number] = handler;
}

void delay_iterations(uint32_t iterations) {
  spend(static_cast<Time>(iterations) * kDelayIterationCost);
}

// ---- BIOS video ----------------------------------------------------------------

void bios_set_video_mode(uint8_t mode) {
  video::set_mode(mode);
}
void bios_set_cursor_type(uint8_t start, uint8_t end) {
  video::set_cursor_type(start, end);
}
void bios_set_palette(uint8_t id, uint8_t value) {
  video::set_palette(id, value);
}
void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t left, uint8_t top, uint8_t right,
                    uint8_t bottom) {
  video::scroll_up(lines, attribute, left, top, right, bottom);
}

Picture scan_out() {
  return video::scan_out();
}
bool scan_out_changes(Picture &picture, std::vector<RowSpan> &changed) {
  return video::scan_out_changes(picture, changed);
}

// ---- BIOS keyboard -------------------------------------------------------------
// The keyboard service enables interrupts while it runs (its IRET restores
// the caller's flag), so waiting for a key lets the timer go on.

uint16_t bios_read_key() {
  bool saved = g_interrupts;
  g_interrupts = true;
  spend(kBiosCallCost);
  uint16_t word = 0;
  while (!keyboard::take(word)) {
    g_waiting_for_key = true;
    g_host->waiting_for_key();
    if (keyboard::take(word))
      break;
    halt();
  }
  g_waiting_for_key = false;
  g_interrupts = saved;
  return word;
}

bool bios_key_waiting(uint16_t &word) {
  bool saved = g_interrupts;
  g_interrupts = true;
  spend(kBiosCallCost);
  g_interrupts = saved;
  if (keyboard::peek(word))
    return true;
  g_host->polled_empty_keyboard();
  return false;
}

// ---- State reporter --------------------------------------------------------------

void set_state_reporter(StateReporter reporter) {
  g_reporter = reporter;
}
std::string report_state(const std::set<std::string> *only) {
  return g_reporter ? g_reporter(only) : "{}";
}

} // namespace pc
