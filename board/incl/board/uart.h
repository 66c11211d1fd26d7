// UART as far as polled operation needs it: transmit and receive one byte at a
// time at the simulated byte time of the programmed rate, with a small receive
// FIFO. Byte registers (offsets from the UART's base):
//   +0x02 uscon2: bits 5-7 error flags (bit 5 overrun), plain otherwise
//   +0x03 uscon1: bit 0 character received (read), bit 1 transmitter ready
//         (set when a byte has gone; written 0 to clear), bit 4 receive enable
//   +0x0B ubcon, +0x0E ubregh, +0x0F ubregl: baud reload
//         -(reference / (16 x rate)), reference 13 MHz
//   +0x13 usbuf: write sends a byte, read takes the oldest received byte
// Interrupt lines: status (errors), transmit (transmitter ready), receive
// (character received).
//
// The far end is a SerialPeer: a host endpoint (TCP) or a script in tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "board/clock.h"
#include "board/regblock.h"

namespace board {

class InterruptController;

class Uart : public RegisterBlock {
 public:
  struct Sources {
    unsigned status, tx, rx;
  };
  static constexpr std::size_t kRxFifo = 16;
  static constexpr std::uint32_t kDefaultBaud = 115200;

  Uart(EventQueue& events, InterruptController& intc, Sources sources, std::uint32_t reference_hz);

  // Far end: called once per byte sent by the handset, when it has gone.
  void set_tx_listener(std::function<void(std::uint8_t)> fn) { tx_listener_ = std::move(fn); }
  // A byte from the far end: arrives one byte time later (after the bytes
  // already on the way). Dropped when the receiver is off; overrun when full.
  void send_to_handset(std::uint8_t byte);

  std::uint32_t baud() const;
  Cycles byte_cycles() const { return byte_time(baud()); }
  bool receiver_enabled() const { return uscon1_ & kRxEnable; }
  std::size_t rx_count() const { return rx_.size(); }
  void reset() override;

  static constexpr std::uint8_t kRxReady = 0x01, kTxReady = 0x02, kRxEnable = 0x10, kOverrun = 0x20;

 private:
  void arrive(std::uint8_t byte);
  void update_lines();
  EventQueue& events_;
  InterruptController& intc_;
  Sources src_;
  std::uint32_t reference_;
  std::uint8_t uscon1_ = kTxReady, uscon2_ = 0, ubregh_ = 0, ubregl_ = 0;
  std::deque<std::uint8_t> rx_;
  Cycles tx_free_at_ = 0, rx_line_free_at_ = 0;
  std::function<void(std::uint8_t)> tx_listener_;
};

}  // namespace board
