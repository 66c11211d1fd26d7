// The RLC downlink (process 7, task 4) on the booted handset, with every peer scripted:
// - the MAC (2), RR (3) and GMM (17) are put in a recording state: the test sends their messages
//   to RLD (from_mac, from_rr, ...) and takes what RLD sent them (take, take_all);
// - layer 1 is not started: the test hands RLD decoded radio blocks as layer 1 does (rx: one
//   MP_pack_rx_PDCH_ind with up to four blocks in layer 1's block pool; rx_pccch), takes the
//   blocks RLD copied into layer 1's packet queues (queued) and answers them as layer 1 does
//   (answer: MP_pack_tx_PDCH_cnf or _rej with the record's message identifier and exec time);
// - LLC management (15) and the link entities (14) are recorded; LLC management's entry
//   functions are the firmware's: the PDUs RLD hands to LLC that LLC takes (at least 5 octets,
//   an address of one of LLC's SAPIs) reach LLC management or a link entity as GRR_DATA_IND /
//   GRR_UNITDATA_IND, which the rig reads (pdus) and whose buffers it gives back; the RLC uplink is the firmware's,
//   idle: the rig counts the uplink ack/nacks and completions RLD hands it (puans, from the uplink's statistics).
// Nothing passes silently: a message RLD sent the MAC, RR or GMM that the test never took, a
// block left in layer 1's queues, a PDU or uplink ack/nack never looked at, a report of RLD
// (0xD2......) or of layer 1's queues the test did not expect, a blocking error, and a block of
// layer 1's pool that RLD never gave back fail the test at its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "mac_rig.h"
#include "power_rig.h"
#include "rtkgener.h"
#include "sent_log.h"
#include "source_line.h"

namespace rld_rig {

inline constexpr std::uint8_t kL1s = 0x55, kMac = 2, kRr = 3, kRlu = 6, kRld = 7, kLl = 14, kLlm = 15, kGmm = 17;

// Records as message bodies and received bodies as records: the MAC rig's.
using mac_rig::as;
using mac_rig::bytes_of;

// One radio block as layer 1 hands it over.
struct Block {
  std::vector<std::uint8_t> data;  // from the MAC header (at most 54 octets, zero-filled)
  std::uint8_t cs = 0;             // 0-3 for CS-1 to CS-4
  std::uint16_t frame = 0;
  std::uint16_t qb = 0;  // 625 x timeslot
  std::uint8_t tfi_bfi = 0;
  std::uint8_t full_pccch = 0;
};

// A record RLD put into one of layer 1's packet queues.
struct Queued {
  std::uint8_t queue = 0;
  std::uint16_t op = 0;
  std::uint8_t msg_id = 0;
  std::uint16_t frame = 0, qb = 0;
  std::uint8_t type = 0;  // 0 normal block, 1 access bursts
  std::uint8_t priority = 0, byte_offset = 0, bit_offset = 0, insert = 0;
  std::vector<std::uint8_t> data;  // 23 octets of a block, 1 or 2 of access bursts, 60 of a loop-back record
};

struct LlcPdu {
  bool ack = false;
  std::uint32_t tlli = 0;
  std::uint16_t length = 0;
  std::uint8_t offset = 0;
  std::vector<std::uint8_t> octets;  // from the offset on, min(length, buffer) octets
};

// What RLD handed the RLC uplink since the last look.
struct Puan {
  unsigned messages = 0;     // PACKET UPLINK ACK/NACKs
  unsigned completions = 0;  // uplink completions (the final acknowledgement answered)
};

class Rig : public power_rig::Rig {
 public:
  Rig();
  ~Rig();

  t_RtkState state() const;
  bool in_idle() const;
  bool in_transfer() const;
  bool in_test_mode() const;

  // A message to RLD from the MAC, RR, LLC management or the RLC uplink; then settles.
  void from_mac(std::uint16_t op, std::vector<std::uint8_t> body = {});
  void from_rr(std::uint16_t op, std::vector<std::uint8_t> body = {});
  void from_llm(std::uint16_t op, std::vector<std::uint8_t> body = {});
  void from_rlu(std::uint16_t op, std::vector<std::uint8_t> body = {});

  // Layer 1 delivers blocks (one MP_pack_rx_PDCH_ind; the buffers from its block pool), or one
  // PCCCH block; then settles.
  void rx(const std::vector<Block>& blocks, test_support::SourceLine where = test_support::SourceLine::current());
  void rx_pccch(const Block& block, test_support::SourceLine where = test_support::SourceLine::current());
  // As rx, running one tick only (benchmarks).
  void rx_quick(const std::vector<Block>& blocks);

  // The records RLD queued since the last call, in queue order (6, 7, 9, 10), taken.
  std::vector<Queued> queued();
  // Layer 1's answer to a queued record.
  void answer(const Queued& q, bool sent);

  // The next message of type op RLD sent `to` not taken yet (fails when none).
  power_rig::Received take(std::uint8_t to, std::uint16_t op,
                           test_support::SourceLine where = test_support::SourceLine::current());
  std::vector<std::uint16_t> take_all(std::uint8_t to);

  // PDUs handed to LLC and uplink ack/nacks handed to the uplink since the last call.
  std::vector<LlcPdu> pdus();
  Puan puans();

  // A report of RLD the scenario leads to (each announced one must come).
  void expect_report(std::uint32_t code) { expected_reports_.push_back(code); }
  // For random input: outputs need not be taken and non-blocking reports do not fail.
  void free_run() { free_run_ = true; }
  // Forgets what RLD sent so far (long random runs take only what came since).
  void forget() { sent_.restart(); }

  // Common preparations: RR's configuration (TLLI, P-TMSI, TMSI, IMSI octets, control-ack
  // types, DRX), the MAC's filter and a downlink TBF.
  void configure(std::uint32_t tlli, std::uint32_t ptmsi = 0xC0000001, std::uint8_t ctrl_ack = 0x00,
                 std::uint32_t tmsi = 0x12345678, std::vector<std::uint8_t> imsi = {}, std::uint8_t drx_mode = 1,
                 std::uint16_t drx_period = 0, std::uint8_t bs_cv_max = 10);
  void filter(std::uint8_t type, std::uint8_t dw_tfi = 0xFF, std::uint8_t up_tfi = 0xFF, std::uint16_t tqi = 0,
              std::uint16_t ref_fn = 0, std::uint16_t ref_ra = 0, std::uint8_t paging = 0);
  void establish(std::uint8_t dw_tfi, std::uint8_t rlc_mode, std::uint8_t t3192_code = 0, std::uint32_t tlli = 0,
                 std::uint8_t resp_status = 0);

 private:
  gprs_rig::SentLog sent_{*this, kRld, "RLD"};
  std::vector<std::uint32_t> expected_reports_;
  bool free_run_ = false;
  unsigned pool_free_at_start_ = 0;
  std::vector<u8*> held_;  // PDU buffers read, given back at the next idle point
  void from(std::uint8_t process, std::uint16_t op, std::vector<std::uint8_t> body);
  void post_rx(const std::vector<Block>& blocks, test_support::SourceLine where);
};

// A downlink RLC data block (44.060 10.2.1): MAC header (RRBP, S/P, USF 0), TFI, FBI, BSN and
// the data octets (length indicators first when e is 0), padded with zeros to the CS's size.
Block data_block(std::uint8_t tfi, std::uint8_t bsn, std::vector<std::uint8_t> payload, std::uint8_t e = 1,
                 std::uint8_t fbi = 0, std::uint8_t sp = 0, std::uint8_t rrbp = 0, std::uint8_t cs = 0,
                 std::uint16_t frame = 0, std::uint16_t qb = 0);
// A downlink control block of payload type 01 holding 22 message octets.
Block ctrl_block(const std::vector<std::uint8_t>& msg22, std::uint8_t sp = 0, std::uint8_t rrbp = 0,
                 std::uint16_t frame = 0, std::uint16_t qb = 0);
// A control block of payload type 10 (RBSN, RTI, FS, optional TFI/D) with its data octets.
Block ctrl_segment(const std::vector<std::uint8_t>& data, std::uint8_t rbsn, std::uint8_t rti, std::uint8_t fs,
                   int tfi = -1, std::uint8_t d = 1, std::uint8_t sp = 0, std::uint8_t rrbp = 0,
                   std::uint16_t frame = 0, std::uint16_t qb = 0);

}  // namespace rld_rig
