// The SIM interface of the baseband (SIM UART, its DMA channel) and the card
// interface of the power-management unit (supply, reset, presence, clock-stop
// level), with the card slot.
//
// SIM block (window map::kSimBase, 16-bit registers unless noted):
//   +0x02 control: bit 0 transmit, 1 character interrupt, 2 card clock running,
//         3 clock option, 5 answer-to-reset reception, 6 receive enable,
//         9 divisor other than 186 (the rest is stored)
//   +0x06 status: bit 0 character sent, 1 character received, 2 parity error,
//         3 error frame, 4 waiting time exceeded, 6 valid answer-to-reset
//         frame (TS read as 0x3B or 0x03), 7 interface event (the PMU's line),
//         8 parity error (second flag); a write clears the bits written 0
//   +0x0B u8 receive, +0x0F u8 transmit, +0x13 u8 baud divisor (one ETU is
//   8 x divisor board cycles: 186 is 372 card clocks at 3.25 MHz),
//   +0x17 u8 waiting time WI (work waiting time 960 x WI ETU)
// SIM DMA channel (window map::kSimDmaBase): +0x02 control/status (write
// 0x0200 receive, 0x0600 transmit, 0 stop; reads add bit 0 receive complete,
// bit 3 transmit complete, bit 2 fault), +0x06 count, +0x08/+0x0A address high
// and low (a bus address from hw_dma_bind). Writing 0x0200 with count 0 only
// selects the direction.
// Interrupts: status events on source 11, DMA ends on source 27.
// PMU registers (through Pmu::sim_write / sim_status): 0x22 bit 0 supply 3 V
// (else 1.8 V), bit 2 interface enable, bit 3 card supply, bit 4 reset released,
// bit 5 clock stopped with power-down; 0x23 bit 0 interface active (read),
// bit 1 card present (read), bit 3 clock-stop level high. PMU sources: 16
// supply error, 17 card inserted, 18 card extracted, 19 mute card, 20 early
// answer, 21 SIM ready.
//
// A character takes 12 ETU on the line; the card answers 2 ETU after the last
// character it received. A character received with a parity error is repeated
// by the card (ISO/IEC 7816-3 error signal), each time flagged in the status.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "board/bus.h"
#include "board/clock.h"
#include "board/gsmtap_pcap.h"
#include "board/memory_map.h"
#include "board/pmu.h"
#include "board/sim_card.h"

namespace board {

class SimInterface {
 public:
  static constexpr unsigned kStatSource = 11, kDmaSource = 27;
  // Control bits.
  static constexpr std::uint16_t kCtlTransmit = 0x0001, kCtlCharIrq = 0x0002, kCtlClock = 0x0004, kCtlAtr = 0x0020,
                                 kCtlReceive = 0x0040;
  // Status bits.
  static constexpr std::uint16_t kStSent = 0x0001, kStReceived = 0x0002, kStParity = 0x0004, kStError = 0x0008,
                                 kStWaiting = 0x0010, kStAtrFrame = 0x0040, kStInterface = 0x0080, kStParity2 = 0x0100;
  // DMA control/status bits.
  static constexpr std::uint16_t kDmaRxDone = 0x0001, kDmaFault = 0x0004, kDmaTxDone = 0x0008, kDmaRun = 0x0200,
                                 kDmaTx = 0x0400;

  SimInterface(EventQueue& events, Bus& bus, Pmu& pmu);
  ~SimInterface();
  SimInterface(const SimInterface&) = delete;
  SimInterface& operator=(const SimInterface&) = delete;

  // Interrupt output (pulses source 11 or 27).
  std::function<void(unsigned)> irq;
  // The PMU's interrupt output: a rising edge is an interface event.
  void pmu_line(bool level);

  // The slot. insert() raises the PMU's insertion source, remove() the
  // extraction source (when the interface is powered: an empty slot then
  // also ends the session).
  void insert(std::shared_ptr<SimCard> card);
  void remove();
  SimCard* card() { return card_.get(); }
  bool card_present() const { return card_ != nullptr; }

  // What the card sees.
  bool supplied() const { return supplied_; }
  bool three_volts() const { return (pmu_ctl_ & 0x01) != 0; }
  bool clock_running() const;
  bool clock_stop_level_high() const { return (pmu_stat_ & 0x08) != 0; }
  unsigned activations() const { return activations_; }
  std::uint16_t control() const { return ctl_; }
  std::uint16_t status() const { return stat_; }
  std::uint8_t divisor() const { return div_; }
  std::uint8_t waiting_time() const { return wt_; }
  unsigned lost_characters() const { return lost_; }
  // Characters that went to the card, in order (tests check headers and PPS).
  const std::vector<std::uint8_t>& sent() const { return sent_; }

  // Writes every command the card completes as a GSMTAP SIM record (type 4)
  // into a pcap file (raw IPv4/UDP to port 4729).
  bool capture(const std::filesystem::path& path);

  void reset();

  class Regs;
  class DmaRegs;

 private:
  Cycles etu() const { return Cycles{8} * (div_ ? div_ : 1); }
  Cycles char_time() const { return 12 * etu(); }
  std::uint32_t reg_read(std::uint32_t off);
  void reg_write(std::uint32_t off, std::uint32_t v, std::uint32_t mask);
  std::uint32_t dma_read(std::uint32_t off);
  void dma_write(std::uint32_t off, std::uint16_t v);
  void pmu_write(std::uint8_t reg, std::uint8_t v);
  void power(bool on);
  void update_clock();
  void to_card(std::uint8_t b);
  void queue_from_card(std::vector<SimChar> chars);
  void deliver(SimChar c, bool first_of_atr);
  void next_dma_tx();
  void arm_waiting();
  void raise(unsigned source);
  void check_extraction();
  void write_record(const std::vector<std::uint8_t>& apdu);

  EventQueue& events_;
  Bus& bus_;
  Pmu& pmu_;
  Regs* regs_;
  DmaRegs* dma_regs_;
  std::shared_ptr<SimCard> card_;
  std::uint16_t ctl_ = 0, stat_ = 0;
  std::uint8_t rx_ = 0, div_ = 186, wt_ = 10;
  std::uint16_t dctl_ = 0, dcount_ = 0, dhi_ = 0, dlo_ = 0;
  std::uint8_t* dbuf_ = nullptr;
  std::uint8_t pmu_ctl_ = 0, pmu_stat_ = 0;
  bool supplied_ = false;
  bool atr_first_ = false;
  unsigned activations_ = 0, lost_ = 0;
  Cycles line_free_ = 0;  // the card's transmitter is busy until then
  Cycles last_char_ = 0;
  std::vector<EventQueue::Id> pending_;  // scheduled card characters and sends
  std::optional<EventQueue::Id> wwt_ev_, tx_ev_;
  std::vector<std::uint8_t> sent_;
  GsmtapPcap pcap_;
  std::uint32_t gsmtap_count_ = 0;
};

// The board's SIM slot and interface (created with the board; the slot starts empty).
SimInterface& sim_board();

}  // namespace board
