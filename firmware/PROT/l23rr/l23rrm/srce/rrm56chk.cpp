// Recognition and checking of downlink RR messages (GSM 04.08 chapter 8 and 9.1) and the
// examiners of their information elements. A check never reads past the message: an element
// running past its end fails the message (cause 95).
#include <cstring>
#include <iterator>

#include "l1a_prim.h"
#include "l23lapdm.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrml1.h"

u8 v_rrm_StatusToBeSend = 0;

namespace {
constexpr u8 kPdRr = 0x06, kPdTest = 0x0F;

// Formats of the optional elements a message's walk knows: a fixed total length (TV) or an
// element with a length octet (TLV, kLv); half-octet elements (IEI high half) have length 1.
constexpr u8 kLv = 0;
struct st_rrm_IeFormat {
  u8 iei;
  u8 length;  // whole element with its IEI; kLv for IEI, length, value
};

// GSM 04.08 9.1.2 ASSIGNMENT COMMAND.
constexpr st_rrm_IeFormat kAssignIes[] = {{0x05, kLv}, {0x62, 17},  {0x63, 2},   {0x64, 4},   {0x66, 2},
                                          {0x72, kLv}, {0x7C, 3},   {0x19, kLv}, {0x1C, 4},   {0x1D, 4},
                                          {0x1E, 10},  {0x21, kLv}, {0x01, kLv}, {0x03, kLv}, {0x04, kLv}};
// GSM 04.08 9.1.15 HANDOVER COMMAND.
constexpr st_rrm_IeFormat kHandoverIes[] = {{0x02, 10},  {0x05, kLv}, {0x62, 17},  {0x10, kLv}, {0x63, 2}, {0x11, 2},
                                            {0x13, 2},   {0x14, 2},   {0x15, 2},   {0x16, 2},   {0x17, 2}, {0x18, 2},
                                            {0x64, 4},   {0x66, 2},   {0x69, 10},  {0x72, kLv}, {0x7C, 3}, {0x7B, kLv},
                                            {0x7D, 2},   {0x12, 10},  {0x19, kLv}, {0x1C, 4},   {0x1D, 4}, {0x1E, 10},
                                            {0x21, kLv}, {0x01, kLv}, {0x03, kLv}, {0x04, kLv}};
// GSM 04.08 9.1.13a PDCH ASSIGNMENT COMMAND (its GPRS elements are skipped by their length).
constexpr st_rrm_IeFormat kPdchIes[] = {{0x62, 17}, {0x05, kLv}, {0x72, kLv}, {0x19, kLv},
                                        {0x1C, 4},  {0x1E, 10},  {0x21, kLv}};
// GSM 04.08 9.1.13 FREQUENCY REDEFINITION; 9.1.5 CHANNEL MODE MODIFY.
constexpr st_rrm_IeFormat kFreqRedefIes[] = {{0x62, 17}};
constexpr st_rrm_IeFormat kModeModifyIes[] = {{0x01, kLv}, {0x03, kLv}};

const st_rrm_IeFormat* Find(const st_rrm_IeFormat* pp_Table, std::size_t vp_N, u8 vp_Iei) {
  for (std::size_t i = 0; i < vp_N; ++i)
    if (pp_Table[i].iei == vp_Iei) return &pp_Table[i];
  return nullptr;
}

bool Fail(u8 vp_Cause) {
  v_rrm_RrCause = vp_Cause;
  return false;
}

bool SingleGsm900() {
  const u8 bands = static_cast<u8>(v_rrm_ConfigFreqBand & ~RRM_CFG_MULTIBAND);
  return bands == 0x02 || bands == 0x04;
}

// Band of a channel among the configured ones (0 none); the 900 variants count as one band.
u8 BandOf(u16 vp_Arfcn) {
  const u16 a = vp_Arfcn & 0x3FF;
  if (vp_Arfcn & RRM_PCS_BIT) return RRM_BAND_1900;
  if (a <= 124 || a >= 975) return RRM_BAND_900;
  if (a >= 128 && a <= 251) return RRM_BAND_850;
  if (a >= 512 && a <= 885) return RRM_BAND_1800;
  return RRM_BAND_NONE;
}

// The cell allocation a mobile allocation is examined against: the message's or the stored one.
void CellAllocation(const u8* pp_CellChannelIe, T_radio_freq_no* pp_Out) {
  if (pp_CellChannelIe != nullptr) {
    pp_Out[0] = RRM_NO_ARFCN;
    rrm57_47DecodeFreqListOnly(pp_CellChannelIe, 16, pp_Out, RRM_CA_CAPACITY, 0, v_rrm_FreqBandInUse);
  } else {
    std::memcpy(pp_Out, s_rrm_CellChannelDesc.rf_cell_channels, sizeof s_rrm_CellChannelDesc.rf_cell_channels);
    pp_Out[RRM_CA_CAPACITY - 1] = RRM_NO_ARFCN;
  }
}

// The state of one message walk.
struct st_rrm_Walk {
  const u8* m;
  u8 len;
  u8 type;
  const u8* cell_channel;  // the message's cell channel description value, when given
  bool amr_mode;           // a channel mode of AMR was given
  bool mr_config;          // a valid multirate configuration was given
};

// Examines one element the message's walk knows; false with the cause set when it is refused.
bool ExamineKnown(st_rrm_Walk& w, u8 vp_Iei, const u8* pp_Ie, u8 vp_Len) {
  const u8* v = pp_Ie + 1;  // value of a TV element
  switch (vp_Iei) {
    case 0x02:  // frequency short list after time
    case 0x12:  // before time
      return rrm56_41ExamineFreqShortList(v);
    case 0x05:  // frequency list after time
    case 0x19:  // before time
      return rrm56_42ExamineFreqList(pp_Ie + 1);
    case 0x62:
      if (!rrm56_01ExamineCellChannelDesc(v[0])) return false;
      w.cell_channel = v;
      return true;
    case 0x63:  // channel mode of the first channel
      s_rrm_Flags.mode_first_chan_present = 1;
      if (!rrm56_04ExamineChannelMode(v[0])) return false;
      w.amr_mode = v[0] == 0x41;
      return true;
    case 0x66:  // mode of the second channel
      return rrm56_04ExamineChannelMode(v[0]);
    case 0x64:  // second channel after time
      return rrm56_03ExamineChannelDesc(v);
    case 0x1C:  // channel description before time
      s_rrm_Assign.before_channel_present = 1;
      return rrm56_47ExamineChannelDescBefore(v);
    case 0x1D:  // second channel before time
      return rrm56_47ExamineChannelDescBefore(v);
    case 0x1E:  // frequency channel sequence before time (900 only)
    case 0x69:  // after time
      if (!(v_rrm_ConfigFreqBand & RRM_CFG_900)) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
      return rrm56_46ExamineFreqChannelSeq(v);
    case 0x72:  // mobile allocation after time
    case 0x21:  // before time
      return rrm56_06ExamineMobileAllocation(pp_Ie[1], pp_Ie + 2, w.cell_channel);
    case 0x7D:  // timing advance
      return rrm56_49ExamineTimingAdvance(v[0]);
    case 0x03:
      if (!rrm56_66ExamineMultiRateConfiguration(pp_Ie + 1)) return false;
      w.mr_config = true;
      return true;
    default:
      (void)vp_Len;
      return true;
  }
}

// Cipher mode setting (GSM 04.08 10.5.2.9): only A5/1 starts.
bool ExamineCipherModeSetting(u8 vp_Setting, bool vp_InAssignment) {
  if (!(vp_Setting & 0x01)) return true;  // no ciphering change
  if (vp_InAssignment && !rrm56_48ExamineCiphering()) return false;
  const u8 algo = static_cast<u8>((vp_Setting >> 1) & 0x07);
  if (algo != 0) {
    rrm_Report(RRM_ERR_CIPHER_REFUSED);
    return Fail(RRM_CAUSE_CIPHER_REFUSED);
  }
  return true;
}

// Walks the elements from position p to the end: the table's elements are examined, the others
// skipped by the rules of GSM 04.08 8.5 / 8.6.
bool WalkOptional(st_rrm_Walk& w, u8 p, const st_rrm_IeFormat* pp_Table, std::size_t vp_N, bool vp_Cipher,
                  bool vp_SyncInd) {
  while (p < w.len) {
    const u8 iei = w.m[p];
    const u8 high = static_cast<u8>(iei >> 4);
    if (vp_Cipher && high == 0x9) {
      if (!ExamineCipherModeSetting(static_cast<u8>(iei & 0x0F), true)) return false;
      ++p;
      continue;
    }
    if (vp_SyncInd && high == 0xD) {
      ++p;
      continue;
    }
    const st_rrm_IeFormat* f = Find(pp_Table, vp_N, iei);
    if (f != nullptr) {
      u16 n;
      if (f->length == kLv) {
        if (p + 1 >= w.len) return Fail(RRM_CAUSE_SEMANTIC);
        n = static_cast<u16>(2 + w.m[p + 1]);
      } else {
        n = f->length;
      }
      if (p + n > w.len) return Fail(RRM_CAUSE_SEMANTIC);
      if (!ExamineKnown(w, iei, w.m + p, static_cast<u8>(n))) return false;
      p = static_cast<u8>(p + n);
      continue;
    }
    const u8 skip = rrm56_57LengthOfUnknownIE(w.m + p, static_cast<u8>(w.len - p));
    if (skip == 0) return false;
    p = static_cast<u8>(p + skip);
  }
  return true;
}

// AMR consistency of an assignment, handover or mode modify (after its walk).
bool CheckAmr(const st_rrm_Walk& w) {
  if (w.amr_mode && !w.mr_config) {
    rrm_Report(RRM_ERR_AMR_CONFIG);
    return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  }
  if (w.mr_config && !w.amr_mode && !s_rrm_Flags.tch_hr) {
    rrm_Report(RRM_ERR_AMR_CONFIG + 2);
    return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  }
  return true;
}
}  // namespace

const u8* rrm56_DcchMessage(u8* pp_Length) {
  *pp_Length = 0;
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr) return nullptr;
  const t_OperationType op = in->s_MsgHeader.v_OperationType;
  if (op != DL_DATA_IND && op != DL_UNIT_DATA_IND) return nullptr;
  const u16 body = rrm_BodyLength(in);
  if (body < 2) return nullptr;
  const u8* b = rrm_Body(const_cast<T_FsmMsg*>(in));
  u16 len = b[1];
  if (len > body - 2) len = static_cast<u16>(body - 2);
  if (len > sizeof(T_l3_message::msg)) len = sizeof(T_l3_message::msg);
  *pp_Length = static_cast<u8>(len);
  return b + 2;
}

u8 rrm56_29MessageType() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in != nullptr && in->s_MsgHeader.v_OperationType == PH_CCCH_IND) {
    if (rrm_BodyLength(in) < offsetof(Ph_CcchInd_t, Data) + 3) return 255;
    return reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)))->Data[2];
  }
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr) {
    if (in == nullptr ||
        (in->s_MsgHeader.v_OperationType != DL_DATA_IND && in->s_MsgHeader.v_OperationType != DL_UNIT_DATA_IND))
      rrm_Report(RRM_ERR_MSG_TYPE_OP);
    return 255;
  }
  return len >= 2 ? m[1] : 255;
}

bool rrm56_31RrMessage() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  return m != nullptr && len >= 1 && m[0] == kPdRr;
}

bool rrm56_38TestMessage() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  return m != nullptr && len >= 1 && (m[0] & 0x0F) == kPdTest;
}

bool rrm56_73IsMsgBcch() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_CCCH_IND || rrm_BodyLength(in) < 1) return false;
  return reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)))->ChanType == 2;
}

bool rrm56_27DcchMsgCorrect() {
  v_rrm_RrCause = RRM_CAUSE_CONDITIONAL_IE;
  v_rrm_StatusToBeSend = 0;
  s_rrm_Flags.tch_hr = 0;
  s_rrm_Flags.tch_fr = 0;
  s_rrm_Flags.mode_first_chan_present = 0;
  s_rrm_Flags.mode_first_chan_indicates_amr = 0;
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr || len < 2) {
    v_rrm_StatusToBeSend = 1;
    return Fail(RRM_CAUSE_INVALID_MANDATORY);
  }
  st_rrm_Walk w{m, len, m[1], nullptr, false, false};
  // Shortest length of each known message; the commands whose truncation owes an RR STATUS.
  u8 shortest = 0;
  bool status_if_short = false;
  switch (w.type) {
    case RRM_MT_ASSIGNMENT_COMMAND:
      shortest = 6, status_if_short = true;
      break;
    case RRM_MT_HANDOVER_COMMAND:
      shortest = 9, status_if_short = true;
      break;
    case RRM_MT_PDCH_ASSIGNMENT:
      shortest = 5, status_if_short = true;
      break;
    case RRM_MT_CELL_CHANGE_ORDER:
      shortest = 5, status_if_short = true;
      break;
    case RRM_MT_FREQUENCY_REDEFINITION:
      shortest = 8;
      break;
    case RRM_MT_CHANNEL_MODE_MODIFY:
      shortest = 6;
      break;
    case RRM_MT_CHANNEL_RELEASE:
    case RRM_MT_RR_STATUS:
    case RRM_MT_CIPHERING_MODE_COMMAND:
    case RRM_MT_PHYSICAL_INFORMATION:
      shortest = 3;
      break;
    case RRM_MT_CLASSMARK_ENQUIRY:
      shortest = 2;
      break;
    case RRM_MT_PARTIAL_RELEASE:
    case RRM_MT_ADDITIONAL_ASSIGNMENT:
      v_rrm_RrCause = RRM_CAUSE_NORMAL;
      return true;
    default:
      v_rrm_StatusToBeSend = 1;
      return Fail(RRM_CAUSE_SEMANTIC);
  }
  if (len < shortest) {
    if (status_if_short) v_rrm_StatusToBeSend = 1;
    return Fail(RRM_CAUSE_INVALID_MANDATORY);
  }
  bool ok = true;
  switch (w.type) {
    case RRM_MT_ASSIGNMENT_COMMAND:
      ok = rrm56_03ExamineChannelDesc(m + 2) && WalkOptional(w, 6, kAssignIes, std::size(kAssignIes), true, false) &&
           CheckAmr(w);
      break;
    case RRM_MT_HANDOVER_COMMAND:
      ok = rrm56_02ExamineCellDesc(m + 2) && rrm56_03ExamineChannelDesc(m + 4) &&
           WalkOptional(w, 9, kHandoverIes, std::size(kHandoverIes), true, true) && CheckAmr(w);
      break;
    case RRM_MT_PDCH_ASSIGNMENT:
      ok = rrm56_03ExamineChannelDesc(m + 2) && WalkOptional(w, 5, kPdchIes, std::size(kPdchIes), false, false);
      break;
    case RRM_MT_FREQUENCY_REDEFINITION: {
      // Channel description, mobile allocation (LV), starting time, then the optional cell channel description.
      const u8 ma_len = m[5];
      if (6u + ma_len + 2u > len) return Fail(RRM_CAUSE_SEMANTIC);
      ok = rrm56_03ExamineChannelDesc(m + 2);
      const u8 after = static_cast<u8>(6 + ma_len + 2);
      if (ok) ok = WalkOptional(w, after, kFreqRedefIes, std::size(kFreqRedefIes), false, false);
      if (ok) ok = rrm56_06ExamineMobileAllocation(ma_len, m + 6, w.cell_channel);
      break;
    }
    case RRM_MT_CHANNEL_MODE_MODIFY:
      ok = rrm56_03ExamineChannelDesc(m + 2) && rrm56_04ExamineChannelMode(m[5]);
      w.amr_mode = m[5] == 0x41;
      if (ok) ok = WalkOptional(w, 6, kModeModifyIes, std::size(kModeModifyIes), false, false);
      if (ok && w.mr_config && !w.amr_mode) ok = Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
      if (ok && w.amr_mode && !w.mr_config) ok = Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
      break;
    case RRM_MT_CELL_CHANGE_ORDER:
      ok = rrm56_02ExamineCellDesc(m + 2) && WalkOptional(w, 5, nullptr, 0, false, false);
      break;
    case RRM_MT_CHANNEL_RELEASE:
    case RRM_MT_RR_STATUS:
      ok = rrm56_07ExamineRrCause(m[2]) && WalkOptional(w, 3, nullptr, 0, false, false);
      break;
    case RRM_MT_CIPHERING_MODE_COMMAND:
      ok =
          ExamineCipherModeSetting(static_cast<u8>(m[2] & 0x0F), false) && WalkOptional(w, 3, nullptr, 0, false, false);
      break;
    case RRM_MT_PHYSICAL_INFORMATION:
      ok = WalkOptional(w, 3, nullptr, 0, false, false);
      break;
    default:  // CLASSMARK ENQUIRY
      ok = WalkOptional(w, 2, nullptr, 0, false, false);
      break;
  }
  if (!ok) return false;
  if (!v_rrm_StatusToBeSend) v_rrm_RrCause = RRM_CAUSE_NORMAL;
  return true;
}

u8 rrm56_57LengthOfUnknownIE(const u8* pp_Ie, u8 vp_Remaining) {
  const u8 iei = pp_Ie[0];
  if (iei & 0x80) return 1;  // type 1 or 2: one octet
  if ((iei >> 4) == 0) {
    // Comprehension required (GSM 04.08 8.5): the message is refused with an RR STATUS.
    v_rrm_StatusToBeSend = 1;
    v_rrm_RrCause = RRM_CAUSE_INVALID_MANDATORY;
    return 0;
  }
  if (vp_Remaining < 2 || 2u + pp_Ie[1] > vp_Remaining) {
    v_rrm_RrCause = RRM_CAUSE_SEMANTIC;
    return 0;
  }
  return static_cast<u8>(2 + pp_Ie[1]);
}

bool rrm56_61ArfcnIsAllowed(u16 vp_Arfcn) {
  const u16 a = vp_Arfcn & 0x3FF;
  const u8 c = v_rrm_ConfigFreqBand;
  if ((c & 0x04) && a >= 1 && a <= 124) return true;
  if ((c & 0x02) && (a <= 124 || a >= 975)) return true;
  if ((c & RRM_CFG_1900) && a >= 512 && a <= 810) return true;
  if ((c & RRM_CFG_1800) && a >= 512 && a <= 885) return true;
  if ((c & RRM_CFG_850) && a >= 128 && a <= 251) return true;
  return false;
}

bool rrm56_72CheckAllFreqInSameBand(const T_radio_freq_no* pp_List, u8 vp_Max) {
  u8 band = RRM_BAND_NONE;
  for (u8 i = 0; i < vp_Max && pp_List[i] != RRM_NO_ARFCN; ++i) {
    const u8 b = BandOf(pp_List[i]);
    if (b == RRM_BAND_NONE || !rrm56_61ArfcnIsAllowed(pp_List[i])) return false;
    if (band == RRM_BAND_NONE) band = b;
    if (b != band) return false;
  }
  return band != RRM_BAND_NONE;
}

bool rrm56_03ExamineChannelDesc(const u8* pp_Ie) {
  const u8 type = static_cast<u8>(pp_Ie[0] >> 3);
  if (type & 0x10) return Fail(RRM_CAUSE_INVALID_MANDATORY);
  // 00000 (multislot TCH/F) is not supported; TCH/H only with AMR or half rate.
  if (type == 0) return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  const bool tch_h = (type >> 1) == 1;
  if (tch_h && !rrm_AmrOrHalfRateSupported()) return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  if (!(pp_Ie[1] & 0x10)) {
    const u16 arfcn = static_cast<u16>((pp_Ie[1] & 0x03) << 8 | pp_Ie[2]);
    if (!rrm56_61ArfcnIsAllowed(arfcn)) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  }
  if (type == 1) s_rrm_Flags.tch_fr = 1;
  if (tch_h) s_rrm_Flags.tch_hr = 1;
  return true;
}

bool rrm56_47ExamineChannelDescBefore(const u8* pp_Ie) {
  if (!rrm56_03ExamineChannelDesc(pp_Ie)) return false;
  if (pp_Ie[1] & 0x10) s_rrm_Assign.before_chan_desc.hopping_chan = 1;
  return true;
}

bool rrm56_02ExamineCellDesc(const u8* pp_Ie) {
  const u16 arfcn = static_cast<u16>((pp_Ie[0] >> 6) << 8 | pp_Ie[1]);
  return rrm56_61ArfcnIsAllowed(arfcn) ? true : Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
}

bool rrm56_01ExamineCellChannelDesc(u8 vp_FirstOctet) {
  if (SingleGsm900()) return (vp_FirstOctet & 0xC0) == 0 ? true : Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  return (vp_FirstOctet & 0x40) == 0 ? true : Fail(RRM_CAUSE_INVALID_MANDATORY);
}

bool rrm56_04ExamineChannelMode(u8 vp_Mode) {
  switch (vp_Mode) {
    case 0x00:
    case 0x01:
    case 0x03:
    case 0x0B:
    case 0x13:
    case 0x21:
    case 0x41:
      break;
    default:
      return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  }
  if (vp_Mode == 0x41) {
    s_rrm_Flags.mode_first_chan_indicates_amr = 1;
    if (s_rrm_Flags.tch_hr && !guf5_12GetAmrState()) {
      rrm_Report(RRM_ERR_AMR_CONFIG + 3);
      return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
    }
    return true;
  }
  s_rrm_Flags.mode_first_chan_indicates_amr = 0;
  if (s_rrm_Flags.tch_hr && !guf5_9GetHrState()) {
    rrm_Report(RRM_ERR_AMR_CONFIG + 4);
    return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  }
  return true;
}

bool rrm56_06ExamineMobileAllocation(u8 vp_MaLength, const u8* pp_Ma, const u8* pp_CellChannelIe) {
  if (vp_MaLength > 8) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  T_radio_freq_no ca[RRM_CA_CAPACITY];
  CellAllocation(pp_CellChannelIe, ca);
  // ARFCN 0 counts last (GSM 04.08 10.5.2.21).
  T_radio_freq_no order[RRM_CA_CAPACITY];
  u8 n = 0;
  bool zero = false;
  for (u8 i = 0; i < RRM_CA_CAPACITY - 1 && ca[i] != RRM_NO_ARFCN; ++i) {
    if ((ca[i] & 0x3FF) == 0 && !(ca[i] & RRM_PCS_BIT))
      zero = true;
    else
      order[n++] = ca[i];
  }
  if (zero) order[n++] = 0;
  T_radio_freq_no selected[RRM_CA_CAPACITY];
  u8 k = 0;
  for (u16 bit = 0; bit < 8u * vp_MaLength; ++bit) {
    const u8 octet = pp_Ma[vp_MaLength - 1 - bit / 8];
    if (!(octet >> (bit % 8) & 1)) continue;
    if (bit >= n) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);  // no such channel in the allocation
    selected[k++] = order[bit];
  }
  selected[k] = RRM_NO_ARFCN;
  if (k == 0) return true;
  return rrm56_72CheckAllFreqInSameBand(selected, k) ? true : Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
}

bool rrm56_42ExamineFreqList(const u8* pp_Lv) {
  const u8 len = pp_Lv[0];
  const u8* v = pp_Lv + 1;
  if (len == 0) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  if (SingleGsm900()) {
    if (len != 16 || (v[0] & 0xC0) != 0) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  } else if (len >= 132) {
    return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  }
  T_radio_freq_no list[RRM_CA_CAPACITY];
  list[0] = RRM_NO_ARFCN;
  rrm57_47DecodeFreqListOnly(v, len, list, RRM_CA_CAPACITY, 0, v_rrm_FreqBandInUse);
  return rrm56_72CheckAllFreqInSameBand(list, RRM_CA_CAPACITY) ? true : Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
}

bool rrm56_41ExamineFreqShortList(const u8* pp_V) {
  if ((pp_V[0] & 0xC0) == 0) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);  // bit map 0 has no 9-octet form
  T_radio_freq_no list[RRM_CA_CAPACITY];
  list[0] = RRM_NO_ARFCN;
  rrm57_47DecodeFreqListOnly(pp_V, 9, list, RRM_CA_CAPACITY, 0, v_rrm_FreqBandInUse);
  return rrm56_72CheckAllFreqInSameBand(list, RRM_CA_CAPACITY) ? true : Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
}

bool rrm56_46ExamineFreqChannelSeq(const u8* pp_V) {
  // GSM 04.08 10.5.2.12: lowest ARFCN (7 bits), then 16 increments of 4 bits.
  u16 arfcn = pp_V[0] & 0x7F;
  if (arfcn < 1 || arfcn > 124) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  for (u8 i = 0; i < 16; ++i) {
    const u8 inc = static_cast<u8>(i % 2 == 0 ? pp_V[1 + i / 2] >> 4 : pp_V[1 + i / 2] & 0x0F);
    arfcn = static_cast<u16>(arfcn + (inc == 0 ? 15 : inc));
    if (inc != 0 && arfcn > 124) return Fail(RRM_CAUSE_FREQ_NOT_IMPLEMENTED);
  }
  return true;
}

bool rrm56_66ExamineMultiRateConfiguration(const u8* pp_Lv) {
  const u8 len = pp_Lv[0];
  const u8* v = pp_Lv + 1;
  if (len < 2 || (v[0] >> 5) != 1) return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  const u8 set = v[1];
  u8 modes = 0;
  for (u8 b = 0; b < 8; ++b) modes = static_cast<u8>(modes + ((set >> b) & 1));
  // 12.2 (bit 7) and 10.2 kbit/s (bit 6) only on a full-rate channel.
  if ((set & 0xC0) && !s_rrm_Flags.tch_fr) return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  if (modes < 1 || modes > 4) return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  if ((v[0] & 0x08) && (v[0] & 0x03) >= modes) return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  constexpr u8 kLength[4] = {2, 4, 5, 6};
  if (len != kLength[modes - 1]) {
    rrm_Report(RRM_ERR_AMR_CONFIG + 5);
    return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
  }
  // Thresholds (6 bits) and hystereses (4 bits) from bit 6 of octet 3 on, in pairs.
  u16 pos = 2;  // bit position within v[2..], counted from the most significant bit
  auto take = [&](u8 n) {
    u8 out = 0;
    for (u8 i = 0; i < n; ++i, ++pos) out = static_cast<u8>(out << 1 | ((v[2 + pos / 8] >> (7 - pos % 8)) & 1));
    return out;
  };
  s16 last_thr = -1, last_sum = -1;
  for (u8 i = 0; i + 1 < modes; ++i) {
    const u8 thr = take(6);
    const u8 hyst = take(4);
    if (thr < last_thr || thr + hyst < last_sum) return Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
    last_thr = thr;
    last_sum = static_cast<s16>(thr + hyst);
  }
  return true;
}

bool rrm56_48ExamineCiphering() { return s_rrm_Flags.ciph_cmd_received ? true : Fail(RRM_CAUSE_PROTOCOL_ERROR); }

bool rrm56_49ExamineTimingAdvance(u8 vp_Octet) {
  return (vp_Octet & 0xC0) == 0 ? true : Fail(RRM_CAUSE_CONDITIONAL_IE);
}

bool rrm56_07ExamineRrCause(u8 vp_Cause) {
  switch (vp_Cause) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x41:
    case 0x5F:
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x64:
    case 0x65:
    case 0x6F:
      return true;
    default:
      return Fail(RRM_CAUSE_INVALID_MANDATORY);
  }
}

bool rrm56_51CheckChannelDescriptions(const u8* pp_A, const u8* pp_B, u8 vp_Kind) {
  bool same = pp_A[0] == pp_B[0] && (pp_A[1] >> 5) == (pp_B[1] >> 5);
  if (vp_Kind == 0) same = same && (pp_A[2] & 0x3F) == (pp_B[2] & 0x3F);
  return same ? true : Fail(RRM_CAUSE_MODE_UNACCEPTABLE);
}

bool rrm56_12ChannelInfoComplete() {
  v_rrm_RrCause = RRM_CAUSE_NO_CELL_ALLOCATION;
  const T_assign_data& a = s_rrm_Assign;
  if (a.chan_desc.hopping_chan && a.ma.rf_chan_cnt == 0) return false;
  if (a.before_channel_present && a.before_chan_desc.hopping_chan && a.before_ma.rf_chan_cnt == 0 &&
      a.ma.rf_chan_cnt == 0)
    return false;
  v_rrm_RrCause = RRM_CAUSE_NORMAL;
  return true;
}
