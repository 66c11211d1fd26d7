// RR's service primitives towards MM and GMM (the RR_* family), the shared processing of
// MM's requests and the randomised PLMN lists.
#include <cstring>
#include <utility>

#include "l23lapdm.h"
#include "rrhdl.h"

T_rrm_PlmnList s_rrm_PlmnList = {};
T_rrm_PlmnList s_rrm_VisiblePlmnList = {};
T_plmn_selected s_rrm_HomePlmn = {};
T_imsi v_rrm_MsIdentity = {};
u8 v_rrm_GprsResumptionStatus = 255;
u8 v_rrm_RegistrationAccepted = 0;
u8 v_rrm_SyncIndType = 0;
u8 v_rrm_ActReqReceived = 0;
u8 v_rrm_OwnMsAccessControlClass[2] = {};
u8 v_rrm_EncryptKeyLength = 0;

namespace {
// Allocates an RR_* message of body length vp_Len to MM (or vp_Dest).
u8* rrm54_New(u16 vp_Len) {
  rrm50_01AllocMsgBuffer(vp_Len);
  return rrm_Body(p_rrm_OutFsmMsgPtr);
}
void rrm54_Send(u16 vp_Dest, u16 vp_Op) {
  v_rrm_DestProcess = vp_Dest;
  v_rrm_OpType = vp_Op;
  rrm51_04PutMessageBuffer();
}
// The body of the message in hand and its length.
u8* InBody(u16* pp_Len) {
  const u16 total = p_rrm_InFsmMsgPtr->s_MsgHeader.v_Length;
  *pp_Len = total > RRM_HEADER_LENGTH ? static_cast<u16>(total - RRM_HEADER_LENGTH) : 0;
  return rrm_Body(p_rrm_InFsmMsgPtr);
}
}  // namespace

void rrm54_02CreRrAbortInd(u8 vp_Cause) {
  rrm54_New(1)[0] = vp_Cause;
  rrm54_Send(RRM_DEST_MM, RR_ABORT_IND);
}

void rrm54_06CreRrEstCnf(u8 vp_Sapi) {
  rrm54_New(1)[0] = vp_Sapi;
  rrm54_Send(RRM_DEST_MM, RR_ESTABLISH_CNF);
}

void rrm54_07CreRrEstInd(u8 vp_Sapi, u8 vp_Cause) {
  u8* b = rrm54_New(2);
  b[0] = vp_Sapi;
  b[1] = vp_Cause;
  rrm54_Send(RRM_DEST_MM, RR_ESTABLISH_IND);
}

void rrm54_09CreRrGetPlmnRej() {
  rrm54_New(0);
  rrm54_Send(RRM_DEST_MM, RR_GET_PLMN_REJ);
}

void rrm54_10CreRrRelInd(u8 vp_Sapi, u8 vp_Reason) {
  u8* b = rrm54_New(3);
  b[0] = vp_Sapi;
  b[1] = vp_Reason;
  b[2] = v_rrm_GprsResumptionStatus;
  v_rrm_GprsResumptionStatus = 255;
  v_rrm_Abort = 2;
  rrm54_Send(RRM_DEST_MM, RR_RELEASE_IND);
}

void rrm54_11CreRrSyncInd(u8 vp_SyncId) {
  u8* b = rrm54_New(3);
  b[0] = vp_SyncId;
  b[1] = s_rrm_Assign.chan_desc.channel_type;
  b[2] = s_rrm_Assign.channel_mode;
  rrm54_Send(RRM_DEST_MM, RR_SYNC_IND);
}

void rrm54_24CreRrCiphInd() {
  // The CIPHERING MODE COMMAND in hand (a DL_DATA_IND: sapi, length, PD, type, cipher mode setting).
  u16 len = 0;
  const u8* b = InBody(&len);
  const bool start = len >= 5 && b[1] >= 3 && (b[4] & 0x01) != 0;
  rrm55_04SendCiphIndToMMI(start ? 1 : 2);
  rrm54_New(0);
  rrm54_Send(RRM_DEST_MM, RR_CIPH_IND);
}

void rrm54_26CreRrGetHplmnRej() {
  rrm54_New(0);
  rrm54_Send(RRM_DEST_MM, RR_GET_HPLMN_REJ);
}

void rrm54_29CreRrAbortCnf() {
  rrm54_New(0);
  rrm54_Send(RRM_DEST_MM, RR_ABORT_CNF);
}

void rrm54_31CrePacketPagingInd(u8 vp_IdentityType) {
  rrm54_New(1)[0] = vp_IdentityType == 4 ? 4 : 1;
  rrm54_Send(RRM_DEST_GMM, RR_PACKET_PAGING_IND);
}

bool rrm54_13DataForSapi3() {
  u16 len = 0;
  const u8* b = InBody(&len);
  return len >= 1 && b[0] == 3;
}

bool rrm54_16EstReqForSapi3() { return rrm54_13DataForSapi3(); }

bool rrm54_15EmergencyCall() {
  // SAPI 0, CM SERVICE REQUEST (0x24, N(SD) bit ignored), service type 2 (emergency call).
  u16 len = 0;
  const u8* b = InBody(&len);
  if (len < 6 || b[0] != 0 || b[2] < 3) return false;
  const u8* msg = b + 3;
  return (msg[0] & 0x0F) == 0x05 && (msg[1] & ~0x40) == 0x24 && (msg[2] & 0x0F) == 2;
}

void rrm54_14DallocEstMsg() {
  if (p_rrm_KeptEstabMessagePtr != nullptr) {
    RtkReleaseMemory(p_rrm_KeptEstabMessagePtr);
    p_rrm_KeptEstabMessagePtr = nullptr;
  }
}

void rrm54_20PreRrDataInd() {
  u16 len = 0;
  u8* b = InBody(&len);
  if (len >= 1 && b[0] != 0) b[0] = 3;
}

void rrm54_21PreRrEstInd() { rrm54_20PreRrDataInd(); }

void rrm54_22StoreRrData() {
  if (p_rrm_RrDataPtr != nullptr) RtkReleaseMemory(p_rrm_RrDataPtr);
  RtkLinkMemory(p_rrm_InFsmMsgPtr);
  p_rrm_RrDataPtr = p_rrm_InFsmMsgPtr;
}

bool rrm54_23SyncIndNeeded(u8 vp_Kind) {
  if (vp_Kind == 0) return v_rrm_SyncIndType == 1;
  if (vp_Kind == 2) return v_rrm_SyncIndType == 2;
  return false;
}

namespace {
// The order of a randomised list: out[i] is the source index placed at position i, -1 none.
void RandomOrder(T_rrm_PlmnList& l, bool vp_SkipWeak, s8 pp_Order[RRM_MAX_PLMNS]) {
  for (u8 i = 0; i < RRM_MAX_PLMNS; ++i) pp_Order[i] = -1;
  const u8 n_all = l.Number > RRM_MAX_PLMNS ? RRM_MAX_PLMNS : l.Number;
  // Strongest first: a bubble sort that moves every per-PLMN field.
  for (u8 pass = 0; n_all > 1 && pass < n_all - 1; ++pass) {
    for (u8 j = 0; j + 1 < n_all - pass; ++j) {
      if (l.Rxlevel[j] >= l.Rxlevel[j + 1]) continue;
      std::swap(l.Plmn[j], l.Plmn[j + 1]);
      std::swap(l.Rxlevel[j], l.Rxlevel[j + 1]);
      std::swap(l.arfcn[j], l.arfcn[j + 1]);
      std::swap(l.info[j], l.info[j + 1]);
      std::swap(l.lac[j], l.lac[j + 1]);
    }
  }
  // The high-quality PLMNs (-85 dBm and above) at random places among the first n.
  u8 n = 0;
  while (n < n_all && l.Rxlevel[n] >= 26) ++n;
  rrm54_33SeedRandomNumber(v_rrm_CampedCellArfcn, v_rrm_CampedCellRx);
  for (u8 i = 0; i < n; ++i) {
    u16 pos;
    do {
      pos = rrm54_30GenerateRandomNumber(static_cast<u32>(n - 1));
    } while (pp_Order[pos] != -1);
    pp_Order[pos] = static_cast<s8>(i);
  }
  // The others in order of level, each at its own place.
  for (u8 i = n; i < n_all; ++i) {
    if (vp_SkipWeak && l.Rxlevel[i] < 2) continue;
    pp_Order[i] = static_cast<s8>(i);
  }
}

// An empty list gets the camped cell's PLMN first when RR is camped.
void SeedEmptyList(T_rrm_PlmnList& l) {
  if (l.Number != 0) return;
  T_plmn_selected p;
  if (v_rrm_CampedStatus == RRM_NOT_CAMPED || !rrm_CampedCellPlmn(&p)) return;
  l.Plmn[0] = T_plmn_cellinfo_selected{{p.mcc[0], p.mcc[1]}, p.mnc, 1};
  l.Rxlevel[0] = v_rrm_CampedCellRx;
  l.arfcn[0] = v_rrm_CampedCellArfcn;
  l.Number = 1;
}
}  // namespace

void rrm54_27RandomPlmnList(T_plmn_cellinfo_selected* pp_Out) {
  SeedEmptyList(s_rrm_PlmnList);
  s8 order[RRM_MAX_PLMNS];
  RandomOrder(s_rrm_PlmnList, true, order);
  u8 last = 0;
  for (u8 i = 0; i < RRM_MAX_PLMNS; ++i) {
    pp_Out[i] = T_plmn_cellinfo_selected{};
    if (order[i] < 0) continue;
    pp_Out[i] = s_rrm_PlmnList.Plmn[order[i]];
    last = static_cast<u8>(i + 1);
  }
  if (last < RRM_MAX_PLMNS) pp_Out[last] = T_plmn_cellinfo_selected{};
}

void rrm54_32RandomPlmnList(T_plmn_cellinfo_selected_with_lac* pp_Out) {
  SeedEmptyList(s_rrm_VisiblePlmnList);
  s8 order[RRM_MAX_PLMNS];
  RandomOrder(s_rrm_VisiblePlmnList, false, order);
  for (u8 i = 0; i < RRM_MAX_PLMNS; ++i) {
    pp_Out[i] = T_plmn_cellinfo_selected_with_lac{};
    if (order[i] < 0) continue;
    const u8 k = static_cast<u8>(order[i]);
    const T_plmn_cellinfo_selected& p = s_rrm_VisiblePlmnList.Plmn[k];
    pp_Out[i] = T_plmn_cellinfo_selected_with_lac{
        {p.mcc[0], p.mcc[1]},
        p.mnc,
        s_rrm_VisiblePlmnList.info[k],
        {static_cast<u8>(s_rrm_VisiblePlmnList.lac[k] >> 8), static_cast<u8>(s_rrm_VisiblePlmnList.lac[k])}};
  }
}

void rrm54_08CreRrGetPlmnCnf() {
  u8* b = rrm54_New(sizeof(T_rr_get_plmn_cnf));
  std::memset(b, 0, sizeof(T_rr_get_plmn_cnf));
  auto* cnf = reinterpret_cast<T_rr_get_plmn_cnf*>(b);
  rrm54_32RandomPlmnList(cnf->possible_plmn);
  rrm54_Send(RRM_DEST_MM_HEAD, RR_GET_PLMN_CNF);
}

u8 rrm54_18NewPlmn() {
  u16 len = 0;
  const u8* b = InBody(&len);
  T_rr_act_req req;
  std::memset(&req, 0, sizeof req);
  std::memcpy(&req, b, len < sizeof req ? len : sizeof req);
  // 1. The IMSI and the home PLMN derived from it (the length is clipped to the record).
  v_rrm_MsIdentity = req.imsi;
  if (v_rrm_MsIdentity.length > sizeof v_rrm_MsIdentity.imsi_con) {
    v_rrm_MsIdentity.length = sizeof v_rrm_MsIdentity.imsi_con;
  }
  guf5_5StHomePlmn(&v_rrm_MsIdentity.length, &s_rrm_HomePlmn);
  // 2. A new PLMN unless both are the home PLMN or they match (a two-digit MNC's filler F accepted).
  const T_plmn_selected requested{{req.sel_plmn[0], req.sel_plmn[1]}, req.sel_plmn[2]};
  const auto same = [](const T_plmn_selected& a, const T_plmn_selected& b2) {
    return std::memcmp(&a, &b2, sizeof a) == 0;
  };
  u8 result = 0;
  if (!(same(s_rrm_SelectedPlmn, s_rrm_HomePlmn) && same(requested, s_rrm_HomePlmn))) {
    const bool equal = s_rrm_SelectedPlmn.mcc[0] == requested.mcc[0] &&
                       (s_rrm_SelectedPlmn.mcc[1] == requested.mcc[1] ||
                        static_cast<u8>(s_rrm_SelectedPlmn.mcc[1] | 0xF0) == requested.mcc[1]) &&
                       s_rrm_SelectedPlmn.mnc == requested.mnc;
    if (!equal) {
      s_rrm_SelectedPlmn = requested;
      v_rrm_LastIdleCampedArfcn = RRM_NO_ARFCN;
      v_rrm_RegistrationAccepted = 0;
      result = 1;
    }
  }
  // 3. The request's own values.
  v_rrm_ActReqReceived = 1;
  v_rrm_OwnMsAccessControlClass[0] = req.ms_access_control_class[0];
  v_rrm_OwnMsAccessControlClass[1] = req.ms_access_control_class[1];
  v_rrm_SimAdOpMode = rrm54_19NoPlmnReq() ? 255 : req.sim_ad_op_mode;
  // 4. The SIM's BCCH list becomes the idle BA list, unless the PLMN stays and RR is camped.
  const bool camped = v_rrm_CampedStatus == RRM_CAMPED_NORMAL || v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 ||
                      v_rrm_CampedStatus == RRM_CAMPED_PACKET_52;
  if (result == 1 || !camped) rrm54_SimBaListToIdleBaList(req.neighbor_cell);
  // 5. No cipher key until MM gives one.
  v_rrm_EncryptKeyLength = 0;
  return result;
}
