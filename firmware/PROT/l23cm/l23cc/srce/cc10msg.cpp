// Call-control messages (GSM 04.08 9.3, protocol discriminator 3) that the
// handset sends: the cause IE with the pending cause and diagnostic, the
// handset's speech bearer capability from the codec priorities, the messages
// by internal code, and the compatibility of a received SETUP or MODIFY.
#include <cstring>

#include "din3def.h"
#include "l23cc.h"

u8 v_cm_cause_oct4_cause_value = 0;
u8 a_cm_cause_oct5_diag[CC_DIAG_MAX] = {};
u8 v_cm_act_diag_counter = 0;

// Until the parameter store gives the user's codec priorities: full rate
// version 1 only (the codec every GSM network supports).
T_hee_CodecPriorityStr s_hee_CodecPriorityStr = {0, CC_CODEC_END, CC_CODEC_END, CC_CODEC_END};

void cmr10_01CreDiagnosticField(u8 vp_Value) {
  if (v_cm_act_diag_counter < CC_DIAG_MAX) a_cm_cause_oct5_diag[v_cm_act_diag_counter++] = vp_Value;
}

void cmr10_07SetCause(u8 vp_Cause) { v_cm_cause_oct4_cause_value = vp_Cause; }

u8 cmr10_09CreateIeCause(bool vp_WithIdentifier, u8* pp_Out, u8 vp_Size) {
  const u8 n = static_cast<u8>((vp_WithIdentifier ? 1 : 0) + 3 + v_cm_act_diag_counter);
  if (pp_Out == nullptr || n > vp_Size) return 0;
  u8 at = 0;
  if (vp_WithIdentifier) pp_Out[at++] = 0x08;
  pp_Out[at++] = static_cast<u8>(2 + v_cm_act_diag_counter);
  pp_Out[at++] = 0xE0;  // extension, GSM coding standard, location user
  pp_Out[at++] = static_cast<u8>(0x80 | (v_cm_cause_oct4_cause_value & 0x7F));
  std::memcpy(pp_Out + at, a_cm_cause_oct5_diag, v_cm_act_diag_counter);
  v_cm_act_diag_counter = 0;
  return n;
}

namespace {
// Speech version indicator by the codec value's position.
constexpr u8 a_cmr_Codec_Mapping_Table[] = {0, 1, 2, 255, 4, 5};
}  // namespace

void cmr09_LoadCodecPriorities() {
  const u32 w = guf5_21ReadCodecPriorities();
  s_hee_CodecPriorityStr = {static_cast<u8>(w >> 24), static_cast<u8>(w >> 16), static_cast<u8>(w >> 8),
                            static_cast<u8>(w)};
}

u8 cmr09_FillBearerIE(u8* pp_Dest, u16 vp_Op, u8 vp_Unused, bool vp_Line2) {
  (void)vp_Op;
  (void)vp_Unused;
  const u8 list[4] = {s_hee_CodecPriorityStr.v_hee_FirstCodecPriority, s_hee_CodecPriorityStr.v_hee_SecondCodecPriority,
                      s_hee_CodecPriorityStr.v_hee_ThirdCodecPriority,
                      s_hee_CodecPriorityStr.v_hee_FourthCodecPriority};
  u8 n = 0;
  while (n < 4 && list[n] != CC_CODEC_END) ++n;
  s8 pos_fr = -1, pos_hr = -1;
  for (u8 i = 0; i < n; ++i) {
    if (list[i] == 0 && pos_fr < 0) pos_fr = static_cast<s8>(i);
    if (list[i] == 1 && pos_hr < 0) pos_hr = static_cast<s8>(i);
  }
  u8 rcr = 0x20;  // full rate only
  if (pos_fr >= 0 && pos_hr >= 0) rcr = pos_hr < pos_fr ? 0x40 : 0x60;
  pp_Dest[1] = static_cast<u8>((n == 0 ? 0x80 : 0) | (vp_Line2 ? 6 : 0) | rcr);
  for (u8 i = 0; i < n; ++i) {
    u8 svi = 0;
    bool found = false;
    for (u8 k = 0; k < sizeof a_cmr_Codec_Mapping_Table; ++k)
      if (k != 3 && a_cmr_Codec_Mapping_Table[k] == list[i]) svi = k, found = true;
    if (!found) din3_0GeneralDefense(2, 0x08090101);
    pp_Dest[2 + i] = static_cast<u8>(svi | (i + 1 == n ? 0x80 : 0));
  }
  pp_Dest[0] = static_cast<u8>(n + 1);
  return static_cast<u8>(n + 2);
}

namespace {

constexpr u8 PD_CC = 3;

struct Out {
  u8* p;
  u8 size;
  u8 pos = 0;
  bool overflow = false;
  void Put(u8 b) {
    if (pos >= size) {
      overflow = true;
      return;
    }
    p[pos++] = b;
  }
  void PutN(const u8* d, u16 n) {
    for (u16 i = 0; i < n && !overflow; ++i) Put(d[i]);
  }
  void Cause(bool with_id) {
    if (overflow) return;
    const u8 n = cmr10_09CreateIeCause(with_id, p + pos, static_cast<u8>(size - pos));
    if (n == 0) overflow = true;
    pos = static_cast<u8>(pos + n);
  }
  void Facility(bool ss_version) {
    const u8 len = v_cm_facility_length;
    Put(0x1C);
    Put(len);
    PutN(a_cm_formatbuf + GUF_FORMATBUF_SIZE - len, len);
    if (ss_version) Put(0x7F), Put(0x01), Put(0x00);
  }
};

}  // namespace

u8 cmr10_BuildCcMsg(u8 vp_Code, const T_cc_MsgFacts* pp_Facts, u8* pp_Msg, u8 vp_Size) {
  if (pp_Facts == nullptr || pp_Msg == nullptr) return 0;
  const T_cc_MsgFacts& f = *pp_Facts;
  Out o{pp_Msg, vp_Size};
  o.Put(static_cast<u8>(((f.v_Ti & 0x0F) << 4) | PD_CC));
  o.Put(vp_Code == 43 ? 0x2A : vp_Code);
  switch (vp_Code) {
    case 7:  // CONNECT: connected subaddress
      if (f.p_Ie != nullptr && f.p_Ie[0] != 0) o.Put(0x4D), o.PutN(f.p_Ie, static_cast<u16>(1 + f.p_Ie[0]));
      break;
    case 19:  // MODIFY REJECT: bearer capability (LV), cause (LV)
      if (f.p_SavedBearer == nullptr) return 0;
      o.PutN(f.p_SavedBearer, static_cast<u16>(1 + f.p_SavedBearer[0]));
      o.Cause(false);
      break;
    case 31:  // MODIFY COMPLETE: bearer capability (LV)
      if (f.p_SavedBearer == nullptr) return 0;
      o.PutN(f.p_SavedBearer, static_cast<u16>(1 + f.p_SavedBearer[0]));
      break;
    case 37:  // DISCONNECT: cause (LV), facility and SS version for an SS operation
      o.Cause(false);
      if (f.v_Facility) o.Facility(f.v_SsVersion);
      break;
    case 42:
    case 43:
    case 45:  // RELEASE COMPLETE, RELEASE: cause (TLV)
      o.Cause(true);
      break;
    case 53:  // START DTMF: keypad facility
      o.Put(0x2C);
      o.Put(f.v_Digit);
      break;
    case 58:  // FACILITY: the component (LV), SS version after a call-related request
      if (!f.v_Facility) return 0;
      o.Put(v_cm_facility_length);
      o.PutN(a_cm_formatbuf + GUF_FORMATBUF_SIZE - v_cm_facility_length, v_cm_facility_length);
      if (f.v_SsVersion) o.Put(0x7F), o.Put(0x01), o.Put(0x00);
      break;
    case 61:  // STATUS: cause (LV), call state, auxiliary states when not idle
      o.Cause(false);
      o.Put(static_cast<u8>(0xC0 | (f.v_CallState & 0x3F)));
      if (f.v_HoldAux != 0 || f.v_MptyAux != 0) {
        o.Put(0x24);
        o.Put(0x01);
        o.Put(static_cast<u8>(0x80 | ((f.v_HoldAux & 3) << 2) | (f.v_MptyAux & 3)));
      }
      break;
    default:  // ALERTING, CONNECT ACKNOWLEDGE, HOLD, RETRIEVE, STOP DTMF, ...: the type alone
      break;
  }
  return o.overflow ? 0 : o.pos;
}

bool cmr08_02CheckBearer(const u8* pp_Bc) {
  if (pp_Bc == nullptr || pp_Bc[0] == 0) return true;
  const u8 oct3 = pp_Bc[1];
  if ((oct3 & 0x10) != 0 || (oct3 & 0x08) != 0 || (oct3 & 0x07) == 3) {
    cmr10_07SetCause(88);  // incompatible destination
    return false;
  }
  return true;
}

bool cmr08_25CheckCompModify(const u8* pp_Bc, u8* pp_Saved) {
  if (pp_Saved != nullptr) pp_Saved[0] = 1, pp_Saved[1] = 0xA0;
  if (pp_Bc != nullptr && pp_Bc[0] != 0 && (pp_Bc[1] & 0x18) == 0 && (pp_Bc[1] & 0x07) == 0) return true;
  cmr10_07SetCause(58);  // bearer capability not presently available
  cmr10_01CreDiagnosticField(4);
  return false;
}
