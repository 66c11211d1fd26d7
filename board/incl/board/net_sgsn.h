// The scripted network's SGSN: the logical link and the GPRS mobility and
// session management messages of the built-in GPRS cell, above the packet
// side (board::NetPacket).
//   - Uplink: the RLC data blocks of an uplink TBF are put together into LLC
//     frames (GSM 04.60 10.4.14 length indicators, the TLLI of the block
//     header); a UI frame (3GPP TS 44.064 6.4.2) is taken when its FCS
//     (CRC-24, 44.064 5.5a) is correct, otherwise counted and dropped.
//   - GMM and SM messages in a frame on SAPI 1 are answered as `Script` says
//     (3GPP TS 24.008 9.4 and 9.5): ATTACH REQUEST -> (IDENTITY REQUEST ->)
//     (AUTHENTICATION AND CIPHERING REQUEST ->) ATTACH ACCEPT or REJECT;
//     ROUTING AREA UPDATE REQUEST -> ACCEPT or REJECT; DETACH REQUEST ->
//     DETACH ACCEPT (none at switch-off); ACTIVATE PDP CONTEXT REQUEST ->
//     ACCEPT or REJECT. The network's own DETACH REQUEST, REQUEST PDP
//     CONTEXT ACTIVATION and DEACTIVATE PDP CONTEXT REQUEST are built on demand.
//   - Downlink: each answer is a UI frame on SAPI 1 (C/R 1, the network's
//     N(U) counting up, protected mode) with its FCS; served by a NetPacket,
//     the first answer becomes the downlink TBF after the uplink one.
//   - Short messages on SAPI 7 (24.011 over LLC, 2.3): CP-DATA with RP-DATA is answered CP-ACK,
//     then CP-DATA with RP-ACK (the message reference echoed); the handset's CP-ACK ends it.
//   - User data (the GGSN side): SN-UNITDATA on the user SAPIs 3, 5, 9 and 11 (3GPP TS 44.065
//     7.2, unacknowledged mode, no compression) is put together by N-PDU and segment number; an
//     IPv4 packet from the PDP address is answered as an internet host would: an ICMP echo
//     request (RFC 792) with its echo reply, a UDP datagram to port 7 (RFC 862) echoed; the
//     answer goes down as SN-UNITDATA segments of at most N201-U (500) on the same SAPI and NSAPI.
//     Acknowledged mode: the handset's SABM puts a user SAPI in ABM (44.064 8.5); SN-DATA in its
//     I frames (44.065 7.1) is answered likewise as SN-DATA in the network's I frames, within the
//     handset's kD, sent again on SACK and on T201 (`tick`); the network's I frames are lost on
//     command (`Script::i_frame_loss`).
//   - Ciphering: once the handset answered an AUTHENTICATION AND CIPHERING
//     REQUEST of algorithm 3, frames both ways are GEA/3-ciphered with the
//     script's Kc (44.064 8.9: E bit set, information and FCS ciphered).
// Uplink blocks and frames are outside input: anything short, of an unknown
// kind or failing its FCS is ignored and counted, never read past its end.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <map>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/net_packet.h"

namespace board {

namespace llc {
// The frame check sequence of 3GPP TS 44.064 5.5a over n octets (the value whose
// lowest octet is sent first).
std::uint32_t fcs(const std::uint8_t* p, std::size_t n);
struct UiFrame {
  std::uint8_t sapi = 0;
  bool cr = false;              // command/response bit of the address field
  std::uint16_t nu = 0;         // N(U), 9 bits
  bool encrypted = false;       // E
  bool protected_mode = false;  // PM: the FCS covers the whole information field
  std::vector<std::uint8_t> info;
  bool fcs_ok = false;
};
inline constexpr std::size_t kN202 = 4;  // octets of information an unprotected frame's FCS covers
// An unciphered UI frame with its FCS.
std::vector<std::uint8_t> build_ui(std::uint8_t sapi, bool cr, std::uint16_t nu, bool protected_mode,
                                   const std::vector<std::uint8_t>& info);
// A UI frame read back (FCS checked; an encrypted frame's FCS only once `deciphered`);
// nothing for a frame too short, of another format or with a reserved SAPI.
std::optional<UiFrame> parse_ui(const std::uint8_t* p, std::size_t n, bool deciphered = false);
// GEA/3 (3GPP TS 55.216 via libosmogsm) over a UI frame's information field and FCS, in
// place: the input of 44.064 A.2.1 from IOV-UI, the SAPI and N(U) (no overflow yet).
void gea3_ui(std::vector<std::uint8_t>& frame, const std::array<std::uint8_t, 8>& kc, std::uint32_t iov_ui,
             bool downlink);
// The same over an I frame's information field and FCS (its address and control field stay
// clear): the input of 44.064 A.2.1 from IOV-I, the frame's N(S) and the overflow counter `oc`.
void gea3_i(std::vector<std::uint8_t>& frame, const std::array<std::uint8_t, 8>& kc, std::uint32_t iov_i,
            std::uint32_t oc, bool downlink);
// IOV-I of a SAPI while none was negotiated (44.064 table 9: 2^27 x SAPI).
inline std::uint32_t default_iov_i(std::uint8_t sapi) { return static_cast<std::uint32_t>(sapi & 0x0F) << 27; }
// The overflow counter of N(S) `ns` beside the sequence number `v` whose counter is `oc_v`: OC
// grows by 512 each time the sequence numbers wrap (44.064 A.2.1).
std::uint32_t overflow_of(std::uint16_t ns, std::uint16_t v, std::uint32_t oc_v);
}  // namespace llc

class NetSgsn {
 public:
  struct Rai {
    std::array<std::uint8_t, 3> mcc{0, 0, 1};
    std::array<std::uint8_t, 3> mnc{0, 1, 0xF};  // 0xF: a two-digit MNC
    std::uint16_t lac = 1;
    std::uint8_t rac = 0;
  };
  struct Script {
    Rai rai;
    std::optional<std::uint8_t> attach_reject;  // GMM cause; accept otherwise
    // The SGSN takes the handset's ATTACH REQUEST and never answers it (an SGSN that has lost its
    // way to the HLR): the handset's T3310 runs out (24.008 4.7.3.1.5).
    bool attach_silent = false;
    bool identity_first = false;           // IDENTITY REQUEST before the answer
    std::uint8_t identity_type = 1;        // the identity it asks for: 1 IMSI, 2 IMEI (24.008 10.5.5.9)
    bool authenticate = false;             // AUTHENTICATION AND CIPHERING REQUEST before the answer
    std::uint8_t ciphering_algorithm = 0;  // 0 none, 3 GEA/3 (24.008 10.5.5.3)
    std::array<std::uint8_t, 8> kc{};      // the GPRS key the card derives from `rand`
    std::uint32_t iov_ui = 0;
    // Frames are ciphered from the first one (algorithm 3): the key kept from an earlier
    // attach, the handset's GPRS CKSN valid.
    bool cipher_from_start = false;
    std::array<std::uint8_t, 16> rand{};
    std::optional<std::uint32_t> ptmsi;      // allocated P-TMSI in the accepts
    std::uint8_t periodic_rau_timer = 0x21;  // GPRS timer octet (10.5.7.3): 1 minute units
    std::optional<std::uint8_t> rau_reject;
    std::optional<std::uint8_t> pdp_reject;  // SM cause
    // ACTIVATE PDP CONTEXT REQUEST taken and never answered: the handset's T3380 runs out
    // (24.008 6.1.3.1.5).
    bool pdp_silent = false;
    std::array<std::uint8_t, 4> pdp_address{192, 0, 2, 10};
    // The name server a context's PCO gives when asked, and the address it answers every name with.
    std::array<std::uint8_t, 4> dns_server{192, 0, 2, 53}, dns_host{192, 0, 2, 80};
    // The reliability class granted in ACTIVATE PDP CONTEXT ACCEPT (10.5.6.5), when given: 1 or 2
    // make the handset's SNDCP use acknowledged mode (SN-DATA over LLC ABM, 44.065 6.5).
    std::optional<std::uint8_t> pdp_reliability;
    // Acknowledged mode: the network's I frames lost on command (per thousand, a seeded
    // generator), and its T201 in seconds: unacknowledged I frames go again after it.
    unsigned i_frame_loss = 0;
    std::uint32_t seed = 0x1F2E3D4C;
    double t201 = 5.0;  // the default T200 of the user SAPIs (44.064 8.9.3)
    // The network's own deactivation of the context (DEACTIVATE PDP CONTEXT REQUEST with this SM
    // cause), `deactivate_after` seconds after the handset's activation request; none when not given.
    std::optional<std::uint8_t> deactivate_cause;
    double deactivate_after = 0;
  };
  // The DRX parameter of an ATTACH or ROUTING AREA UPDATE REQUEST (24.008 10.5.5.6).
  struct Drx {
    std::uint8_t split_pg_cycle_code = 0;
    bool split_on_ccch = false;
    std::uint8_t non_drx_timer = 0;  // 0 none, 1..7: at most 1 s, 2 s ... 64 s
  };
  struct Received {
    std::uint32_t tlli;
    llc::UiFrame frame;
    // Protocol discriminator and message type: SAPI 1 (GMM, SM) and SAPI 7 (the short message
    // service's CP messages, 24.011 8.1); 0 otherwise.
    std::uint8_t pd = 0, type = 0;
    std::vector<std::uint8_t> raw;  // the whole frame as it came
  };

  explicit NetSgsn(const Script& s);

  // One uplink LLC frame of `tlli`: the answers it calls for, as whole frames. A UI frame is
  // taken as below; an XID, SABM or DISC command (U frames, 44.064 6.4.1) on any SAPI is answered
  // with XID or UA taking every parameter the handset proposed (the values of the command back).
  std::vector<std::vector<std::uint8_t>> take_frame(std::uint32_t tlli, const std::uint8_t* p, std::size_t n);
  // One uplink RLC data block of any coding scheme (23 to 54 octets, in BSN order, each once):
  // the frames it ends are taken as above; their answers are returned.
  std::vector<std::vector<std::uint8_t>> take_block(const NetPacket::PdchBlock& b);
  std::vector<std::vector<std::uint8_t>> take_block(const NetPacket::Block& b) {
    return take_block(NetPacket::PdchBlock(b.begin(), b.end()));
  }
  // Serves `pkt`: its uplink data blocks are taken here, and the first answer waiting goes in
  // the downlink TBF that follows the uplink one (TFI `dl_tfi`). The SGSN is to outlive the
  // service, or the packet side's handler be cleared first.
  void serve(NetPacket& pkt, std::uint8_t dl_tfi = 1);

  // The network's own messages as UI frames: DETACH REQUEST (type 1..3, 10.5.5.5 network
  // to MS; a GMM cause when given), REQUEST PDP CONTEXT ACTIVATION (TI, offered address, APN).
  std::vector<std::uint8_t> detach_request(std::uint8_t type, std::optional<std::uint8_t> cause);
  std::vector<std::uint8_t> request_pdp_activation(std::uint8_t ti, const std::vector<std::uint8_t>& apn);
  // DEACTIVATE PDP CONTEXT REQUEST of the network (24.008 6.1.3.4.2, 9.5.14) for the context the
  // handset activated last (its TI, the flag of the answering side), with the SM cause; nothing
  // when no context was accepted. The handset's DEACTIVATE PDP CONTEXT ACCEPT is recorded.
  std::vector<std::uint8_t> deactivate_pdp_request(std::uint8_t cause);

  // ---- 3GPP TS 24.008 messages (layer 3, no LLC), public for tests ----------------------------
  std::vector<std::uint8_t> attach_accept(std::uint8_t result) const;
  static std::vector<std::uint8_t> attach_reject(std::uint8_t cause);
  std::vector<std::uint8_t> auth_ciph_request(std::uint8_t reference) const;
  static std::vector<std::uint8_t> identity_request(std::uint8_t type);
  static std::vector<std::uint8_t> detach_accept();
  std::vector<std::uint8_t> rau_accept(std::uint8_t result) const;
  static std::vector<std::uint8_t> rau_reject(std::uint8_t cause);
  // With `dns`, a PCO giving the name server (the request's PCO asked for it).
  std::vector<std::uint8_t> activate_pdp_accept(std::uint8_t ti, std::uint8_t sapi,
                                                const std::vector<std::uint8_t>& qos, bool dns = false) const;
  static std::vector<std::uint8_t> activate_pdp_reject(std::uint8_t ti, std::uint8_t cause);

  // The network's LLC T201 (acknowledged mode): at simulated time `now` (seconds), the oldest I
  // frame still unacknowledged T201 after the last progress goes again with A 1; returned as frames.
  std::vector<std::vector<std::uint8_t>> tick(double now);
  // Acknowledged mode on a SAPI (44.064 8.5, 6.3.3): entered by the handset's SABM, left by DISC;
  // I frames and S frames counted, the network's I frames lost on command and sent again.
  struct Abm {
    unsigned i_up = 0, i_down = 0, s_up = 0, s_down = 0;
    unsigned out_of_sequence = 0;  // the handset's I frames with N(S) not V(R)
    unsigned held = 0;             // of those, kept inside the receive window for later
    unsigned sack_down = 0;        // SACK S frames sent (the bitmap of the frames held)
    unsigned lost = 0, resent = 0;
  };
  const Abm& abm() const { return abm_stats_; }

  // What the GGSN side saw and answered (user data, see above).
  struct Ggsn {
    unsigned npdus_up = 0;      // N-PDUs put together from the handset's SN-UNITDATA or SN-DATA
    unsigned echo_replies = 0;  // ICMP echo requests answered
    unsigned udp_echoes = 0;    // UDP datagrams to port 7 echoed
    unsigned dropped = 0;       // SN-PDUs or N-PDUs it could not take (bad header, not for it, bad IP)
    unsigned dns_answers = 0;   // name queries (UDP port 53) answered
  };
  const Ggsn& ggsn() const { return ggsn_; }
  // The IPv4 answer of the GGSN's host to one uplink packet (nothing when it calls for none).
  std::vector<std::uint8_t> ip_answer(const std::vector<std::uint8_t>& packet);
  // A name query to port 53 (IP header of `ihl` octets) answered, nothing for a malformed one.
  std::vector<std::uint8_t> dns_answer(const std::vector<std::uint8_t>& packet, std::size_t ihl);
  // With a forwarder, the handset's N-PDUs (unacknowledged mode) go to it whole instead of to the
  // host's answers: the GGSN side is then a router to another network (a host's tun device).
  void set_ip_forward(std::function<void(const std::vector<std::uint8_t>&)> forward) { forward_ = std::move(forward); }
  // A packet of that network for the handset, as the SN-UNITDATA segments of the NSAPI and SAPI
  // the handset's last N-PDU came on (nothing before its first one, nor beyond 16 segments).
  std::vector<std::vector<std::uint8_t>> npdu_down(const std::vector<std::uint8_t>& packet);
  // The same for the acknowledged context the handset's last SN-DATA came on: SN-DATA segments
  // queued behind the link's window of I frames (what the window lets go now is returned; the
  // rest follows the handset's acknowledgements, `out` gets what goes now). False (nothing
  // queued) before its first SN-DATA or for a packet longer than an N-PDU.
  bool npdu_down_acknowledged(const std::vector<std::uint8_t>& packet, std::vector<std::vector<std::uint8_t>>& out);
  // Frames the acknowledged links still hold (sent and unacknowledged, or waiting for the window).
  std::size_t i_frames_held() const;

  // The routing area of the cell the handset's frames now come from (what BSSGP's cell
  // identifier with the uplink unit data tells an SGSN, 3GPP TS 48.018 10.2.2): the accepts
  // that follow carry it.
  void set_rai(const Rai& r) { s_.rai = r; }
  const std::vector<Received>& received() const { return received_; }
  // The frames sent to the handset, as they went: the last kKeptSent to 2 x kKeptSent of them
  // (older ones are let go, so that a long transfer keeps the network's memory bounded).
  static constexpr std::size_t kKeptSent = 64;
  const std::vector<std::vector<std::uint8_t>>& sent() const { return sent_; }
  unsigned bad_frames() const { return bad_frames_; }
  // U-frame commands of the handset answered (XID, SABM, DISC on any SAPI; see take_frame).
  unsigned u_answered() const { return u_answered_; }
  bool ciphering() const { return ciphering_; }
  unsigned bad_blocks() const { return bad_blocks_; }
  std::optional<std::uint32_t> last_tlli() const { return tlli_; }
  // What the handset told of itself: its DRX parameter and IMSI (ATTACH REQUEST, IDENTITY RESPONSE).
  const std::optional<Drx>& drx() const { return drx_; }
  const std::string& imsi() const { return imsi_; }
  // The IMSI digits of a mobile identity's value part (10.5.1.4); empty for another type.
  static std::string imsi_of(const std::uint8_t* p, std::size_t n);

 private:
  // A UI frame of the network's on `sapi` with that SAPI's next N(U) (44.064 8.8: V(U) per SAPI).
  std::vector<std::uint8_t> frame(const std::vector<std::uint8_t>& l3, std::uint8_t sapi = 1);
  std::vector<std::vector<std::uint8_t>> answer(const Received& r);
  std::vector<std::vector<std::uint8_t>> answer_sms(const Received& r);
  std::vector<std::vector<std::uint8_t>> answer_user(const llc::UiFrame& u);
  // An N-PDU being put together: the segments by number, and how many there are once the last came.
  struct Reassembly {
    std::uint16_t npdu = 0;
    std::vector<std::vector<std::uint8_t>> segments;
    std::optional<std::size_t> count;
  };
  std::array<std::optional<Reassembly>, 16> reassembly_{};  // by NSAPI
  std::vector<std::vector<std::uint8_t>> unitdata_down(std::uint8_t nsapi, std::uint8_t sapi,
                                                       const std::vector<std::uint8_t>& npdu);
  std::function<void(const std::vector<std::uint8_t>&)> forward_;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> last_user_;  // NSAPI, SAPI
  // Acknowledged mode of one SAPI: V(S), V(A), V(R) (mod 512), the I frames' information fields
  // sent and not yet acknowledged (N(S) from V(A) on), the SN-DATA N-PDU being put together.
  struct Link {
    bool up = false;
    std::uint16_t vs = 0, va = 0, vr = 0;
    std::uint32_t oc_vs = 0, oc_vr = 0;  // the overflow counters of V(S) and V(R), ciphering's
    std::deque<std::vector<std::uint8_t>> unacked;
    std::deque<std::vector<std::uint8_t>> waiting;  // beyond the window: sent as it moves
    std::uint16_t kd = 16;                          // the handset's kD (its SABM's XID), frames outstanding at most
    std::uint16_t ku = 16;                          // kU: the receive window, frames from V(R) on
    // The handset's I frames taken out of sequence inside the receive window (N(S) to the
    // information field), handed on once the frames before them came.
    std::map<std::uint16_t, std::vector<std::uint8_t>> held;
    // The SN-DATA segments' size at most: N201-I of the SABM's XID (44.064 8.9.5), else 500.
    std::uint16_t n201_i = 500;
    double progress = 0;  // when an acknowledgement last moved V(A) (or the first frame went)
  };
  // The waiting I frames the window lets go now (lost on command or not).
  void send_window(std::uint8_t sapi, std::vector<std::vector<std::uint8_t>>& out);
  void send_i(std::uint8_t sapi, std::uint16_t ns, bool a, const std::vector<std::uint8_t>& info,
              std::vector<std::vector<std::uint8_t>>& out);
  std::array<Link, 16> links_{};
  std::array<std::optional<std::vector<std::uint8_t>>, 16> sn_data_{};  // by NSAPI
  std::array<std::uint8_t, 16> npdu_ack_down_{};                        // SN-DATA N-PDU numbers (mod 256)
  Abm abm_stats_;
  double now_ = 0;
  std::uint32_t rng_ = 0;
  bool draw(unsigned per_mille);
  std::vector<std::vector<std::uint8_t>> take_abm(const std::uint8_t* p, std::size_t n);
  std::vector<std::uint8_t> i_frame(std::uint8_t sapi, std::uint16_t ns, bool a, const std::vector<std::uint8_t>& info);
  std::vector<std::uint8_t> s_frame(std::uint8_t sapi, bool a);
  std::vector<std::vector<std::uint8_t>> answer_sn_data(const std::vector<std::uint8_t>& m, std::size_t n201_i);
  // An N-PDU as SN-DATA segments of at most `n201_i` octets, numbered as the NSAPI's next one.
  std::vector<std::vector<std::uint8_t>> sn_data_segments(std::uint8_t nsapi, const std::vector<std::uint8_t>& packet,
                                                          std::size_t n201_i);
  std::optional<std::pair<std::uint8_t, std::uint8_t>> last_acknowledged_;  // NSAPI, SAPI
  // The IPv4 answer to a whole N-PDU, counted (nothing when it calls for none).
  std::vector<std::uint8_t> answer_npdu(const std::vector<std::uint8_t>& packet);
  std::array<std::uint16_t, 16> npdu_down_{};  // the next downlink N-PDU number, by NSAPI
  Ggsn ggsn_;
  void rai(std::vector<std::uint8_t>& m) const;
  void allocated_ptmsi(std::vector<std::uint8_t>& m) const;
  Script s_;
  std::vector<Received> received_;
  std::vector<std::vector<std::uint8_t>> sent_;
  void keep_sent(const std::vector<std::uint8_t>& f);
  unsigned bad_frames_ = 0, bad_blocks_ = 0, u_answered_ = 0;
  std::array<std::uint16_t, 16> nu_{};  // V(U) of each SAPI
  std::optional<std::uint32_t> tlli_;
  std::vector<std::uint8_t> partial_;  // the frame the blocks are filling
  // The procedure waiting for the handset's identity or authentication answer.
  enum class Pending { kNone, kAttach, kRau };
  Pending pending_ = Pending::kNone;
  std::uint8_t pending_result_ = 1;
  bool identified_ = false, authenticated_ = false, ciphering_ = false;
  std::uint8_t ac_reference_ = 0;
  std::deque<std::vector<std::uint8_t>> downlink_;  // answers waiting for a downlink TBF
  std::optional<Drx> drx_;
  std::optional<std::uint8_t> pdp_ti_;  // the TI of the context accepted last
  std::string imsi_;
};

}  // namespace board
