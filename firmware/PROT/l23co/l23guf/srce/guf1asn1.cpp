// The GSM 04.80 facility component scanner: checks one component received
// from the network (BER: invoke, return result, return error, reject),
// classifies its operation or error code and lays its contents out as the
// CAPI parameter list of that operation in a_cm_formatbuf for the CM router.
//
// Every read is checked against the component's declared length and the
// octets really available; every write against the 248-octet buffer. A
// component breaking the grammar, or one whose contents would not fit, gives
// 0x9F with nothing written. BER nesting is bounded to 9 levels.
//
// Layout written from v_cm_facility_length on, every parameter length-prefixed
// (0 = absent):
//   1. the component tag (01 A1..A4), the two leading octets of the
//      supplementary-service indication and confirmation;
//   2. the operation, error or problem code as its tag and value (02 tag value);
//   3. the operation's or error's parameters, one CAPI parameter per position
//      of its layout (l23guf.h); a constructed element is a nested list of
//      its own positions, a sequence-of a nested list of its items.
// In a supplementary-services message the list is completed with absent
// parameters to the family's count: 5 behind the tag for an invoke (the
// indication), 13 for the other kinds (the confirmation). In a call-control
// message (vp_msg_type 2) nothing is added: the router carries the list in one
// parameter of the call information indication.
#include <cstring>

#include "basictypes.h"
#include "l23guf.h"

u8 a_cm_formatbuf[GUF_FORMATBUF_SIZE];
u8 v_cm_facility_length;
u8 v_uaf_component_type;
u8 v_uaf_network_invoke_id;
u8 v_uaf_ss_operation_id;
u8 ss_operation_or_error_value;
u8* p_cm_facility_params_ptr;
u8 v_cm_facility_params_length;
u8 v_cm_facility_seq_length_undefined_flag;
u8 a_cm_facilitybuf[4];

namespace {

// Component kinds: tag, result when the code is accepted, when it is not, and
// the range of a_guf_asn1_SS_OPERATION_type_lookup holding its accepted codes.
struct ASN1_COMPONENT_INFO {
  u8 Tag;
  u8 Ack;
  u8 Nack;
  u8 Start;
  u8 End;
};
constexpr ASN1_COMPONENT_INFO a_guf_asn1_COMP_to_SS_OPERATION_lookup[4] = {
    {0xA1, 0xA2, 0x9D, 0, 6},    // invoke
    {0xA2, 0x98, 0x9A, 7, 17},   // return result
    {0xA3, 0x9E, 0x9B, 18, 45},  // return error
    {0xA4, 0x9E, 0x9B, 46, 54},  // reject
};
constexpr u8 a_guf_asn1_SS_OPERATION_type_lookup[55] = {
    // invoke: notifySS, getPassword, forwardCheckSS-Indication, forwardChargeAdvice,
    // unstructuredSS-Request, unstructuredSS-Notify, forwardCUG-Info
    16, 18, 38, 125, 60, 61, 120,
    // return result: registerSS, eraseSS, activateSS, deactivateSS, interrogateSS,
    // registerPassword, processUnstructuredSS-Data, processUnstructuredSS-Request,
    // accessRegisterCCEntry, eraseCC-Entry, callDeflection
    10, 11, 12, 13, 14, 17, 19, 59, 119, 77, 117,
    // return error codes
    13, 17, 19, 20, 34, 37, 1, 9, 10, 11, 12, 16, 18, 21, 27, 35, 36, 38, 43, 71, 72, 127, 126, 29, 30, 123, 124, 125,
    // reject problem codes
    0, 1, 2, 3, 4, 5, 6, 7};

// ---- Parameter grammars (GSM 04.80 / 09.02 ASN.1) ------------------------------------
//
// One row per element. Kinds: a primitive whose length lies in Start..End
// (End 255: any), a non-negative integer (or enumeration) not above
// Start * 256 + End, a SEQUENCE of rows Start..End in order, a SEQUENCE OF
// whose items are row Start (at most End of them), a CHOICE among rows
// Start..End. Slot: the element's position in the enclosing CAPI list (a
// choice with a slot puts every alternative there; without, each alternative
// goes to its own slot); NS = not laid out. Flags: mandatory; the tag octet
// written before the value (alternatives and NULL indicators); the basic
// service form (0 for a teleservice [3], 1 for a bearer service [2], then the
// code), as the CAPI facility request carries it.
enum : u8 { K_PRIM, K_INT, K_SEQ, K_SEQOF, K_CHOICE };
constexpr u8 F_MAND = 0x01, F_TAG = 0x02, F_SERVICE = 0x04;
constexpr u8 NS = 0xFF;
struct ASN1_PARAM_ROW {
  u8 Tag;
  u8 Kind;
  u8 Flags;
  u8 Slot;
  u8 Start;
  u8 End;
};

// Row numbers.
enum : u8 {
  // USSD-Arg / USSD-Res
  R_USSD,
  R_USSD_DCS,
  R_USSD_STRING,
  R_USSD_ALERT,
  R_USSD_MSISDN,
  // GuidanceInfo, Password, SS-UserData
  R_GUIDANCE,
  R_PASSWORD,
  R_USERDATA,
  // ForwardCUG-InfoArg
  R_CUG,
  R_CUG_INDEX,
  R_CUG_PREF,
  R_CUG_OA,
  // NotifySS-Arg
  R_NOTIFY,
  R_NOTIFY_CODE,
  R_NOTIFY_STATUS,
  R_NOTIFY_NOTIF,
  R_NOTIFY_WAITING,
  R_NOTIFY_HOLD,
  R_NOTIFY_MPTY,
  R_NOTIFY_CUG,
  R_NOTIFY_CLIR,
  // ForwardChargeAdviceArg and ChargingInformation
  R_CHARGE,
  R_CHARGE_CODE,
  R_CHARGE_INFO,
  R_CHARGE_E1,
  R_CHARGE_E7 = R_CHARGE_E1 + 6,
  // BasicServiceCode
  R_SERVICE_BEARER,
  R_SERVICE_TELE,
  // SS-Info
  R_SS_INFO,
  R_FWD_INFO,
  R_CB_INFO,
  R_SS_DATA,
  R_FI_CODE,
  R_FI_LIST,
  // ForwardingFeature
  R_FF,
  R_FF_SERVICE,
  R_FF_STATUS,
  R_FF_NUMBER,
  R_FF_SUBADDRESS,
  R_FF_OPTIONS,
  R_FF_NOREPLY,
  R_FF_LONGNUMBER,
  // CallBarringInfo and CallBarringFeature
  R_CBI_CODE,
  R_CBI_LIST,
  R_CBF,
  R_CBF_SERVICE,
  R_CBF_STATUS,
  // SS-Data
  R_SD_CODE,
  R_SD_STATUS,
  R_SD_OPTION,
  R_SD_GROUPS,
  R_SD_PRIORITY,
  R_SD_USERS,
  R_OPTION_OVERRIDE,
  R_OPTION_CLIR,
  R_SERVICE_ITEM,
  R_E_OPTION,
  // InterrogateSS-Res and GenericServiceInfo
  R_INTERROGATE,
  R_IR_STATUS,
  R_IR_GROUPS,
  R_IR_FEATURES,
  R_IR_GENERIC,
  R_GSI_STATUS,
  R_GSI_CLIR,
  R_GSI_PRIORITY,
  // EraseCC-EntryRes
  R_ERASE_CC,
  R_EC_CODE,
  R_EC_STATUS,
  // Error parameters
  R_E_BARRED,
  R_E_BARRED_CAUSE,
  R_E_BARRED_EXT,
  R_E_BARRED_EXT_CAUSE,
  R_E_STATUS,
  R_E_INCOMPAT,
  R_EI_CODE,
  R_EI_SERVICE,
  R_EI_STATUS,
  R_E_NETRES,
  R_E_PWFAIL,
  R_NB_ROWS
};

constexpr ASN1_PARAM_ROW a_guf_asn1_PARAM_rows[R_NB_ROWS] = {
    // USSD-Arg ::= SEQUENCE { ussd-DataCodingScheme, ussd-String, alertingPattern OPTIONAL, msisdn [0] OPTIONAL }
    {0x30, K_SEQ, F_MAND, NS, R_USSD_DCS, R_USSD_MSISDN},
    {0x04, K_PRIM, F_MAND, 0, 1, 1},
    {0x04, K_PRIM, F_MAND, 1, 1, 160},
    {0x04, K_PRIM, 0, 2, 1, 1},
    {0x80, K_PRIM, 0, 3, 1, 20},
    // GuidanceInfo ::= ENUMERATED (0..6); Password ::= NumericString (SIZE (4)); SS-UserData ::= IA5String (1..200)
    {0x0A, K_INT, F_MAND, 0, 0, 6},
    {0x12, K_PRIM, F_MAND, 0, 4, 4},
    {0x16, K_PRIM, F_MAND, 0, 1, 200},
    // ForwardCUG-InfoArg ::= SEQUENCE { cug-Index [0], suppressPrefCUG [1] NULL, suppressOA [2] NULL }
    {0x30, K_SEQ, F_MAND, NS, R_CUG_INDEX, R_CUG_OA},
    {0x80, K_INT, 0, 0, 0x7F, 0xFF},
    {0x81, K_PRIM, F_TAG, 1, 0, 0},
    {0x82, K_PRIM, F_TAG, 2, 0, 0},
    // NotifySS-Arg: ss-Code [1], ss-Status [4], the notification (ss-Notification [5],
    // callIsWaiting [14], callOnHold [15], mpty [16], clirSuppressionRejected [18]) with
    // its tag, cug-Index [17]; the later indicators are not laid out.
    {0x30, K_SEQ, F_MAND, NS, R_NOTIFY_CODE, R_NOTIFY_CLIR},
    {0x81, K_PRIM, 0, 0, 1, 1},
    {0x84, K_PRIM, 0, 1, 1, 1},
    {0x85, K_PRIM, F_TAG, 2, 1, 1},
    {0x8E, K_PRIM, F_TAG, 2, 0, 0},
    {0x8F, K_INT, F_TAG, 2, 0, 1},
    {0x90, K_PRIM, F_TAG, 2, 0, 0},
    {0x91, K_INT, 0, 3, 0x7F, 0xFF},
    {0x92, K_PRIM, F_TAG, 2, 0, 0},
    // ForwardChargeAdviceArg ::= SEQUENCE { ss-Code [0], chargingInformation [1] }
    {0x30, K_SEQ, F_MAND, NS, R_CHARGE_CODE, R_CHARGE_INFO},
    {0x80, K_PRIM, F_MAND, 0, 1, 1},
    {0xA1, K_SEQ, F_MAND, 1, R_CHARGE_E1, R_CHARGE_E7},
    // ChargingInformation ::= SEQUENCE { e1 [1] .. e7 [7] } each E1..E7 INTEGER (0..8191)
    {0x81, K_INT, 0, 0, 0x1F, 0xFF},
    {0x82, K_INT, 0, 1, 0x1F, 0xFF},
    {0x83, K_INT, 0, 2, 0x1F, 0xFF},
    {0x84, K_INT, 0, 3, 0x1F, 0xFF},
    {0x85, K_INT, 0, 4, 0x1F, 0xFF},
    {0x86, K_INT, 0, 5, 0x1F, 0xFF},
    {0x87, K_INT, 0, 6, 0x1F, 0xFF},
    // BasicServiceCode ::= CHOICE { bearerService [2], teleservice [3] }
    {0x82, K_PRIM, 0, NS, 1, 5},
    {0x83, K_PRIM, 0, NS, 1, 5},
    // SS-Info ::= CHOICE { forwardingInfo [0], callBarringInfo [1], ss-Data [3] }
    {0xFF, K_CHOICE, F_MAND, NS, R_FWD_INFO, R_SS_DATA},
    {0xA0, K_SEQ, 0, 0, R_FI_CODE, R_FI_LIST},
    {0xA1, K_SEQ, 0, 1, R_CBI_CODE, R_CBI_LIST},
    {0xA3, K_SEQ, 0, 2, R_SD_CODE, R_SD_USERS},
    // ForwardingInfo ::= SEQUENCE { ss-Code OPTIONAL, forwardingFeatureList (1..13) }
    {0x04, K_PRIM, 0, 0, 1, 1},
    {0x30, K_SEQOF, F_MAND, 1, R_FF, 13},
    // ForwardingFeature ::= SEQUENCE { basicService, ss-Status [4], forwardedToNumber [5],
    // forwardedToSubaddress [8], forwardingOptions [6], noReplyConditionTime [7],
    // longForwardedToNumber [9] } all OPTIONAL
    {0x30, K_SEQ, 0, NS, R_FF_SERVICE, R_FF_LONGNUMBER},
    {0xFF, K_CHOICE, F_SERVICE, 0, R_SERVICE_BEARER, R_SERVICE_TELE},
    {0x84, K_PRIM, 0, 1, 1, 1},
    {0x85, K_PRIM, 0, 2, 1, 20},
    {0x88, K_PRIM, 0, 3, 1, 21},
    {0x86, K_PRIM, 0, 4, 1, 1},
    {0x87, K_INT, 0, 5, 0, 30},
    {0x89, K_PRIM, 0, 6, 1, 15},
    // CallBarringInfo ::= SEQUENCE { ss-Code OPTIONAL, callBarringFeatureList (1..13) }
    {0x04, K_PRIM, 0, 0, 1, 1},
    {0x30, K_SEQOF, F_MAND, 1, R_CBF, 13},
    // CallBarringFeature ::= SEQUENCE { basicService OPTIONAL, ss-Status [4] OPTIONAL }
    {0x30, K_SEQ, 0, NS, R_CBF_SERVICE, R_CBF_STATUS},
    {0xFF, K_CHOICE, F_SERVICE, 0, R_SERVICE_BEARER, R_SERVICE_TELE},
    {0x84, K_PRIM, 0, 1, 1, 1},
    // SS-Data ::= SEQUENCE { ss-Code, ss-Status [4], ss-SubscriptionOption,
    // basicServiceGroupList (1..13), defaultPriority, nbrUser [5] } all OPTIONAL
    {0x04, K_PRIM, 0, 0, 1, 1},
    {0x84, K_PRIM, 0, 1, 1, 1},
    {0xFF, K_CHOICE, F_TAG, 2, R_OPTION_OVERRIDE, R_OPTION_CLIR},
    {0x30, K_SEQOF, 0, 3, R_SERVICE_ITEM, 13},
    {0x02, K_INT, 0, 4, 0, 15},
    {0x85, K_INT, 0, 5, 0, 7},
    // SS-SubscriptionOption ::= CHOICE { overrideCategory [1], cliRestrictionOption [2] }
    {0x81, K_INT, 0, NS, 0, 1},
    {0x82, K_INT, 0, NS, 0, 2},
    // an item of a basic service group list
    {0xFF, K_CHOICE, F_SERVICE, NS, R_SERVICE_BEARER, R_SERVICE_TELE},
    // ss-SubscriptionViolation: SS-SubscriptionOption
    {0xFF, K_CHOICE, F_MAND | F_TAG, 0, R_OPTION_OVERRIDE, R_OPTION_CLIR},
    // InterrogateSS-Res ::= CHOICE { ss-Status [0], basicServiceGroupList [2],
    // forwardingFeatureList [3], genericServiceInfo [4] }
    {0xFF, K_CHOICE, F_MAND, NS, R_IR_STATUS, R_IR_GENERIC},
    {0x80, K_PRIM, 0, 0, 1, 1},
    {0xA2, K_SEQOF, 0, 1, R_SERVICE_ITEM, 13},
    {0xA3, K_SEQOF, 0, 2, R_FF, 13},
    {0xA4, K_SEQ, 0, 3, R_GSI_STATUS, R_GSI_PRIORITY},
    // GenericServiceInfo ::= SEQUENCE { ss-Status, cliRestrictionOption OPTIONAL,
    // maximumEntitledPriority [0] OPTIONAL, ... }
    {0x04, K_PRIM, F_MAND, 0, 1, 1},
    {0x0A, K_INT, 0, 1, 0, 2},
    {0x80, K_INT, 0, 2, 0, 15},
    // EraseCC-EntryRes ::= SEQUENCE { ss-Code [0], ss-Status [1] OPTIONAL }
    {0x30, K_SEQ, F_MAND, NS, R_EC_CODE, R_EC_STATUS},
    {0x80, K_PRIM, F_MAND, 0, 1, 1},
    {0x81, K_PRIM, 0, 1, 1, 1},
    // callBarred: CallBarredParam ::= CHOICE { callBarringCause ENUMERATED (0..1),
    // extensibleCallBarredParam SEQUENCE { callBarringCause OPTIONAL, ... } }
    {0xFF, K_CHOICE, F_MAND, 0, R_E_BARRED_CAUSE, R_E_BARRED_EXT},
    {0x0A, K_INT, 0, NS, 0, 1},
    {0x30, K_SEQ, 0, NS, R_E_BARRED_EXT_CAUSE, R_E_BARRED_EXT_CAUSE},
    {0x0A, K_INT, 0, 0, 0, 1},
    // ss-ErrorStatus: SS-Status
    {0x04, K_PRIM, F_MAND, 0, 1, 1},
    // ss-Incompatibility: SS-IncompatibilityCause ::= SEQUENCE { ss-Code [1], basicService, ss-Status [4] }
    {0x30, K_SEQ, F_MAND, NS, R_EI_CODE, R_EI_STATUS},
    {0x81, K_PRIM, 0, 0, 1, 1},
    {0xFF, K_CHOICE, F_SERVICE, 1, R_SERVICE_BEARER, R_SERVICE_TELE},
    {0x84, K_PRIM, 0, 2, 1, 1},
    // systemFailure: NetworkResource ::= ENUMERATED (0..10)
    {0x0A, K_INT, F_MAND, 0, 0, 10},
    // pw-RegistrationFailure: PW-RegistrationFailureCause ::= ENUMERATED (0..2)
    {0x0A, K_INT, F_MAND, 0, 0, 2},
};

// The grammar row of each code's parameters, beside a_guf_asn1_SS_OPERATION_type_lookup:
// NO_PARAMS the code takes none, RAW no grammar (the element goes as received into
// position 0; the router may copy it through p_cm_facility_params_ptr).
constexpr u8 NO_PARAMS = 254, RAW = 255;
constexpr u8 a_guf_asn1_SS_OPERATION_to_PARAM_lookup[55] = {
    // invoke: 16, 18, 38, 125, 60, 61, 120
    R_NOTIFY, R_GUIDANCE, NO_PARAMS, R_CHARGE, R_USSD, R_USSD, R_CUG,
    // return result: 10, 11, 12, 13, 14, 17, 19, 59, 119, 77, 117
    R_SS_INFO, R_SS_INFO, R_SS_INFO, R_SS_INFO, R_INTERROGATE, R_PASSWORD, R_USERDATA, R_USSD, RAW, R_ERASE_CC,
    NO_PARAMS,
    // return error: 13, 17, 19, 20, 34, 37, then the others as received
    R_E_BARRED, R_E_STATUS, R_E_OPTION, R_E_INCOMPAT, R_E_NETRES, R_E_PWFAIL, RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW,
    RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW, RAW,
    // reject problem codes: no parameters
    NO_PARAMS, NO_PARAMS, NO_PARAMS, NO_PARAMS, NO_PARAMS, NO_PARAMS, NO_PARAMS, NO_PARAMS};

constexpr u8 INTEGER = 0x02, NULL_TAG = 0x05, SEQUENCE = 0x30, LINKED_ID = 0x80;

// One BER element inside [lo, hi).
struct Elem {
  u8 tag;
  u16 start;    // identifier octet
  u16 content;  // first contents octet
  u16 end;      // one past the contents (before the end-of-contents pair when indefinite)
  u16 next;     // one past the element
  bool indefinite;
};

struct Scanner {
  const u8* p;
  u16 real;  // octets available

  // Reads the element at `at` within [at, hi); nesting depth `depth` (1 = component).
  bool Read(u16 at, u16 hi, unsigned depth, Elem& e) const {
    if (depth > GUF_ASN1_MAX_NEST || at + 2u > hi) return false;
    e.tag = p[at];
    if ((e.tag & 0x1F) == 0x1F) return false;  // multi-octet identifiers are not used by GSM 04.80
    e.start = at;
    u8 l = p[at + 1];
    u16 c = static_cast<u16>(at + 2);
    const bool constructed = (e.tag & 0x20) != 0;
    e.indefinite = false;
    if (l == 0x80) {
      if (!constructed) return false;
      e.indefinite = true;
      e.content = c;
      // Walk the contents to the end-of-contents pair.
      u16 q = c;
      for (;;) {
        if (q + 2u > hi) return false;
        if (p[q] == 0 && p[q + 1] == 0) break;
        Elem sub;
        if (!Read(q, hi, depth + 1, sub)) return false;
        q = sub.next;
      }
      e.end = q;
      e.next = static_cast<u16>(q + 2);
      return true;
    }
    if (l == 0x81) {
      if (c + 1u > hi) return false;
      l = p[c];  // a long form where the short one would do is accepted (BER)
      ++c;
    } else if (l > 0x80) {
      return false;  // more than one length octet
    }
    if (c + static_cast<u32>(l) > hi) return false;
    e.content = c;
    e.end = static_cast<u16>(c + l);
    e.next = e.end;
    if (constructed) {
      // The contents must be whole elements filling the declared length exactly.
      u16 q = c;
      while (q < e.end) {
        Elem sub;
        if (!Read(q, e.end, depth + 1, sub)) return false;
        q = sub.next;
      }
    }
    return true;
  }
};

// The CAPI list being written, in a scratch copy of the buffer: nothing reaches
// a_cm_formatbuf unless the whole component fits.
struct Writer {
  u8 buf[GUF_FORMATBUF_SIZE];
  u16 pos;
  bool overflow = false;
  void Put(u8 b) {
    if (pos >= GUF_FORMATBUF_SIZE) {
      overflow = true;
      return;
    }
    buf[pos++] = b;
  }
  void PutN(const u8* d, u16 n) {
    for (u16 i = 0; i < n && !overflow; ++i) Put(d[i]);
  }
  // A length-prefixed parameter: Open writes its length octet, Close fills it.
  u16 Open() {
    const u16 at = pos;
    Put(0);
    return at;
  }
  void Close(u16 at) {
    if (overflow) return;
    const u16 n = static_cast<u16>(pos - at - 1);
    if (n > 254) {  // no escape inside the 248-octet buffer
      overflow = true;
      return;
    }
    buf[at] = static_cast<u8>(n);
  }
};

// Nested CAPI lists inside the message's own list.
constexpr u8 MAX_LIST_NEST = 3;

struct Layout {
  const Scanner& s;
  Writer& w;

  // The row (alternative resolved) an element of tag `tag` matches at row r, or NS.
  static u8 Match(u8 r, u8 tag) {
    const ASN1_PARAM_ROW& row = a_guf_asn1_PARAM_rows[r];
    if (row.Kind != K_CHOICE) return row.Tag == tag ? r : NS;
    for (u8 a = row.Start; a <= row.End; ++a)
      if (a_guf_asn1_PARAM_rows[a].Tag == tag) return a;
    return NS;
  }

  // Checks a primitive element against its row.
  bool CheckValue(const Elem& e, const ASN1_PARAM_ROW& row) const {
    if ((e.tag & 0x20) != 0) return false;
    const u16 n = static_cast<u16>(e.end - e.content);
    if (row.Kind == K_PRIM) return n >= row.Start && (row.End == 255 || n <= row.End);
    // Integer: one to three octets, non-negative, not above the bound.
    if (n == 0 || n > 3 || (s.p[e.content] & 0x80) != 0) return false;
    u32 v = 0;
    for (u16 i = 0; i < n; ++i) v = (v << 8) | s.p[e.content + i];
    return v <= ((static_cast<u32>(row.Start) << 8) | row.End);
  }

  // Writes element e, matched to row `r` with the flags of the referring row,
  // as one parameter of a list at nesting `depth`.
  bool Param(const Elem& e, u8 r, u8 flags, u8 depth, unsigned ber_depth) {
    const ASN1_PARAM_ROW& row = a_guf_asn1_PARAM_rows[r];
    flags |= row.Flags;
    const u16 at = w.Open();
    if (row.Kind == K_PRIM || row.Kind == K_INT) {
      if (!CheckValue(e, row)) return false;
      if ((flags & F_SERVICE) != 0) w.Put(e.tag == 0x83 ? 0 : 1);
      if ((flags & F_TAG) != 0) w.Put(e.tag);
      w.PutN(s.p + e.content, static_cast<u16>(e.end - e.content));
    } else if ((e.tag & 0x20) == 0) {
      return false;
    } else if (depth >= MAX_LIST_NEST) {
      // Deeper than the CAPI lists go: the contents as received.
      w.PutN(s.p + e.content, static_cast<u16>(e.end - e.content));
    } else if (row.Kind == K_SEQ) {
      u8 count = 0;
      if (!Seq(e, r, depth + 1, ber_depth, count)) return false;
    } else if (!SeqOf(e, r, depth + 1, ber_depth)) {
      return false;
    }
    w.Close(at);
    return !w.overflow;
  }

  // The contents of a SEQUENCE of rows Start..End as a list of positions;
  // `count` receives the number of parameters written.
  bool Seq(const Elem& e, u8 r, u8 depth, unsigned ber_depth, u8& count) {
    const ASN1_PARAM_ROW& seq = a_guf_asn1_PARAM_rows[r];
    struct Hit {
      Elem e;
      u8 row;
      u8 flags;
      bool set;
    };
    Hit slots[GUF_CAPI_MAX_PARAMS] = {};
    u8 n_slots = 0;
    for (u8 k = seq.Start; k <= seq.End; ++k) {
      const u8 sl = a_guf_asn1_PARAM_rows[k].Slot;
      if (sl != NS && sl + 1 > n_slots) n_slots = static_cast<u8>(sl + 1);
      if (a_guf_asn1_PARAM_rows[k].Kind == K_CHOICE && sl == NS)
        for (u8 a = a_guf_asn1_PARAM_rows[k].Start; a <= a_guf_asn1_PARAM_rows[k].End; ++a)
          if (a_guf_asn1_PARAM_rows[a].Slot != NS && a_guf_asn1_PARAM_rows[a].Slot + 1 > n_slots)
            n_slots = static_cast<u8>(a_guf_asn1_PARAM_rows[a].Slot + 1);
    }
    u8 next = seq.Start;
    for (u16 q = e.content; q < e.end;) {
      Elem c;
      if (!s.Read(q, e.end, ber_depth + 1, c)) return false;
      q = c.next;
      u8 k = next, alt = NS;
      for (; k <= seq.End; ++k)
        if ((alt = Match(k, c.tag)) != NS) break;
      if (alt == NS) {
        // An element out of order breaks the grammar; one the rows do not
        // name is an extension and is passed over.
        for (u8 j = seq.Start; j < next; ++j)
          if (Match(j, c.tag) != NS) return false;
        continue;
      }
      for (u8 j = next; j < k; ++j)
        if ((a_guf_asn1_PARAM_rows[j].Flags & F_MAND) != 0) return false;
      next = static_cast<u8>(k + 1);
      const ASN1_PARAM_ROW& row = a_guf_asn1_PARAM_rows[k];
      const u8 sl = row.Slot != NS ? row.Slot : a_guf_asn1_PARAM_rows[alt].Slot;
      if (sl == NS) continue;
      slots[sl] = Hit{c, alt, static_cast<u8>(row.Kind == K_CHOICE ? row.Flags & ~F_MAND : 0), true};
    }
    for (u8 j = next; j <= seq.End; ++j)
      if ((a_guf_asn1_PARAM_rows[j].Flags & F_MAND) != 0) return false;
    for (u8 i = 0; i < n_slots; ++i) {
      if (!slots[i].set) {
        w.Put(0);
      } else if (!Param(slots[i].e, slots[i].row, slots[i].flags, depth, ber_depth + 1)) {
        return false;
      }
    }
    count = n_slots;
    return !w.overflow;
  }

  // The items of a SEQUENCE OF, each one parameter.
  bool SeqOf(const Elem& e, u8 r, u8 depth, unsigned ber_depth) {
    const ASN1_PARAM_ROW& of = a_guf_asn1_PARAM_rows[r];
    u8 items = 0;
    for (u16 q = e.content; q < e.end;) {
      Elem c;
      if (!s.Read(q, e.end, ber_depth + 1, c)) return false;
      q = c.next;
      const u8 alt = Match(of.Start, c.tag);
      if (alt == NS || ++items > of.End) return false;
      const ASN1_PARAM_ROW& item = a_guf_asn1_PARAM_rows[of.Start];
      if (!Param(c, alt, item.Kind == K_CHOICE ? static_cast<u8>(item.Flags & ~F_MAND) : 0, depth, ber_depth + 1))
        return false;
    }
    return items != 0;
  }

  // The parameters element of a code whose grammar is row r, as positions of
  // the message's own list; `count` receives how many were written.
  bool Root(const Elem& e, u8 r, unsigned ber_depth, u8& count) {
    const ASN1_PARAM_ROW& row = a_guf_asn1_PARAM_rows[r];
    if (row.Kind == K_SEQ && row.Slot == NS) {
      if (e.tag != row.Tag) return false;
      return Seq(e, r, 0, ber_depth, count);
    }
    const u8 alt = Match(r, e.tag);
    if (alt == NS) return false;
    const u8 sl = row.Slot != NS ? row.Slot : a_guf_asn1_PARAM_rows[alt].Slot;
    for (u8 i = 0; i < sl; ++i) w.Put(0);
    if (!Param(e, alt, row.Kind == K_CHOICE ? static_cast<u8>(row.Flags & ~F_MAND) : 0, 0, ber_depth)) return false;
    count = static_cast<u8>(sl + 1);
    return !w.overflow;
  }
};

// An INTEGER of one octet (GSM 04.80 codes and identifiers).
bool SmallInt(const Scanner& s, const Elem& e, u8& v) {
  if (e.end - e.content != 1) return false;
  v = s.p[e.content];
  return true;
}

// Index of a code in a_guf_asn1_SS_OPERATION_type_lookup within the kind's range, or 255.
u8 Lookup(u8 kind, u8 code) {
  const ASN1_COMPONENT_INFO& k = a_guf_asn1_COMP_to_SS_OPERATION_lookup[kind];
  for (u8 i = k.Start; i <= k.End; ++i)
    if (a_guf_asn1_SS_OPERATION_type_lookup[i] == code) return i;
  return 255;
}

}  // namespace

u8 guf1_6Asn1ScanFacilityComponent(u8* fac_param, u8* vp_overall_len_ptr, u8 vp_msg_type, u8 vp_TypeCheck) {
  (void)vp_TypeCheck;
  p_cm_facility_params_ptr = nullptr;
  v_cm_facility_params_length = 0;
  v_cm_facility_seq_length_undefined_flag = 0;
  if (fac_param == nullptr || vp_overall_len_ptr == nullptr) return GUF_FAC_GRAMMAR_ERROR;
  Scanner s{fac_param, *vp_overall_len_ptr};
  Elem comp;
  if (!s.Read(0, s.real, 1, comp)) return GUF_FAC_GRAMMAR_ERROR;
  u8 kind = 4;
  for (u8 k = 0; k < 4; ++k)
    if (a_guf_asn1_COMP_to_SS_OPERATION_lookup[k].Tag == comp.tag) kind = k;
  if (kind == 4) return GUF_FAC_GRAMMAR_ERROR;

  // The component's direct elements.
  Elem el[6];
  u8 n = 0;
  for (u16 q = comp.content; q < comp.end;) {
    if (n == 4) return GUF_FAC_GRAMMAR_ERROR;
    if (!s.Read(q, comp.end, 2, el[n])) return GUF_FAC_GRAMMAR_ERROR;
    q = el[n++].next;
  }
  u8 i = 0;
  // Invoke identifier (a reject may carry NULL instead).
  u8 invoke_id = 255;
  if (i >= n) return GUF_FAC_GRAMMAR_ERROR;
  if (el[i].tag == INTEGER) {
    if (!SmallInt(s, el[i], invoke_id)) return GUF_FAC_GRAMMAR_ERROR;
  } else if (!(kind == 3 && el[i].tag == NULL_TAG && el[i].end == el[i].content)) {
    return GUF_FAC_GRAMMAR_ERROR;
  }
  ++i;
  const Elem* code = nullptr;
  const Elem* params = nullptr;
  unsigned params_depth = 2;  // BER nesting of the parameters element
  switch (kind) {
    case 0:  // invoke: [linked id] operation code [parameters]
      if (i < n && el[i].tag == LINKED_ID) {
        u8 dummy;
        if (!SmallInt(s, el[i], dummy)) return GUF_FAC_GRAMMAR_ERROR;
        ++i;
      }
      if (i >= n || el[i].tag != INTEGER) return GUF_FAC_GRAMMAR_ERROR;
      code = &el[i++];
      if (i < n) params = &el[i++];
      break;
    case 1:  // return result: [SEQUENCE { operation code, parameters }]
      if (i < n) {
        if (el[i].tag != SEQUENCE) return GUF_FAC_GRAMMAR_ERROR;
        Elem inner[2];
        u8 m = 0;
        for (u16 q = el[i].content; q < el[i].end;) {
          if (m == 2) return GUF_FAC_GRAMMAR_ERROR;
          if (!s.Read(q, el[i].end, 3, inner[m])) return GUF_FAC_GRAMMAR_ERROR;
          q = inner[m++].next;
        }
        if (m == 0 || inner[0].tag != INTEGER) return GUF_FAC_GRAMMAR_ERROR;
        v_cm_facility_seq_length_undefined_flag = el[i].indefinite ? 1 : 0;
        el[4] = inner[0];
        code = &el[4];
        if (m == 2) {
          el[5] = inner[1];
          params = &el[5];
          params_depth = 3;
        }
        ++i;
      }
      break;
    case 2:  // return error: error code [parameters]
      if (i >= n || el[i].tag != INTEGER) return GUF_FAC_GRAMMAR_ERROR;
      code = &el[i++];
      if (i < n) params = &el[i++];
      break;
    default:  // reject: problem code [0]..[3]
      if (i >= n || el[i].tag < 0x80 || el[i].tag > 0x83) return GUF_FAC_GRAMMAR_ERROR;
      code = &el[i++];
      break;
  }
  if (i != n) return GUF_FAC_GRAMMAR_ERROR;

  u8 value = 0;
  if (code != nullptr && !SmallInt(s, *code, value)) return GUF_FAC_GRAMMAR_ERROR;
  const u8 index = code != nullptr ? Lookup(kind, value) : 255;
  const bool accepted = code == nullptr || index != 255;

  // Lay the component out in a scratch copy; it reaches a_cm_formatbuf only
  // when the whole of it fits.
  Writer w;
  w.pos = v_cm_facility_length;
  w.Put(1);
  w.Put(comp.tag);
  if (code != nullptr) {
    w.Put(2);
    w.Put(code->tag);
    w.Put(value);
  } else {
    w.Put(0);
  }
  u8 written = 0;  // parameters behind the code
  if (accepted && code != nullptr) {
    const u8 grammar = a_guf_asn1_SS_OPERATION_to_PARAM_lookup[index];
    if (grammar == NO_PARAMS) {
      if (params != nullptr) return GUF_FAC_GRAMMAR_ERROR;
    } else if (params != nullptr && grammar == RAW) {
      const u16 at = w.Open();
      w.PutN(fac_param + params->start, static_cast<u16>(params->next - params->start));
      w.Close(at);
      written = 1;
    } else if (params != nullptr) {
      Layout lay{s, w};
      if (!lay.Root(*params, grammar, params_depth, written)) return GUF_FAC_GRAMMAR_ERROR;
    } else if (kind == 0 && grammar != RAW && (a_guf_asn1_PARAM_rows[grammar].Flags & F_MAND) != 0) {
      // An invoke whose argument is mandatory arrived without it.
      return GUF_FAC_GRAMMAR_ERROR;
    }
  }
  // The supplementary-services families' fixed counts behind the tag: the code
  // and 4 parameters (indication) or 12 (confirmation).
  if (vp_msg_type != 2) {
    const u8 total = kind == 0 ? GUF_FAC_IND_PARAMS : GUF_FAC_CNF_PARAMS;
    if (written > total) return GUF_FAC_GRAMMAR_ERROR;
    for (u8 k = written; k < total; ++k) w.Put(0);
  }
  if (w.overflow) return GUF_FAC_GRAMMAR_ERROR;
  std::memcpy(a_cm_formatbuf + v_cm_facility_length, w.buf + v_cm_facility_length, w.pos - v_cm_facility_length);

  v_uaf_component_type = comp.tag;
  v_uaf_network_invoke_id = invoke_id;
  v_cm_facility_length = static_cast<u8>(w.pos);
  u8 result = a_guf_asn1_COMP_to_SS_OPERATION_lookup[kind].Ack;
  if (code != nullptr) {
    ss_operation_or_error_value = value;
    if (!accepted) result = a_guf_asn1_COMP_to_SS_OPERATION_lookup[kind].Nack;
    if (kind == 0 || kind == 1) {
      a_cm_facilitybuf[0] = code->tag;
      a_cm_facilitybuf[1] = 1;
      a_cm_facilitybuf[2] = value;
      if (kind == 1) v_uaf_ss_operation_id = value;
    }
  }
  if (params != nullptr) {
    p_cm_facility_params_ptr = fac_param + params->start;
    v_cm_facility_params_length = static_cast<u8>(params->next - params->start);
  }
  if (comp.indefinite) *vp_overall_len_ptr = static_cast<u8>(comp.next);
  return result;
}
