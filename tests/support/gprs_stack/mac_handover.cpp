// The gprs_stack program's stand-in of the MAC's direct hand-over functions (the program runs its
// own MAC, gprs_radio.h, until the MAC has its TBF procedures): they keep a copy of what they were
// given and post their RAA_* message to the MAC with an empty body (no decoding here).
#include <cstring>

#include "gprs_standins.h"
#include "rtkconf.h"

t_mac_LastHandOver s_mac_LastHandOver = {};

namespace {
// Copies a raw block (23 octets) or clears it; true when it was given.
bool Keep(u8* pp_Dst, const u8* pp_Src) {
  if (pp_Src == nullptr) {
    std::memset(pp_Dst, 0, 23);
    return false;
  }
  std::memcpy(pp_Dst, pp_Src, 23);
  return true;
}
u16 Post(u16 vp_Op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  if (m == nullptr) return 1;
  return Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MAC), Rtk_Identity(0, PROCESS_MAC), vp_Op, m);
}
}  // namespace

u16 mac06_00RamStartMacProcedureRsp(const t_mac_PrachCtrlParam* sp_PrachCtrlParam, const u8* pp_PacketSysInfo1,
                                    const u8* const pp_PacketSysInfo2[8], const u8* pp_PacketSysInfo3,
                                    const u8* pp_PacketSysInfo13, const u8* pp_SysInfo13, const u8* ap_CellChannelDesc,
                                    u8 vp_Pmax, const u8* pp_ImmediateAssignment1, const u8* pp_ImmediateAssignment2,
                                    const u8* pp_PdchAssignment, u8 vp_MacProcedureType, u8 vp_RetryBit,
                                    u8 vp_NextMacProcResult, const u8* ap_TlliArray) {
  t_mac_LastHandOver& h = s_mac_LastHandOver;
  ++h.v_Calls[0];
  if (sp_PrachCtrlParam != nullptr) h.s_Prach = *sp_PrachCtrlParam;
  u8 present = 0;
  if (Keep(h.a_Psi1, pp_PacketSysInfo1)) present |= 0x01;
  if (Keep(h.a_Psi3, pp_PacketSysInfo3)) present |= 0x02;
  if (Keep(h.a_Psi13, pp_PacketSysInfo13)) present |= 0x04;
  if (Keep(h.a_Si13, pp_SysInfo13)) present |= 0x08;
  if (Keep(h.a_Ia1, pp_ImmediateAssignment1)) present |= 0x10;
  if (Keep(h.a_Ia2, pp_ImmediateAssignment2)) present |= 0x20;
  std::memset(h.a_Pdch, 0, sizeof h.a_Pdch);
  if (pp_PdchAssignment != nullptr) {
    // Length octet, then the message: never more than the block holds.
    const u8 n = static_cast<u8>(pp_PdchAssignment[0] < 22 ? pp_PdchAssignment[0] + 1 : 23);
    std::memcpy(h.a_Pdch, pp_PdchAssignment, n);
    present |= 0x40;
  }
  if (ap_CellChannelDesc != nullptr) {
    std::memcpy(h.a_CellChannelDesc, ap_CellChannelDesc, 16);
    present |= 0x80;
  }
  h.v_Present = present;
  h.v_Psi2Present = 0;
  for (u8 i = 0; i < 8; ++i) {
    if (Keep(h.a_Psi2[i], pp_PacketSysInfo2 != nullptr ? pp_PacketSysInfo2[i] : nullptr))
      h.v_Psi2Present = static_cast<u8>(h.v_Psi2Present | (1u << i));
  }
  h.v_Pmax = vp_Pmax;
  h.v_MacProcedureType = vp_MacProcedureType;
  h.v_RetryBit = vp_RetryBit;
  h.v_NextMacProcResult = vp_NextMacProcResult;
  if (ap_TlliArray != nullptr) std::memcpy(h.a_Tlli, ap_TlliArray, 4);
  return Post(RAA_START_MAC_PROCEDURE_RSP);
}

void mac06_01RamUpdatePersistenceLevelReq(const u8* pp_OldLevels, const u8* pp_NewLevels) {
  t_mac_LastHandOver& h = s_mac_LastHandOver;
  ++h.v_Calls[1];
  if (pp_OldLevels != nullptr) std::memcpy(h.a_OldLevels, pp_OldLevels, 4);
  if (pp_NewLevels != nullptr) std::memcpy(h.a_NewLevels, pp_NewLevels, 4);
}

void mac06_02RamUpdatePsi13Req(const u8* pp_Psi13) {
  ++s_mac_LastHandOver.v_Calls[2];
  Keep(s_mac_LastHandOver.a_Psi13, pp_Psi13);
  Post(RAA_UPDATE_PSI13_REQ);
}

void mac06_03RamUpdatePsi1Req(const u8* pp_OldPersistenceLevels, const u8* pp_Psi1) {
  t_mac_LastHandOver& h = s_mac_LastHandOver;
  ++h.v_Calls[3];
  if (pp_OldPersistenceLevels != nullptr) std::memcpy(h.a_OldLevels, pp_OldPersistenceLevels, 4);
  Keep(h.a_Psi1, pp_Psi1);
  Post(RAA_UPDATE_PSI1_REQ);
}

void mac06_04RamUpdatePsi2Req(const u8* const pp_Psi2[8]) {
  t_mac_LastHandOver& h = s_mac_LastHandOver;
  ++h.v_Calls[4];
  h.v_Psi2Present = 0;
  for (u8 i = 0; i < 8; ++i) {
    if (Keep(h.a_Psi2[i], pp_Psi2 != nullptr ? pp_Psi2[i] : nullptr))
      h.v_Psi2Present = static_cast<u8>(h.v_Psi2Present | (1u << i));
  }
  Post(RAA_UPDATE_PSI2_REQ);
}

void mac06_05RamUpdatePsi3Req(const u8* pp_Psi3) {
  ++s_mac_LastHandOver.v_Calls[5];
  Keep(s_mac_LastHandOver.a_Psi3, pp_Psi3);
  Post(RAA_UPDATE_PSI3_REQ);
}
