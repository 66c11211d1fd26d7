// The RLC uplink (process 6, task 4) on the booted handset, with every peer scripted:
// - LLC: the test hands frames over (frame(): GRR_DATA_REQ or GRR_UNITDATA_REQ with a pool block
//   carrying the 12-octet data-path header, the address octet naming the request's SAPI and the
//   frame's id as N-PDU reference); LLC's send reports (sent / flushed), which LLC management
//   posts to the recorded link entities for the frames of SAPIs 3, 5, 9 and 11, are counted per
//   frame;
// - the MAC (2), the RLC downlink (7) and LLC management (15) are put in a recording state: the
//   test sends the MAC's RAL_UP_* primitives (from_mac) and takes what the RLC uplink sent them;
//   the PACKET UPLINK ACK/NACK reaches the uplink as the downlink hands it over, by a call in
//   task 4 (puan);
// - layer 1 is not started: the test reads the uplink data queue (queued()), lets layer 1 send
//   the blocks at its head (transmit: MP_pack_tx_PDCH_cnf with their BSNs) and serves a clear
//   request (clear: the queued blocks dropped, MP_pack_clr_PDCH_cnf).
// Nothing passes silently: a message of the RLC uplink that the test never took, a report of
// the RLC uplink (0xD1......) the test did not announce, and an announced one that never came
// fail the test at its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mac_rig.h"
#include "power_rig.h"
#include "rtkgener.h"
#include "source_line.h"

namespace rlu_rig {

inline constexpr std::uint8_t kMac = 2, kRlu = 6, kRld = 7, kLlm = 15, kLl = 14;

// Records as message bodies and received bodies as records: the MAC rig's.
using mac_rig::as;
using mac_rig::bytes_of;

// An uplink RLC data block as layer 1 got it.
struct Block {
  std::uint8_t cs = 0;              // 0-3 for CS-1 to CS-4
  std::vector<std::uint8_t> bytes;  // MAC header on: 23, 34, 40 or 54 octets (tshark's sizes)
  std::uint8_t cv() const { return (bytes[0] >> 2) & 0x0F; }
  std::uint8_t si() const { return (bytes[0] >> 1) & 1; }
  std::uint8_t tfi() const { return (bytes[1] >> 1) & 0x1F; }
  std::uint8_t ti() const { return bytes[1] & 1; }
  std::uint8_t bsn() const { return bytes[2] >> 1; }
};

// A segment of an LLC frame in a block, as 3GPP TS 44.060 10.4.13-14 reads it.
struct Segment {
  std::vector<std::uint8_t> data;
  bool ends = false;  // the frame ends in this block
};
struct Parsed {
  std::vector<std::uint8_t> li;  // the length indicator octets
  std::uint32_t tlli = 0;
  bool has_tlli = false;
  std::vector<Segment> segments;
};
Parsed parse(const Block& b);
// tshark's verbose text of each block, sent as an uplink GSMTAP PDTCH datagram (tshark takes the
// coding scheme from the block's length).
std::vector<std::string> dissect(const std::vector<Block>& blocks);

// The frames given so far, by id, and what LLC was told of each.
struct Frame {
  std::vector<std::uint8_t> data;
  unsigned sent = 0, flushed = 0;
};
class Rig;
// The frames by id; every look first takes the send reports LLC's link entities (recorded) got
// from the RLC uplink since the last look.
class Frames {
 public:
  Frame& operator[](std::uint16_t id);
  std::map<std::uint16_t, Frame>::iterator begin();
  std::map<std::uint16_t, Frame>::iterator end() { return map_.end(); }
  std::map<std::uint16_t, Frame>::reverse_iterator rbegin();

 private:
  friend class Rig;
  Rig* rig_ = nullptr;
  std::map<std::uint16_t, Frame> map_;
};

class Rig : public power_rig::Rig {
 public:
  Rig();
  ~Rig();

  t_RtkState state() const;

  // A frame of `data` from LLC: acknowledged (GRR_DATA_REQ) or not (GRR_UNITDATA_REQ), with its QoS;
  // returns the frame's id (octets 9-10 of its header). Settles.
  std::uint16_t frame(const std::vector<std::uint8_t>& data, bool ack = true, std::uint8_t sapi = 3,
                      std::uint8_t priority = 1, std::uint8_t peak = 1);
  // A frame handed over without settling (several frames in one activation).
  std::uint16_t frame_now(const std::vector<std::uint8_t>& data, bool ack = true, std::uint8_t sapi = 3,
                          std::uint8_t priority = 1, std::uint8_t peak = 1);
  // A message of the MAC (or RR, layer 1: `from`) to the RLC uplink; settles.
  void from_mac(std::uint16_t op, std::vector<std::uint8_t> body = {});
  void from(std::uint8_t process, std::uint16_t op, std::vector<std::uint8_t> body = {});
  // The assignment of an uplink TBF: RAL_UP_TBF_ESTABLISH_CNF with these fields.
  struct Assignment {
    std::uint8_t bs_cv_max = 6, pan_dec = 1, pan_inc = 1, pan_max = 7;
    std::uint8_t cs = 1, tlli_cs = 0, tfi = 5, tbf_type = 0, contention = 1, retry = 0, mac_mode = 2, estab_type = 0,
                 timeslots = 0xC0;
    std::uint16_t granted = 0;
  };
  void assign(const Assignment& a);
  // A PACKET UPLINK ACK/NACK handed over by the RLC downlink (null: the final acknowledgement's
  // control acknowledgement went). Settles.
  void puan(const std::vector<std::uint8_t>* msg, std::uint16_t frame);

  // The next message of type op the RLC uplink sent `to` not taken yet (fails when none).
  power_rig::Received take(std::uint8_t to, std::uint16_t op,
                           test_support::SourceLine where = test_support::SourceLine::current());
  std::vector<std::uint16_t> take_all(std::uint8_t to);

  // Layer 1: the data blocks queued and not sent yet (a clear request stops the list).
  std::vector<Block> queued() const;
  bool clear_queued() const;
  // Layer 1 sends up to n blocks from the queue's head in frame `fn` (after serving a clear
  // request queued); the confirmation lists them. Returns them. Settles.
  std::vector<Block> transmit(unsigned n, std::uint16_t fn);
  // The same, running one kernel tick instead of settling (for benchmarks: the RLC uplink has
  // built and queued the next blocks by then).
  std::vector<Block> transmit_quick(unsigned n, std::uint16_t fn);
  // Layer 1 serves the clear request: blocks queued before it are dropped (returned). Settles.
  std::vector<Block> clear();
  // Every block layer 1 sent so far, in order.
  const std::vector<Block>& sent() const { return sent_; }

  Frames frames;
  // Takes the send reports of the frames (LLE_SEND_REPORT_IND to the link entities) logged so far.
  void collect_reports();

  void expect_report(std::uint32_t code) { expected_reports_.push_back(code); }
  // For a scenario that checks its own outcome (random input): messages it does not take and
  // non-blocking reports do not fail it; a blocking one still does.
  void free_run() { free_run_ = true; }

 private:
  std::vector<bool> taken_;
  std::size_t start_ = 0;
  std::size_t reports_seen_ = 0;
  std::uint16_t next_id_ = 1;
  std::vector<Block> sent_;
  std::vector<std::uint32_t> expected_reports_;
  bool free_run_ = false;
  std::vector<Block> transmit_for(unsigned n, std::uint16_t fn, bool quick);
};

// A PACKET UPLINK ACK/NACK (3GPP TS 44.060 11.2.28), 22 octets from MESSAGE_TYPE, written bit by
// bit: TFI, CHANNEL_CODING_COMMAND, FINAL_ACK, SSN, the bitmap of the 64 BSNs below SSN (bit i
// for SSN - i, i = 1 to 64), an optional contention-resolution TLLI; padded with 0x2B.
struct Puan {
  std::uint8_t tfi = 5, cs = 1, final_ack = 0, ssn = 0;
  std::uint64_t bitmap = 0;  // bit i-1 for BSN SSN - i
  bool with_tlli = false;
  std::uint32_t tlli = 0;
  std::vector<std::uint8_t> bytes() const;
};
// The bitmap acknowledging the `n` BSNs below SSN.
inline std::uint64_t acked_below(unsigned n) { return n >= 64 ? ~0ull : ((1ull << n) - 1); }

}  // namespace rlu_rig
