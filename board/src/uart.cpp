/*
 * Models a UART whose characters take simulated time: written bytes reach the listener, and
 * arriving bytes the rx_ FIFO, through events scheduled one character time ahead. Each direction
 * has its own time at which the line is free again. The interrupt lines are levels that
 * update_lines() recomputes from the registers and the FIFO, so code changing either calls it
 * afterwards.
 */
#include "board/uart.h"

#include "board/intc.h"

namespace board {

Uart::Uart(EventQueue& events, InterruptController& intc, Sources sources, std::uint32_t reference_hz)
    : events_(events), intc_(intc), src_(sources), reference_(reference_hz) {
  add(
      0x02, 1, [this] { return uscon2_; },
      [this](std::uint32_t v, std::uint32_t) {
        uscon2_ = static_cast<std::uint8_t>(v);
        update_lines();
      });
  add(
      0x03, 1, [this] { return static_cast<std::uint32_t>((uscon1_ & ~kRxReady) | (rx_.empty() ? 0 : kRxReady)); },
      [this](std::uint32_t v, std::uint32_t) {
        // The character-received bit follows the FIFO; the transmitter-ready
        // bit can only be cleared by software.
        std::uint8_t keep_tx = static_cast<std::uint8_t>(uscon1_ & v & kTxReady);
        uscon1_ = static_cast<std::uint8_t>((v & ~(kRxReady | kTxReady)) | keep_tx);
        if (!(uscon1_ & kRxEnable)) rx_.clear();
        update_lines();
      });
  add_plain(0x0B, 1);
  add(
      0x0E, 1, [this] { return ubregh_; }, [this](std::uint32_t v, std::uint32_t) { ubregh_ = static_cast<std::uint8_t>(v); });
  add(
      0x0F, 1, [this] { return ubregl_; }, [this](std::uint32_t v, std::uint32_t) { ubregl_ = static_cast<std::uint8_t>(v); });
  add(
      0x13, 1,
      [this]() -> std::uint32_t {
        // Reading consumes the oldest byte, and the receive line drops once the FIFO is empty; an
        // empty FIFO reads as 0.
        if (rx_.empty()) return 0;
        std::uint8_t b = rx_.front();
        rx_.pop_front();
        update_lines();
        return b;
      },
      [this](std::uint32_t v, std::uint32_t) {
        auto byte = static_cast<std::uint8_t>(v);
        uscon1_ &= static_cast<std::uint8_t>(~kTxReady);
        // A byte written while another is going out is timed from that one's end: at 100 cycles a
        // byte, writes at 0 and 30 finish at 100 and 200.
        Cycles start = std::max(events_.now(), tx_free_at_);
        tx_free_at_ = start + byte_cycles();
        events_.at(tx_free_at_, [this, byte] {
          uscon1_ |= kTxReady;
          update_lines();
          if (tx_listener_) tx_listener_(byte);
        });
        update_lines();
      });
}

std::uint32_t Uart::baud() const {
  std::uint16_t reload = static_cast<std::uint16_t>(ubregh_ << 8 | ubregl_);
  std::uint32_t divisor = 65536u - reload;
  if (reload == 0 || divisor == 0) return kDefaultBaud;
  // With a reference of 26,000,000 and reload 0xFFF3 the divisor is 13 and the rate 125,000. A
  // quotient that rounds down to 0 is returned as 1.
  std::uint32_t rate = reference_ / (16 * divisor);
  return rate == 0 ? 1 : rate;
}

void Uart::send_to_handset(std::uint8_t byte) {
  Cycles start = std::max(events_.now(), rx_line_free_at_);
  rx_line_free_at_ = start + byte_cycles();
  events_.at(rx_line_free_at_, [this, byte] { arrive(byte); });
}

void Uart::arrive(std::uint8_t byte) {
  if (!(uscon1_ & kRxEnable)) return;
  if (rx_.size() >= kRxFifo) {
    // When the FIFO is full the new byte is lost and the queued ones stay; the flag holds the
    // status line up until uscon2 is rewritten or reset.
    uscon2_ |= kOverrun;
  } else {
    rx_.push_back(byte);
  }
  update_lines();
}

void Uart::update_lines() {
  intc_.set_line(src_.rx, !rx_.empty());
  intc_.set_line(src_.tx, (uscon1_ & kTxReady) != 0);
  intc_.set_line(src_.status, (uscon2_ & 0xE0) != 0);
}

void Uart::reset() {
  // The ready bit must be set here, since a register write can only keep or clear it and otherwise
  // only a finished transmission sets it.
  uscon1_ = kTxReady;
  uscon2_ = ubregh_ = ubregl_ = 0;
  rx_.clear();
  update_lines();
}

}  // namespace board
