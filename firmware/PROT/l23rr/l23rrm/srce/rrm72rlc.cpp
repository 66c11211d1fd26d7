// RR's requests to the RLC: the TLLI for the uplink (process 6), the identities, control-ack
// coding and DRX period for the downlink filters (process 7), the retry bit.
#include <algorithm>
#include <cstring>

#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {
constexpr u16 kRlcUp = 6, kRlcDw = 7;
}  // namespace

void rrm72_01CreUpUpdateConfigReq() {
  rrm50_01AllocMsgBuffer(sizeof(t_rlu_RlmUpUpdateConfigReq));
  auto* b = reinterpret_cast<t_rlu_RlmUpUpdateConfigReq*>(rrm_Body(p_rrm_OutFsmMsgPtr));
  std::memcpy(b->a_Tlli, s_rrm_TmsiData.tlli, 4);
  v_rrm_DestProcess = kRlcUp;
  v_rrm_OpType = RLM_UP_UPDATE_CONFIG_REQ;
  rrm51_04PutMessageBuffer();
}

u16 rrm72_DrxPeriod() {
  const u32 s = std::min<u32>(rrm80_15SplitPgCycle(RRM_OWN_SPLIT_PG_CYCLE_CODE), 32);
  if (v_rrm_CampedStatus == RRM_CAMPED_PACKET_52) return static_cast<u16>(3328 / s);
  if (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 && v_rrm_SpgcCcchSup != 0) return static_cast<u16>(3264 / s);
  return static_cast<u16>(51 * (v_rrm_BaPaMfrms & 0x07) + 102);
}

void rrm72_02CreDwUpdateConfigReq() {
  rrm50_01AllocMsgBuffer(sizeof(t_rld_RlmDwUpdateConfigReq));
  auto* b = reinterpret_cast<t_rld_RlmDwUpdateConfigReq*>(rrm_Body(p_rrm_OutFsmMsgPtr));
  const T_rrm_TmsiData& t = s_rrm_TmsiData;
  std::memcpy(b->a_Tlli, t.tlli, 4);
  std::memcpy(b->a_Ptmsi, t.ptmsi, 4);
  if (t.tmsi_valid) {
    std::memcpy(b->a_Tmsi, t.tmsi, 4);
  } else {
    std::memset(b->a_Tmsi, 0xFF, 4);
  }
  // The IMSI as a mobile identity: its length octet, then that many octets (at most eight).
  const u8 n = std::min<u8>(v_rrm_MsIdentity.length, 8);
  b->a_Imsi[0] = n;
  std::memcpy(b->a_Imsi + 1, v_rrm_MsIdentity.imsi_con, n);
  b->v_BsCvMax = v_rrm_BsCvMax;
  b->v_CtrlAck = static_cast<u8>((v_rrm_ControlAckType == 0 ? 0x10 : 0) | (v_rrm_AccessBurstType != 0 ? 0x01 : 0));
  b->v_DrxMode = v_rrm_NonDrxFlags != 0 ? 1 : 0;
  b->v_DrxPeriod = rrm72_DrxPeriod();
  v_rrm_DestProcess = kRlcDw;
  v_rrm_OpType = RLM_DW_UPDATE_CONFIG_REQ;
  rrm51_04PutMessageBuffer();
}

void rrm72_03CreDwUpdateRetryBit() {
  if (v_rrm_RetryBit > 1) {
    // Never a request with the field left unset: reported, not sent.
    rrm_Report(RRM_ERR_RETRY_BIT | v_rrm_RetryBit);
    return;
  }
  rrm50_01AllocMsgBuffer(sizeof(t_rld_RlmUpdateRetryBit));
  auto* b = reinterpret_cast<t_rld_RlmUpdateRetryBit*>(rrm_Body(p_rrm_OutFsmMsgPtr));
  b->v_RetryBit = v_rrm_RetryBit;
  v_rrm_DestProcess = kRlcDw;
  v_rrm_OpType = RLM_UPDATE_RETRY_BIT_REQ;
  rrm51_04PutMessageBuffer();
}
