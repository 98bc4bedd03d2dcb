// The MPU-401 MIDI interface: reset, UART mode and a fixed set-up string.
// Every wait on the status port is bounded; a time-out marks the interface
// absent so that play goes on without it.
#include "pc/pc.h"
#include "sound/effects.h"

uint16_t g_midi_present = 0;

namespace {

constexpr uint16_t kMpuData = 0x330;
constexpr uint16_t kMpuStatus = 0x331;
constexpr uint8_t kOutputBusy = 0x40; // clear: the interface takes a byte
constexpr uint8_t kInputEmpty = 0x80; // clear: a byte waits to be read
constexpr uint8_t kAcknowledge = 0xFE;
constexpr int kStatusReads = 20480;

constexpr uint8_t kSetUpString[] = {
    0xB0, 0x7B, 0x00, // channel 1: all notes off
    0xFC,             // stop
    0xC3, 0x2F,       // channel 4: program 47
    0xC2, 0x73,       // channel 3: program 115
    0xC1, 0x75,       // channel 2: program 117
    0xC4, 0x7F,       // channel 5: program 127
    0xB1, 0x07, 0x7F, // channel 2: volume 127
    0xB2, 0x07, 0x7F, // channel 3: volume 127
    0xB3, 0x07, 0x50, // channel 4: volume 80
    0xB4, 0x07, 0x7F, // channel 5: volume 127
    0xFF,             // end
};

// Polls the status port until `bit` is clear; false after the last read.
bool wait_status_clear(uint8_t bit) {
  for (int i = 0; i < kStatusReads; i++) {
    if ((pc::in(kMpuStatus)&bit) == 0)
      return true;
  }
  return false;
}

} // namespace

int16_t mpu_send_byte(uint8_t byte) {
  if (!wait_status_clear(kOutputBusy)) {
    g_midi_present = 0;
    return -1;
  }
  pc::out(kMpuData, byte);
  return 0;
}

int16_t mpu_command(uint8_t command) {
  if (!wait_status_clear(kOutputBusy)) {
    g_midi_present = 0;
    return -1;
  }
  pc::cli();
  pc::out(kMpuStatus, command);
  if (!wait_status_clear(kInputEmpty)) {
    g_midi_present = 0;
    pc::sti();
    return -1;
  }
  uint8_t answer = pc::in(kMpuData);
  int16_t result = answer == kAcknowledge ? answer : -1;
  pc::sti();
  return result;
}

void mpu_send(const uint8_t *bytes) {
  // A byte that times out is skipped; the rest still go.
  for (; *bytes != 0xFF; bytes++)
    mpu_send_byte(*bytes);
}

void midi_setup() {
  mpu_command(0xFF); // reset
  if (!g_midi_present)
    return;
  delay_loops(100);
  mpu_command(0x3F); // UART mode
  delay_loops(100);
  mpu_send(kSetUpString);
}
