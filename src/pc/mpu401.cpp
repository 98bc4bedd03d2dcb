/*
 * Models an MPU-401 that answers its two ports only when reset marks it present. Every byte
 * written goes to the host, as a command from the status port or as data from the data port. Each
 * command queues one acknowledge, and data-port reads hand the queued acknowledges out one at a
 * time.
 */
#include "pc/mpu401.h"

namespace pc::mpu401 {
namespace {

constexpr uint16_t kDataPort = 0x330;
constexpr uint16_t kStatusPort = 0x331;
constexpr uint8_t kAcknowledge = 0xFE;
// Status: bit 6 clear = ready to receive; bit 7 clear = a byte to read.
constexpr uint8_t kNoData = 0x80;

bool g_present = false;
Host *g_host = nullptr;
int g_acks_waiting = 0;

} // namespace

void set_host(Host *host) {
  g_host = host;
}

void reset(bool present, Host *host) {
  g_present = present;
  g_host = host;
  g_acks_waiting = 0;
}

bool port_in(uint16_t port, uint8_t &value) {
  if (!g_present)
    return false;
  if (port == kStatusPort) {
    // 0 while an acknowledge is queued means ready and a byte to read; 0x80 means ready with
    // nothing to read.
    value = g_acks_waiting > 0 ? 0 : kNoData;
  } else if (port == kDataPort) {
    if (g_acks_waiting > 0) {
      --g_acks_waiting;
      value = kAcknowledge;
    } else {
      value = 0xFF;
    }
  } else {
    return false;
  }
  return true;
}

bool port_out(uint16_t port, uint8_t value) {
  if (!g_present || (port != kDataPort && port != kStatusPort))
    return false;
  bool command = port == kStatusPort;
  // Needs a host, from reset or set_host, whenever the interface is present.
  g_host->mpu_byte_received(command, value);
  if (command)
    ++g_acks_waiting;
  return true;
}

} // namespace pc::mpu401
