// SNDCP's XID parameters (3GPP TS 44.065 6.8): the answer to a block the network proposes and
// the check of the network's confirmation. The handset proposes no compression and accepts
// none: every compression entity offered is answered as rejected.
#include "sn_int.h"

namespace {

constexpr u8 kVersion = 0, kData = 1, kProtocol = 2;

// Walks the entity fields of a compression parameter (type, value of vp_Lgth octets); calls
// f(entity, new, algorithm, field length, field octets) for each; false when a field runs past
// the value or has a length outside the allowed range.
template <typename F>
bool Entities(u8 vp_Type, const u8* pp_Val, u8 vp_Lgth, F f) {
  u16 j = 0;
  while (j < vp_Lgth) {
    const u8 e = pp_Val[j];
    const bool isNew = (e & 0x80) != 0;
    const u16 head = isNew ? 3 : 2;
    if (j + head > vp_Lgth) return false;
    const u8 alg = isNew ? static_cast<u8>(pp_Val[j + 1] & 0x1F) : 0;
    const u8 len = pp_Val[j + head - 1];
    const u8 lo = isNew ? 1 : 0;
    const u8 hi = vp_Type == kData ? (isNew ? 7 : 6) : (isNew ? 4 : 3);
    if (len < lo || len > hi || j + head + len > vp_Lgth) return false;
    if (!f(static_cast<u8>(e & 0x1F), isNew, alg, len, pp_Val + j + head)) return false;
    j = static_cast<u16>(j + head + len);
  }
  return true;
}

}  // namespace

u8 sn5_14ProcessXidInd(const u8* pp_Block, u8 vp_Lgth, u8* pp_Out, u8 vp_Room) {
  u16 out = 0;
  u16 i = 0;
  auto put = [&](u8 v) {
    if (out < vp_Room) pp_Out[out] = v;
    ++out;
  };
  while (i + 2 <= vp_Lgth) {
    const u8 type = pp_Block[i], len = pp_Block[i + 1];
    if (i + 2 + len > vp_Lgth) return 255;  // runs past the block
    const u8* val = pp_Block + i + 2;
    if (type == kVersion) {
      if (len > 1) return 255;
      put(kVersion);
      put(1);
      put(0);
    } else if (type == kData || type == kProtocol) {
      const bool ok = Entities(type, val, len, [&](u8 e, bool, u8, u8, const u8*) {
        put(type);
        put(4);
        put(e);
        put(2);
        put(0);
        put(0);
        return true;
      });
      if (!ok) return 255;
    }
    i = static_cast<u16>(i + 2 + len);
  }
  if (i != vp_Lgth) return 255;  // a parameter header cut short
  return out <= vp_Room && out < 255 ? static_cast<u8>(out) : 255;
}

bool sn5_37CheckXidCnf(const u8* pp_Block, u8 vp_Lgth) {
  if (vp_Lgth == 255 || vp_Lgth == 0) return true;
  u16 i = 0;
  while (i + 2 <= vp_Lgth) {
    const u8 type = pp_Block[i], len = pp_Block[i + 1];
    if (i + 2 + len > vp_Lgth) return false;
    const u8* val = pp_Block + i + 2;
    if (type == kVersion) {
      if (len != 1 || val[0] != 0) return false;
    } else if (type == kData || type == kProtocol) {
      // The handset proposed no entity: only entities that name no NSAPI (rejections) fit.
      const bool ok = Entities(type, val, len, [](u8, bool vp_New, u8 vp_Alg, u8 vp_Len, const u8* pp_F) {
        if (vp_New && vp_Alg != 0) return false;
        const u8 at = vp_New ? 1 : 0;
        if (vp_Len < at + 2) return vp_Len == at || vp_Len == 0;
        const u16 nsapis = static_cast<u16>(pp_F[at] << 8 | pp_F[at + 1]);
        return nsapis == 0;
      });
      if (!ok) return false;
    } else {
      return false;
    }
    i = static_cast<u16>(i + 2 + len);
  }
  return i == vp_Lgth;
}
