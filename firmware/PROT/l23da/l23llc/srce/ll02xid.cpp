// LLC XID parameters (3GPP TS 44.064 6.4.1.6, 8.9): coding and the analysis of received lists.
#include <cstring>

#include "llc_xid.h"

namespace {

// Value length, range and the handset's maximum of types 0..10 (44.064 table 6).
constexpr u8 kLgth[LL_NB_L2_PARAM] = {1, 4, 4, 2, 1, 2, 2, 2, 2, 1, 1};
constexpr u32 kMin[LL_NB_L2_PARAM] = {0, 0, 0, 1, 1, 140, 140, 9, 9, 1, 1};
constexpr u32 kMax[LL_NB_L2_PARAM] = {15, 0xFFFFFFFFu, 0xFFFFFFFFu, 4095, 15, 1520, 1520, 24320, 24320, 255, 255};
constexpr u32 kHandsetMax[LL_NB_L2_PARAM] = {15, 0, 0, 4095, 15, 760, 760, 190, 190, 4, 4};
constexpr u8 kNegotiated[] = {LL_XID_N201_U, LL_XID_N201_I, LL_XID_MD, LL_XID_MU, LL_XID_KD, LL_XID_KU};

struct Reader {
  const u8* p;
  u16 n;
  u16 at;
};

// One parameter's header: type, value length and where the value starts; false past the end.
bool Header(Reader& r, u8* pp_Type, u16* pp_Lgth) {
  if (r.at >= r.n) return false;
  const u8 h = r.p[r.at++];
  *pp_Type = static_cast<u8>((h >> 2) & 0x1F);
  u16 len = h & 0x03;
  if ((h & 0x80) != 0) {
    if (r.at >= r.n) return false;
    len = static_cast<u16>((len << 6) | (r.p[r.at++] >> 2));
  }
  *pp_Lgth = len;
  return len <= r.n - r.at;
}

u32 Value(const u8* pp_At, u16 vp_Lgth) {
  if (vp_Lgth != 1 && vp_Lgth != 2 && vp_Lgth != 4) return 0;
  u32 v = 0;
  for (u16 i = 0; i < vp_Lgth; ++i) v = (v << 8) | pp_At[i];
  return v;
}

bool InRange(u8 vp_Type, u32 vp_Value) {
  if ((vp_Type == LL_XID_MD || vp_Type == LL_XID_MU) && vp_Value == 0) return true;  // no limit
  return vp_Value >= kMin[vp_Type] && vp_Value <= kMax[vp_Type];
}

void Add(t_ll_XidResult& o, u8 vp_Type, u32 vp_Value) {
  if (o.v_AnswerLgth + 6 > LL_XID_ANSWER_MAX) return;  // every type answers once: never reached
  o.v_AnswerLgth =
      static_cast<u8>(o.v_AnswerLgth + llm02_06AddL2Parameter(vp_Type, vp_Value, o.a_Answer + o.v_AnswerLgth));
}

}  // namespace

u32 ll_XidHandsetMax(u8 vp_Type) { return vp_Type < LL_NB_L2_PARAM ? kHandsetMax[vp_Type] : 0; }

u8 llm02_06AddL2Parameter(u8 vp_Type, u32 vp_Value, u8* pp_At) {
  const u8 len = vp_Type < LL_NB_L2_PARAM ? kLgth[vp_Type] : 0;
  u8 n = 0;
  if (len == 4) {
    pp_At[n++] = static_cast<u8>(0x80 | (vp_Type << 2) | (len >> 6));
    pp_At[n++] = static_cast<u8>(len << 2);
  } else {
    pp_At[n++] = static_cast<u8>((vp_Type << 2) | len);
  }
  for (u8 i = len; i > 0; --i) pp_At[n++] = static_cast<u8>(vp_Value >> (8 * (i - 1)));
  return n;
}

u16 ll_AddL3Parameter(const u8* pp_Block, u16 vp_Lgth, u8* pp_At) {
  u16 n = 0;
  if (vp_Lgth <= 3) {
    pp_At[n++] = static_cast<u8>(0x2C | vp_Lgth);
  } else {
    pp_At[n++] = static_cast<u8>(0xAC | ((vp_Lgth >> 6) & 0x03));
    pp_At[n++] = static_cast<u8>(vp_Lgth << 2);
  }
  if (vp_Lgth != 0) std::memcpy(pp_At + n, pp_Block, vp_Lgth);
  return static_cast<u16>(n + vp_Lgth);
}

u8 ll02_12NegociateParamConfig(const u32* pp_Current, u8* pp_At) {
  u8 n = 0;
  for (u8 t : kNegotiated)
    if (pp_Current[t] != kHandsetMax[t]) n = static_cast<u8>(n + llm02_06AddL2Parameter(t, kHandsetMax[t], pp_At + n));
  return n;
}

bool ll02_02AnalyseXID(const u8* pp_List, u16 vp_Lgth, const t_ll_XidContext& c, t_ll_XidResult* pp_Out) {
  t_ll_XidResult& o = *pp_Out;
  std::memset(&o, 0, sizeof o);
  o.v_L3Lgth = LL_XID_NONE;
  std::memcpy(o.a_Work, c.p_Current, sizeof o.a_Work);
  o.a_Work[LL_XID_VERSION] = 0;
  o.v_IovUI = c.v_IovUI;
  bool seen[LL_XID_RESET + 1] = {};
  bool first = true;
  Reader r{pp_List, pp_List == nullptr ? static_cast<u16>(0) : vp_Lgth, 0};
  while (r.at < r.n) {
    u8 type = 0;
    u16 len = 0;
    if (!Header(r, &type, &len)) return false;  // the last parameter runs past the list
    const u8* v = r.p + r.at;
    r.at = static_cast<u16>(r.at + len);
    const bool was_first = first;
    first = false;
    if (type > LL_XID_RESET || seen[type]) {
      if (!c.v_Command) return false;
      continue;
    }
    seen[type] = true;
    if (type == LL_XID_L3) {
      // SNDCP takes blocks of up to 254 octets (255 means none): a longer one is refused.
      if (c.v_Management || len >= LL_XID_L3_NONE) return false;
      o.v_L3Lgth = len;
      o.v_L3Offset = static_cast<u16>(v - r.p);
      continue;
    }
    if (type == LL_XID_RESET) {
      // Only as the first parameter of an XID command, without a value.
      if (!c.v_Command || !c.v_XidFrame || !was_first || len != 0) return false;
      o.v_Reset = true;
      std::memcpy(o.a_Work, c.p_Default, sizeof o.a_Work);
      o.a_Work[LL_XID_VERSION] = 0;
      o.v_IovUI = 0;
      continue;
    }
    const u32 value = Value(v, len);
    const bool valid = len == kLgth[type] && InRange(type, value);
    if (!valid) {
      if (!c.v_Command) return false;
      if (type == LL_XID_IOV_UI || type == LL_XID_IOV_I) continue;
      // Answered with the value in force, never above what the handset takes (after a Reset the
      // defaults may be).
      if (type >= LL_XID_N201_U && !c.v_Management && o.a_Work[type] > kHandsetMax[type])
        o.a_Work[type] = kHandsetMax[type];
      const u32 keep = c.v_Management && type >= LL_XID_N201_U ? c.p_Current[type] : o.a_Work[type];
      if (!c.v_Management || type <= LL_XID_N201_U) Add(o, type, type == LL_XID_VERSION ? 0 : keep);
      continue;
    }
    const u32 cur = c.p_Current[type];
    switch (type) {
      case LL_XID_VERSION:
        Add(o, type, 0);
        break;
      case LL_XID_IOV_UI:
        o.v_IovUI = value;
        o.v_IovSeen = true;
        break;
      case LL_XID_IOV_I:
        if (c.v_Management) break;  // no acknowledged operation on SAPIs 1 and 7
        if (c.v_XidFrame) return false;
        o.a_Work[type] = value;
        o.v_IovSeen = true;
        break;
      case LL_XID_T200:
      case LL_XID_N200:
        o.a_Work[type] = value;
        Add(o, type, value);
        break;
      default: {
        if (c.v_Management && type != LL_XID_N201_U) break;  // acknowledged-mode parameters: not on SAPIs 1, 7
        u32 v2 = value < kHandsetMax[type] ? value : kHandsetMax[type];
        // In ABM N201-I may not shrink, yet never beyond what the handset takes.
        if (type == LL_XID_N201_I && c.v_Abm && v2 < cur) v2 = cur < kHandsetMax[type] ? cur : kHandsetMax[type];
        if ((type == LL_XID_N201_U || type == LL_XID_N201_I) && v2 != cur) o.v_NewN201UorI = true;
        if (!c.v_Management) o.a_Work[type] = v2;
        Add(o, type, v2);
        break;
      }
    }
  }
  if (!c.v_Management) {
    for (u8 t : kNegotiated) {
      if (seen[t]) continue;
      const u32 cur = o.a_Work[t];
      if (c.v_Command) {
        if (cur <= kHandsetMax[t]) continue;
        o.a_Work[t] = kHandsetMax[t];
        Add(o, t, kHandsetMax[t]);
        if (t == LL_XID_N201_U || t == LL_XID_N201_I) o.v_NewN201UorI = true;
      } else if (cur != kHandsetMax[t]) {
        o.a_Work[t] = kHandsetMax[t];  // the network took the handset's proposal
        if ((t == LL_XID_N201_U || t == LL_XID_N201_I) && c.p_Current[t] != kHandsetMax[t]) o.v_NewN201UorI = true;
      }
    }
  }
  o.v_Valid = true;
  if (c.v_Command && c.v_XidFrame && o.v_AnswerLgth == 0 && (o.v_Reset || o.v_IovSeen)) o.v_AnswerLgth = 0xFF;
  return true;
}

void ll_MaskXidSecrets(u8* pp_List, u16 vp_Lgth) {
  Reader r{pp_List, pp_List == nullptr ? static_cast<u16>(0) : vp_Lgth, 0};
  while (r.at < r.n) {
    u8 type = 0;
    u16 len = 0;
    if (!Header(r, &type, &len)) return;
    if (type == LL_XID_IOV_UI || type == LL_XID_IOV_I) std::memset(pp_List + r.at, 0, len);
    r.at = static_cast<u16>(r.at + len);
  }
}
