// Rate adaptation RA0 of transparent data: characters of the user rate framed into the 20 ms
// blocks of the traffic channel, with the status octet and breaks, both ways.
#include <cstring>

#include "dsmpriv.h"

u32 v_dsm_DnDropped = 0;

namespace {
t_dsm_Ra0 s_dsm_Ra0;

u8 StatusOctet(const t_dsm_StatusParam& s) {
  return static_cast<u8>(((s.v_SA & 1) << 7) | ((s.v_SB & 1) << 6) | ((s.v_X & 1) << 5));
}

void ToUser(const u8* pp_Data, u16 vp_Len) {
  if (vp_Len == 0) return;
  const u16 n = dsm3_02WriteData(pp_Data, vp_Len, DSM_BUFFER_TYPE_DN);
  v_dsm_DnDropped += static_cast<u32>(vp_Len - n);  // the user did not keep up: counted, not written
}

void BreakBlock(t_dsm_Ra0& r, u8* pp_Tx, u8 vp_N) {
  pp_Tx[0] = 2;
  pp_Tx[1] = r.v_BreakControl;
  if (r.v_BreakBytes > vp_N) {
    pp_Tx[2] = vp_N;
    r.v_BreakBytes = static_cast<u8>(r.v_BreakBytes - vp_N);
  } else {
    pp_Tx[2] = r.v_BreakBytes;
    if (r.v_BreakBytes < vp_N) r.v_Remainder = 0;
    r.v_BreakBytes = 0;
  }
}
}  // namespace

bool dsm6_01RA0Open(const t_dsm_Service* pp_Service) {
  if (p_dsm == nullptr || pp_Service == nullptr) return false;
  u8 perBlock = 0;
  switch (pp_Service->v_UserRate) {
    case DSM_UR_300_BPS:
      perBlock = 6;
      break;
    case DSM_UR_1200_BPS:
      perBlock = 24;
      break;
    case DSM_UR_2400_BPS:
      perBlock = 48;
      break;
    case DSM_UR_4800_BPS:
      perBlock = 96;
      break;
    case DSM_UR_9600_BPS:
      perBlock = 192;
      break;
    default:
      return false;
  }
  t_dsm_Ra0& r = s_dsm_Ra0;
  r = t_dsm_Ra0{};
  r.v_NumBitsPerCharacter = static_cast<u8>((pp_Service->v_NDB == DSM_EIGHT_DATA_BITS ? 10 : 9) +
                                            (pp_Service->v_NSB == DSM_TWO_STOP_BITS ? 1 : 0) +
                                            (pp_Service->v_Parity != DSM_NO_PARITY ? 1 : 0));
  r.v_RefBytes = static_cast<u8>(perBlock / r.v_NumBitsPerCharacter + 1);
  r.v_RefBits = static_cast<u8>(perBlock % r.v_NumBitsPerCharacter);
  p_dsm->p_RA0 = &r;
  return true;
}

void dsm6_02RA0Close() {
  if (p_dsm != nullptr) p_dsm->p_RA0 = nullptr;
}

void dsm6_03Pause(bool vp_Pause) {
  if (p_dsm != nullptr && p_dsm->p_RA0 != nullptr) p_dsm->p_RA0->v_Pause = vp_Pause;
}

void dsm6_10UplinkBlock(u8* pp_Tx) {
  t_dsm_Ra0* pr = p_dsm->p_RA0;
  if (pr == nullptr || pr->v_Pause) return;
  t_dsm_Ra0& r = *pr;
  u8 n = 0;
  if (r.v_Remainder < r.v_RefBits) {
    n = r.v_RefBytes;
    r.v_Remainder = static_cast<u8>(r.v_Remainder + r.v_NumBitsPerCharacter - r.v_RefBits);
  } else {
    n = static_cast<u8>(r.v_RefBytes - 1);
    r.v_Remainder = static_cast<u8>(r.v_Remainder - r.v_RefBits);
  }
  if (r.v_BreakBytes == 0) {
    const t_dsm_StatusParam* st = dsm5_03RdFlow();
    const u8 status = StatusOctet(*st);
    if (st->v_BreakLen == 0) {
      pp_Tx[1] = status;
      const u16 got = dsm3_01ReadData(pp_Tx + 2, n, DSM_BUFFER_TYPE_UP);
      pp_Tx[0] = static_cast<u8>(1 + got);
      if (got < n) r.v_Remainder = 0;
      return;
    }
    r.v_BreakBytes = st->v_BreakLen;
    r.v_BreakControl = static_cast<u8>(status | 1);
  }
  BreakBlock(r, pp_Tx, n);
}

void dsm6_11DownlinkBlock(const u8* pp_Rx) {
  const u8 len = pp_Rx[0];
  if (len < 1 || len > 127) return;
  const u8 st = pp_Rx[1];
  t_dsm_StatusParam s{static_cast<u8>((st >> 7) & 1), static_cast<u8>((st >> 6) & 1), static_cast<u8>((st >> 5) & 1),
                      0};
  u8 pos = st & 0x1F;
  if (pos >= len) pos = 0;
  // What follows the status octet never reaches past the exchange area.
  const u16 room = DSM_AREA_SIZE - 2;
  const u16 body = static_cast<u16>(len - 1) < room ? static_cast<u16>(len - 1) : room;
  if (pos == 0 || pos > body) {
    dsm5_04WrFlow(&s);
    ToUser(pp_Rx + 2, body);
    return;
  }
  ToUser(pp_Rx + 2, static_cast<u16>(pos - 1));
  s.v_BreakLen = pp_Rx[2 + pos - 1];
  dsm5_04WrFlow(&s);
  ToUser(pp_Rx + 2 + pos, static_cast<u16>(body - pos));
}
