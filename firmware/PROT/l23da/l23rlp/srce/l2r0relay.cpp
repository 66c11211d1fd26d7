// The L2R relay (GSM 07.02, non-transparent asynchronous service): packs the data user's
// characters and V.24 status into the 25-octet fields of the send slots, and unpacks received
// fields into the data service manager's downlink buffer and the network's status.
//
// A field is a sequence of status octets (SA × 128 + SB × 64 + X × 32 + address): addresses 1-23
// announce that many data octets, 30 the rest of the field as data, 31 the end (fill follows),
// 29 a break, 0 no data.
#include <cstring>

#include "din3def.h"
#include "rlppriv.h"

namespace {

constexpr u8 k_AddrRest = 30, k_AddrEnd = 31, k_AddrBreak = 29, k_MaxData = 24, k_MoreFields = 5;

constexpr t_dsm_StatusParam k_NoneSent = {255, 255, 255, 255};
// The last status sent to the network; forgotten at each link set-up or reset.
t_dsm_StatusParam s_l2r_LastSent = k_NoneSent;

u8 StatusOctet(const t_dsm_StatusParam& s, u8 vp_Address) {
  return static_cast<u8>(((s.v_SA & 1) << 7) | ((s.v_SB & 1) << 6) | ((s.v_X & 1) << 5) | vp_Address);
}

void Build(u8* f, const u8* pp_Data, u8 n, const t_dsm_StatusParam& s) {
  std::memset(f, 0, RLP_INFO_SIZE);
  const u8 end = s.v_BreakLen != 0 ? k_AddrBreak : k_AddrEnd;
  if (n == k_MaxData) {
    f[0] = StatusOctet(s, k_AddrRest);
    std::memcpy(f + 1, pp_Data, n);
  } else if (n == 0) {
    f[0] = StatusOctet(s, end);
  } else {
    f[0] = StatusOctet(s, n);
    std::memcpy(f + 1, pp_Data, n);
    f[1 + n] = StatusOctet(s, end);
  }
}

bool Differs(const t_dsm_StatusParam& a, const t_dsm_StatusParam& b) {
  return a.v_SA != b.v_SA || a.v_SB != b.v_SB || a.v_X != b.v_X || a.v_BreakLen != b.v_BreakLen;
}

// Reads up to 24 octets and the status that goes with them (read again when the read stopped
// short: it may have reached a break).
u8 ReadField(u8* pp_Data, const t_dsm_StatusParam*& pp_Status) {
  u8 n = 0;
  if (pp_Status->v_BreakLen == 0) n = static_cast<u8>(dsm3_01ReadData(pp_Data, k_MaxData, DSM_BUFFER_TYPE_UP));
  if (n < k_MaxData && pp_Status->v_BreakLen == 0) {
    const t_dsm_StatusParam* again = dsm5_03RdFlow();
    if (again != nullptr) pp_Status = again;
  }
  return n;
}

void Fill(t_RlpContext& c, const u8* pp_Data, u8 n, const t_dsm_StatusParam& s) {
  Build(c.a_Snd[c.v_VD], pp_Data, n, s);
  c.a_SndFlag[c.v_VD] = RLP_SEND;
  c.v_VD = rlp_Next(c.v_VD);
  s_l2r_LastSent = s;
}

}  // namespace

void l2r0_01Up() {
  t_RlpContext* pc = vp_RlpVar;
  if (pc == nullptr) return;
  t_RlpContext& c = *pc;
  // The process and the frame steps change the slots and V(D): the whole step runs with the
  // interrupt held off (at most six fields of 24 octets).
  const t_RtkStatusWord w = mc_rtk_save_disable_int();
  // Fields are built in ABM only: the link variables reset at set-up would drop what was read
  // before (it stays in the uplink buffer instead).
  if (c.v_L2rPause || v_ActiveState != s_rlp_Abm || c.a_SndFlag[c.v_VD] != RLP_IDLE) {
    mc_rtk_restore_int(w);
    return;
  }
  const t_dsm_StatusParam* s = dsm5_03RdFlow();
  if (s == nullptr) {
    mc_rtk_restore_int(w);
    return;
  }
  u8 data[k_MaxData];
  u8 n = ReadField(data, s);
  bool full = n == k_MaxData;
  if (n > 0 || (!v_dsm_TestSimCard && Differs(*s, s_l2r_LastSent))) Fill(c, data, n, *s);
  for (u8 more = 0; full && more < k_MoreFields && c.a_SndFlag[c.v_VD] == RLP_IDLE; ++more) {
    s = dsm5_03RdFlow();
    if (s == nullptr) break;
    n = ReadField(data, s);
    full = n == k_MaxData;
    Fill(c, data, n, *s);
  }
  mc_rtk_restore_int(w);
}

void l2r0_04ForgetStatus() { s_l2r_LastSent = k_NoneSent; }

void l2r0_03Unpack(const u8* f) {
  t_dsm_StatusParam s{};
  bool took = false;
  u8 i = 0;
  for (;;) {
    if (i >= RLP_INFO_SIZE) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, RLP_ERR_L2R_RUNS_OUT + i);
      break;
    }
    const u8 addr = f[i] & 0x1F;
    if (addr >= 24 && addr <= 28) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, RLP_ERR_L2R_ADDRESS);
      break;
    }
    s = {static_cast<u8>(f[i] >> 7), static_cast<u8>((f[i] >> 6) & 1), static_cast<u8>((f[i] >> 5) & 1), 0};
    took = true;
    if (addr == k_AddrEnd) break;
    if (addr == k_AddrBreak) {
      s.v_BreakLen = 1;
      break;
    }
    if (addr == k_AddrRest) {
      dsm3_02WriteData(f + i + 1, static_cast<u16>(RLP_INFO_SIZE - 1 - i), DSM_BUFFER_TYPE_DN);
      break;
    }
    if (addr == 0) {
      ++i;
      continue;
    }
    // 1-23 data octets; a count running past the field takes what is there.
    const u8 room = static_cast<u8>(RLP_INFO_SIZE - 1 - i);
    dsm3_02WriteData(f + i + 1, addr < room ? addr : room, DSM_BUFFER_TYPE_DN);
    i = static_cast<u8>(i + 1 + addr);
  }
  if (took) dsm5_04WrFlow(&s);
}

void l2r0_02Down(t_RlpContext& c) {
  while (c.a_RvdFlag[c.v_VR] == RLP_RCVD) {
    l2r0_03Unpack(c.a_Rvd[c.v_VR]);
    c.a_RvdFlag[c.v_VR] = RLP_IDLE;
    c.v_VR = rlp_Next(c.v_VR);
  }
}
