// Serial hardware of the board: the DMA unit (six channels), the clock unit's
// control word and a UART with its DMA channels and modem lines.
//
// The UART shifts one character per character time of its programmed rate in
// simulated time; bytes from the far end (a host endpoint or a test) are paced
// the same way. Its DMA channels move bytes between the line and memory, in
// linear or ring transfers, and raise the channel's interrupt source with the
// end, half-ring, error and transmit-done flags.
//
// DMA addresses: a channel holds a 32-bit bus address in two 16-bit registers,
// a handle from hw_dma_bind() (board/dma_memory.h). The channel resolves it
// when it starts, for the whole span it may touch (the count, or the ring);
// an address that resolves to no binding stops the channel with its error flag
// and interrupt, and a transfer never goes past the span it resolved.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "board/bus.h"
#include "board/clock.h"
#include "board/dma_memory.h"

namespace board {

// Default interrupt sink of a device: raises nothing. The interrupt controller
// model (and tests) wire each device with set_irq_sink().
void raise_interrupt_source(unsigned source);
using IrqSink = std::function<void(unsigned source)>;

// ---- DMA unit ----------------------------------------------------------------
namespace dma {
inline constexpr std::uint16_t kFlagEnd = 0x0001;     // linear: count reached; ring: end of buffer
inline constexpr std::uint16_t kFlagHalf = 0x0002;    // ring: half of the buffer
inline constexpr std::uint16_t kFlagError = 0x0004;   // line error during the transfer
inline constexpr std::uint16_t kFlagTxDone = 0x0008;  // transmission finished
inline constexpr std::uint16_t kFlags = 0x000F;
inline constexpr std::uint16_t kRing = 0x0010;      // ring mode, size code in bits 5-6
inline constexpr std::uint16_t kEnable = 0x0200;    // channel running (receive when alone)
inline constexpr std::uint16_t kTransmit = 0x0400;  // with kEnable: memory to line
// Register offsets inside a channel's 16-byte block.
inline constexpr std::uint32_t kDmcon = 0x0, kDmcount = 0x2, kDmadrpMS16 = 0x4, kDmadrpLS16 = 0x6;
inline constexpr std::uint32_t kChannelStride = 0x10;
inline constexpr unsigned kChannels = 6;
inline constexpr std::uint32_t kSystemReg = kChannels * kChannelStride;  // DMA system register
inline constexpr std::uint32_t kWindowSize = kSystemReg + 4;
}  // namespace dma

struct DmaChannel {
  std::uint16_t dmcon = 0;
  std::uint16_t dmcount = 0;
  std::uint16_t adr[2] = {0, 0};  // LS16, MS16: the bus address
  // Latched at start: the resolved span and the position in it.
  std::uint32_t start_address = 0;
  std::uint8_t* base = nullptr;
  std::uint32_t limit = 0;  // bytes of the span resolved at start
  std::uint32_t ring_size = 0;
  std::uint32_t pos = 0;
  bool start_refused = false;  // the last start found no binding for its span
  unsigned irq_source = 0;
  bool has_irq = false;
  IrqSink* sink = nullptr;

  bool running() const { return (dmcon & dma::kEnable) != 0; }
  bool transmitting() const { return running() && (dmcon & dma::kTransmit) != 0; }
  bool receiving() const { return running() && (dmcon & dma::kTransmit) == 0; }
  std::uint32_t address() const { return std::uint32_t{adr[1]} << 16 | adr[0]; }
  void set_address(std::uint32_t a) {
    adr[0] = static_cast<std::uint16_t>(a);
    adr[1] = static_cast<std::uint16_t>(a >> 16);
  }
  // The byte at the current position, or nullptr past the resolved span.
  std::uint8_t* at_pos() const { return base && pos < limit ? base + pos : nullptr; }
  void advance() { set_address(start_address + ++pos); }
  void raise(std::uint16_t flags);
};

class DmaUnit : public Device {
 public:
  DmaUnit(Bus& bus, std::uint32_t base, const DmaMemory& memory);
  ~DmaUnit() override;
  DmaUnit(const DmaUnit&) = delete;
  DmaUnit& operator=(const DmaUnit&) = delete;

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override;

  DmaChannel& channel(unsigned n) { return ch_[n]; }
  std::uint16_t system_register() const { return sys_; }
  // Called when a channel's control word is written (the owning UART starts or stops work).
  void on_control(unsigned n, std::function<void()> hook) { hooks_[n] = std::move(hook); }

 private:
  Bus& bus_;
  const DmaMemory& memory_;
  DmaChannel ch_[dma::kChannels];
  std::function<void()> hooks_[dma::kChannels];
  std::uint16_t sys_ = 0;
};

// ---- Clock unit ----------------------------------------------------------------
class Cgu : public Device {
 public:
  Cgu(Bus& bus, std::uint32_t base);
  ~Cgu() override;
  Cgu(const Cgu&) = delete;
  Cgu& operator=(const Cgu&) = delete;
  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override { cguc_ = 0; }
  std::uint16_t cguc() const { return cguc_; }

 private:
  Bus& bus_;
  std::uint16_t cguc_ = 0;
};

// ---- UART ------------------------------------------------------------------------
namespace uart {
// Byte registers, offsets in the UART's window.
inline constexpr std::uint32_t kUscon2 = 0x02, kUscon1 = 0x03, kUscon4 = 0x06, kUscon3 = 0x07;
inline constexpr std::uint32_t kUbcon = 0x0B, kUbregh = 0x0E, kUbregl = 0x0F, kUsbuf = 0x13;
inline constexpr std::uint32_t kUrm = 0x17, kUrma = 0x1B;
// Modem-line outputs towards the far end (the board's own register): bit 0 DCD, bit 1 RI asserted.
inline constexpr std::uint32_t kUmodem = 0x1F;
inline constexpr std::uint8_t kModemDcd = 0x01, kModemRi = 0x02;
inline constexpr std::uint32_t kWindowSize = 0x20;
// uscon1
inline constexpr std::uint8_t kRxReady = 0x01, kTxReady = 0x02, kRxEnable = 0x10;
// uscon2
inline constexpr std::uint8_t kParityOn = 0x01, kOverrunEnable = 0x08, kFramingEnable = 0x10;
inline constexpr std::uint8_t kErrArbitration = 0x20, kErrOverrun = 0x40, kErrFraming = 0x80;
inline constexpr std::uint8_t kErrors = 0xE0;
// uscon3
inline constexpr std::uint8_t kTwoStop = 0x01, kHwFlow = 0x40;
// uscon4
inline constexpr std::uint8_t kMatchEnable = 0x02, kMatchSeen = 0x04, kAltMatchEnable = 0x20, kAltMatchSeen = 0x40;
// ubcon
inline constexpr std::uint8_t kRtsByHw = 0x01, kBaudOn = 0x02, kCtsLevel = 0x04, kRtsOff = 0x08;
}  // namespace uart

struct UartConfig {
  const char* name;
  std::uint32_t base;
  std::uint32_t reference_hz;                                   // baud generator reference clock
  unsigned rx_dma, tx_dma;                                      // DMA channel numbers
  unsigned src_status, src_tx, src_rx, src_tx_dma, src_rx_dma;  // interrupt sources
};

class Uart : public Device {
 public:
  Uart(Bus& bus, EventQueue& events, DmaUnit& dma, const UartConfig& cfg);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  std::uint32_t read(std::uint32_t offset, unsigned width) override;
  void write(std::uint32_t offset, std::uint32_t value, unsigned width) override;
  void reset() override;

  // Where interrupts go (default: raise_interrupt_source).
  void set_irq_sink(IrqSink sink) { sink_ = std::move(sink); }

  // ---- the far end of the line ----
  // Bytes leaving the UART, each reported at the end of its character time.
  void add_tx_listener(std::function<void(std::uint8_t)> fn) { listeners_.push_back(std::move(fn)); }
  // Bytes arriving from the far end: queued and received one per character time.
  void feed(std::span<const std::uint8_t> bytes);
  // A far end that is paced by the line (a host endpoint): at the start of each
  // character time with nothing fed, the receiver asks it for the next
  // character (kNoChar: none now, kBreak: a break condition, else the byte).
  // The source calls rx_kick() when it has characters again.
  static constexpr int kNoChar = -1, kBreak = 0x100;
  void set_rx_source(std::function<int()> source) { rx_source_ = std::move(source); }
  void rx_kick();
  // A break condition on the line (the far end held it low for a character
  // time): received as a framing error without a character.
  void line_break();
  // The next received byte carries a line error (uscon2 bit 5, 6 or 7).
  void inject_error(std::uint8_t error_flag) { pending_error_ |= error_flag; }
  // Modem lines: CTS driven by the far end; RTS as the UART drives it.
  void set_cts(bool asserted);
  // Whether the far end waits while RTS is off (default) or sends on regardless.
  void set_far_end_honours_rts(bool honours) {
    honours_rts_ = honours;
    rx_kick();
  }
  bool rts() const;
  // DCD and RI as the UART drives them (modem register); listeners hear every change.
  bool dcd() const { return (regs_[uart::kUmodem] & uart::kModemDcd) != 0; }
  bool ri() const { return (regs_[uart::kUmodem] & uart::kModemRi) != 0; }
  void add_modem_listener(std::function<void(std::uint8_t)> fn) { modem_listeners_.push_back(std::move(fn)); }
  bool rx_idle() const { return rx_line_.empty() && !rx_busy_; }
  bool tx_idle() const { return !tx_busy_; }
  // Depth of the transmit buffer in front of the shift register (polled output).
  static constexpr std::size_t kTxBufferDepth = 1;
  // Bytes written to the data register while the transmit buffer was full (lost).
  std::uint64_t tx_lost() const { return tx_lost_; }

  // Character time at the programmed rate (0 while the baud generator is off).
  Cycles char_time() const;
  std::uint32_t baud() const;
  const UartConfig& config() const { return cfg_; }
  EventQueue& events() { return events_; }

 private:
  void kick_tx();
  void tx_next();
  void rx_next();
  void deliver(std::uint8_t byte);
  void line_error(std::uint8_t error_flag);
  bool refused_start(unsigned channel, unsigned source);
  void raise(unsigned source);

  Bus& bus_;
  EventQueue& events_;
  DmaUnit& dma_;
  UartConfig cfg_;
  IrqSink sink_;
  std::uint8_t regs_[uart::kWindowSize] = {};
  std::uint8_t usbuf_rx_ = 0;
  std::deque<std::uint8_t> polled_;  // the transmit buffer: written, not yet in the shift register
  std::uint64_t tx_lost_ = 0;
  bool tx_busy_ = false;
  bool tx_dma_done_pending_ = false;
  bool rx_busy_ = false;
  std::uint8_t pending_error_ = 0;
  bool cts_ = true;
  std::deque<int> rx_line_;  // bytes and breaks (kBreak) on the line
  std::function<int()> rx_source_;
  bool honours_rts_ = true;
  std::vector<std::function<void(std::uint8_t)>> listeners_;
  std::vector<std::function<void(std::uint8_t)>> modem_listeners_;
};

}  // namespace board
