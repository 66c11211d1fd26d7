// Set-up of a call between the CAPI family and GSM 04.08: the supervisor's
// set-up request turned into the SETUP (or EMERGENCY SETUP) that call control
// keeps until its MM connection stands, and a received SETUP turned into the
// set-up indication's parameters. The request is the supervisor's; every
// length in it is still checked against its parameter and the message.
#include <cstring>
#include <initializer_list>

#include "l23cmr.h"

namespace {

constexpr u8 PD_CC = 3, MSG_SETUP = 0x05, MSG_EMERGENCY_SETUP = 0x0E;
constexpr u8 IEI_BEARER = 0x04, IEI_FACILITY = 0x1C, IEI_CALLING_SUB = 0x5D, IEI_CALLED_BCD = 0x5E,
             IEI_CALLED_SUB = 0x6D, IEI_LLC = 0x7C, IEI_HLC = 0x7D, IEI_SS_VERSION = 0x7F, IEI_REPEAT = 0xD0;

struct Out {
  u8* p;
  u8 size;
  u16 pos = 0;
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
};

// Value and value length of a length-prefixed parameter (null when absent).
const u8* Param(u8 vp_Id, const T_capi_decode_table* pp_Dcd, u16* pp_Len) {
  const u8* p = guf3_3CapiGetParameter(vp_Id, pp_Dcd);
  *pp_Len = 0;
  if (p == nullptr) return nullptr;
  if (p[0] == 255) {
    *pp_Len = static_cast<u16>((p[1] << 8) | p[2]);
    return p + 3;
  }
  *pp_Len = p[0];
  return p + 1;
}

// A list parameter (count 1 or 2, the repeat indicator when 2, then the IE
// values each with its length octet) split into its IEs; false when it does
// not hold what its count says.
struct IeList {
  u8 count = 0;
  u8 repeat = 0;
  const u8* ie[2] = {nullptr, nullptr};  // at the length octet
};
bool SplitList(const u8* v, u16 n, IeList& l) {
  if (v == nullptr || n == 0) return false;
  l.count = v[0];
  if (l.count != 1 && l.count != 2) return false;
  u16 at = 1;
  if (l.count == 2) {
    if (n < 2) return false;
    l.repeat = v[1] & 0x0F;
    at = 2;
  }
  for (u8 i = 0; i < l.count; ++i) {
    if (at >= n || v[at] == 0 || at + 1u + v[at] > n) return false;
    l.ie[i] = v + at;
    at = static_cast<u16>(at + 1 + v[at]);
  }
  return at == n;
}

// Writes the IEs of a list (repeat indicator first when two), each with IEI.
void PutList(Out& o, const IeList& l, u8 iei, bool set_line, u8 line) {
  if (l.count == 2) o.Put(static_cast<u8>(IEI_REPEAT | l.repeat));
  for (u8 i = 0; i < l.count; ++i) {
    o.Put(iei);
    o.Put(l.ie[i][0]);
    const u16 at = o.pos;
    o.PutN(l.ie[i] + 1, l.ie[i][0]);
    // Information transfer capability (octet 3 bits 3-1) for the line asked.
    if (set_line && !o.overflow) o.p[at] = static_cast<u8>((o.p[at] & 0xF8) | (line != 0 ? 6 : 0));
  }
}

}  // namespace

bool cmr09_24IsDataCallReq(const T_capi_decode_table* pp_Dcd) {
  u16 n = 0;
  const u8* v = Param(CMR_SETUP_BEARER, pp_Dcd, &n);
  IeList l;
  if (!SplitList(v, n, l)) return false;
  for (u8 i = 0; i < l.count; ++i) {
    const u8 itc = l.ie[i][1] & 0x07;
    if (itc == 0 || itc == 6) return false;
  }
  return true;
}

u8 cmr09_buildSetupReq(const T_capi_decode_table* pp_Dcd, u8 vp_Ti, const u8* pp_SpeechBearer, u8* pp_Msg, u8 vp_Size,
                       u8* pp_SavedBearer, u8 vp_SavedSize) {
  if (pp_Dcd == nullptr || pp_Msg == nullptr) return 0;
  Out o{pp_Msg, vp_Size};
  o.Put(static_cast<u8>((vp_Ti << 4) | PD_CC));
  o.Put(MSG_SETUP);

  u16 line_len = 0;
  const u8* line = Param(CMR_SETUP_LINE, pp_Dcd, &line_len);
  const bool set_line = line != nullptr && line_len != 0;
  const u8 line_value = set_line ? line[0] : 0;

  // Bearer capabilities: the request's, else the handset's speech bearer.
  u16 n = 0;
  const u8* v = Param(CMR_SETUP_BEARER, pp_Dcd, &n);
  u16 bc_at = 0;
  if (v != nullptr) {
    IeList l;
    if (!SplitList(v, n, l)) return 0;
    bc_at = static_cast<u16>(o.pos + (l.count == 2 ? 2 : 1));
    PutList(o, l, IEI_BEARER, set_line, line_value);
  } else {
    if (pp_SpeechBearer == nullptr || pp_SpeechBearer[0] == 0) return 0;
    o.Put(IEI_BEARER);
    bc_at = o.pos;
    o.PutN(pp_SpeechBearer, static_cast<u16>(1 + pp_SpeechBearer[0]));
  }
  if (o.overflow) return 0;
  if (pp_SavedBearer != nullptr) {
    if (1u + pp_Msg[bc_at] > vp_SavedSize) return 0;
    std::memcpy(pp_SavedBearer, pp_Msg + bc_at, 1u + pp_Msg[bc_at]);
  }

  // Closed user group: a forwardCUG-Info invoke (GSM 04.80) in a facility IE,
  // then the SS version indicator.
  const u8* cug = Param(CMR_SETUP_CUG, pp_Dcd, &n);
  const bool with_cug = cug != nullptr && n != 0;
  if (with_cug) {
    if (cmr08_17FillFacGsm(CMR_OP_FORWARD_CUG_INFO, pp_Dcd) != 0) return 0;
    o.Put(IEI_FACILITY);
    o.Put(v_cm_facility_length);
    o.PutN(a_cm_formatbuf + GUF_FORMATBUF_SIZE - v_cm_facility_length, v_cm_facility_length);
  }

  // Subaddresses and the called number: their values with their length octets.
  const struct {
    u8 id, iei;
  } lv[] = {{CMR_SETUP_CALLING_SUBADDRESS, IEI_CALLING_SUB},
            {CMR_SETUP_CALLED_NUMBER, IEI_CALLED_BCD},
            {CMR_SETUP_CALLED_SUBADDRESS, IEI_CALLED_SUB}};
  for (const auto& e : lv) {
    v = Param(e.id, pp_Dcd, &n);
    if (v == nullptr || n == 0) continue;
    if (v[0] == 0 || 1u + v[0] != n) return 0;
    o.Put(e.iei);
    o.PutN(v, n);
  }
  // Low and high layer compatibilities.
  const struct { u8 id, iei; } lists[] = {{CMR_SETUP_LLC, IEI_LLC}, {CMR_SETUP_HLC, IEI_HLC}};
  for (const auto& e : lists) {
    v = Param(e.id, pp_Dcd, &n);
    if (v == nullptr || n == 0) continue;
    IeList l;
    if (!SplitList(v, n, l)) return 0;
    PutList(o, l, e.iei, false, 0);
  }
  if (with_cug) {
    const u8 ss_version[] = {IEI_SS_VERSION, 0x01, 0x00};
    o.PutN(ss_version, sizeof ss_version);
  }
  // CLIR suppression (0xA1) or invocation (0xA2), a one-octet IE as given.
  v = Param(CMR_SETUP_CLIR, pp_Dcd, &n);
  if (v != nullptr && n != 0) {
    if (n != 1 || (v[0] != 0xA1 && v[0] != 0xA2)) return 0;
    o.Put(v[0]);
  }
  return o.overflow ? 0 : static_cast<u8>(o.pos);
}

u8 cmr09_23BuildEmergencySetup(u8 vp_Ti, const u8* pp_SpeechBearer, u8* pp_Msg, u8 vp_Size) {
  if (pp_SpeechBearer == nullptr || pp_SpeechBearer[0] == 0 || pp_Msg == nullptr) return 0;
  Out o{pp_Msg, vp_Size};
  o.Put(static_cast<u8>((vp_Ti << 4) | PD_CC));
  o.Put(MSG_EMERGENCY_SETUP);
  o.Put(IEI_BEARER);
  o.PutN(pp_SpeechBearer, static_cast<u16>(1 + pp_SpeechBearer[0]));
  return o.overflow ? 0 : static_cast<u8>(o.pos);
}

namespace {

// Slots of the call-control IEs in the layer-3 decoder's position table.
constexpr u8 SLOT_BEARER = 0, SLOT_CALLING_SUB = 3, SLOT_CALLED_BCD = 4, SLOT_CALLED_SUB = 5, SLOT_LLC = 6,
             SLOT_HLC = 7, SLOT_SIGNAL = 10, SLOT_CALLING_BCD = 11, SLOT_REDIRECTING_BCD = 19,
             SLOT_REDIRECTING_SUB = 20;

// The IE (at its length octet) recorded in a slot, first or repeated occurrence.
const u8* IeAt(const u8* pp_Msg, u8 vp_Len, u8 vp_Slot, bool vp_Repeat) {
  if (!(vp_Repeat ? guf2_9RepeatIEPosition(vp_Slot) : guf2_6IEPosition(vp_Slot))) return nullptr;
  const u8 at = sdl_base_offset;
  if (at == GUF_ABSENT || at + 2u > vp_Len || at + 2u + pp_Msg[at + 1] > vp_Len) return nullptr;
  return pp_Msg + at + 1;
}

// A list value (count, [repeat indicator], LV, [LV]) for a slot.
u16 ListValue(const u8* pp_Msg, u8 vp_Len, u8 vp_Slot, u8 vp_Count, u8* pp_Out, u16 vp_Size) {
  if (vp_Count == 0) return 0;
  const u8* first = IeAt(pp_Msg, vp_Len, vp_Slot, false);
  if (first == nullptr) return 0;
  const u8* second = vp_Count == 2 ? IeAt(pp_Msg, vp_Len, vp_Slot, true) : nullptr;
  u16 n = 0;
  auto put = [&](u8 b) {
    if (n < vp_Size) pp_Out[n] = b;
    ++n;
  };
  put(second != nullptr ? 2 : 1);
  if (second != nullptr) {
    u8 rep = 1;
    if (guf2_8RepeatIndPosition(vp_Slot) && sdl_base_offset != GUF_ABSENT && sdl_base_offset < vp_Len)
      rep = pp_Msg[sdl_base_offset] & 0x0F;
    put(rep);
  }
  for (const u8* ie : {first, second}) {
    if (ie == nullptr) continue;
    for (u16 i = 0; i <= ie[0]; ++i) put(ie[i]);
  }
  return n <= vp_Size ? n : 0;
}

}  // namespace

u16 cmr09_25BldSetupInd(const u8* pp_Msg, u8 vp_Len, u8 vp_Ti, u8 vp_BearerCount, bool vp_DataCall,
                        t_ProcessIdentity vp_Transmitter, u8* pp_Capi, u16 vp_Size, bool* pp_NoSignal) {
  if (pp_Msg == nullptr || pp_Capi == nullptr) return 0;
  u8 bearer[2 + 2 * 16], llc[2 + 2 * 20], hlc[2 + 2 * 6], signal = 0, line = 0;
  t_guf_CapiValue v[12] = {};
  v[0].v_Number = vp_Ti;
  const u16 bn = ListValue(pp_Msg, vp_Len, SLOT_BEARER, vp_BearerCount, bearer, sizeof bearer);
  v[1 + CMR_SETUP_IND_BEARER] = {0, bn != 0 ? bearer : nullptr, bn};
  if (guf2_6IEPosition(SLOT_SIGNAL) && sdl_base_offset != GUF_ABSENT && sdl_base_offset + 1u < vp_Len) {
    signal = pp_Msg[sdl_base_offset + 1];  // type 3 IE: the value follows the identifier
    v[1 + CMR_SETUP_IND_SIGNAL] = {0, &signal, 1};
  }
  if (pp_NoSignal != nullptr) *pp_NoSignal = v[1 + CMR_SETUP_IND_SIGNAL].p_Data == nullptr;
  const struct {
    u8 param, slot;
  } lvs[] = {{CMR_SETUP_IND_CALLING_NUMBER, SLOT_CALLING_BCD},
             {CMR_SETUP_IND_CALLING_SUBADDRESS, SLOT_CALLING_SUB},
             {CMR_SETUP_IND_CALLED_NUMBER, SLOT_CALLED_BCD},
             {CMR_SETUP_IND_CALLED_SUBADDRESS, SLOT_CALLED_SUB},
             {CMR_SETUP_IND_REDIRECTING_NUMBER, SLOT_REDIRECTING_BCD},
             {CMR_SETUP_IND_REDIRECTING_SUBADDRESS, SLOT_REDIRECTING_SUB}};
  for (const auto& e : lvs) {
    const u8* ie = IeAt(pp_Msg, vp_Len, e.slot, false);
    if (ie != nullptr) v[1 + e.param] = {0, ie, static_cast<u16>(1 + ie[0])};
  }
  const u16 ln = ListValue(pp_Msg, vp_Len, SLOT_LLC, 2, llc, sizeof llc);
  v[1 + CMR_SETUP_IND_LLC] = {0, ln != 0 ? llc : nullptr, ln};
  const u16 hn = ListValue(pp_Msg, vp_Len, SLOT_HLC, 2, hlc, sizeof hlc);
  v[1 + CMR_SETUP_IND_HLC] = {0, hn != 0 ? hlc : nullptr, hn};
  // Line: 1 for a first bearer of capability 6, 0 for speech or none, absent for data.
  if (!vp_DataCall) {
    const u8* bc = bn != 0 ? IeAt(pp_Msg, vp_Len, SLOT_BEARER, false) : nullptr;
    line = bc != nullptr && bc[0] >= 1 && (bc[1] & 0x07) == 6 ? 1 : 0;
    v[1 + CMR_SETUP_IND_LINE] = {0, &line, 1};
  }
  return cmr09_19FillCapiMsg(CAPI_CALL_SETUP_IND, vp_Transmitter, pp_Capi, vp_Size, v, 12);
}
