// The scripted network's switching side (MSC and VLR) behind the built-in
// cells: what a network does with the layer-3 messages a handset sends on its
// dedicated channel (GSM 04.08 / 3GPP TS 24.008 mobility management and the RR
// ciphering procedure), and the `--net` file that scripts it.
//
// NetScript is the parsed `--net` file (text, one statement per line, '#'
// starts a comment; every value is checked, the first bad line refuses the
// whole file with its line number):
//   cell arfcn=N [bsic=N] [level=DBM] [mcc=NNN] [mnc=NN] [lac=N] [ci=N]
//        [t3212=DECIHOURS] [att=0|1] [combination=4|5] [ba=N,N,...]
//        [gprs=si13|pbcch [pdch=TN] [nmo=1..3] [rac=N] [spgc=0|1] [priority-access-thr=0|3..6]
//         [nco=0..2] [psi1-period=1..16] [pbcch-blks=1..4] [pag-blks-res=0..12] [prach-blks=0..12]
//         [change-mark=0..7]]        a GPRS cell (board::NetCell), SI13 on the BCCH or a PBCCH
//   gprs-change arfcn=N fn=F   from the cell's frame F on, its change marks are one more
//   reject lac=N cause=N       location updating in that LA is rejected with the cause
//   subscriber imsi=DIGITS ki=HEX32 [algorithm=comp128v1|comp128v2|comp128v3]
//   subscriber card            the card in the handset's slot (IMSI, Ki, algorithm of its profile)
//   authenticate yes|no        (default yes)
//   cipher a5/1|none           (default a5/1; ciphering needs authentication)
//   rand HEX32                 the RAND of every AUTHENTICATION REQUEST (default 00112233...eeff)
//   tmsi HEX8                  the first TMSI allocated (default 0x50000001, then +1)
//   cm-service accept|reject=CAUSE|abort=CAUSE   the answer to CM SERVICE REQUEST
// The dedicated side (board::NetDedicated) runs on the first cell.
//
// NetMsc takes every message of the connection and answers as the network:
//   LOCATION UPDATING REQUEST -> (IDENTITY REQUEST for an unknown TMSI) ->
//   AUTHENTICATION REQUEST (SRES and Kc from COMP128 of the subscriber's Ki) ->
//   CIPHERING MODE COMMAND (A5/1) -> LOCATION UPDATING ACCEPT with a new TMSI ->
//   TMSI REALLOCATION COMPLETE -> CHANNEL RELEASE; a scripted reject cause of
//   the LA, an unknown IMSI (cause 2) or a wrong SRES (AUTHENTICATION REJECT)
//   end in CHANNEL RELEASE as well. IMSI DETACH INDICATION marks the subscriber
//   detached and releases; CM SERVICE REQUEST is answered as scripted
//   (ciphering, when on, stands for the acceptance, GSM 04.08 4.5.1.1).
// Uplink MM messages carry the send sequence number in bits 7-6 of their
// message type (3GPP TS 24.007 11.2.3.2.3); it is masked. Messages are
// outside input: anything short, unknown or out of place is logged and
// ignored.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/air.h"
#include "board/net_cell.h"
#include "board/net_dedicated.h"
#include "board/sim_card.h"

namespace board {

struct NetSubscriber {
  std::string imsi;  // 6..15 digits
  std::array<std::uint8_t, 16> ki{};
  SimAlgorithm algorithm = SimAlgorithm::kComp128v1;
};

struct NetScript {
  enum class CmAnswer { kAccept, kReject, kAbort };
  std::vector<NetCell::Cell> cells;
  std::map<std::uint16_t, std::uint8_t> reject_by_lac;
  std::vector<NetSubscriber> subscribers;
  bool subscriber_from_card = false;
  bool authenticate = true;
  bool cipher = true;
  std::array<std::uint8_t, 16> rand{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                    0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  std::uint32_t first_tmsi = 0x50000001;
  CmAnswer cm_answer = CmAnswer::kAccept;
  std::uint8_t cm_cause = 0;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> change_mark_bumps;  // (arfcn, frame) of gprs-change lines

  // Parses a whole file; false with "line N: reason" when any line is bad.
  bool parse(const std::string& text, std::string* error);
  // The subscriber of a SIM profile (IMSI from EF IMSI, Ki, algorithm); false when it has no IMSI.
  static bool subscriber_of(const SimFiles& card, NetSubscriber* out);
};

class NetMsc {
 public:
  // One visit of the handset on a dedicated channel.
  struct Registration {
    std::string imsi;
    std::uint32_t tmsi = 0;
    std::uint16_t lac = 0;
    bool attached = false;
  };

  // The switching logic alone: `receive` takes one uplink message and returns
  // the downlink messages to send, in order. `lac` is the LA of the cell the
  // connection runs in.
  explicit NetMsc(const NetScript& script);
  std::vector<std::vector<std::uint8_t>> receive(const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell);

  // What happened, one line an event ("LU REQUEST imsi=...", ...).
  const std::vector<std::string>& log() const { return log_; }
  const std::map<std::string, Registration>& registrations() const { return regs_; }
  // SRES and Kc the network expects from the last authentication.
  const std::array<std::uint8_t, 4>& expected_sres() const { return sres_; }
  const std::array<std::uint8_t, 8>& kc() const { return kc_; }
  bool authenticated() const { return authenticated_; }
  unsigned location_updates() const { return location_updates_; }

  // ---- GSM 04.08 messages, public for tests ------------------------------------------------------
  static std::vector<std::uint8_t> authentication_request(std::uint8_t cksn, const std::array<std::uint8_t, 16>& rand);
  static std::vector<std::uint8_t> location_updating_accept(const NetCell::Cell& cell,
                                                            std::optional<std::uint32_t> tmsi);
  static std::vector<std::uint8_t> location_updating_reject(std::uint8_t cause);
  static std::vector<std::uint8_t> ciphering_mode_command() { return {0x06, 0x35, 0x01}; }  // A5/1, start
  static std::vector<std::uint8_t> channel_release() { return {0x06, 0x0D, 0x00}; }         // cause normal
  // Decodes a mobile identity value (10.5.1.4): IMSI digits, or a TMSI.
  static bool decode_identity(const std::uint8_t* p, std::size_t n, std::string* imsi,
                              std::optional<std::uint32_t>* tmsi);

 private:
  enum class Wait { kNothing, kIdentity, kAuthentication, kCipher, kTmsiComplete, kConnection };
  enum class Purpose { kNone, kLocationUpdate, kCmService };
  void proceed(std::vector<std::vector<std::uint8_t>>& out, const NetCell::Cell& cell);
  void release(std::vector<std::vector<std::uint8_t>>& out);
  const NetSubscriber* find(const std::string& imsi) const;
  void note(const std::string& s) { log_.push_back(s); }

  NetScript script_;
  std::map<std::string, Registration> regs_;
  std::vector<std::string> log_;
  std::uint32_t next_tmsi_;
  std::uint8_t next_cksn_ = 0;
  // The connection.
  Wait wait_ = Wait::kNothing;
  Purpose purpose_ = Purpose::kNone;
  std::string imsi_;
  bool authenticated_ = false, ciphered_ = false;
  std::array<std::uint8_t, 4> sres_{};
  std::array<std::uint8_t, 8> kc_{};
  std::uint32_t new_tmsi_ = 0;
  unsigned location_updates_ = 0;
};

// The scripted network on an environment: the cells of the script, the
// dedicated side on the first one answering every access with SDCCH/4
// sub-channel 2 (SDCCH/8 sub-channel 1 on timeslot 1 for a combination IV
// cell), and the switching side on its messages.
class NetNetwork {
 public:
  NetNetwork(Air& air, const NetScript& script);
  bool ok() const { return ok_; }
  NetCell& cells() { return cells_; }
  NetDedicated* dedicated() { return dedicated_.get(); }
  NetMsc& msc() { return msc_; }

 private:
  NetCell cells_;
  NetMsc msc_;
  std::unique_ptr<NetDedicated> dedicated_;
  NetCell::Cell first_{};
  bool ok_ = false;
};

}  // namespace board
