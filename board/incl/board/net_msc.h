// The scripted network's switching side (MSC and VLR) behind the built-in
// cells: what a network does with the layer-3 messages a handset sends on its
// dedicated channel (GSM 04.08 / 3GPP TS 24.008 mobility management and the RR
// ciphering procedure), and the `--net` file that scripts it.
//
// NetScript is the parsed `--net` file (text, one statement per line, '#'
// starts a comment; every value is checked, the first bad line refuses the
// whole file with its line number):
//   cell arfcn=N [bsic=N] [level=DBM] [mcc=NNN] [mnc=NN or NNN] [lac=N] [ci=N]
//        [t3212=DECIHOURS] [att=0|1] [combination=4|5] [cbch=0|1] [ba=N,N,...]
//        [gprs=si13|pbcch [pdch=TN] [nmo=1..3] [rac=N] [spgc=0|1] [priority-access-thr=0|3..6]
//         [nco=0..2] [psi1-period=1..16] [pbcch-blks=1..4] [pag-blks-res=0..12] [prach-blks=0..12]
//         [change-mark=0..7]]        a GPRS cell (board::NetCell), SI13 on the BCCH or a PBCCH
//   gprs-change arfcn=N fn=F   from the cell's frame F on, its change marks are one more
//   reject lac=N cause=N       location updating in that LA is rejected with the cause
//   subscriber imsi=DIGITS ki=HEX32 [algorithm=comp128v1|comp128v2|comp128v3]
//   subscriber card            the card in the handset's slot (IMSI, Ki, algorithm of its profile;
//                              the TMSI and LA of an updated LOCI count as registered)
//   authenticate yes|no        (default yes)
//   cipher a5/1|none           (default a5/1; ciphering needs authentication)
//   rand HEX32                 the RAND of every AUTHENTICATION REQUEST (default 00112233...eeff)
//   tmsi HEX8                  the first TMSI allocated (default 0x50000001, then +1)
//   cm-service accept|reject=CAUSE|abort=CAUSE   the answer to CM SERVICE REQUEST
//   mo-call answer|reject=CAUSE   a handset's call is answered (CALL PROCEEDING, TCH/F or TCH/H,
//                              ALERTING, CONNECT) or refused with DISCONNECT (default answer)
//   clear after=SECONDS        the network clears an active call that long after its CONNECT ACKNOWLEDGE
//   aoc e1=N e2=N e3=N e7=N    advice of charge: once a call is active, a FACILITY with the
//                              forwardChargeAdvice invoke (GSM 04.86, AoC charging) carrying the
//                              e-parameters (0..8191 each)
//   notify waiting|held|retrieved|mpty|ect state=active|alerting [number=DIGITS]
//                              once a call is active, a FACILITY with a notifySS invoke (24.080
//                              NotifySS-Arg): callIsWaiting, callOnHold (callOnHold / callRetrieved),
//                              mpty, or ss-Code ECT with the ect-Indicator (the other party's state and
//                              its number presented, or presentation restricted without one); the
//                              lines go out in order, one a tick
//   hold accept|reject=CAUSE   the answer to HOLD (default accept: HOLD ACKNOWLEDGE)
//   retrieve accept|reject=CAUSE   the answer to RETRIEVE of a held call (default accept)
//   mpty accept|error=CODE     the answer to a buildMPTY invoke in FACILITY (default accept: returnResult)
//   ect accept|error=CODE      the answer to an explicitCT invoke (default accept: returnResult, then the
//                              network clears the handset's call, the two other parties now being connected)
//   mt-call at=SECONDS [from=DIGITS] [bearer=speech|data|fax] [rate=300|1200|2400|4800|9600]
//        [ce=t|nt] [ring=SECONDS]   the subscriber is paged and called at that simulated time: a speech
//                              call, or a data call (UDI, 8N1, transparent t or non-transparent nt,
//                              default t at 9600) or a group 3 fax call (transparent, default 9600);
//                              due while a call is active, it is offered on that connection instead
//                              (call waiting, as osmo-msc does): a SETUP on the network's TI 1
//   cb-page HEX176             a cell broadcast page (GSM 03.41 9.4.1.2, 88 octets) the first cell
//                              sends on its CBCH (cbch=1), the lines' pages in turn
//   ussd TEXT...               the answer to every USSD request (default "OK"; 1..160 characters)
//   ussd-ask TEXT...           before that answer the network asks TEXT back (unstructuredSS-Request
//                              in a FACILITY) and takes the handset's FACILITY with its returnResult
//   mt-ussd at=SECONDS text=TEXT...   a network USSD request to the subscriber (paged; REGISTER)
//   ussd-phase 1|2             1: a network of phase 1, which rejects processUnstructuredSS-Request
//                              (unrecognizedOperation) and answers only processUnstructuredSS-Data (default 2)
//   ss cfu|cfb|cfnry|cfnrc provisioned|registered|active|error=CODE [number=DIGITS] [time=5..30]
//                              call forwarding as the network keeps it: its SS status, the
//                              forwarded-to number (registered and active need one), the no-reply
//                              time; error=CODE answers every operation on it with that returnError
//   mo-sms ack|error=CAUSE     a handset's short message is answered RP-ACK or RP-ERROR (default ack)
//   mt-sms at=SECONDS [from=DIGITS] text=TEXT...   a short message to the subscriber (text to the line's end)
//   gprs-attach accept|reject=CAUSE|silent   the SGSN's answer to ATTACH REQUEST (board::NetSgsn,
//                              default accept; silent: none ever)
//   gprs-rau accept|reject=CAUSE      its answer to ROUTING AREA UPDATE REQUEST (default accept)
//   pdp-context accept|reject=CAUSE|silent   its answer to ACTIVATE PDP CONTEXT REQUEST (default
//                              accept; silent: none ever)
//   gprs-identity yes|no|imei  IDENTITY REQUEST (IMSI; imei: the IMEI) before the attach's answer
//                              (default no)
//   gprs-authenticate yes|no   AUTHENTICATION AND CIPHERING REQUEST before it (default no)
//   gprs-cipher gea/3|none     its ciphering algorithm (default none; needs gprs-authenticate yes)
//   gprs-kc HEX16              the GPRS key the SGSN ciphers with
//   ptmsi HEX8                 the P-TMSI the accepts allocate (none by default)
//   pdp-address A.B.C.D        the IPv4 address of the accepted PDP context (default 192.0.2.10)
// A time (SECONDS, at=, after=, ring=, time=) is whole seconds, bare or with a unit as on the
// command line: 20, 20s, 2min, 1h or 2000ms (1500ms, not whole seconds, is refused).
// Texts use the characters the GSM 7-bit default alphabet shares with ASCII
// (letters, digits, space and ! " # % & ' ( ) * + , - . / : ; < = > ?).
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
// Calls, supplementary services and short messages on an MM connection
// (GSM 04.08 5, 04.80, 04.11): a SETUP gets CALL PROCEEDING and an ASSIGNMENT
// COMMAND to a TCH/F on timeslot 2 of the cell, or to sub-channel 0 of a TCH/H
// there when the bearer capability offers half-rate speech version 1 (the
// network's only half-rate codec; NetNetwork moves the played channel with
// it), then ALERTING and CONNECT after ASSIGNMENT COMPLETE; a data or fax bearer capability
// (10.5.4.5 up to octet 6c, board::IwfBearer) gets a TCH/F in the data channel mode of its user
// rate and the call's interworking service (board::iwf_service_for), a bearer no service carries
// DISCONNECT with cause 65 (bearer service not implemented) and a malformed one cause 96;
// CONNECT ACKNOWLEDGE makes the call active; START/STOP DTMF are
// acknowledged; HOLD and RETRIEVE are acknowledged or rejected as scripted (a
// HOLD of a held call or a RETRIEVE of a call not held gets the reject with
// cause 101, GSM 04.83 / 3GPP TS 24.083); a FACILITY on the call with a
// buildMPTY (24.084) or explicitCT (24.091) invoke gets a FACILITY with the
// returnResult or the scripted returnError, any other operation a reject
// component (unrecognizedOperation); clearing runs either way (DISCONNECT, RELEASE,
// RELEASE COMPLETE) and ends in CHANNEL RELEASE. A paged subscriber's PAGING
// RESPONSE is authenticated and ciphered as any connection, then gets its
// SETUP (CALL CONFIRMED -> assignment; ALERTING; CONNECT -> CONNECT
// ACKNOWLEDGE), its short message on SAPI 3 or its USSD request (a REGISTER
// with unstructuredSS-Request; the handset's FACILITY with the returnResult
// gets RELEASE COMPLETE). Supplementary services (GSM 04.80, 3GPP TS 24.080,
// components in the BER of TS 29.002): a REGISTER with a
// processUnstructuredSS-Request is answered by RELEASE COMPLETE with the
// scripted text in a returnResult (after the scripted question and the
// handset's answer in FACILITY messages; a phase 1 network rejects it), a
// processUnstructuredSS-Data the same way with the text as SS-UserData; registerSS, eraseSS, activateSS,
// deactivateSS and interrogateSS of a forwarding code get their result
// (forwardingInfo, or the ss-Status or forwardingFeatureList of an
// interrogation) in RELEASE COMPLETE, a code the script does not provision
// the returnError ss-NotAvailable (18), another operation a reject
// (unrecognizedOperation) and an argument not decoded a reject
// (mistypedParameter). Registration, erasure, activation and deactivation
// change the status the next interrogation reads. A CP-DATA with an RP-DATA on SAPI 3 gets
// CP-ACK, then CP-DATA with RP-ACK or RP-ERROR; the handset's CP-ACK ends the
// connection.
// Uplink MM messages carry the send sequence number in bits 7-6 of their
// message type (3GPP TS 24.007 11.2.3.2.3); it is masked. Messages are
// outside input: anything short, unknown or out of place is logged and
// ignored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/air.h"
#include "board/net_cell.h"
#include "board/net_dedicated.h"
#include "board/net_iwf.h"
#include "board/net_packet.h"
#include "board/net_gprs.h"
#include "board/net_sgsn.h"
#include "board/sim_card.h"

namespace board {

struct NetSubscriber {
  std::string imsi;  // 6..15 digits
  std::array<std::uint8_t, 16> ki{};
  SimAlgorithm algorithm = SimAlgorithm::kComp128v1;
  // Registered before the run (the card's LOCI for "subscriber card"): its TMSI and LA.
  std::optional<std::uint32_t> tmsi;
  std::uint16_t lac = 0;
};

struct NetScript {
  enum class CmAnswer { kAccept, kReject, kAbort };
  std::vector<NetCell::Cell> cells;
  std::vector<std::array<std::uint8_t, 88>> cb_pages;  // sent in turn on the first cell's CBCH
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
  bool mo_call_answer = true;
  std::uint8_t mo_call_cause = 0;
  std::optional<double> clear_after;                // seconds
  std::optional<std::array<std::uint16_t, 4>> aoc;  // e1, e2, e3, e7 of the charge advice
  std::vector<std::vector<std::uint8_t>> notifies;  // NotifySS-Arg contents of the `notify` lines
  std::uint8_t hold_cause = 0, retrieve_cause = 0;  // 0: accepted, else the reject's cause
  std::uint8_t mpty_error = 0, ect_error = 0;       // 0: returnResult, else the returnError's code
  struct MtCall {
    double at = 0;
    std::string from;
    std::optional<IwfBearer> data;  // a data or fax call's bearer (none: speech)
    std::optional<double> ring;     // seconds of alerting after which the caller gives up (none: never)
  };
  std::vector<MtCall> mt_calls;
  std::string ussd_answer = "OK";
  std::string ussd_ask;  // the network's question before its answer (empty: none)
  bool ussd_phase1 = false;
  struct MtUssd {
    double at = 0;
    std::string text;
  };
  std::vector<MtUssd> mt_ussd;
  // Call forwarding by SS code (0x21 cfu, 0x29 cfb, 0x2A cfnry, 0x2B cfnrc).
  struct Forwarding {
    std::uint8_t status = 0x04;  // SS-Status (TS 29.002): 0x04 provisioned, 0x02 registered, 0x01 active
    std::string number;          // forwarded-to number (digits), registered ones only
    std::uint8_t no_reply = 0;   // noReplyConditionTime in seconds, 0: none
    std::uint8_t error = 0;      // a returnError code instead of every result, 0: none
  };
  std::map<std::uint8_t, Forwarding> forwarding;
  bool mo_sms_ack = true;
  std::uint8_t mo_sms_cause = 0;
  struct MtSms {
    double at = 0;
    std::string from = "1234";
    std::string text;
    std::vector<std::uint8_t> tpdu;  // a whole DELIVER instead of the text
    unsigned attempt = 0;            // 0 first delivery, n the n-th resend
  };
  std::vector<MtSms> mt_sms;
  unsigned mt_sms_resend = 0;  // an MT message the handset answers RP-ERROR goes again, at most that often
  std::vector<std::pair<std::uint16_t, std::uint32_t>> change_mark_bumps;  // (arfcn, frame) of gprs-change lines
  NetSgsn::Script sgsn;                                                    // the gprs-*, pdp-* and ptmsi lines
  std::vector<NetPacket::Radio> pcu;  // the pcu lines: the packet side's coding schemes and faults
  // The level lines: steps of the radio environment (a cell received at another level from a time on).
  struct LevelStep {
    std::uint16_t arfcn;
    std::int16_t dbm;
    std::uint32_t at_s;
  };
  std::vector<LevelStep> level_steps;
  // The traffic channel's data blocks lost, per mille in each direction (`data-loss permille=N
  // seed=S`): a lost downlink block reaches the handset emptied, a lost uplink block never reaches
  // the interworking service; drawn from a xorshift generator seeded with S.
  std::uint16_t data_loss_permille = 0;
  std::uint32_t data_loss_seed = 1;

  // The SGSN's script with the routing area of the first GPRS cell (MCC, MNC, LAC, RAC).
  NetSgsn::Script sgsn_script() const;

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

  // A downlink message and the SAPI it goes on (0, or 3 for short messages).
  struct Down {
    std::uint8_t sapi;
    std::vector<std::uint8_t> l3;
  };
  // A paging of the subscriber (GSM 04.08 3.3.2), by TMSI when it has one.
  struct Page {
    NetCell::Identity who;
    std::string imsi;  // for its paging group
  };
  // An uplink message taken on a SAPI; the downlink messages to send.
  std::vector<Down> receive_on(std::uint8_t sapi, const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell);
  // Simulated time goes on: scripted calls and messages start, an active call is
  // cleared when scripted; the downlink messages to send.
  std::vector<Down> tick(double now_s, const NetCell::Cell& cell);
  // Events given while the network runs (a console's call and sms): due at once, before the
  // scripted ones still to come.
  void add_mt_call(const NetScript::MtCall& c);
  void add_mt_sms(const NetScript::MtSms& m) { queue_mt_sms(m); }
  // What the switching side asks of the dedicated side (taken once each).
  std::vector<Page> take_pages();
  bool take_assignment();  // the traffic channel of the ASSIGNMENT COMMAND just sent
  bool assignment_half_rate() const { return assignment_half_; }  // it is a TCH/H (sub-channel 0)
  bool take_sapi3();                                              // the network establishes SAPI 3
  // The interworking service of the data call that exists (null for a speech call or none).
  IwfService* iwf() { return iwf_.get(); }
  const std::optional<IwfBearer>& data_bearer() const { return data_bearer_; }
  // A data call's traffic channel stands (ASSIGNMENT COMPLETE): its blocks may flow.
  bool data_channel_up() const { return data_up_; }
  static constexpr std::uint8_t kTchTimeslot = 2;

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
  // ASSIGNMENT COMMAND (9.1.2) to a TCH/F + ACCHs on `timeslot`, full-rate speech version 1, or to
  // sub-channel 0 of a TCH/H + ACCHs there, half-rate speech version 1.
  static std::vector<std::uint8_t> assignment_command(const NetCell::Cell& cell, std::uint8_t timeslot,
                                                      bool half = false);
  // Whether the bearer capability of a SETUP or CALL CONFIRMED offers half-rate speech version 1.
  static bool offers_half_rate(const std::vector<std::uint8_t>& l3);
  // Bearer capability 1 of a SETUP or CALL CONFIRMED: its contents (octet 3 onward) and their
  // length; false when it is absent or passes the message.
  static bool bearer_of(const std::vector<std::uint8_t>& l3, const std::uint8_t** p, std::size_t* n);
  // ASSIGNMENT COMMAND to a TCH/F + ACCHs on `timeslot` in a data channel mode (10.5.2.6).
  static std::vector<std::uint8_t> data_assignment_command(const NetCell::Cell& cell, std::uint8_t timeslot,
                                                           std::uint8_t mode);
  // A network SETUP of a data or fax call: bearer capability 1 as the bearer encodes it.
  static std::vector<std::uint8_t> data_setup(std::uint8_t ti, const std::string& from, const IwfBearer& bearer);
  // A network SETUP (9.3.23) of a speech call on TI `ti` (flag 0), calling party `from` (digits, may be empty).
  static std::vector<std::uint8_t> setup(std::uint8_t ti, const std::string& from);
  // The RELEASE COMPLETE (04.80 2.5) answering a USSD request: returnResult of
  // processUnstructuredSS-Request with the text in the default alphabet (dcs 0x0F).
  // A CC FACILITY (TI octet given) whose facility carries one component: returnResult (error 0) or
  // returnError of an invoke, GSM 04.80 3.6.
  static std::vector<std::uint8_t> facility_answer(std::uint8_t ti_octet, std::uint8_t invoke_id, std::uint8_t error);
  static std::vector<std::uint8_t> ussd_result(std::uint8_t ti_octet, std::uint8_t invoke_id, const std::string& text);
  // ---- SS components (GSM 04.80 3.6, BER of TS 29.002) ---------------------------------------------
  // One BER element: the tag, the definite length (short form, or 0x81/0x82), the value.
  static std::vector<std::uint8_t> ber(std::uint8_t tag, const std::vector<std::uint8_t>& value);
  static std::vector<std::uint8_t> invoke(std::uint8_t invoke_id, std::uint8_t op,
                                          const std::vector<std::uint8_t>& arg);
  // returnResult: the operation and its result, or the invoke ID alone when `result` is empty.
  static std::vector<std::uint8_t> return_result(std::uint8_t invoke_id, std::uint8_t op,
                                                 const std::vector<std::uint8_t>& result);
  static std::vector<std::uint8_t> return_error(std::uint8_t invoke_id, std::uint8_t error);
  // reject of an invoke: problem tag 0x81 (invoke problem) and its code.
  static std::vector<std::uint8_t> reject(std::uint8_t invoke_id, std::uint8_t problem);
  // USSD-Arg/USSD-Res: dcs 0x0F and the text packed in the default alphabet.
  static std::vector<std::uint8_t> ussd_arg(const std::string& text);
  // An SS message (REGISTER 0x3B, FACILITY 0x3A, RELEASE COMPLETE 0x2A) carrying one component: the
  // facility IE as TLV, as LV in FACILITY.
  static std::vector<std::uint8_t> ss_message_with(std::uint8_t ti_octet, std::uint8_t type,
                                                   const std::vector<std::uint8_t>& component);
  // One ForwardingFeature (TS 29.002): teleservice `bs`, ss-Status, number and no-reply time if any.
  static std::vector<std::uint8_t> forwarding_feature(std::uint8_t bs, const NetScript::Forwarding& f);
  // Default-alphabet septets of `n` packed octets back to characters (a CR filling the last octet dropped).
  static std::string unpack7(const std::uint8_t* p, std::size_t n);
  // SMS-DELIVER TPDU (GSM 03.40 9.2.2.1) from `from`, 7-bit text, the given time stamp (7 octets).
  static std::vector<std::uint8_t> sms_deliver(const std::string& from, const std::string& text,
                                               const std::array<std::uint8_t, 7>& scts);
  // GSM 03.38 7-bit packing of default-alphabet septets (the texts above map one to one).
  static std::vector<std::uint8_t> pack7(const std::string& text);
  // True when every character of the text is one the default alphabet shares with ASCII.
  static bool text_ok(const std::string& text, std::size_t max);
  // Decodes a mobile identity value (10.5.1.4): IMSI digits, or a TMSI.
  static bool decode_identity(const std::uint8_t* p, std::size_t n, std::string* imsi,
                              std::optional<std::uint32_t>* tmsi);

 private:
  enum class Wait { kNothing, kIdentity, kAuthentication, kCipher, kTmsiComplete, kConnection };
  enum class Purpose { kNone, kLocationUpdate, kCmService, kPaging };
  enum class Mt { kNone, kCall, kSms, kUssd };
  enum class CallState {
    kNone,
    kMoProceeding,
    kMoDelivered,
    kMtPresent,
    kMtConfirmed,
    kActive,
    kDisconnectSent,
    kReleaseSent
  };
  using Out = std::vector<std::vector<std::uint8_t>>;
  void proceed(Out& out, const NetCell::Cell& cell);
  void release(Out& out);
  void mm_message(const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell, Out& out);
  void rr_message(const std::vector<std::uint8_t>& l3, const NetCell::Cell& cell, Out& out);
  void cc_message(const std::vector<std::uint8_t>& l3, Out& out);
  void ss_message(const std::vector<std::uint8_t>& l3, Out& out);
  void ss_register(std::uint8_t ti, const std::vector<std::uint8_t>& l3, Out& out);
  std::vector<std::uint8_t> forwarding_answer(std::uint8_t invoke_id, std::uint8_t op, const std::uint8_t* arg,
                                              std::size_t n);
  void ss_end(Out& out, const std::vector<std::uint8_t>& component);
  void sms_message(const std::vector<std::uint8_t>& l3, Out& out);
  void status_report_for(const std::uint8_t* tpdu, std::size_t n);
  void queue_mt_sms(const NetScript::MtSms& m);
  void start_mt(Out& out);
  void assign(Out& out, bool half);
  void assign_data(Out& out);
  std::string imsi_of_tmsi(std::uint32_t tmsi) const;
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
  // What the connection carries.
  std::vector<Down> sapi3_out_;
  std::vector<Page> pages_;
  bool assignment_ = false, assignment_half_ = false, sapi3_ = false;
  CallState call_ = CallState::kNone;
  std::uint8_t call_ti_ = 0;  // the TI octet's high nibble as the network sends it (flag and value)
  bool held_ = false;         // the call is held (HOLD acknowledged, not yet retrieved)
  double now_ = 0, connected_at_ = 0;
  bool aoc_sent_ = false;     // the charge advice of the active call went out
  std::size_t notified_ = 0;  // `notify` lines sent on the active call
  std::uint8_t sms_ti_ = 0;
  bool sms_open_ = false, sms_mt_ = false;
  std::optional<double> release_at_;
  NetCell::Cell cell_{};
  // Scripted mobile-terminated work: the next of each, what the paging is for.
  std::size_t next_mt_call_ = 0, next_mt_sms_ = 0;
  NetScript::MtSms mt_sms_now_;  // the MT message being delivered
  std::vector<std::uint8_t> mt_tpdu_;
  Mt paging_for_ = Mt::kNone;
  double paged_at_ = -1;
  unsigned pagings_ = 0;
  std::string mt_from_, mt_text_;
  std::optional<IwfBearer> mt_data_;      // the bearer of the scripted call being paged for
  std::optional<double> mt_ring_;         // its ring time (the caller gives up after it)
  std::optional<double> alerting_at_;     // the MT call alerts since
  std::optional<IwfBearer> data_bearer_;  // the data call's bearer
  std::unique_ptr<IwfService> iwf_;       // its interworking service
  bool data_up_ = false;
  // A second call offered on the connection while a call is active (call waiting): its SETUP
  // goes on the network's TI 1 and the handset's answers on that TI are its own.
  enum class Waiting { kNone, kPresent, kConfirmed, kActive, kDisconnectSent, kReleaseSent };
  static constexpr std::uint8_t kWaitingTi = 1;
  Waiting waiting_ = Waiting::kNone;
  std::optional<double> waiting_ring_, waiting_alerting_at_;
  void waiting_message(std::uint8_t type, const std::vector<std::uint8_t>& l3, Out& out);
  bool start_data_call(const std::vector<std::uint8_t>& l3, std::uint8_t* cause);
  std::uint8_t rp_ref_ = 0;
  // The SS transaction: its TI as the network sends it, what the network waits for.
  enum class SsWait { kNone, kAskAnswer, kMtAnswer };
  SsWait ss_wait_ = SsWait::kNone;
  std::uint8_t ss_ti_ = 0, ss_invoke_ = 0, ss_asked_id_ = 0;
  std::size_t next_mt_ussd_ = 0;
  std::map<std::uint8_t, NetScript::Forwarding> forwarding_;  // as registrations and erasures left it
};

// The scripted network on an environment: the cells of the script, the
// dedicated side on the first one answering every access with SDCCH/4
// sub-channel 2 (SDCCH/8 sub-channel 1 on timeslot 1 for a combination IV
// cell), and the switching side on its messages.
//
// With `carry_packet` the first cell's packet side (NetPacket) runs beside the
// dedicated one on the same air: packet access bursts (RA 0111xxxx, GSM 04.18
// 9.1.8) and the blocks and bursts of the PDCH's timeslot go to the packet
// side, everything else to the dedicated side; downlink, the packet side's own
// blocks (its assignments in access-grant blocks, the PDCH, the PTCCH/D) come
// first, the dedicated side (and through it the cell) gives the rest. A
// traffic channel on the PDCH's timeslot takes that timeslot while it lasts.
class NetNetwork {
 public:
  NetNetwork(Air& air, const NetScript& script);
  bool ok() const { return ok_; }
  NetCell& cells() { return cells_; }
  NetDedicated* dedicated() { return dedicated_.get(); }
  NetMsc& msc() { return msc_; }
  // The packet side on the first cell (a GPRS cell with SI13), made on the first call; null
  // when the first cell carries no GPRS or the network is not ok.
  NetPacket* carry_packet();
  NetPacket* packet() { return packet_.get(); }
  // The packet side with the GPRS core behind it (the SGSN and GGSN of the script, NetGprs),
  // made on the first call as carry_packet makes the packet side; null as carry_packet is.
  NetGprs* carry_gprs();
  NetGprs* gprs() { return gprs_.get(); }
  // The remote party of data calls (the `--iwf` endpoint): `to_remote` gets the octets the handset
  // sent; `before_block` runs before each downlink block of a call, to offer the service the
  // remote party's octets (IwfService::from_remote). The call's service is plugged into the DSP
  // model's data blocks from its ASSIGNMENT COMPLETE to its release.
  void set_iwf_remote(std::function<void(const std::uint8_t*, std::size_t)> to_remote,
                      std::function<void(IwfService&)> before_block);
  IwfService* iwf() { return iwf_wired_; }
  // Data blocks the channel lost (`data-loss`), both directions.
  std::uint64_t data_blocks_lost() const { return data_blocks_lost_; }
  ~NetNetwork();
  NetNetwork(const NetNetwork&) = delete;
  NetNetwork& operator=(const NetNetwork&) = delete;
  // Which side an uplink burst or block belongs to (true: the packet side), for a packet
  // side whose PDCHs are on the timeslots of `pdch_ts` (bit n: timeslot n), the dedicated
  // channel (if any) on `dedicated_ts`.
  static bool uplink_to_packet(std::uint8_t ts, AirChannel kind, std::uint8_t first_octet, std::uint8_t pdch_ts,
                               std::optional<std::uint8_t> dedicated_ts);

 private:
  void send(const std::vector<NetMsc::Down>& out);
  void after_msc();
  void route_air();
  Air& air_;
  NetCell cells_;
  NetMsc msc_;
  std::unique_ptr<NetDedicated> dedicated_;
  std::unique_ptr<NetPacket> packet_;  // after the cells: it gives them the downlink back when it goes
  std::unique_ptr<NetGprs> gprs_;      // after the packet side: it clears its handler when it goes
  NetSgsn::Script sgsn_script_;
  NetCell::Cell first_{};
  std::vector<NetPacket::Radio> pcu_;
  std::uint32_t fn_ = 0;
  bool ok_ = false;
  IwfService* iwf_wired_ = nullptr;  // the service the DSP model's data blocks go to
  std::function<void(const std::uint8_t*, std::size_t)> iwf_to_remote_;
  std::function<void(IwfService&)> iwf_before_block_;
  std::uint16_t data_loss_permille_ = 0;
  std::uint32_t data_loss_state_ = 1;
  std::uint64_t data_blocks_lost_ = 0;
  bool data_block_lost();
  void wire_iwf();
};

}  // namespace board
