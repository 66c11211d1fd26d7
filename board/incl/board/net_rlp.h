// The scripted network's RLP peer for non-transparent data calls: the interworking function's end
// of the radio link protocol (GSM 04.22 version 0, 240-bit frames, modulo 62, asynchronous
// balanced mode) with the L2R relay of GSM 07.02, as an IwfService the network calls once per
// 20 ms block. It answers the handset's XID command and SABM, sends and acknowledges numbered
// frames, recovers lost ones by REJ (or SREJ when asked) and by polling on its T1, honours the
// handset's X line and hands the characters received to the remote party.
//
// Frames are laid out as the DSP's exchange areas hold them: octet 1 bit 0 "a frame is present",
// octets 2-28 the 2-octet header and 25-octet information field. The peer has a decoder of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "board/net_iwf.h"

namespace board {

// One decoded RLP frame.
struct RlpFrame {
  enum Kind : std::uint8_t { kU, kS, kIS } kind = kU;
  std::uint8_t cr = 0, pf = 0;
  std::uint8_t ns = 0, nr = 0;  // S and I+S frames
  std::uint8_t s = 0;           // 0 RR, 1 RNR, 2 REJ, 3 SREJ
  std::uint8_t code = 0;        // U frames: UI 0, DM 3, SABM 7, DISC 8, UA 12, NULL 15, XID 23, TEST 28
  std::array<std::uint8_t, 25> info{};
  // A short name: "SABM P", "UA F", "RR cmd N(R)=3", "I 5 RR N(R)=2" ...
  std::string name() const;
};
// Decodes the 27 frame octets (header read as first octet + 256 × second); false for a U code
// outside the protocol's table.
bool rlp_decode(const std::uint8_t* frame, RlpFrame& out);
// Encodes a frame into 27 octets.
void rlp_encode(const RlpFrame& f, std::uint8_t* frame);

struct RlpXid {
  std::uint8_t version = 0, iwf_to_ms = 61, ms_to_iwf = 61, t1 = 48, n2 = 6, t2 = 8;  // T1, T2 in 10 ms
};

class NetRlp : public IwfService {
 public:
  struct Options {
    bool srej = false;             // recover a lost handset frame by SREJ instead of REJ
    std::uint32_t t1_blocks = 24;  // 480 ms
    std::uint8_t n2 = 6;
    RlpXid own;  // what the peer accepts at most
  };
  NetRlp();
  explicit NetRlp(Options options);

  void downlink_block(IwfBlock& rx) override;
  void uplink_block(const IwfBlock& tx) override;
  std::size_t from_remote(const std::uint8_t* data, std::size_t len) override;

  // Sends an XID command with these parameters (the handset's answer lands in handset_xid()).
  void propose_xid(const RlpXid& x);
  // Sends DISC (the network releases the link), or a DM in place of the next answer to a SABM.
  void disconnect();
  void answer_sabm_with_dm(bool on) { dm_for_sabm_ = on; }
  // Answers nothing at all (the handset's retries run out).
  void mute(bool on) { mute_ = on; }
  // Sends this frame in place of the peer's own choice once no XID response, UA or DM is due
  // (frames queue up).
  void inject(const RlpFrame& f) { injected_.push_back(f); }
  // Sends a break to the handset with the next field.
  void send_break() { break_pending_ = true; }

  bool connected() const { return state_ == State::kAbm; }
  const RlpXid& handset_xid() const { return handset_xid_; }
  std::size_t pending() const { return queue_.size(); }
  // The peer's send and receive state variables.
  std::uint8_t vs() const { return vs_; }
  std::uint8_t vr() const { return vr_; }
  // The frames the handset sent and the peer sent, decoded, in order (for protocol tests).
  const std::vector<RlpFrame>& received() const { return received_; }
  const std::vector<RlpFrame>& sent() const { return sent_; }
  void keep_log(bool on) { log_ = on; }
  std::uint32_t breaks_received() const { return breaks_in_; }
  std::uint8_t handset_x() const { return remote_x_; }

 private:
  enum class State { kIdle, kAbm, kDisconnecting };
  void send(IwfBlock& rx, const RlpFrame& f);
  void abm_choice(RlpFrame& f);
  void on_frame(const RlpFrame& f);
  void on_numbered(const RlpFrame& f);
  void ack_to(std::uint8_t nr);
  void deliver(const std::array<std::uint8_t, 25>& field);
  bool build_field(std::array<std::uint8_t, 25>& field);

  Options opt_;
  State state_ = State::kIdle;
  // Due answers.
  bool ua_due_ = false, dm_due_ = false, xid_rsp_due_ = false, ack_f_due_ = false, rej_due_ = false;
  bool xid_cmd_due_ = false, disc_due_ = false, dm_for_sabm_ = false, mute_ = false, break_pending_ = false;
  bool status_sent_ = false;
  std::uint8_t ua_f_ = 1, dm_f_ = 1;
  std::uint8_t srej_nr_ = 0;
  bool srej_due_ = false;
  RlpXid handset_xid_, xid_cmd_;
  std::array<std::uint8_t, 25> xid_rsp_{};
  // Send side.
  std::uint8_t vs_ = 0, va_ = 0, window_ = 61;
  std::array<std::array<std::uint8_t, 25>, 62> snd_{};
  std::array<bool, 62> resend_{};
  bool poll_wait_ = false, poll_due_ = false;
  std::uint32_t since_sent_ = 0, polls_ = 0;
  bool remote_ready_ = false;
  std::uint8_t remote_x_ = 0;
  // Receive side.
  std::uint8_t vr_ = 0;
  bool rej_sent_ = false;
  std::array<bool, 62> held_{};
  std::array<std::array<std::uint8_t, 25>, 62> rcv_{};
  std::deque<std::uint8_t> queue_;  // characters from the remote party
  std::deque<RlpFrame> injected_;
  std::uint32_t breaks_in_ = 0;
  bool log_ = false;
  std::vector<RlpFrame> received_, sent_;
};

}  // namespace board
