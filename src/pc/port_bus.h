// The I/O bus: for every port address, the card that answers there. The
// cards attach their ports when the machine powers on, so that an access
// finds its card by one look-up instead of asking every card in turn.
// Where no card answers, a read gives 0xFF (nothing drives the bus) and a
// write goes nowhere.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

// A card's side of a port: true when it answered (for a read, with `value`).
using PortIn = bool (*)(uint16_t port, uint8_t &value);
using PortOut = bool (*)(uint16_t port, uint8_t value);

class PortBus {
public:
  // Every card of this machine sits below this address.
  static constexpr uint32_t kPorts = 0x400;

  constexpr PortBus() { clear(); }
  // Takes every card off the bus.
  constexpr void clear() {
    in_.fill(nobody_in);
    out_.fill(nobody_out);
  }
  // The card answering `port` from now on, in each direction (null: none).
  void attach(uint16_t port, PortIn in, PortOut out);
  void attach(uint16_t first, uint16_t last, PortIn in, PortOut out);

  uint8_t in(uint16_t port) const {
    uint8_t value = 0xFF;
    return port < kPorts && in_[port](port, value) ? value : 0xFF;
  }
  void out(uint16_t port, uint8_t value) const {
    if (port < kPorts)
      out_[port](port, value);
  }

private:
  static bool nobody_in(uint16_t, uint8_t &) { return false; }
  static bool nobody_out(uint16_t, uint8_t) { return false; }

  std::array<PortIn, kPorts> in_;
  std::array<PortOut, kPorts> out_;
};

} // namespace pc
