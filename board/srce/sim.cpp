// SIM interface model (see board/sim.h).
#include "board/sim.h"

#include <algorithm>

#include "board/board.h"
#include "board/i2c.h"
#include "board/i2c_devices.h"
#include "board/regblock.h"

namespace board {

namespace {
constexpr Cycles kCyclesPerCardClock = 4;                   // 3.25 MHz card clock
// 10,000 card clocks are 40,000 cycles, about 3 ms.
constexpr Cycles kAtrDelay = 10'000 * kCyclesPerCardClock;  // ISO 7816-3: 400 to 40,000 clocks
// The upper end of that range: with no answer by then, the card is reported mute.
constexpr Cycles kMuteTime = 40'000 * kCyclesPerCardClock;
constexpr Cycles kEarlyTime = 200 * kCyclesPerCardClock;
constexpr std::uint8_t kPmuSupplyOn = 0x08, kPmuResetHigh = 0x10, kPmuClockOff = 0x20;
constexpr std::uint8_t kPmuClockLevelHigh = 0x08;  // status register: the clock stops high
}  // namespace

// Bus adapter for the interface registers. A 4-byte access becomes two 16-bit ones, the upper half
// at the lower offset.
class SimInterface::Regs : public Device {
 public:
  explicit Regs(SimInterface& s) : s_(s) {}
  std::uint32_t read(std::uint32_t off, unsigned width) override {
    if (width == 4) return (s_.reg_read(off) << 16) | s_.reg_read(off + 2);
    return s_.reg_read(off);
  }
  void write(std::uint32_t off, std::uint32_t v, unsigned width) override {
    if (width == 4) {
      s_.reg_write(off, v >> 16, 0xFFFF);
      s_.reg_write(off + 2, v & 0xFFFF, 0xFFFF);
      return;
    }
    s_.reg_write(off, v, width == 1 ? 0xFF : 0xFFFF);
  }

 private:
  SimInterface& s_;
};

// Bus adapter for the DMA registers; it ignores the width and treats an access as one 16-bit
// register.
class SimInterface::DmaRegs : public Device {
 public:
  explicit DmaRegs(SimInterface& s) : s_(s) {}
  std::uint32_t read(std::uint32_t off, unsigned) override { return s_.dma_read(off); }
  void write(std::uint32_t off, std::uint32_t v, unsigned) override {
    s_.dma_write(off, static_cast<std::uint16_t>(v));
  }

 private:
  SimInterface& s_;
};

SimInterface::SimInterface(EventQueue& events, Bus& bus, Pmu& pmu)
    : events_(events), bus_(bus), pmu_(pmu), regs_(new Regs(*this)), dma_regs_(new DmaRegs(*this)) {
  // The bus and the PMU hold pointers back into this object from here on; the destructor withdraws
  // them before it deletes the two adapters.
  bus_.map(map::kSimBase, map::kSimSize, regs_, "sim");
  bus_.map(map::kSimDmaBase, map::kSimDmaSize, dma_regs_, "sim-dma");
  pmu_.sim_write = [this](std::uint8_t r, std::uint8_t v) { pmu_write(r, v); };
  // Bit 0 is the supply and bit 1 the card's presence, so a powered slot with a card reads 0x03.
  pmu_.sim_status = [this] { return static_cast<std::uint8_t>((supplied_ ? 0x01 : 0) | (card_ ? 0x02 : 0)); };
}

SimInterface::~SimInterface() {
  pmu_.sim_write = nullptr;
  pmu_.sim_status = nullptr;
  bus_.unmap(regs_);
  bus_.unmap(dma_regs_);
  delete regs_;
  delete dma_regs_;
}

void SimInterface::reset() {
  for (auto id : pending_) events_.cancel(id);
  pending_.clear();
  for (auto* e : {&wwt_ev_, &tx_ev_})
    if (*e) events_.cancel(**e), e->reset();
  // Must come before supplied_ is cleared, or the card would not be told. The card itself stays in
  // the slot.
  if (supplied_ && card_) card_->deactivate();
  supplied_ = false;
  ctl_ = stat_ = 0;
  rx_ = 0;
  div_ = 186;
  wt_ = 10;
  dctl_ = dcount_ = dhi_ = dlo_ = 0;
  dbuf_ = nullptr;
  pmu_ctl_ = pmu_stat_ = 0;
  line_free_ = 0;
  sent_.clear();
}

void SimInterface::raise(unsigned source) {
  if (irq) irq(source);
}

void SimInterface::pmu_line(bool level) {
  // A low level changes nothing: the status bit stays set until the firmware clears it through
  // register 0x06.
  if (!level) return;
  stat_ |= kStInterface;
  raise(kStatSource);
}

// Insertion does not power the card. It is activated when pmu_write() next turns the supply from
// off to on; a null card just empties the slot.
void SimInterface::insert(std::shared_ptr<SimCard> card) {
  card_ = std::move(card);
  if (card_) {
    card_->on_apdu = [this](const std::vector<std::uint8_t>& a) { write_record(a); };
    pmu_.raise(Pmu::kSimInserted);
  }
}

void SimInterface::remove() {
  if (!card_) return;
  card_->deactivate();
  // Released before power(false), which therefore does not deactivate it a second time.
  card_.reset();
  // The card interface cuts the contacts at once when the card leaves.
  if (supplied_) power(false);
  pmu_.raise(Pmu::kSimExtracted);
}

bool SimInterface::clock_running() const { return supplied_ && (ctl_ & kCtlClock) && !(pmu_ctl_ & kPmuClockOff); }

void SimInterface::update_clock() {
  if (card_) card_->set_clock(clock_running(), (pmu_stat_ & kPmuClockLevelHigh) != 0);
}

void SimInterface::pmu_write(std::uint8_t reg, std::uint8_t v) {
  if (reg == Pmu::kRegSimStatus) {
    // The low two bits are live state supplied by sim_status, so a write cannot set them.
    pmu_stat_ = static_cast<std::uint8_t>(v & ~0x03);
    return;
  }
  pmu_ctl_ = v;
  // Both bits are needed: 0x18 turns the supply on, 0x08 alone leaves or turns it off. Rewriting
  // the same state does not restart the card.
  bool on = (v & (kPmuSupplyOn | kPmuResetHigh)) == (kPmuSupplyOn | kPmuResetHigh);
  if (on != supplied_) power(on);
  update_clock();
}

void SimInterface::power(bool on) {
  // Characters and reports still queued from the previous activation must not arrive in the new
  // one.
  for (auto id : pending_) events_.cancel(id);
  pending_.clear();
  if (!on) {
    supplied_ = false;
    if (card_) card_->deactivate();
    line_free_ = events_.now();
    return;
  }
  supplied_ = true;
  ++activations_;
  line_free_ = events_.now();
  if (!card_) {
    pending_.push_back(events_.after(kMuteTime, [this] {
      if (supplied_) pmu_.raise(Pmu::kSimMute);
    }));
    return;
  }
  // The injected faults replace the answer to reset: the card is not activated, and a supply error
  // takes precedence over an early answer.
  if (card_->faults.supply_error) {
    pending_.push_back(events_.after(kEarlyTime, [this] { pmu_.raise(Pmu::kSimSupplyError); }));
    return;
  }
  if (card_->faults.early_answer) {
    pending_.push_back(events_.after(kEarlyTime, [this] { pmu_.raise(Pmu::kSimEarlyAnswer); }));
    return;
  }
  std::vector<SimChar> atr = card_->activate(three_volts());
  update_clock();
  if (atr.empty()) {
    pending_.push_back(events_.after(kMuteTime, [this] {
      if (supplied_) pmu_.raise(Pmu::kSimMute);
    }));
    return;
  }
  // Makes deliver() examine the first character received intact as the start of the answer.
  atr_first_ = true;
  line_free_ = events_.now() + kAtrDelay;
  queue_from_card(std::move(atr));
}

// Schedules the characters one after another, behind whatever the card is already sending. A
// character with parity_errors 2 is delivered three times, twice bad and then good; bad_frame
// marks just the last copy.
void SimInterface::queue_from_card(std::vector<SimChar> chars) {
  Cycles t = std::max(events_.now() + 2 * etu(), line_free_);
  for (const SimChar& c : chars) {
    t += Cycles{c.delay_etu} * etu();
    for (unsigned i = 0; i <= c.parity_errors; ++i) {
      t += char_time();
      bool error = i < c.parity_errors;
      SimChar one{c.line, error ? 1u : 0u, c.bad_frame && !error};
      pending_.push_back(events_.at(t, [this, one] { deliver(one, false); }));
      if (error) t += 2 * etu();  // the error signal, then the repetition
    }
  }
  line_free_ = t;
}

void SimInterface::deliver(SimChar c, bool) {
  if (!supplied_) return;
  last_char_ = events_.now();
  // With the receiver off the character is counted as lost, and neither the status nor the waiting
  // timer changes.
  if (!(ctl_ & kCtlReceive)) {
    ++lost_;
    return;
  }
  // The bad character reaches neither rx_ nor the DMA buffer, and atr_first_ stays set, so the
  // repetition can still be recognised as the start of the answer.
  if (c.parity_errors) {
    stat_ |= kStParity;
    raise(kStatSource);
    arm_waiting();
    return;
  }
  if (c.bad_frame) {
    stat_ |= kStError;
    raise(kStatSource);
    arm_waiting();
    return;
  }
  if (atr_first_) {
    atr_first_ = false;
    // 0x3B opens an answer in direct convention; 0x03 is the inverse convention's 0x3F as it looks
    // when read in direct convention.
    if ((ctl_ & kCtlAtr) && (c.line == 0x3B || c.line == 0x03)) stat_ |= kStAtrFrame;
  }
  // A character taken by DMA leaves rx_ and kStReceived alone. Once the count reaches 0, later
  // characters go to rx_ again.
  if ((dctl_ & kDmaRun) && !(dctl_ & kDmaTx) && dcount_ > 0 && dbuf_) {
    *dbuf_++ = c.line;
    if (--dcount_ == 0) {
      dctl_ |= kDmaRxDone;
      raise(kDmaSource);
    }
  } else {
    rx_ = c.line;
    stat_ |= kStReceived;
    if (ctl_ & kCtlCharIrq) raise(kStatSource);
  }
  arm_waiting();
}

// Restarts the waiting time, so it runs out when no further character comes. It fires once and is
// not rearmed by its own expiry.
void SimInterface::arm_waiting() {
  if (wwt_ev_) events_.cancel(*wwt_ev_), wwt_ev_.reset();
  // The UART's own timer: it runs whether or not a card is there to answer.
  if (!(ctl_ & kCtlReceive)) return;
  // With the reset value 10 this is 9,600 etu; a zero setting counts as 1, so the time cannot
  // vanish.
  Cycles wwt = Cycles{960} * (wt_ ? wt_ : 1) * etu();
  wwt_ev_ = events_.after(wwt, [this] {
    wwt_ev_.reset();
    if (!(ctl_ & kCtlReceive)) return;
    stat_ |= kStWaiting;
    raise(kStatSource);
  });
}

void SimInterface::to_card(std::uint8_t b) {
  // Recorded even when no powered card is there to take it.
  sent_.push_back(b);
  last_char_ = events_.now();
  if (!card_ || !supplied_) return;
  std::vector<SimChar> o = card_->receive(b);
  // The card may ask to be pulled out after a byte. It is told first, because remove() lets go of
  // it, and its output for that byte is dropped.
  if (card_->wants_extraction()) {
    card_->extracted();
    remove();
    return;
  }
  if (!o.empty()) queue_from_card(std::move(o));
}

std::uint32_t SimInterface::reg_read(std::uint32_t off) {
  switch (off) {
    case 0x02:
      return ctl_;
    case 0x06:
      return stat_;
    case 0x0B:
      return rx_;
    case 0x13:
      return div_;
    case 0x17:
      return wt_;
    default:
      return 0;
  }
}

void SimInterface::reg_write(std::uint32_t off, std::uint32_t v, std::uint32_t mask) {
  switch (off) {
    case 0x02: {
      bool was_rx = ctl_ & kCtlReceive;
      ctl_ = static_cast<std::uint16_t>(RegisterBlock::merge(ctl_, v, mask));
      update_clock();
      // Just the switch from off to on starts the timer; rewriting the register with the receiver
      // on leaves a running one undisturbed.
      if ((ctl_ & kCtlReceive) && !was_rx) arm_waiting();
      if (!(ctl_ & kCtlReceive) && wwt_ev_) events_.cancel(*wwt_ev_), wwt_ev_.reset();
      break;
    }
    case 0x06:
      // Writing 0 clears a bit and writing 1 keeps it: status 0x05 written with 0xFFFE becomes
      // 0x04. Bits outside the mask are kept.
      stat_ = static_cast<std::uint16_t>(stat_ & (v | ~mask));
      break;
    case 0x0F: {
      std::uint8_t b = static_cast<std::uint8_t>(v);
      // With the transmitter off the byte is dropped and kStSent is not set.
      if (!(ctl_ & kCtlTransmit)) break;
      tx_ev_ = events_.after(char_time(), [this, b] {
        tx_ev_.reset();
        to_card(b);
        stat_ |= kStSent;
        if (ctl_ & kCtlCharIrq) raise(kStatSource);
      });
      break;
    }
    case 0x13:
      div_ = static_cast<std::uint8_t>(v);
      break;
    case 0x17:
      wt_ = static_cast<std::uint8_t>(v);
      break;
    default:
      break;
  }
}

std::uint32_t SimInterface::dma_read(std::uint32_t off) {
  switch (off) {
    case 0x02:
      return dctl_;
    case 0x06:
      return dcount_;
    case 0x08:
      return dhi_;
    case 0x0A:
      return dlo_;
    default:
      return 0;
  }
}

// Sends one byte per event and schedules the next from inside it, so the bytes are spaced by
// char_time(). The state is checked again on firing because the registers may have been rewritten
// meanwhile.
void SimInterface::next_dma_tx() {
  tx_ev_ = events_.after(char_time(), [this] {
    tx_ev_.reset();
    if (!(dctl_ & kDmaRun) || !dbuf_ || dcount_ == 0) return;
    std::uint8_t b = *dbuf_++;
    --dcount_;
    to_card(b);
    // Completion is signalled after the card has taken the last byte; its reply starts at least 2
    // etu later.
    if (dcount_ == 0) {
      dctl_ |= kDmaTxDone;
      raise(kDmaSource);
    } else {
      next_dma_tx();
    }
  });
}

void SimInterface::dma_write(std::uint32_t off, std::uint16_t v) {
  switch (off) {
    case 0x02:
      // tx_ev_ is shared with the single-byte transmit register, so it is cancelled here only if
      // the DMA was set to transmit.
      if (tx_ev_ && (dctl_ & kDmaTx)) events_.cancel(*tx_ev_), tx_ev_.reset();
      // Keeping just these two bits also clears the done and fault flags of the last transfer.
      dctl_ = static_cast<std::uint16_t>(v & (kDmaRun | kDmaTx));
      dbuf_ = nullptr;
      // Address and count must be written before the run bit: with a count of 0 nothing starts,
      // and a later count does not start it.
      if (!(dctl_ & kDmaRun) || dcount_ == 0) break;
      // High 0x0100 and low 0x2000 make address 0x01002000. The address registers do not advance
      // during the transfer, while the count reads back as what remains.
      dbuf_ = dma_memory().resolve(std::uint32_t{dhi_} << 16 | dlo_, dcount_);
      if (!dbuf_) {
        dctl_ |= kDmaFault;
        raise(kDmaSource);
        break;
      }
      if (dctl_ & kDmaTx) next_dma_tx();
      break;
    case 0x06:
      dcount_ = v;
      break;
    case 0x08:
      dhi_ = v;
      break;
    case 0x0A:
      dlo_ = v;
      break;
    default:
      break;
  }
}

// ---- GSMTAP capture ---------------------------------------------------------------------------

bool SimInterface::capture(const std::filesystem::path& path) { return pcap_.open(path); }

void SimInterface::write_record(const std::vector<std::uint8_t>& apdu) {
  if (!pcap_.is_open()) return;
  // GSMTAP v2 header (16 bytes): type 4 = SIM, the rest zero.
  std::vector<std::uint8_t> gsmtap(16 + apdu.size(), 0);
  gsmtap[0] = 2;
  // The header length in 32-bit words: 4 words are the 16 bytes.
  gsmtap[1] = 4;
  gsmtap[2] = 4;
  std::copy(apdu.begin(), apdu.end(), gsmtap.begin() + 16);
  // From and to 127.0.0.1, numbered by record, TTL 64.
  pcap_.write({static_cast<std::uint16_t>(gsmtap_count_), 0, 64, 0x7F000001, 0x7F000001}, gsmtap, to_us(events_.now()));
  ++gsmtap_count_;
}

SimInterface& sim_board() { return the_board().sim; }

}  // namespace board
