// The gprs_stack program's stand-ins of the MAC, the RLC, LLC and the GPRS context supervisor
// (gprs_standins.h). The MAC's direct hand-over functions keep what they were given and post
// their RAA_* message to the MAC (whose process gives it to the stand-in MAC of gprs_radio.h);
// the supervisor keeps the NSAPI pool and the minimum-QoS check that session management calls.
#include "gprs_standins.h"

#include <cstring>

#include "l23llc.h"
#include "l23mac.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "plh.h"
#include "rtkconf.h"
#include "spvgprsi.h"

namespace {

u8 Running() {
  t_ProcessIdentityFields id;
  Rtk05_12GetCurrentProcessIdentity(&id);
  return id.v_ProcessName;
}

t_RtkState Take(t_RtkObject* pp_Obj) {
  gprs_stack::Take(Running(), pp_Obj);
  return plh_Consume(pp_Obj);
}

}  // namespace

// ---- Processes ---------------------------------------------------------------------------------
extern const t_OperationDescriptor s_mac_WaitingInfos[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void mac00_00Init() { plh_CreateInstance(PROCESS_MAC); }
extern const t_OperationDescriptor s_rlu_UplinkIdle[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void rlu00_00Init() { plh_CreateInstance(PROCESS_RLU); }
extern const t_OperationDescriptor s_rld_Idle[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void rld1_24InitRLCDown() { plh_CreateInstance(PROCESS_RLD); }
extern const t_OperationDescriptor s_ll_TLLIUnassigned[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void ll00_01InitProcess() { plh_CreateInstance(PROCESS_LL); }
extern const t_OperationDescriptor s_llm_TLLIUnassigned[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void llm00_01InitProcess() {
  plh_CreateInstance(PROCESS_LLM);
  gprs_stack::Start();
}
extern const t_OperationDescriptor a_spg_Init[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void spg0_01InitInstance() { plh_CreateInstance(PROCESS_SPG); }

// ---- The MAC's direct hand-over functions --------------------------------------------------------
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
// The eight PSI2 blocks given (or none): the presence bits.
void KeepPsi2(const u8* const pp_Psi2[8]) {
  t_mac_LastHandOver& h = s_mac_LastHandOver;
  h.v_Psi2Present = 0;
  for (u8 i = 0; i < 8; ++i) {
    if (Keep(h.a_Psi2[i], pp_Psi2 != nullptr ? pp_Psi2[i] : nullptr))
      h.v_Psi2Present = static_cast<u8>(h.v_Psi2Present | (1u << i));
  }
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
  KeepPsi2(pp_PacketSysInfo2);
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
  ++s_mac_LastHandOver.v_Calls[4];
  KeepPsi2(pp_Psi2);
  Post(RAA_UPDATE_PSI2_REQ);
}

void mac06_05RamUpdatePsi3Req(const u8* pp_Psi3) {
  ++s_mac_LastHandOver.v_Calls[5];
  Keep(s_mac_LastHandOver.a_Psi3, pp_Psi3);
  Post(RAA_UPDATE_PSI3_REQ);
}

// ---- The GPRS context supervisor's NSAPI pool and minimum QoS ----------------------------------
u8 a_spg_NsapiInUse[16];
t_Qos a_spg_MinQos[16];
u8 v_spg_NbActiveContexts;

void spg1_070AllocateNsapi(u8* pp_Nsapi) {
  if (v_spg_NbActiveContexts >= 7) {
    *pp_Nsapi = 255;
    return;
  }
  for (u8 n = 5; n <= 15; ++n)
    if (a_spg_NsapiInUse[n] == 0) {
      a_spg_NsapiInUse[n] = 1;
      ++v_spg_NbActiveContexts;
      *pp_Nsapi = n;
      return;
    }
  *pp_Nsapi = 0;
}

bool spg1_120CheckQos(const t_Qos* pp_Qos, u8 vp_Nsapi) {
  if (vp_Nsapi < 5 || vp_Nsapi > 15) return false;
  const t_Qos& m = a_spg_MinQos[vp_Nsapi];
  // A class of 0 on either side is no constraint; a lower class number is the better service.
  auto notWorse = [](u8 vp_Got, u8 vp_Min) { return vp_Got == 0 || vp_Min == 0 || vp_Got <= vp_Min; };
  if (!notWorse(pp_Qos->v_DelayClass, m.v_DelayClass)) return false;
  if (!notWorse(pp_Qos->v_ReliabilityClass, m.v_ReliabilityClass)) return false;
  if (!notWorse(pp_Qos->v_PrecedenceClass, m.v_PrecedenceClass)) return false;
  if (pp_Qos->v_PeakThroughput != 0 && m.v_PeakThroughput != 0 && pp_Qos->v_PeakThroughput < m.v_PeakThroughput)
    return false;
  if (pp_Qos->v_MeanThroughput == 31 && m.v_MeanThroughput != 31 && m.v_MeanThroughput != 0) return false;
  return true;
}
