// Downlink layer-3 message decoding of call control (PD 3), mobility
// management (PD 5) and non-call-related supplementary services (PD 11)
// against the table of the IEs each message may carry (GSM 04.08, 04.80).
// Positions are recorded per slot, bad IEs removed in place.
#include <cstring>

#include "basictypes.h"
#include "l23guf.h"
#include "rtkgener.h"

namespace {

// Presence (bits 4-3) and format (bits 2-0) of an IE row.
constexpr u8 M = 0x00, O = 0x08, C = 0x10;
constexpr u8 V = 1, LV = 3, T = 4, TV = 5, TLV = 7;
constexpr u8 PRES_MASK = 0x18, FMT_MASK = 0x07;

struct st_guf_MSG_Info {
  u8 v_MsgType;
  u8 v_StartParam;
  u8 v_EndParam;
};
struct st_guf_IEI_Info {
  u8 v_IEI;
  u8 v_PresFormat;
  u8 v_Length;
  u8 v_Function;
};

// The IE rows of every message, in the order the messages are listed below.
// The priority IE (type 1, IEI 8-) is a one-octet TV element.
constexpr st_guf_IEI_Info a_guf_MessageContent[] = {
    // 0 SETUP (0..20)
    {0x0D, C | TV, 2, F_CC_REPIND},
    {0x04, O | TLV, 0, F_CC_BC},
    {0x04, O | TLV, 0, F_CC_BC},
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x1E, O | TLV, 0, F_CC_PROGR},
    {0x34, O | TV, 4, F_CC_SIGNAL},
    {0x5C, O | TLV, 0, F_CC_CGNBR},
    {0x5D, O | TLV, 0, F_CC_SUBADD},
    {0x5E, O | TLV, 0, F_CC_CDNBR},
    {0x6D, O | TLV, 0, F_CC_SUBADD},
    {0x74, O | TLV, 0, F_CC_CDNBR},
    {0x75, O | TLV, 0, F_CC_SUBADD},
    {0x0D, C | TV, 2, F_CC_REPIND},
    {0x7C, O | TLV, 0, F_CC_LLC},
    {0x7C, O | TLV, 0, F_CC_LLC},
    {0x0D, C | TV, 2, F_CC_REPIND},
    {0x7D, O | TLV, 0, F_CC_HLC},
    {0x7D, O | TLV, 0, F_CC_HLC},
    {0x7E, O | TLV, 0, F_CC_UUS},
    {0x08, O | TV, 2, F_NO_CHECK},
    {0x19, O | TLV, 0, F_NO_CHECK},
    // 21 CONNECT (21..25)
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x1E, O | TLV, 0, F_CC_PROGR},
    {0x4C, O | TLV, 0, F_CC_CGNBR},
    {0x4D, O | TLV, 0, F_CC_SUBADD},
    {0x7E, O | TLV, 0, F_CC_UUS},
    // 26 CALL PROCEEDING (26..31)
    {0x0D, C | TV, 2, F_CC_REPIND},
    {0x04, O | TLV, 0, F_CC_BC},
    {0x04, O | TLV, 0, F_CC_BC},
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x1E, O | TLV, 0, F_CC_PROGR},
    {0x08, O | TV, 2, F_NO_CHECK},
    // 32 PROGRESS (32..33)
    {0x1E, M | LV, 0, F_CC_PROGR},
    {0x7E, O | TLV, 0, F_CC_UUS},
    // 34 ALERTING (34..36)
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x1E, O | TLV, 0, F_CC_PROGR},
    {0x7E, O | TLV, 0, F_CC_UUS},
    // 37 NOTIFY
    {0x27, M | V, 2, F_CC_NOTIF},
    // 38 DISCONNECT (38..41)
    {0x08, M | LV, 0, F_CC_CAUSE},
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x1E, O | TLV, 0, F_CC_PROGR},
    {0x7E, O | TLV, 0, F_CC_UUS},
    // 42 RELEASE (42..45)
    {0x08, O | TLV, 0, F_CC_CAUSE},
    {0x08, O | TLV, 0, F_CC_CAUSE},
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x7E, O | TLV, 0, F_CC_UUS},
    // 46 RELEASE COMPLETE (46..48)
    {0x08, O | TLV, 0, F_CC_CAUSE},
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x7E, O | TLV, 0, F_CC_UUS},
    // 49 FACILITY
    {0x1C, M | LV, 0, F_NO_CHECK},
    // 50 START DTMF ACKNOWLEDGE
    {0x2C, O | TV, 4, F_CC_KEYFAC},
    // 51 START DTMF REJECT, HOLD REJECT, RETRIEVE REJECT
    {0x08, M | LV, 0, F_CC_CAUSE},
    // 52 MODIFY, MODIFY COMPLETE (52..55)
    {0x04, M | LV, 0, F_CC_BC},
    {0x7C, O | TLV, 0, F_CC_LLC},
    {0x7D, O | TLV, 0, F_CC_HLC},
    {0xA3, O | T, 2, F_NO_CHECK},
    // 56 MODIFY REJECT (56..59)
    {0x04, M | LV, 0, F_CC_BC},
    {0x08, M | LV, 0, F_CC_CAUSE},
    {0x7C, O | TLV, 0, F_CC_LLC},
    {0x7D, O | TLV, 0, F_CC_HLC},
    // 60 STATUS (60..62)
    {0x08, M | LV, 0, F_CC_CAUSE},
    {0x14, M | V, 2, F_CC_CSTATE},
    {0x24, O | TLV, 0, F_NO_CHECK},
    // 63 CONGESTION CONTROL (63..64)
    {0x0B, M | TV, 2, F_CC_CONLEV},
    {0x08, O | TLV, 0, F_CC_CAUSE},
    // 65 REGISTER (SS)
    {0x1C, O | TLV, 0, F_NO_CHECK},
    // 66 FACILITY (SS)
    {0x1C, M | LV, 0, F_NO_CHECK},
    // 67 RELEASE COMPLETE (SS) (67..69)
    {0x08, O | TLV, 0, F_NO_CHECK},
    {0x1C, O | TLV, 0, F_NO_CHECK},
    {0x7E, O | TLV, 0, F_NO_CHECK},
    // 70 LOCATION UPDATING ACCEPT (70..72)
    {0x13, M | V, 10, F_NO_CHECK},
    {0x17, O | TLV, 0, F_MM_MIDENT},
    {0xA1, O | T, 2, F_NO_CHECK},
    // 73 LOCATION UPDATING REJECT, CM SERVICE REJECT, MM STATUS, ABORT
    {0xF3, M | V, 2, F_NO_CHECK},
    // 74 AUTHENTICATION REQUEST (74..76)
    {0xF0, M | V, 1, F_MM_CKSN},
    {0xF1, M | V, 1, F_NO_CHECK},
    {0xF2, M | V, 32, F_NO_CHECK},
    // 77 IDENTITY REQUEST (77..78)
    {0xF4, M | V, 1, F_MM_ITYPE},
    {0xF1, M | V, 1, F_NO_CHECK},
    // 79 TMSI REALLOCATION COMMAND (79..80)
    {0x13, M | V, 10, F_NO_CHECK},
    {0x17, M | LV, 0, F_MM_MIDENT},
};
constexpr u8 NONE = 255;

constexpr st_guf_MSG_Info a_guf_MessageType[37] = {
    // call control, rows 0-23
    {0x05, 0, 20},       // SETUP
    {0x07, 21, 25},      // CONNECT
    {0x0F, NONE, NONE},  // CONNECT ACKNOWLEDGE
    {0x02, 26, 31},      // CALL PROCEEDING
    {0x03, 32, 33},      // PROGRESS
    {0x01, 34, 36},      // ALERTING
    {0x3E, 37, 37},      // NOTIFY
    {0x25, 38, 41},      // DISCONNECT
    {0x2D, 42, 45},      // RELEASE
    {0x2A, 46, 48},      // RELEASE COMPLETE
    {0x3A, 49, 49},      // FACILITY
    {0x36, 50, 50},      // START DTMF ACKNOWLEDGE
    {0x37, 51, 51},      // START DTMF REJECT
    {0x32, NONE, NONE},  // STOP DTMF ACKNOWLEDGE
    {0x17, 52, 55},      // MODIFY
    {0x1F, 52, 55},      // MODIFY COMPLETE
    {0x13, 56, 59},      // MODIFY REJECT
    {0x19, NONE, NONE},  // HOLD ACKNOWLEDGE
    {0x1A, 51, 51},      // HOLD REJECT
    {0x1D, NONE, NONE},  // RETRIEVE ACKNOWLEDGE
    {0x1E, 51, 51},      // RETRIEVE REJECT
    {0x3D, 60, 62},      // STATUS
    {0x34, NONE, NONE},  // STATUS ENQUIRY
    {0x39, 63, 64},      // CONGESTION CONTROL
    // supplementary services, rows 24-26
    {0x3B, 65, 65},  // REGISTER
    {0x3A, 66, 66},  // FACILITY
    {0x2A, 67, 69},  // RELEASE COMPLETE
    // mobility management, rows 27-36
    {0x02, 70, 72},      // LOCATION UPDATING ACCEPT
    {0x04, 73, 73},      // LOCATION UPDATING REJECT
    {0x12, 74, 76},      // AUTHENTICATION REQUEST
    {0x11, NONE, NONE},  // AUTHENTICATION REJECT
    {0x18, 77, 78},      // IDENTITY REQUEST
    {0x1A, 79, 80},      // TMSI REALLOCATION COMMAND
    {0x21, NONE, NONE},  // CM SERVICE ACCEPT
    {0x22, 73, 73},      // CM SERVICE REJECT
    {0x31, 73, 73},      // MM STATUS
    {0x29, 73, 73},      // ABORT
};

constexpr u8 a_guf_cm_MMCC_IEI_loc_lookup_table[23] = {0x04, 0x14, 0x1C, 0x5D, 0x5E, 0x6D, 0x7C, 0x7D,
                                                       0x7E, 0x1E, 0x34, 0x5C, 0x08, 0x27, 0x2C, 0x4C,
                                                       0x4D, 0x0B, 0xA3, 0x74, 0x75, 0x08, 0x19};
constexpr u8 a_guf_mma_MM_IEI_loc_lookup_table[8] = {0x17, 0xA1, 0x13, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4};
constexpr u8 a_guf_sse_MMSS_IEI_loc_lookup_table[3] = {0x08, 0x1C, 0x7E};

// One decoder state per kernel task; index 0 also serves code running outside any task.
t_guf_DecoderState a_guf_State[RTK_NB_TASK];

bool IsType1(const st_guf_IEI_Info& r) { return (r.v_PresFormat & FMT_MASK) == TV && r.v_Length == 2; }

// The octet met in the message is the identifier of this row.
bool RowMatches(const st_guf_IEI_Info& r, u8 o) {
  if (IsType1(r)) return (o >> 4) == (r.v_IEI & 0x0F);
  return o == r.v_IEI;
}

u8 SlotOf(const t_guf_DecoderState* s, u8 iei) {
  return guf2_03SearchLookup(iei, s->p_guf_SlotList, s->v_guf_SlotListLen);
}

void Diagnostic(const t_guf_DecoderState* s, u8 v) {
  if (s->v_guf_Pd == 3) p_guf_CcDiagnostic(v);
}

u8 OctetPos(const t_guf_DecoderState* s) { return static_cast<u8>(s->v_guf_ie_start / 2); }

// Removes octets [to, from) of the message; the read position becomes `to`.
void guf6_02ExcludeIncorrectIe(t_guf_DecoderState* s, u8* msg, u8 to, u8 from) {
  if (from > s->v_guf_MsgLength) from = s->v_guf_MsgLength;
  if (to >= from) {
    s->v_guf_ie_start = static_cast<u16>(to * 2);
    return;
  }
  std::memmove(msg + to, msg + from, s->v_guf_MsgLength - from);
  s->v_guf_MsgLength = static_cast<u8>(s->v_guf_MsgLength - (from - to));
  s->v_guf_ie_start = static_cast<u16>(to * 2);
}

// The size in octets of the IE starting at octet p, clipped to the message.
u8 SkipSize(const t_guf_DecoderState* s, const u8* msg, u8 p) {
  const u8 left = static_cast<u8>(s->v_guf_MsgLength - p);
  if (msg[p] & 0x80) return 1;
  if (left < 2) return left;
  const u16 n = 2 + msg[p + 1];
  return n > left ? left : static_cast<u8>(n);
}

// An IE at or after row `from` of the current message has this identifier.
bool BelongsLater(const t_guf_DecoderState* s, u8 o, u8 from) {
  for (u16 r = from; r <= s->v_guf_EndParam; ++r)
    if (RowMatches(a_guf_MessageContent[r], o)) return true;
  return false;
}

// Shift IEs of call control: a locking shift ends the reading, a non-locking
// shift to another codeset skips the IE that follows it.
bool guf6_03TestForShift(t_guf_DecoderState* s, const u8* msg) {
  u8 p = OctetPos(s);
  const u8 o = msg[p];
  if ((o & 0xF0) != 0x90) return false;
  if ((o & 0x08) == 0) {
    s->v_guf_ie_start = static_cast<u16>(s->v_guf_MsgLength * 2);
    return true;
  }
  ++p;
  if ((o & 0x07) != 0 && p < s->v_guf_MsgLength) p = static_cast<u8>(p + SkipSize(s, msg, p));
  s->v_guf_ie_start = static_cast<u16>(p * 2);
  return true;
}

// An IE no row of the message names: skipped, reported and removed.
void Unrecognised(t_guf_DecoderState* s, u8* msg) {
  const u8 p = OctetPos(s);
  const u8 o = msg[p];
  const u8 n = SkipSize(s, msg, p);
  s->v_guf_unrec_inf_elem_flag = 1;
  Diagnostic(s, o);
  if ((o & 0x80) == 0 && (o & 0xF0) == 0) s->v_guf_comprehension_ie_found = 1;
  guf6_02ExcludeIncorrectIe(s, msg, p, static_cast<u8>(p + n));
}

void guf6_10CheckIeWithTag(t_guf_DecoderState* s, u8* msg, u8 row, u8 kind) {
  const st_guf_IEI_Info& r = a_guf_MessageContent[row];
  while (OctetPos(s) < s->v_guf_MsgLength) {
    if (s->v_guf_Pd == 3 && guf6_03TestForShift(s, msg)) continue;
    const u8 p = OctetPos(s);
    const u8 o = msg[p];
    const bool match = kind == 1 ? (o >> 4) == (r.v_IEI & 0x0F) : o == r.v_IEI;
    if (match) {
      u8 size = 0;  // octets
      const u8 left = static_cast<u8>(s->v_guf_MsgLength - p);
      bool truncated = false;
      if (kind == 1 || kind == 2) {
        size = 1;
      } else if (kind == 3) {
        size = static_cast<u8>(r.v_Length / 2);
        if (size > left) truncated = true, size = left;
      } else {
        u8 l = left >= 2 ? msg[p + 1] : 0;
        if (l > left - 2 && left >= 2) l = static_cast<u8>(left - 2);
        if (left >= 2) msg[p + 1] = l;  // the length octet is clipped to the message
        size = static_cast<u8>(left >= 2 ? 2 + l : left);
        truncated = left < 2;
      }
      s->v_guf_IE_found = 1;
      s->v_guf_unrec_inf_elem_flag = 0;
      s->v_guf_actual_octet = p;
      s->v_guf_ie_start = static_cast<u16>((p + size) * 2);
      bool invalid = truncated;
      if (!invalid) {
        const bool empty = kind == 4 && msg[p + 1] == 0;
        if (!empty && r.v_Function < GUF_NB_CHECKS) {
          t_guf_CheckIe f = a_guf_CheckIeFunc[r.v_Function];
          if (f != nullptr && f(kind == 1 ? msg + p : msg + p + 1) == 1) invalid = true;
        }
      }
      if (invalid) {
        s->v_guf_element_error_flag = 1;
        s->v_guf_IE_found = 0;
        Diagnostic(s, r.v_IEI);
        guf6_02ExcludeIncorrectIe(s, msg, p, static_cast<u8>(p + size));
      }
      return;
    }
    const bool tagged34 = (o & 0x80) == 0;
    const bool cond = (r.v_PresFormat & PRES_MASK) == C;
    if (cond) break;
    if (BelongsLater(s, o, static_cast<u8>(row + 1))) break;
    Unrecognised(s, msg);
    (void)tagged34;
  }
  if ((r.v_PresFormat & PRES_MASK) == M) {
    Diagnostic(s, r.v_IEI);
    s->v_guf_unrec_inf_elem_flag = 1;
  }
}

void guf6_15CheckIE(t_guf_DecoderState* s, u8* msg, u8 row) {
  const st_guf_IEI_Info& r = a_guf_MessageContent[row];
  s->v_guf_element_error_flag = 0;
  s->v_guf_unrec_inf_elem_flag = 0;
  s->v_guf_comprehension_ie_found = 0;
  s->v_guf_IE_found = 0;
  const u8 fmt = r.v_PresFormat & FMT_MASK;
  const u16 end = static_cast<u16>(s->v_guf_MsgLength * 2);
  const t_guf_CheckIe f = r.v_Function < GUF_NB_CHECKS ? a_guf_CheckIeFunc[r.v_Function] : nullptr;
  auto missing = [&] {
    s->v_guf_unrec_inf_elem_flag = 1;
    Diagnostic(s, r.v_IEI);
  };
  auto bad = [&] {
    s->v_guf_element_error_flag = 1;
    Diagnostic(s, r.v_IEI);
  };
  const u8 p = OctetPos(s);
  s->v_guf_actual_octet = p;
  switch (fmt) {
    case V:
      // A value-only element must lie wholly inside the message.
      if (s->v_guf_ie_start + r.v_Length > end) {
        missing();
      } else if (f != nullptr && f(msg + p) == 1) {
        bad();
      } else {
        s->v_guf_ie_start = static_cast<u16>(s->v_guf_ie_start + r.v_Length);
        s->v_guf_IE_found = 1;
      }
      break;
    case LV: {
      if (p >= s->v_guf_MsgLength) {
        missing();
      } else if (p + 1u + msg[p] > s->v_guf_MsgLength) {
        bad();  // the contents pass the message end
      } else if (f != nullptr && f(msg + p) == 1) {
        bad();
      } else {
        s->v_guf_ie_start = static_cast<u16>(s->v_guf_ie_start + 2 * msg[p] + 2);
        s->v_guf_IE_found = 1;
      }
      break;
    }
    case TV:
      guf6_10CheckIeWithTag(s, msg, row, r.v_Length == 2 ? 1 : 3);
      break;
    case T:
      guf6_10CheckIeWithTag(s, msg, row, 2);
      break;
    case TLV:
      guf6_10CheckIeWithTag(s, msg, row, 4);
      break;
    default:
      break;
  }
}

// From octet p to the end: a comprehension-required identifier makes the message erroneous.
void guf2_26TestMessageEnd(t_guf_DecoderState* s, const u8* msg, u8 p) {
  while (p < s->v_guf_MsgLength) {
    const u8 o = msg[p];
    if (o & 0x80) {
      ++p;
      continue;
    }
    if ((o & 0xF0) == 0) {
      Diagnostic(s, o);
      s->v_Result = GUF_MSG_ERRONEOUS;
      return;
    }
    p = static_cast<u8>(p + SkipSize(s, msg, p));
  }
}

}  // namespace

t_guf_DecoderState* guf2_31DecoderState() {
  u8 t = 0;
  if (p_Rtk_PtrCurrentTask != nullptr && p_Rtk_PtrCurrentTask->v_Id < RTK_NB_TASK) t = p_Rtk_PtrCurrentTask->v_Id;
  return &a_guf_State[t];
}

u8 guf2_03SearchLookup(u8 vp_Byte, const u8* pp_List, u8 vp_Length) {
  for (u8 i = 0; i < vp_Length; ++i)
    if (pp_List[i] == vp_Byte) return i;
  return GUF_ABSENT;
}

u8 guf2_04SearchMsgType(u8 vp_Type, u8 vp_Start, u8 vp_End) {
  for (u16 i = vp_Start; i <= vp_End && i < 37; ++i)
    if (a_guf_MessageType[i].v_MsgType == vp_Type) return static_cast<u8>(i);
  return GUF_ABSENT;
}

bool guf2_20InTheIETable(const u8* pp_Msg, u8 vp_IEITable, u8 vp_IEIMessage, u8 vp_Start, u8 vp_End) {
  (void)pp_Msg;
  constexpr u16 rows = sizeof a_guf_MessageContent / sizeof a_guf_MessageContent[0];
  u16 r = vp_Start;
  for (; r <= vp_End && r < rows; ++r) {
    const u8 iei = a_guf_MessageContent[r].v_IEI;
    if (iei == vp_IEITable || iei == vp_IEIMessage) break;
  }
  if (r > vp_End || r >= rows || a_guf_MessageContent[r].v_IEI != vp_IEITable) return false;
  for (++r; r <= vp_End && r < rows; ++r)
    if (a_guf_MessageContent[r].v_IEI == vp_IEIMessage) return true;
  return false;
}

void guf2_15ResetTheIETable() {
  t_guf_DecoderState* s = guf2_31DecoderState();
  for (auto& e : s->a_Slots) e = {GUF_ABSENT, GUF_ABSENT, GUF_ABSENT};
}

bool guf2_6IEPosition(u8 vp_Slot) {
  t_guf_DecoderState* s = guf2_31DecoderState();
  if (vp_Slot >= GUF_NB_IE_SLOTS) return false;
  s->v_BaseOffset = s->a_Slots[vp_Slot].v_IE_offset;
  return s->v_BaseOffset != GUF_ABSENT;
}
bool guf2_8RepeatIndPosition(u8 vp_Slot) {
  t_guf_DecoderState* s = guf2_31DecoderState();
  if (vp_Slot >= GUF_NB_IE_SLOTS) return false;
  s->v_BaseOffset = s->a_Slots[vp_Slot].v_IE_repeat_ind;
  return s->v_BaseOffset != GUF_ABSENT;
}
bool guf2_9RepeatIEPosition(u8 vp_Slot) {
  t_guf_DecoderState* s = guf2_31DecoderState();
  if (vp_Slot >= GUF_NB_IE_SLOTS) return false;
  s->v_BaseOffset = s->a_Slots[vp_Slot].v_IE_repeat;
  return s->v_BaseOffset != GUF_ABSENT;
}

void guf2_30DecodeL3Msg(u8* pp_Msg, u8* pp_Length) {
  t_guf_DecoderState* s = guf2_31DecoderState();
  s->v_Result = GUF_MSG_OK;
  s->v_guf_element_error_flag = 0;
  s->v_guf_unrec_inf_elem_flag = 0;
  s->v_guf_comprehension_ie_found = 0;
  guf2_15ResetTheIETable();
  if (pp_Msg == nullptr || pp_Length == nullptr || *pp_Length < 2) {
    // Too short to carry a message type: nothing of ours to classify.
    if (pp_Length != nullptr && *pp_Length == 1 && pp_Msg != nullptr) s->v_Result = GUF_MSG_ERRONEOUS;
    return;
  }
  if (*pp_Length > sizeof(T_l3_message::msg)) *pp_Length = sizeof(T_l3_message::msg);
  s->v_guf_Pd = pp_Msg[0] & 0x0F;
  const u8 type = pp_Msg[1];
  switch (s->v_guf_Pd) {
    case 3:
      s->v_guf_MsgTypeTableStart = 0, s->v_guf_MsgTypeTableEnd = 23;
      s->p_guf_SlotList = a_guf_cm_MMCC_IEI_loc_lookup_table, s->v_guf_SlotListLen = 23;
      break;
    case 5:
      s->v_guf_MsgTypeTableStart = 27, s->v_guf_MsgTypeTableEnd = 36;
      s->p_guf_SlotList = a_guf_mma_MM_IEI_loc_lookup_table, s->v_guf_SlotListLen = 8;
      break;
    case 11:
      s->v_guf_MsgTypeTableStart = 24, s->v_guf_MsgTypeTableEnd = 26;
      s->p_guf_SlotList = a_guf_sse_MMSS_IEI_loc_lookup_table, s->v_guf_SlotListLen = 3;
      break;
    default:
      return;
  }
  const u8 row = guf2_04SearchMsgType(type, s->v_guf_MsgTypeTableStart, s->v_guf_MsgTypeTableEnd);
  if (row == GUF_ABSENT) return;
  s->v_guf_MsgLength = *pp_Length;
  s->v_guf_StartParam = a_guf_MessageType[row].v_StartParam;
  s->v_guf_EndParam = a_guf_MessageType[row].v_EndParam;
  if (s->v_guf_StartParam == NONE) {
    guf2_26TestMessageEnd(s, pp_Msg, 2);
    return;
  }
  s->v_guf_ie_start = 4;
  if (s->v_guf_MsgLength <= 2) {
    for (u16 r = s->v_guf_StartParam; r <= s->v_guf_EndParam; ++r) {
      if ((a_guf_MessageContent[r].v_PresFormat & PRES_MASK) == M) {
        Diagnostic(s, a_guf_MessageContent[r].v_IEI);
        s->v_guf_unrec_inf_elem_flag = 1;
        s->v_Result = GUF_MSG_ERRONEOUS;
        break;
      }
    }
    return;
  }
  bool comprehension_met = false;
  for (u16 r = s->v_guf_StartParam; r <= s->v_guf_EndParam; ++r) {
    const st_guf_IEI_Info& ie = a_guf_MessageContent[r];
    const u8 slot = SlotOf(s, ie.v_IEI);
    const u8 next_slot = r < s->v_guf_EndParam ? SlotOf(s, a_guf_MessageContent[r + 1].v_IEI) : GUF_ABSENT;
    const u8 prev_slot = r > s->v_guf_StartParam ? SlotOf(s, a_guf_MessageContent[r - 1].v_IEI) : GUF_ABSENT;
    const u8 pres = ie.v_PresFormat & PRES_MASK;
    const u8 fmt = ie.v_PresFormat & FMT_MASK;
    guf6_15CheckIE(s, pp_Msg, static_cast<u8>(r));
    if (s->v_guf_comprehension_ie_found) comprehension_met = true;
    if (s->v_guf_element_error_flag || s->v_guf_unrec_inf_elem_flag) {
      if (pres == M) {
        s->v_Result = GUF_MSG_ERRONEOUS;
        break;
      }
      if (s->v_guf_comprehension_ie_found && s->v_guf_unrec_inf_elem_flag) {
        s->v_Result = GUF_MSG_ERRONEOUS;
        break;
      }
      s->v_Result = GUF_MSG_OPTIONAL_IE_IGNORED;
      if (slot != GUF_ABSENT && s->a_Slots[slot].v_IE_repeat_ind != GUF_ABSENT) {
        guf6_02ExcludeIncorrectIe(s, pp_Msg, s->a_Slots[slot].v_IE_repeat_ind, OctetPos(s));
        s->a_Slots[slot].v_IE_repeat_ind = GUF_ABSENT;
        s->v_Result = GUF_MSG_IE_REMOVED;
        break;
      }
    } else if (prev_slot != GUF_ABSENT && prev_slot != slot && s->a_Slots[prev_slot].v_IE_repeat_ind != GUF_ABSENT &&
               (s->a_Slots[prev_slot].v_IE_offset == GUF_ABSENT || s->a_Slots[prev_slot].v_IE_repeat == GUF_ABSENT)) {
      // A repeat indicator not followed by two occurrences.
      Diagnostic(s, a_guf_MessageContent[r - 1].v_IEI);
      s->a_Slots[prev_slot].v_IE_repeat_ind = GUF_ABSENT;
      s->v_Result = GUF_MSG_IE_REMOVED;
      break;
    } else if (s->v_guf_Pd == 3 && ie.v_IEI == 0x0D && s->v_guf_IE_found && next_slot != GUF_ABSENT) {
      s->a_Slots[next_slot].v_IE_repeat_ind = s->v_guf_actual_octet;
    } else if (s->v_guf_IE_found && slot != GUF_ABSENT) {
      const u8 off = (fmt == V || fmt == LV) ? static_cast<u8>(s->v_guf_actual_octet - 1) : s->v_guf_actual_octet;
      st_guf_IeOffsetRep& e = s->a_Slots[slot];
      if (e.v_IE_offset == GUF_ABSENT) {
        e.v_IE_offset = off;
      } else if (e.v_IE_repeat == GUF_ABSENT) {
        const bool after_repeat_row = r >= s->v_guf_StartParam + 2u && a_guf_MessageContent[r - 2].v_IEI == 0x0D;
        if (e.v_IE_repeat_ind == GUF_ABSENT && s->v_guf_Pd == 3 && after_repeat_row) {
          // A second occurrence without repeat indicator: only the first counts.
          guf6_02ExcludeIncorrectIe(s, pp_Msg, s->v_guf_actual_octet, OctetPos(s));
        } else {
          e.v_IE_repeat = off;
        }
      }
    }
  }
  if (s->v_Result <= GUF_MSG_OPTIONAL_IE_IGNORED) {
    // An IE requiring comprehension that no row names makes the message erroneous
    // even when a later IE of the message was recognised.
    if (comprehension_met) s->v_Result = GUF_MSG_ERRONEOUS;
    const u8 p = static_cast<u8>((s->v_guf_ie_start + 1) / 2);
    if (s->v_Result <= GUF_MSG_OPTIONAL_IE_IGNORED && p < s->v_guf_MsgLength) guf2_26TestMessageEnd(s, pp_Msg, p);
  }
  *pp_Length = s->v_guf_MsgLength;
}
