// Content checks of received call-control IEs (GSM 04.08 10.5.4), called by the
// layer-3 decoder: 1 when the IE is invalid (the decoder removes it and lists
// it in the diagnostic), 0 when valid. Type 1 IEs arrive at their identifier
// octet (value in bits 4-1), type 3 IEs at their value, type 4 IEs at their
// length octet; no check reads past the length the IE gives.
#include <initializer_list>

#include "l23cc.h"

u8 v_cc_bear_cap_oct3_ext = 0, v_cc_bear_cap_oct3_transfer_mode = 0, v_cc_bear_cap_oct3_info_tra_cap = 0;
u8 v_cc_call_state_call_state_value = 0, v_cc_cause_oct4_cause_value = 0;
u8 v_cc_progr_indicat_oct3_ext = 0, v_cc_progr_indicat_oct3_location = 0, v_cc_progr_indicat_oct3_cod_std = 0;
u8 v_cc_progr_indicat_oct4_ext = 0, v_cc_progr_indicat_oct4_progr_descr = 0, v_cc_progr_indicat_IE_received = 0;

namespace {

constexpr u8 VALID = 0, INVALID = 1;

bool In(u8 v, std::initializer_list<u8> set) {
  for (u8 s : set)
    if (s == v) return true;
  return false;
}

// Octets of a type 4 IE value, one after the other, never past its length.
struct Octets {
  const u8* ie;
  u8 at = 1;
  bool More() const { return at <= ie[0]; }
  u8 Peek() const { return ie[at]; }
  u8 Next() { return ie[at++]; }
  // Skips octets without extension bit (an extension group), then the last one.
  void SkipGroup() {
    while (More() && (Next() & 0x80) == 0) {
    }
  }
};

// Speech version octet (bits 5-1) or layer-1 identity: 6 or 8 to 12.
bool SpeechOrRate(u8 o) { return In(o & 0x1F, {6, 8, 9, 10, 11, 12}); }

}  // namespace

u8 cc24_02EvalBearerCapab(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] == 0) return INVALID;
  Octets o{pp_Ie};
  const u8 oct3 = o.Next();
  v_cc_bear_cap_oct3_ext = oct3 >> 7;
  v_cc_bear_cap_oct3_transfer_mode = (oct3 >> 3) & 1;
  v_cc_bear_cap_oct3_info_tra_cap = oct3 & 0x07;
  if ((oct3 & 0x10) != 0 || !In(oct3 & 0x07, {0, 1, 2, 3, 6})) return INVALID;
  const bool speech = (oct3 & 0x07) == 0 || (oct3 & 0x07) == 6;
  if (speech) {
    if ((oct3 & 0x80) != 0) {
      // Without octet 3a a following octet names the layer-1 protocol.
      if (o.More() && !SpeechOrRate(o.Peek())) return INVALID;
    } else {
      o.SkipGroup();  // octets 3a
    }
    return VALID;
  }
  if ((oct3 & 0x80) == 0) o.SkipGroup();  // octets 3a
  u8 last = oct3;
  // Octet 4.
  if (!o.More()) return INVALID;
  last = o.Next();
  if (((last >> 4) & 3) == 1 || ((last >> 4) & 3) == 2 || (last & 0x05) != 0) return INVALID;
  // Octet 5 (5a, 5b skipped by their extension bits).
  if (!o.More()) return INVALID;
  last = o.Next();
  if (((last >> 3) & 3) == 3 || (last & 0x07) < 1 || (last & 0x07) > 6) return INVALID;
  while ((last & 0x80) == 0 && o.More()) last = o.Next();
  // Octet 6 and its extensions 6a to 6f.
  if (o.More()) {
    last = o.Next();
    if (((last >> 1) & 0x0F) != 0) return INVALID;
    u8 ext = 0;  // 0 = 6a
    while ((last & 0x80) == 0 && o.More()) {
      last = o.Next();
      switch (ext++) {
        case 0:  // 6a: user rate
          if ((last & 0x20) != 0 || (last & 0x0F) < 1 || (last & 0x0F) > 7) return INVALID;
          break;
        case 1:  // 6b: intermediate rate
          if (((last >> 5) & 3) == 1) return INVALID;
          break;
        case 2:  // 6c
          if ((last & 0x1F) > 8) return INVALID;
          break;
        case 3:  // 6d
          if (!In((last >> 5) & 3, {0, 2}) || (last & 0x1F) > 8) return INVALID;
          break;
        case 4:  // 6e: no field checked
          break;
        case 5:  // 6f
          if (((last >> 4) & 7) > 4 || (last & 0x0F) > 12 || (last & 0x0F) == 4) return INVALID;
          break;
        default:
          break;
      }
    }
  }
  // Octet 7: layer-2 identity.
  if (o.More()) {
    last = o.Next();
    if (!SpeechOrRate(last)) return INVALID;
  }
  return (last & 0x80) != 0 ? VALID : INVALID;
}

u8 cc24_03EvalCause(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] < 2) return INVALID;
  Octets o{pp_Ie};
  const u8 oct3 = o.Next();
  if (!In(oct3 & 0x0F, {0, 1, 2, 3, 4, 5, 7, 10})) return INVALID;
  if ((oct3 & 0x80) == 0) {
    const u8 oct3a = o.Next();
    if ((oct3a & 0x80) == 0 || !In(oct3a & 0x7F, {0, 1, 3, 4})) return INVALID;
    if (!o.More()) return INVALID;
  }
  const u8 oct4 = o.Next();
  if ((oct4 & 0x80) == 0) return INVALID;
  v_cc_cause_oct4_cause_value = oct4 & 0x7F;
  return VALID;
}

u8 cc24_04EvalCallState(u8* pp_Ie) {
  if (pp_Ie == nullptr) return INVALID;
  const u8 v = pp_Ie[0] & 0x3F;
  v_cc_call_state_call_state_value = v;
  return In(v, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 19, 26, 27}) ? VALID : INVALID;
}

u8 cc24_05EvalCdPtyBcdNbr(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] == 0) return INVALID;
  const u8 oct3 = pp_Ie[1];
  return ((oct3 >> 4) & 7) <= 4 && In(oct3 & 0x0F, {0, 1, 3, 4, 8, 9}) ? VALID : INVALID;
}

u8 cc24_06EvalCgPtyBcdNbr(u8* pp_Ie) {
  if (cc24_05EvalCdPtyBcdNbr(pp_Ie) != VALID) return INVALID;
  if ((pp_Ie[1] & 0x80) == 0 && pp_Ie[0] > 1 && ((pp_Ie[2] >> 5) & 3) > 2) return INVALID;
  return VALID;
}

u8 cc24_07EvalPtySubadd(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] == 0) return INVALID;
  const u8 type = (pp_Ie[1] >> 4) & 7;
  return type == 0 || type == 2 ? VALID : INVALID;
}

u8 cc24_08EvalRepeatInd(u8* pp_Ie) {
  if (pp_Ie == nullptr) return INVALID;
  const u8 v = pp_Ie[0] & 0x0F;
  return v == 1 || v == 3 ? VALID : INVALID;
}

u8 cc24_09EvalLowLayerComp(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] == 0) return INVALID;
  Octets o{pp_Ie};
  const u8 oct3 = o.Next();
  if (!In(oct3 & 0x1F, {0, 8, 9, 16, 17, 24})) return INVALID;
  if ((oct3 & 0x80) == 0) o.SkipGroup();  // 3a
  if (!o.More()) return VALID;
  const u8 oct4 = o.Next();
  // Transfer mode circuit (00) or packet (10); rate 0 (packet) or 64 kbit/s (10000).
  if (!In((oct4 >> 5) & 3, {0, 2}) || !In(oct4 & 0x1F, {0, 0x10})) return INVALID;
  while (o.More()) {
    const u8 id = (o.Peek() >> 5) & 3;  // layer identity of octets 5, 6, 7
    if (id == 0) return INVALID;
    o.SkipGroup();
  }
  return VALID;
}

u8 cc24_10EvalKeypadFacility(u8* pp_Ie) {
  if (pp_Ie == nullptr) return INVALID;
  const u8 c = pp_Ie[0] & 0x7F;
  return c == '#' || c == '*' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') ? VALID : INVALID;
}

u8 cc24_11EvalHighLayerComp(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] == 0) return INVALID;
  const u8 oct3 = pp_Ie[1];
  if (((oct3 >> 2) & 7) != 4 || (oct3 & 3) != 1) return INVALID;
  if (pp_Ie[0] < 2) return VALID;
  auto known = [](u8 v) { return In(v, {1, 4, 33, 36, 40, 49, 50, 53, 56, 65, 94, 95}); };
  const u8 ch = pp_Ie[2] & 0x7F;
  if (!known(ch)) return INVALID;
  if ((ch == 94 || ch == 95) && (pp_Ie[2] & 0x80) == 0 && pp_Ie[0] >= 3 && !known(pp_Ie[3] & 0x7F)) return INVALID;
  return VALID;
}

u8 cc24_12EvalNotifIndicat(u8* pp_Ie) {
  if (pp_Ie == nullptr) return INVALID;
  // Type 3 (value) or the value after a length octet.
  return (pp_Ie[0] & 0x7F) <= 2 ? VALID : INVALID;
}

u8 cc24_13EvalProgIndicat(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] < 2) return INVALID;
  const u8 oct3 = pp_Ie[1], oct4 = pp_Ie[2];
  v_cc_progr_indicat_oct3_ext = oct3 >> 7;
  v_cc_progr_indicat_oct3_cod_std = (oct3 >> 5) & 3;
  v_cc_progr_indicat_oct3_location = oct3 & 0x0F;
  v_cc_progr_indicat_oct4_ext = oct4 >> 7;
  if (!In(oct3 & 0x0F, {0, 1, 2, 4, 5, 10}) || ((oct3 >> 5) & 3) != 3 || (oct3 & 0x80) == 0 || (oct4 & 0x80) == 0)
    return INVALID;
  v_cc_progr_indicat_oct4_progr_descr = oct4 & 0x7F;
  v_cc_progr_indicat_IE_received = 1;
  return VALID;
}

u8 cc24_14EvalSignal(u8* pp_Ie) {
  if (pp_Ie == nullptr) return INVALID;
  const u8 v = pp_Ie[0];
  return v <= 8 || v == 63 || v == 79 ? VALID : INVALID;
}

u8 cc24_15EvalUserUser(u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] == 0) return INVALID;
  const u8 pd = pp_Ie[1];
  return In(pd, {0, 1, 2, 3, 4, 7, 8}) || (pd >= 16 && pd <= 63) || (pd >= 80 && pd <= 254) ? VALID : INVALID;
}

u8 cc24_62EvalCongestionLevel(u8* pp_Ie) {
  if (pp_Ie == nullptr) return INVALID;
  const u8 v = pp_Ie[0] & 0x0F;
  return v == 0 || v == 15 ? VALID : INVALID;
}
