/*
 * Models a DMA unit, a clock register and a UART as devices on a shared bus, with characters timed
 * by the event queue. A write to a DMA channel's control register resolves the memory span and
 * then calls the UART's hook, which starts transmission or reports a refused start. Outgoing bytes
 * come from the polled buffer or the transmit channel and reach the listeners one character time
 * later. Incoming ones wait in rx_line_ and go to the receive channel, or to the one-byte buffer
 * when DMA does not take them. Both directions stand still until the baud rate is on.
 */
#include "board/uart.h"

namespace board {

void raise_interrupt_source(unsigned /*source*/) {
  // The interrupt controller model wires each device's sink to its source
  // inputs; a device that is not wired raises nothing.
}

// ---- DMA unit ------------------------------------------------------------------

void DmaChannel::raise(std::uint16_t flags) { dmcon = static_cast<std::uint16_t>(dmcon | flags); }

DmaUnit::DmaUnit(Bus& bus, std::uint32_t base, const DmaMemory& memory) : bus_(bus), memory_(memory) {
  bus_.map(base, dma::kWindowSize, this, "dma");
}
DmaUnit::~DmaUnit() { bus_.unmap(this); }

void DmaUnit::reset() {
  for (auto& c : ch_) c = DmaChannel{};
  sys_ = 0;
}

namespace {
// Index of a register inside a channel block: dmcon, dmcount, MS16, LS16.
std::uint16_t* channel_reg(DmaChannel& c, std::uint32_t off) {
  switch (off) {
    case dma::kDmcon:
      return &c.dmcon;
    case dma::kDmcount:
      return &c.dmcount;
    case dma::kDmadrpMS16:
      return &c.adr[1];
    case dma::kDmadrpLS16:
      return &c.adr[0];
    default:
      return nullptr;
  }
}
}  // namespace

std::uint32_t DmaUnit::read(std::uint32_t offset, unsigned width) {
  auto read16 = [this](std::uint32_t off) -> std::uint16_t {
    if (off == dma::kSystemReg) return sys_;
    if (off >= dma::kSystemReg) return 0;
    auto* r = channel_reg(ch_[off / dma::kChannelStride], off % dma::kChannelStride);
    return r ? *r : 0;
  };
  // Big-endian layout: the lower offset holds the high half, and an even offset the high byte. A
  // register of 0x1234 reads as 0x12 at its first byte and 0x34 at its second.
  if (width == 4) return std::uint32_t{read16(offset)} << 16 | read16(offset + 2);
  std::uint16_t v = read16(offset & ~1u);
  if (width == 1) return (offset & 1) ? (v & 0xFF) : (v >> 8);
  return v;
}

void DmaUnit::write(std::uint32_t offset, std::uint32_t value, unsigned width) {
  if (width == 4) {
    write(offset, value >> 16, 2);
    write(offset + 2, value & 0xFFFF, 2);
    return;
  }
  if (width == 1) {
    // The other byte is read back and written again. For dmcon this keeps the flags in it, since
    // writing 1 to a set flag leaves it set.
    std::uint16_t old = static_cast<std::uint16_t>(read(offset & ~1u, 2));
    value = (offset & 1) ? ((old & 0xFF00) | (value & 0xFF)) : ((old & 0x00FF) | (value & 0xFF) << 8);
    offset &= ~1u;
  }
  auto v = static_cast<std::uint16_t>(value);
  if (offset == dma::kSystemReg) {
    sys_ = v;
    return;
  }
  if (offset >= dma::kSystemReg) return;
  unsigned n = offset / dma::kChannelStride;
  DmaChannel& c = ch_[n];
  std::uint32_t off = offset % dma::kChannelStride;
  if (off != dma::kDmcon) {
    if (auto* r = channel_reg(c, off)) *r = v;
    return;
  }
  // Flags are cleared by writing 0 to them and never set by software.
  bool was_running = c.running();
  std::uint16_t flags = c.dmcon & v & dma::kFlags;
  c.dmcon = static_cast<std::uint16_t>((v & ~dma::kFlags) | flags);
  // Only the change from stopped to running loads the transfer state; rewriting dmcon during a
  // transfer does not rewind it.
  if (c.running() && !was_running) {
    // The whole span the transfer may touch is resolved now, bounds-checked.
    c.start_address = c.address();
    c.pos = 0;
    // Bits 5 and 6 of dmcon pick a ring of 16, 64, 256 or 1024 bytes. Without kRing the size is 0
    // and dmcount bounds the transfer.
    c.ring_size = (c.dmcon & dma::kRing) ? 16u << (2 * ((c.dmcon >> 5) & 3)) : 0;
    c.limit = c.ring_size ? c.ring_size : c.dmcount;
    c.base = memory_.resolve(c.start_address, c.limit);
    c.start_refused = c.base == nullptr;
    if (c.start_refused) {
      c.limit = 0;
      c.dmcon = static_cast<std::uint16_t>((c.dmcon & ~dma::kEnable) | dma::kFlagError);
    }
  }
  // Runs after every dmcon write, not just a start, and comes last so that the hook sees the
  // settled channel, including a refused start.
  if (hooks_[n]) hooks_[n]();
}

// ---- Clock unit ----------------------------------------------------------------

Cgu::Cgu(Bus& bus, std::uint32_t base) : bus_(bus) { bus_.map(base, 2, this, "cgu"); }
Cgu::~Cgu() { bus_.unmap(this); }
std::uint32_t Cgu::read(std::uint32_t offset, unsigned width) {
  if (width == 1) return offset ? (cguc_ & 0xFF) : (cguc_ >> 8);
  return cguc_;
}
void Cgu::write(std::uint32_t offset, std::uint32_t value, unsigned width) {
  if (width == 1) {
    cguc_ = offset ? static_cast<std::uint16_t>((cguc_ & 0xFF00) | (value & 0xFF))
                   : static_cast<std::uint16_t>((cguc_ & 0x00FF) | (value & 0xFF) << 8);
    return;
  }
  cguc_ = static_cast<std::uint16_t>(value);
}

// ---- UART ------------------------------------------------------------------------

Uart::Uart(Bus& bus, EventQueue& events, DmaUnit& dma, const UartConfig& cfg)
    : bus_(bus), events_(events), dma_(dma), cfg_(cfg), sink_(raise_interrupt_source) {
  bus_.map(cfg_.base, uart::kWindowSize, this, cfg_.name);
  dma_.on_control(cfg_.tx_dma, [this] {
    if (!refused_start(cfg_.tx_dma, cfg_.src_tx_dma)) kick_tx();
  });
  dma_.on_control(cfg_.rx_dma, [this] { refused_start(cfg_.rx_dma, cfg_.src_rx_dma); });
}

// A channel whose start found no binding for its span reports the DMA error.
bool Uart::refused_start(unsigned channel, unsigned source) {
  DmaChannel& c = dma_.channel(channel);
  if (!c.start_refused) return false;
  // Cleared here so that one refused start raises one interrupt, though the hook runs again on
  // later dmcon writes.
  c.start_refused = false;
  raise(source);
  return true;
}

Uart::~Uart() {
  // The hooks capture this, so they must go before the object does; the DMA unit and the bus have
  // to outlive the UART.
  dma_.on_control(cfg_.rx_dma, nullptr);
  dma_.on_control(cfg_.tx_dma, nullptr);
  bus_.unmap(this);
}

void Uart::reset() {
  for (auto& r : regs_) r = 0;
  usbuf_rx_ = 0;
  polled_.clear();
  tx_lost_ = 0;
  pending_error_ = 0;
  rx_line_.clear();
  tx_busy_ = rx_busy_ = false;
  honours_rts_ = true;
}

// Time of one frame in cycles, or 0 while the baud generator is off. A reload of 0xFFFF with 4 in
// the high nibble of ubcon gives n = 1 and a divisor of 20, so a 10-bit frame takes 200 reference
// clocks. Rounding up keeps a running generator from returning 0.
Cycles Uart::char_time() const {
  std::uint8_t ubcon = regs_[uart::kUbcon];
  if (!(ubcon & uart::kBaudOn)) return 0;
  std::uint32_t n = 0x10000u - (std::uint32_t{regs_[uart::kUbregh]} << 8 | regs_[uart::kUbregl]);
  std::uint64_t divisor = 16ull * n + (ubcon >> 4);
  unsigned bits = 10;
  if ((regs_[uart::kUscon1] >> 6) >= 2) ++bits;  // 9-bit frame
  if (regs_[uart::kUscon3] & uart::kTwoStop) ++bits;
  std::uint64_t num = bits * divisor * kCyclesPerSecond;
  return (num + cfg_.reference_hz - 1) / cfg_.reference_hz;
}

std::uint32_t Uart::baud() const {
  if (!(regs_[uart::kUbcon] & uart::kBaudOn)) return 0;
  std::uint32_t n = 0x10000u - (std::uint32_t{regs_[uart::kUbregh]} << 8 | regs_[uart::kUbregl]);
  return static_cast<std::uint32_t>(cfg_.reference_hz / (16ull * n + (regs_[uart::kUbcon] >> 4)));
}

std::uint32_t Uart::read(std::uint32_t offset, unsigned /*width*/) {
  if (offset >= uart::kWindowSize) return 0;
  if (offset == uart::kUsbuf) {
    // Reading frees the buffer; without this the next character would count as an overrun.
    regs_[uart::kUscon1] = static_cast<std::uint8_t>(regs_[uart::kUscon1] & ~uart::kRxReady);
    return usbuf_rx_;
  }
  if (offset == uart::kUbcon) {
    return (regs_[uart::kUbcon] & ~uart::kCtsLevel) | (cts_ ? uart::kCtsLevel : 0);
  }
  return regs_[offset];
}

void Uart::write(std::uint32_t offset, std::uint32_t value, unsigned /*width*/) {
  if (offset >= uart::kWindowSize) return;
  auto v = static_cast<std::uint8_t>(value);
  if (offset == uart::kUsbuf) {
    // The transmit buffer: a byte written while it is full is lost. The ready
    // flag drops when the write fills it and rises again when a byte moves on
    // into the shift register (kick_tx), so polled output waits for the line.
    if (polled_.size() >= kTxBufferDepth) {
      ++tx_lost_;
      return;
    }
    polled_.push_back(v);
    regs_[uart::kUscon1] = static_cast<std::uint8_t>(regs_[uart::kUscon1] & ~uart::kTxReady);
    kick_tx();
    if (polled_.size() < kTxBufferDepth)
      regs_[uart::kUscon1] = static_cast<std::uint8_t>(regs_[uart::kUscon1] | uart::kTxReady);
    return;
  }
  std::uint8_t before = regs_[offset];
  regs_[offset] = v;
  if (offset == uart::kUmodem && before != v)
    for (auto& l : modem_listeners_) l(v);
  // Either direction may have stopped for lack of a rate, and reception for lack of RTS, which
  // ubcon also controls, so both are tried again.
  if (offset == uart::kUbcon || offset == uart::kUbregl || offset == uart::kUbregh) {
    kick_tx();
    rx_kick();
  }
}

void Uart::raise(unsigned source) {
  if (sink_) sink_(source);
}

void Uart::set_cts(bool asserted) {
  cts_ = asserted;
  if (asserted) kick_tx();
}

bool Uart::rts() const {
  std::uint8_t ubcon = regs_[uart::kUbcon];
  if (ubcon & uart::kRtsByHw) return true;  // the receiver always has room in this model
  return !(ubcon & uart::kRtsOff);
}

// Starts one byte if the transmitter is idle, the rate is on and CTS allows it; otherwise it
// returns, so callers need not check first. Polled bytes go ahead of DMA.
void Uart::kick_tx() {
  if (tx_busy_) return;
  Cycles ct = char_time();
  if (ct == 0) return;
  if ((regs_[uart::kUscon3] & uart::kHwFlow) && !cts_) return;
  std::uint8_t byte;
  bool from_dma = false;
  DmaChannel& c = dma_.channel(cfg_.tx_dma);
  if (!polled_.empty()) {
    byte = polled_.front();
    polled_.pop_front();
    regs_[uart::kUscon1] = static_cast<std::uint8_t>(regs_[uart::kUscon1] | uart::kTxReady);
  } else if (c.transmitting() && c.dmcount > 0 && c.at_pos()) {
    byte = *c.at_pos();
    c.advance();
    --c.dmcount;
    from_dma = true;
  } else {
    return;
  }
  tx_busy_ = true;
  events_.after(ct, [this, byte, from_dma] {
    // Cleared first so that the kick_tx() below, or one caused by a callback, can start the next
    // byte.
    tx_busy_ = false;
    for (auto& l : listeners_) l(byte);
    DmaChannel& ch = dma_.channel(cfg_.tx_dma);
    // The end of a DMA transfer is reported when its last byte has left, one character time after
    // dmcount reached 0. The channel is checked again because software may have stopped or
    // reloaded it meanwhile.
    if (from_dma && ch.transmitting() && ch.dmcount == 0) {
      ch.dmcon = static_cast<std::uint16_t>(ch.dmcon & ~dma::kEnable);
      ch.raise(dma::kFlagEnd | dma::kFlagTxDone);
      raise(cfg_.src_tx_dma);
    } else if (!from_dma) {
      raise(cfg_.src_tx);
    }
    kick_tx();
  });
}

void Uart::feed(std::span<const std::uint8_t> bytes) {
  rx_line_.insert(rx_line_.end(), bytes.begin(), bytes.end());
  rx_kick();
}

void Uart::line_break() {
  rx_line_.push_back(kBreak);
  rx_kick();
}

void Uart::rx_kick() {
  if (!rx_busy_) rx_next();
}

void Uart::rx_next() {
  Cycles ct = char_time();
  if (ct == 0) return;                 // characters wait until the rate is programmed
  if (honours_rts_ && !rts()) return;  // the far end waits for RTS (a ubcon write kicks it)
  if (rx_line_.empty()) {
    // The source is asked for one character at a time and only when the queue is empty, so fed
    // bytes and breaks go first.
    int c = rx_source_ ? rx_source_() : kNoChar;
    if (c == kNoChar) return;
    rx_line_.push_back(c);
  }
  rx_busy_ = true;
  events_.after(ct, [this] {
    rx_busy_ = false;
    if (rx_line_.empty()) return;
    int c = rx_line_.front();
    rx_line_.pop_front();
    if (c == kBreak)
      line_error(uart::kErrFraming);
    else
      deliver(static_cast<std::uint8_t>(c));
    rx_next();
  });
}

// A damaged character: its error flag, the receive channel's error, the
// status interrupt; the character is not stored.
void Uart::line_error(std::uint8_t error_flag) {
  regs_[uart::kUscon2] = static_cast<std::uint8_t>(regs_[uart::kUscon2] | error_flag);
  DmaChannel& c = dma_.channel(cfg_.rx_dma);
  if (c.receiving()) {
    c.raise(dma::kFlagError);
    raise(cfg_.src_rx_dma);
  }
  raise(cfg_.src_status);
}

void Uart::deliver(std::uint8_t byte) {
  std::uint8_t& uscon1 = regs_[uart::kUscon1];
  std::uint8_t& uscon2 = regs_[uart::kUscon2];
  std::uint8_t& uscon4 = regs_[uart::kUscon4];
  DmaChannel& c = dma_.channel(cfg_.rx_dma);

  // A pending error spoils just one character, which then reaches neither the match checks nor
  // memory.
  if (std::uint8_t err = pending_error_) {
    pending_error_ = 0;
    line_error(err);
    return;
  }
  bool status = false;
  // A match does not consume the character, which still goes on to DMA or the buffer. If both
  // match values fit, one status interrupt covers them.
  if ((uscon4 & uart::kMatchEnable) && byte == regs_[uart::kUrm]) {
    uscon4 = static_cast<std::uint8_t>(uscon4 | uart::kMatchSeen);
    status = true;
  }
  if ((uscon4 & uart::kAltMatchEnable) && byte == regs_[uart::kUrma]) {
    uscon4 = static_cast<std::uint8_t>(uscon4 | uart::kAltMatchSeen);
    status = true;
  }
  if (status) raise(cfg_.src_status);

  if (c.receiving() && c.base) {
    if (c.ring_size) {
      *c.at_pos() = byte;
      c.advance();
      std::uint16_t flags = 0;
      // With a 16-byte ring the half flag comes after byte 8 and the end flag after byte 16, where
      // position and address go back to the start. The channel stays enabled.
      if (c.pos == c.ring_size / 2) flags = dma::kFlagHalf;
      if (c.pos == c.ring_size) {
        c.pos = 0;
        c.set_address(c.start_address);
        flags = dma::kFlagEnd;
      }
      if (flags) {
        c.raise(flags);
        raise(cfg_.src_rx_dma);
      }
      return;
    }
    if (c.dmcount > 0 && c.at_pos()) {
      *c.at_pos() = byte;
      c.advance();
      --c.dmcount;
      if (c.dmcount == 0) {
        // A linear transfer switches itself off at the end, so later characters fall through to
        // the receive buffer.
        c.dmcon = static_cast<std::uint16_t>(c.dmcon & ~dma::kEnable);
        c.raise(dma::kFlagEnd);
        raise(cfg_.src_rx_dma);
      }
      return;
    }
  }
  // kRxEnable gates only the buffer path; a character taken by DMA has already returned above.
  if (!(uscon1 & uart::kRxEnable)) return;  // receiver off: the character is lost
  if (uscon1 & uart::kRxReady) {
    // The unread character is kept and the new one dropped. The flag is set in any case, the
    // interrupt raised only when enabled.
    uscon2 = static_cast<std::uint8_t>(uscon2 | uart::kErrOverrun);
    if (uscon2 & uart::kOverrunEnable) raise(cfg_.src_status);
    return;
  }
  usbuf_rx_ = byte;
  uscon1 = static_cast<std::uint8_t>(uscon1 | uart::kRxReady);
  raise(cfg_.src_rx);
}

}  // namespace board
