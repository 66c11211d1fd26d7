// The network's fax side of a transparent group 3 fax call (GSM 03.45): the interworking
// function's end of the traffic channel's fax frames (synchronisation, status frames carrying the
// T.30 HDLC signals at 300 bit/s, message frames announcing the message phase, data frames with
// the TCF and the page) with a scripted remote T.30 terminal behind it.
//
// Block layout (both ways): octet 0 the octets that follow it, octet 1 the frame type in bits 2-0
// (0 sync, 1 status, 2 MSG_REC, 3 MSG_TRA, 4 data) and the lines SA, SB, X in bits 7-5, then the
// frame. Towards the network a status frame carries pairs (0x88, line octet), each line octet of
// the HDLC stream repeated in 4 x speed-factor pairs; towards the handset every speed-factor-th
// octet of a status frame carries eight line bits (first bit in bit 0). Speed factor and octets
// per block: 4 and 24 (9,600 bit/s channel), 2 and 12 (4,800), 1 and 6 (2,400).
//
// The remote terminal: when the handset called, it answers as the receiving terminal (DIS; DCS
// and TCF -> CFR; the page; EOP -> MCF; DCN ends); when the handset was called, it is the
// sending terminal (waits for the handset's DIS; DCS, TCF; CFR -> the page; EOP; MCF -> DCN).
// A command without an answer is repeated after 3 s (T.30's T4), three times at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "board/net_iwf.h"

namespace board {

class NetFax : public IwfService {
 public:
  enum class Rate : std::uint8_t { k9600 = 0, k4800 = 1, k2400 = 2 };
  struct Frame {
    std::vector<std::uint8_t> octets;  // address to FCS
    bool fcs_ok = false;
  };

  // handset_calls: the handset made the call (the remote is the receiving terminal).
  // dcs_rate: the rate the sending remote asks for in its DCS.
  NetFax(bool handset_calls, Rate channel, Rate dcs_rate = Rate::k9600);

  void downlink_block(IwfBlock& rx) override;
  void uplink_block(const IwfBlock& tx) override;
  std::size_t from_remote(const std::uint8_t*, std::size_t) override { return 0; }  // scripted

  // The channel changed (the network's channel mode modification).
  void set_channel(Rate r) { channel_ = r; }

  // T.30 frames (address, control, FCF, FIF; the FCS is added) the remote uses.
  static std::vector<std::uint8_t> dis();
  static std::vector<std::uint8_t> dcs(Rate r);
  static std::vector<std::uint8_t> simple(std::uint8_t fcf);  // CFR, MCF, EOP, DCN
  // The HDLC frame check sequence (ITU-T T.30 / ISO 3309), as sent (first octet first).
  static void append_fcs(std::vector<std::uint8_t>& frame);
  static bool fcs_ok(const std::vector<std::uint8_t>& frame);

  // What the network saw.
  std::vector<Frame> frames_received;                  // from the handset, in order
  std::vector<std::vector<std::uint8_t>> frames_sent;  // by the remote (with FCS)
  std::vector<std::uint8_t> page_received;             // the handset's page data
  unsigned tcf_blocks_received = 0;                    // data blocks of the handset's TCF
  std::vector<std::uint8_t> tcf_received;
  unsigned idle_uplink_blocks = 0;  // blocks of length 1, type 0
  unsigned bad_uplink_blocks = 0;   // blocks the network could not read
  bool mcf_received = false;
  bool done = false;                       // DCN sent or received
  std::vector<std::uint8_t> page_to_send;  // the page the sending remote sends
  unsigned status_blocks_sent = 0;
  bool flip_fcs_once = false;  // the next frame the remote sends gets a bad FCS

 private:
  enum class Step : std::uint8_t {
    kPreSync,
    kWaitFrames,  // a command or response from the handset is awaited
    kWaitTcf,     // the handset's TCF
    kWaitPage,    // the handset's message phase
    kPageIn,      // the handset's page data
    kSendMsgRec,  // announcing the remote's page, waiting for the handset's MSG_TRA
    kSendPage,
    kDone,
  };
  unsigned factor() const;
  unsigned octets() const;
  void queue_sync(unsigned blocks);
  void queue_frame(std::vector<std::uint8_t> frame, unsigned lead_flags = 36);
  void queue_tcf();
  void queue_page();
  void on_frame(const Frame& f);
  void on_line_octet(std::uint8_t o);
  void command(std::vector<std::uint8_t> frame);

  bool handset_calls_;
  Rate channel_, dcs_rate_;
  Step step_ = Step::kPreSync;
  unsigned presync_ = 75;  // 1.5 s of the synchronisation bit before the fax frames
  std::deque<IwfBlock> out_;
  // Uplink HDLC.
  unsigned pair_index_ = 0;
  std::uint8_t ones_ = 0, bits_ = 0, octet_ = 0;
  bool in_frame_ = false, hunting_ = true;
  std::vector<std::uint8_t> frame_;
  std::uint8_t last_type_ = 0;
  // T4: the last command and its repetitions.
  std::vector<std::uint8_t> last_command_;
  unsigned t4_ = 0, repeats_ = 0;
  unsigned wait_after_msgtra_ = 0;
  bool page_sent_ = false, cfr_sent_ = false;
};

}  // namespace board
