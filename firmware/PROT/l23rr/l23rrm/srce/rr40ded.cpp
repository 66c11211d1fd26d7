// RR in dedicated mode once the SAPI 0 link stands: MM's messages relayed both ways, the
// network's RR messages answered (ciphering, channel mode modify, frequency redefinition,
// classmark enquiry, status) or turned into a channel change, the measurement report of
// each SACCH period, SAPI 3, the normal release (T3110) and the link failure with the call
// re-establishment. Every end of a connection gives MM exactly one indication.
#include <cstddef>
#include <cstring>

#include "dsp.h"
#include "l1a_prim.h"
#include "l23lapdm.h"
#include "l23lint.h"
#include "rr40ded.h"
#include "rrhdl.h"
#include "rrm45nmi.h"
#include "rrm56msg.h"
#include "rrm63ctx.h"
#include "rrm_celldb.h"
#include "rrml1.h"

u8 v_rrm_NoSysInfoReqToL1 = 0;

namespace {
constexpr u8 kPdMm = 0x05;
constexpr u8 kMmLuAccept = 0x02, kMmLuReject = 0x04;
constexpr u8 kReleaseNormal = 0, kReleaseLocal = 1;
constexpr u8 kMaxReestabCandidates = 6;
constexpr u8 kReestabBadBlocks = 4;  // lost BCCH blocks after which a candidate is given up

u8 v_rr40_ReestabTried = 0;      // candidates tried in this re-establishment
u8 v_rr40_ReestabBadBlocks = 0;  // lost blocks of the candidate in hand
u16 v_rr40_ReestabArfcn = RRM_NO_ARFCN;

// The SAPI octet of the message in hand (LAPDm's indications, MM's requests).
u8 SapiInHand() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) < 1) return 0xFF;
  return rrm_Body(const_cast<T_FsmMsg*>(in))[0] == 0 ? 0 : 3;
}

void DropSapi3Data() {
  if (p_rrm_RrDataPtr != nullptr) {
    RtkReleaseMemory(p_rrm_RrDataPtr);
    p_rrm_RrDataPtr = nullptr;
  }
}

// MM's RR_DATA_REQ in hand to LAPDm (SAPI 0 numbered with N(SD), SAPI 3 as it is).
void RelayDataReq() {
  const u16 instance = rrm53_12PreDlDataReq();
  rrm51_05PutReceivedMessage(static_cast<u16>(RRM_DEST_LAPDM_SAPI0 | instance), DL_DATA_REQ);
}

// MM's RR_ESTABLISH_REQ in hand (sapi, call type, length, message) as a DL_DATA_REQ on SAPI 0.
void RelayEstablishReqAsData() {
  rrm53_12PreDlDataReq();
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  const u16 body = rrm_BodyLength(in);
  if (body < 3) {
    rrm_Report(RRM_ERR_DED_UNEXPECTED + RR_ESTABLISH_REQ);
    return;
  }
  const u8* k = rrm_Body(const_cast<T_FsmMsg*>(in));
  u8 len = k[2];
  if (3u + len > body) len = static_cast<u8>(body - 3);
  if (len > sizeof(T_l3_message::msg)) len = sizeof(T_l3_message::msg);
  rrm50_01AllocMsgBuffer(static_cast<u16>(2 + len));
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = len;
  if (len != 0) std::memcpy(b + 2, k + 3, len);
  v_rrm_DestProcess = RRM_DEST_LAPDM_SAPI0;
  v_rrm_OpType = DL_DATA_REQ;
  rrm51_04PutMessageBuffer();
}

// SAPI 3 wanted while only SAPI 0 stands: MM's message kept, LAPDm asked for SAPI 3.
t_RtkState StartSapi3() {
  rrm54_22StoreRrData();
  rrm53_01CreDlEstablishReq(1);
  return s_rrm_Wl3;
}

// The mobility-management message passing to MM: registration accepted or rejected.
void NoteRegistration(const u8* pp_M, u8 vp_Len) {
  if (vp_Len < 2 || (pp_M[0] & 0x0F) != kPdMm) return;
  const u8 type = pp_M[1] & 0x3F;
  if (type == kMmLuAccept) {
    v_rrm_RegistrationAccepted = 1;
    // The camped cell's neighbour description (SYSTEM INFORMATION 2 octets 3-18) and carrier
    // are the list the next activation starts from.
    std::memcpy(s_rrm_SaveBaList.ba, &a_rrm_CampedSysinfo[RRM_ROW_SI2][3], sizeof s_rrm_SaveBaList.ba);
    s_rrm_SaveBaList.camped_arfcn = rrm_CampedCellArfcn();
    rrm54_SaveIdleBaCarriers();
  } else if (type == kMmLuReject) {
    v_rrm_RegistrationAccepted = 0;
  }
}

// A downlink message that is not RR's: a test-loop command to layer 1, else MM's.
void NonRrMessage() {
  if (rrm56_38TestMessage()) {
    rrm52_21CreTestModeReq();
    return;
  }
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr) {
    rrm_Report(RRM_ERR_DED_UNEXPECTED + DL_DATA_IND);
    return;
  }
  NoteRegistration(m, len);
  rrm54_20PreRrDataInd();
  rrm51_05PutReceivedMessage(RRM_DEST_MM, RR_DATA_IND);
}

// GPRS resumption (GSM 04.08 10.5.2.14c, IEI 0xC-) of the CHANNEL RELEASE in hand.
void TakeResumption() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr) return;
  for (u8 p = 3; p < len;) {
    const u8 iei = m[p];
    if ((iei & 0xF0) == 0xC0) {
      v_rrm_GprsResumptionStatus = iei & 0x01;
      return;
    }
    if (iei & 0x80) {
      ++p;  // another type 1 or 2 element
    } else {
      if (p + 1 >= len) return;
      p = static_cast<u8>(p + 2 + m[p + 1] < 256 ? p + 2 + m[p + 1] : len);
    }
  }
}

// CHANNEL RELEASE in Es0 (SAPI 0 only) or Es3 / Wl3 (SAPI 3 ends locally first).
t_RtkState ChannelRelease(bool vp_Sapi3, bool vp_Correct) {
  rrm51_09StartTimer(T3110);
  if (vp_Correct) TakeResumption();
  if (vp_Sapi3) {
    DropSapi3Data();
    rrm53_03CreDlReleaseReq(kReleaseLocal, 1);
  }
  rrm53_03CreDlReleaseReq(kReleaseNormal, 0);
  return vp_Sapi3 ? s_rrm_Nrt : s_rrm_Nro;
}

// The RR CELL CHANGE ORDER in hand kept: the target cell (GSM 04.08 9.1.21a) when allowed.
bool KeepCellChangeOrder() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr || len < 5) return false;
  u16 arfcn = static_cast<u16>((m[2] & 0x03) << 8 | m[3]);
  rrm51_33SetPCS1900Bit(&arfcn);
  if (!rrm56_61ArfcnIsAllowed(arfcn)) {
    v_rrm_RrCause = RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
    return false;
  }
  s_rrm_RrCellChangeOrder.arfcn = arfcn;
  s_rrm_RrCellChangeOrder.ncMode = m[4] & 0x03;
  s_rrm_RrCellChangeOrder.returnToOldCell = 0;
  return true;
}

// The channel changes ordered by the network: the command is kept and the link suspended.
t_RtkState StartChange(t_RtkState vp_Next, bool vp_Sapi3) {
  if (vp_Sapi3) {
    DropSapi3Data();
    rrm53_03CreDlReleaseReq(kReleaseLocal, 1);
  }
  v_rrm_L1OnNewChannel = 0;
  rrm53_05CreDlSuspendReq();
  return vp_Next;
}

void RestoreOldAssignment() {
  s_rrm_Assign = s_rrm_AssignBackup;
  s_rrm_CellChannelDesc = s_rrm_CellChannelDescBackup;
}

t_RtkState CorrectRrMessage(u8 vp_Type, bool vp_Es3) {
  switch (vp_Type) {
    case RRM_MT_FREQUENCY_REDEFINITION:
      rrm56_34SaveFreqRedefMessage();
      rrm52_14CreModeAllocReq(0);
      rr40_StatusIfAsked();
      return nullptr;
    case RRM_MT_ASSIGNMENT_COMMAND:
      rrm56_32SaveAssCmdMessage();
      if (!rrm56_12ChannelInfoComplete()) {
        rrm56_19CreAssignFailure();
        RestoreOldAssignment();
        rr40_StatusIfAsked();
        return nullptr;
      }
      return StartChange(s_rrm_Ass, vp_Es3);
    case RRM_MT_HANDOVER_COMMAND:
      rrm56_35SaveHandoverCmdMessage();
      if (!rrm56_12ChannelInfoComplete()) {
        rrm56_22CreHandoverFailure();
        RestoreOldAssignment();
        rr40_StatusIfAsked();
        return nullptr;
      }
      if (!vp_Es3) v_dsp_hando_inprogress = 1;
      return StartChange(rrm56_37SyncHandover() ? s_rrm_Syn : s_rrm_Asy, vp_Es3);
    case RRM_MT_PDCH_ASSIGNMENT:
      // A packet channel on this connection needs MAC's assignment procedures; until they are
      // carried, the network is told the message type is not implemented.
      if (vp_Es3) {
        rr40_Unexpected();
        rrm56_25CreRrStatus(98);
        return nullptr;
      }
      rrm_Report(RRM_ERR_DED_PDCH);
      rrm56_25CreRrStatus(97);
      return nullptr;
    case RRM_MT_CELL_CHANGE_ORDER:
      if (vp_Es3) {
        rr40_Unexpected();
        rrm56_25CreRrStatus(98);
        return nullptr;
      }
      if (!KeepCellChangeOrder()) {
        rrm56_22CreHandoverFailure();
        return nullptr;
      }
      v_dsp_hando_inprogress = 1;
      s_rrm_RrCellChangeOrder.active = 1;
      rrm51_09StartTimer(T3134);
      return StartChange(s_rrm_Syn, false);
    case RRM_MT_CIPHERING_MODE_COMMAND:
      rrm52_06CreCipheringReq();
      rrm56_21CreCipherModeComplete();
      rrm54_24CreRrCiphInd();
      rr40_StatusIfAsked();
      return nullptr;
    case RRM_MT_CHANNEL_RELEASE:
      return ChannelRelease(vp_Es3, true);
    case RRM_MT_CHANNEL_MODE_MODIFY:
      rrm56_33SaveChnModeModifyMessage();
      rrm52_16CreModeChannelReq();
      rrm56_20CreChannelModeModifyAck(1);
      rrm54_11CreRrSyncInd(2);
      rr40_StatusIfAsked();
      return nullptr;
    case RRM_MT_CLASSMARK_ENQUIRY:
      rrm56_52CreClassmarkChangeMessage();
      rr40_StatusIfAsked();
      return nullptr;
    case RRM_MT_RR_STATUS:
      rr40_StatusIfAsked();
      return nullptr;
    case RRM_MT_PARTIAL_RELEASE:
    case RRM_MT_ADDITIONAL_ASSIGNMENT:
      rrm56_25CreRrStatus(97);
      return nullptr;
    default:
      rr40_Unexpected();
      rrm56_25CreRrStatus(98);
      return nullptr;
  }
}

// An incorrect command: answered as GSM 04.08 8 asks, unless the answer is suppressed (RR's own
// refusal, cause 254, or one of the networks listed).
t_RtkState IncorrectRrMessage(u8 vp_Type, bool vp_Es3) {
  const bool suppressed =
      v_rrm_RrCause == RRM_CAUSE_CIPHER_REFUSED || rr11_16_MCC_MNC_Compare_for_A5_2_Algorithm_enable();
  switch (vp_Type) {
    case RRM_MT_CELL_CHANGE_ORDER:
      if (vp_Es3) break;
      [[fallthrough]];
    case RRM_MT_HANDOVER_COMMAND:
      if (suppressed) return nullptr;
      if (v_rrm_StatusToBeSend)
        rrm56_25CreRrStatus(0);
      else
        rrm56_22CreHandoverFailure();
      return nullptr;
    case RRM_MT_PDCH_ASSIGNMENT:
      if (vp_Es3) break;
      [[fallthrough]];
    case RRM_MT_ASSIGNMENT_COMMAND:
      if (suppressed) return nullptr;
      if (v_rrm_StatusToBeSend)
        rrm56_25CreRrStatus(0);
      else
        rrm56_19CreAssignFailure();
      return nullptr;
    case RRM_MT_CIPHERING_MODE_COMMAND:
      // RR's refusal of an algorithm other than A5/1 is ignored in every network, the link kept.
      if (v_rrm_RrCause == RRM_CAUSE_CIPHER_REFUSED) return nullptr;
      rrm56_25CreRrStatus(0);
      return nullptr;
    case RRM_MT_CHANNEL_RELEASE:
      return ChannelRelease(vp_Es3, false);
    case RRM_MT_CHANNEL_MODE_MODIFY:
      rrm56_20CreChannelModeModifyAck(2);
      return nullptr;
    case RRM_MT_FREQUENCY_REDEFINITION:
      rrm52_14CreModeAllocReq(1);
      return nullptr;
    case RRM_MT_RR_STATUS:
    case RRM_MT_CLASSMARK_ENQUIRY:
      rrm56_25CreRrStatus(0);
      return nullptr;
    default:
      break;
  }
  rrm56_25CreRrStatus(97);
  return nullptr;
}

t_RtkState DownlinkData(bool vp_Es3) {
  if (!rrm56_31RrMessage()) {
    NonRrMessage();
    return nullptr;
  }
  const u8 type = rrm56_29MessageType();
  if (rrm56_27DcchMsgCorrect()) return CorrectRrMessage(type, vp_Es3);
  return IncorrectRrMessage(type, vp_Es3);
}

// The release of SAPI 0 is over (Nro): MM told, the dedicated BA list kept for idle mode.
void CopyDedicatedBaListInIdleBaList() {
  if (s_rrm_DedicatedBaCells.v_Validity) {
    std::memcpy(s_rrm_IdleBaCells.rf_nei_cell_channels, s_rrm_DedicatedBaCells.rf_nei_cell_channels,
                sizeof s_rrm_IdleBaCells.rf_nei_cell_channels);
    s_rrm_IdleBaCells.v_Validity = 1;
  } else {
    s_rrm_IdleBaCells.v_Validity = 0;
  }
}

// The end of a link lost or released locally (Lro), once LAPDm confirmed it.
void LinkLost(u8 vp_Cause) {
  if (v_rrm_Abort == 1)
    rrm54_29CreRrAbortCnf();
  else
    rrm54_02CreRrAbortInd(vp_Cause);
  v_rrm_Abort = 0;
  rr40_CipheringOff();
  v_rrm_ReestabOngoing = 0;
  rrm51_09StartTimer(T_RRM_EXIT_REEST);
}

bool MdlErrorNeedsRelease() { return SapiInHand() == 0 && rrm53_08DataLinkRelNecessary(); }
}  // namespace

// ---- Shared procedures ---------------------------------------------------------------------------------

void rr40_ReleaseLocally(bool vp_Sapi3Too) {
  if (vp_Sapi3Too) rrm53_03CreDlReleaseReq(kReleaseLocal, 1);
  rrm53_03CreDlReleaseReq(kReleaseLocal, 0);
}

void rr40_CipheringOff() { rrm55_04SendCiphIndToMMI(2); }

void rr40_CipheringFollowsMode() {
  const u8 mode = s_rrm_Assign.ciph_mode;
  if (mode == 1 || mode == 3) rrm55_04SendCiphIndToMMI(1);
  if (mode == 0) rrm55_04SendCiphIndToMMI(2);
}

bool rr11_16_MCC_MNC_Compare_for_A5_2_Algorithm_enable() {
  T_plmn_selected plmn;
  if (!rrm_CampedCellPlmn(&plmn)) return false;
  const u16 mcc = static_cast<u16>((plmn.mcc[0] & 0x0F) * 100 + (plmn.mcc[0] >> 4) * 10 + (plmn.mcc[1] & 0x0F));
  const u8 mnc = static_cast<u8>((plmn.mnc & 0x0F) * 10 + (plmn.mnc >> 4));
  return mcc == 255 || (mcc == 515 && mnc == 5) || (mcc == 603 && mnc == 2);
}

void rr40_StatusIfAsked() {
  if (v_rrm_StatusToBeSend) rrm56_25CreRrStatus(97);
}

void rr40_Unexpected() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  rrm_Report(RRM_ERR_DED_UNEXPECTED + (in != nullptr ? in->s_MsgHeader.v_OperationType : 0));
}

// ---- Es0 --------------------------------------------------------------------------------------------------

t_RtkState rr11_01Es0_MPH_DEDI_MEASURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm56_23CreMeasReport();
  rrm60_41UpdateCellMeasures();
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in != nullptr && rrm_BodyLength(in) >= offsetof(Ph_DediMeasInd_t, MeasNear)) {
    const auto* m = reinterpret_cast<const Ph_DediMeasInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
    v_rrm_CampedCellRx = m->RxLevFull;  // the field-test screen's serving level
    v_rrm_RxQual = m->RxQualFull;
    // The network measurement results the supervisor may ask for, from the dedicated BA list.
    rrm65_06CreMeasReport(&s_rrm_DedicatedBaCells, m->RxLevSub, m->RxLevFull, m->RxQualSub, m->RxQualFull);
  }
  // Layer 1's neighbour contexts follow the measurements (new neighbours of the dedicated BA list
  // get synchronised in the idle frames), and the field-strength bars the serving level.
  if (s_rrm_DedicatedBaCells.v_Validity) rrm63_02CreMultiCtxReq(13);
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  return nullptr;
}

t_RtkState rr11_02Es0_RR_DATA_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm54_13DataForSapi3()) return StartSapi3();
  RelayDataReq();
  return rr_ActiveState();
}

t_RtkState rr11_03Es0_DL_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState next = DownlinkData(false);
  return next != nullptr ? next : rr_ActiveState();
}

t_RtkState rr11_04Es0_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (SapiInHand() != 0) {
    rr40_Unexpected();
    return rr_ActiveState();
  }
  if (!rrm53_08DataLinkRelNecessary()) return rr_ActiveState();
  rr40_ReleaseLocally(false);
  v_rrm_ReestabOngoing = 0;
  return s_rrm_Lro;
}

t_RtkState rr11_05Es0_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (SapiInHand() != 0) {
    rr40_Unexpected();
    return rr_ActiveState();
  }
  LinkLost(1);
  return s_rrm_Lro;
}

t_RtkState rr11_06Es0_RR_ABORT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState here = rr_ActiveState();
  const bool with_sapi3 = here == s_rrm_Es3 || here == s_rrm_Wl3;
  v_rrm_Abort = 1;
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  // T_rr_abort_req: sapi, length, message. A length beyond the body is reported and the
  // request taken as one without a message.
  const u16 body = rrm_BodyLength(in);
  const u8 length = body >= 2 ? rrm_Body(const_cast<T_FsmMsg*>(in))[1] : 0;
  if (length != 0 && 2u + length > body) rrm_Report(RRM_ERR_DED_UNEXPECTED + RR_ABORT_REQ);
  if (length != 0 && 2u + length <= body) {
    rrm53_12PreDlDataReq();
    rrm51_05PutReceivedMessage(RRM_DEST_LAPDM_SAPI0, DL_DATA_REQ);
    return here;
  }
  rrm51_09StartTimer(T3110);
  if (with_sapi3) {
    DropSapi3Data();
    rrm53_03CreDlReleaseReq(kReleaseLocal, 1);
  }
  rrm53_03CreDlReleaseReq(kReleaseNormal, 0);
  return with_sapi3 ? s_rrm_Nrt : s_rrm_Nro;
}

t_RtkState rr11_07Es0_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm54_16EstReqForSapi3()) return StartSapi3();
  if (v_rrm_Abort == 1) {
    v_rrm_Abort = 0;
    return rr_ActiveState();
  }
  RelayEstablishReqAsData();
  return rr_ActiveState();
}

t_RtkState rr11_08Es0_DL_ESTABLISH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const bool sapi3 = SapiInHand() == 3;
  rrm54_07CreRrEstInd(sapi3 ? 3 : 0, 0);
  return sapi3 ? s_rrm_Es3 : rr_ActiveState();
}

t_RtkState rr11_09Es0_MPH_TEST_MODE_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm56_40TestModeCnfNeeded()) {
    rrm56_26CreTestModeCnf();
    rrm51_04PutMessageBuffer();
  }
  return nullptr;
}

namespace {
t_RtkState ModAllocCnf(bool vp_Sapi3Too, t_RtkState vp_OnFailure) {
  if (rrm52_34ModAllocOk()) {
    rrm56_25CreRrStatus(0);
    return rr_ActiveState();
  }
  if (vp_Sapi3Too) DropSapi3Data();
  rr40_ReleaseLocally(vp_Sapi3Too);
  v_rrm_ReestabOngoing = 0;
  return vp_OnFailure;
}
}  // namespace

t_RtkState rr11_10Es0_MPH_MOD_ALLOC_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return ModAllocCnf(false, s_rrm_Lro);
}

// ---- Es3 ----------------------------------------------------------------------------------------------------

t_RtkState rr12_01Es3_RR_DATA_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  RelayDataReq();
  return nullptr;
}

t_RtkState rr12_02Es3_DL_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState here = rr_ActiveState();
  const t_RtkState next = DownlinkData(true);
  return next != nullptr ? next : here;
}

t_RtkState rr12_03Es3_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!rrm53_08DataLinkRelNecessary()) return rr_ActiveState();
  rr40_ReleaseLocally(true);
  v_rrm_ReestabOngoing = 0;
  return s_rrm_Lrt;
}

t_RtkState rr12_04Es3_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (SapiInHand() == 3) {
    DropSapi3Data();
    rrm54_10CreRrRelInd(3, 1);
    return s_rrm_Es0;
  }
  rrm53_03CreDlReleaseReq(kReleaseLocal, 1);
  v_rrm_ReestabOngoing = 0;
  return s_rrm_Lro;
}

t_RtkState rr12_06Es3_MPH_MOD_ALLOC_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return ModAllocCnf(true, s_rrm_Lrt);
}

// ---- Wl3 ----------------------------------------------------------------------------------------------------

t_RtkState rr24_01Wl3_DL_ESTABLISH_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if ((v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) && p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->ecsc)
    rrm56_52CreClassmarkChangeMessage();
  rrm53_07CreStoredDlDataReq();
  return s_rrm_Es3;
}

t_RtkState rr24_02Wl3_DL_ESTABLISH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const bool sapi3 = SapiInHand() == 3;
  if (!sapi3) rrm54_07CreRrEstInd(0, 0);
  if (v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) rrm56_52CreClassmarkChangeMessage();
  if (!sapi3) return rr_ActiveState();
  rrm53_07CreStoredDlDataReq();
  return s_rrm_Es3;
}

t_RtkState rr24_03Wl3_RR_DATA_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm54_13DataForSapi3()) {
    rrm54_22StoreRrData();  // the latest SAPI 3 message waits for the link
    return nullptr;
  }
  RelayDataReq();
  return nullptr;
}

t_RtkState rr24_05Wl3_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  DropSapi3Data();
  if (SapiInHand() == 3) {
    rrm54_10CreRrRelInd(3, 1);
    return s_rrm_Es0;
  }
  rrm53_03CreDlReleaseReq(kReleaseLocal, 1);
  v_rrm_ReestabOngoing = 0;
  return s_rrm_Lro;
}

void rr40_DropKeptMessage() { DropSapi3Data(); }

t_RtkState rr40_ErrorInd() {
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_Wl3 || s == s_rrm_Es3) {
    if (s == s_rrm_Wl3) DropSapi3Data();
    rr40_ReleaseLocally(true);
    v_rrm_ReestabOngoing = 0;
    return s_rrm_Lrt;
  }
  if (s == s_rrm_Nrt || s == s_rrm_Nro) {
    rr40_ReleaseLocally(s == s_rrm_Nrt);
    return nullptr;
  }
  // Es0: the link is given up locally; LAPDm's confirmation arrives in Lro.
  rrm53_03CreDlReleaseReq(kReleaseLocal, 0);
  v_rrm_ReestabOngoing = 0;
  return s_rrm_Lro;
}

t_RtkState rr24_06Wl3_MDL_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (SapiInHand() == 3) {
    DropSapi3Data();
    return rr_ActiveState();
  }
  if (!MdlErrorNeedsRelease()) return rr_ActiveState();
  DropSapi3Data();
  rr40_ReleaseLocally(true);
  v_rrm_ReestabOngoing = 0;
  return s_rrm_Lrt;
}

t_RtkState rr24_07Wl3_MPH_MOD_ALLOC_CNF(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return ModAllocCnf(true, s_rrm_Lrt);
}

// ---- Nro, Nrt -------------------------------------------------------------------------------------------------

t_RtkState rr18_01Nro_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (SapiInHand() == 3) return rr_ActiveState();
  rrm51_10StopTimer(T3110);
  rr40_CipheringOff();
  if (v_rrm_Abort == 1) {
    rrm54_29CreRrAbortCnf();
    v_rrm_Abort = 0;
  } else {
    rrm54_10CreRrRelInd(0, 0);
  }
  CopyDedicatedBaListInIdleBaList();
  // Without a dedicated list to take over, the idle list's own carriers stand again, unless the
  // whole BCCH is to be read anew.
  if (!s_rrm_Flags.decode_full_bcch) s_rrm_IdleBaCells.v_Validity = 1;
  return rr02_03InitCellRes(4);
}

t_RtkState rr18_02Nro_T3110_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_T3110Running = 0;
  rrm53_03CreDlReleaseReq(kReleaseLocal, 0);
  return nullptr;
}

t_RtkState rrm18_04Nro_DL_ESTABLISH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (SapiInHand() == 3) {
    rr40_Unexpected();
    rrm53_03CreDlReleaseReq(kReleaseLocal, 1);
  }
  return nullptr;
}

t_RtkState rr19_01Nrt_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return nullptr;  // the first confirmation: the table moves RR to Nro for the second
}

t_RtkState rr08_03Aht_MPH_DEDI_MEASURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm60_41UpdateCellMeasures();
  return nullptr;
}

// ---- Lro, Lrt ---------------------------------------------------------------------------------------------------

t_RtkState rr16_01Lro_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  LinkLost(0);
  rrm52_11CreIdleReq(1);
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_NoSysInfoReqToL1 = 1;
  return nullptr;
}

t_RtkState rr16_02Lro_T_RRM_EXIT_REEST(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_ReestabOngoing = 0;
  v_rrm_NoSysInfoReqToL1 = 0;
  return rr02_03InitCellRes(4);
}

t_RtkState rr16_03Lro_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm54_16EstReqForSapi3()) {
    rrm54_10CreRrRelInd(3, 4);
    return nullptr;
  }
  rrm51_10StopTimer(T_RRM_EXIT_REEST);
  rrm54_14DallocEstMsg();
  RtkLinkMemory(p_rrm_InFsmMsgPtr);
  p_rrm_KeptEstabMessagePtr = p_rrm_InFsmMsgPtr;
  rrm60_25InitReestablishment();
  v_rr40_ReestabTried = 0;
  v_rrm_ReestabOngoing = 1;
  rrm51_09StartTimer(T_RRM_CELL_REEST);
  return rr02_09ContinueReestablishment();
}

namespace {
// The re-establishment is over without a cell: MM told (reason 3), a reselection follows.
t_RtkState ReestablishmentFailed() {
  rrm51_10StopTimer(T_RRM_CELL_REEST);
  rrm54_14DallocEstMsg();
  v_rrm_ReestabOngoing = 0;
  rrm54_10CreRrRelInd(0, 3);
  v_rrm_NoSysInfoReqToL1 = 0;
  return rr02_03InitCellRes(4);
}

// The next candidate of the cell list (sorted by level): not excluded, not yet tried.
T_cell_info* NextCandidate() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (!(c.flags & RRM_CELL_EXCLUDED)) return &c;
  }
  return nullptr;
}
}  // namespace

t_RtkState rr02_09ContinueReestablishment() {
  T_cell_info* cell = v_rr40_ReestabTried < kMaxReestabCandidates ? NextCandidate() : nullptr;
  if (cell == nullptr) return ReestablishmentFailed();
  ++v_rr40_ReestabTried;
  // The candidate's system information is read afresh (the BA lists are kept: the dedicated
  // one becomes the idle one once a cell is found).
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  v_rrm_ReceivedSysinfoFlags = 0;
  cell->flags |= RRM_CELL_EXCLUDED;  // tried: not offered again in this re-establishment
  v_rr40_ReestabArfcn = cell->bcch_arfcn;
  v_rr40_ReestabBadBlocks = 0;
  p_rrm_SearchedCellPtr = cell;
  v_rrm_SearchedArfcn = cell->bcch_arfcn;
  if (rrm60_BsicState(cell) == RRM_BSIC_SYNC) {
    p_rrm_CampedCellPtr = cell;  // layer 1 reads the candidate's BCCH as a camped cell's
    rrm52_11CreIdleReq(2);
  } else {
    rrm52_13CreIsBcchReq(6);
  }
  return s_rrm_Lro;
}

t_RtkState rr16_04Lro_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!v_rrm_ReestabOngoing) return nullptr;
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (rrm_BodyLength(in) < offsetof(Ph_CcchInd_t, Data) + 23) return nullptr;
  const auto* ind = reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
  const bool ours = ind->Arfcn == v_rr40_ReestabArfcn;
  if (rrm52_03BadFrameCcchInd()) {
    if (ours && ++v_rr40_ReestabBadBlocks >= kReestabBadBlocks) return rr02_09ContinueReestablishment();
    return nullptr;
  }
  if (!rrm56_73IsMsgBcch()) return nullptr;  // pagings and assignments of the candidate: ignored
  // The candidate's blocks fill the camped rows (it becomes the camped cell); others' their cells.
  rrm57_09StoreSysinfo(ours ? 1 : 0, 0);
  if (!ours) return nullptr;
  const u8 type = ind->Data[2];
  constexpr u8 kSi3 = 0x1B, kSi4 = 0x1C;
  // RACH control parameters (04.08 10.5.2.29) in SI3 at octet 16, in SI4 at octet 10 of the
  // block; RE (bit 1 of their first octet) set: no call re-establishment in this cell.
  const u8 rach_at = type == kSi3 ? 16 : 10;
  if ((type == kSi3 || type == kSi4) && ((ind->Data[rach_at] & 0x01) || !rrm57_07ReestPossible(0)))
    return rr02_09ContinueReestablishment();
  if (!rrm57_01CheckBcchData()) return nullptr;
  // A cell to re-establish in: the kept request goes to RR itself again, now in idle mode.
  rrm51_10StopTimer(T_RRM_CELL_REEST);
  rrm51_13SendKeptMessage(RR_ESTABLISH_REQ);
  CopyDedicatedBaListInIdleBaList();
  rrm52_11CreIdleReq(1);
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_NoSysInfoReqToL1 = 0;
  return s_rrm_Idl;
}

t_RtkState rr16_05Lro_T_RRM_CELL_REEST(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return ReestablishmentFailed();
}

t_RtkState rr16_06Lro_RR_DATA_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return nullptr;  // no link: MM's data is dropped
}

namespace {
// Lro is left for a cell change or a selection: the re-establishment's timers and marks go.
void LeaveLro() {
  rrm51_10StopTimer(T_RRM_EXIT_REEST);
  rrm51_10StopTimer(T_RRM_CELL_REEST);
  v_rrm_ReestabOngoing = 0;
  v_rrm_NoSysInfoReqToL1 = 0;
}

bool SelectedPlmnCellListed() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_31SelectedPlmn(c.lai) && rrm64_04CrNormalPriorityCell(&c) && !rrm60_C1Bad(&c)) return true;
  }
  return false;
}
}  // namespace

t_RtkState rr16_07Lro_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // A call re-establishment MM asked for is given up (MM told once, reason 3); the link-lost
  // state then ends as without one, in a cell change after T_RRM_EXIT_REEST.
  if (p_rrm_KeptEstabMessagePtr != nullptr) {
    rrm54_14DallocEstMsg();
    rrm54_10CreRrRelInd(0, 3);
    rrm51_10StopTimer(T_RRM_CELL_REEST);
    v_rrm_ReestabOngoing = 0;
    v_rrm_NoSysInfoReqToL1 = 0;
    rrm51_09StartTimer(T_RRM_EXIT_REEST);
  }
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  const u8 mode = rrm_BodyLength(in) > offsetof(T_rr_act_req, ms_mode)
                      ? rrm_Body(const_cast<T_FsmMsg*>(in))[offsetof(T_rr_act_req, ms_mode)]
                      : v_rrm_MsMode;
  if (rrm54_18NewPlmn() != 0) {
    v_rrm_MsMode = mode;
    LeaveLro();
    if (!SelectedPlmnCellListed() && !rrm54_19NoPlmnReq()) {
      v_rrm_PowerReqIntervall = 0;
      rrm60_19DeleteCellDataBases(0);
      rrm55_03sendFieldBarInfoToMMI(1);
      rrm52_18CrePowerReq(0);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Sel;
    }
    return rr02_03InitCellRes(8);
  }
  if (p_rrm_CampedCellPtr != nullptr && rr62_01LaiInForbidenList(p_rrm_CampedCellPtr->lai)) {
    LeaveLro();
    return rr02_03InitCellRes(0);
  }
  const bool intoMode1 = mode == 1 && v_rrm_MsMode != 1;
  v_rrm_MsMode = mode;
  if (!intoMode1) {
    rrm54_03CreRrActCnf();
    rrm51_04PutMessageBuffer();
  }
  return rr_ActiveState();
}

t_RtkState rr16_09Lro_RR_ABORT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm51_10StopTimer(T_RRM_EXIT_REEST);
  rrm51_10StopTimer(T_RRM_CELL_REEST);
  rrm54_14DallocEstMsg();
  v_rrm_ReestabOngoing = 0;
  v_rrm_NoSysInfoReqToL1 = 0;
  if (v_rrm_Abort != 2) rrm54_10CreRrRelInd(0, 4);
  rrm54_29CreRrAbortCnf();
  v_rrm_Abort = 0;
  return rr02_03InitCellRes(4);
}

t_RtkState rr17_01Lrt_DL_RELEASE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_ReestabOngoing = 0;
  return nullptr;  // the table moves RR to Lro for the second confirmation
}

// ---- SACCH system information -----------------------------------------------------------------------------

t_RtkState rr05_06Ass_DL_UNIT_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr || len < 2 || m[0] != 0x06) {
    rr40_Unexpected();
    return nullptr;
  }
  // The stores take the block as the BCCH carries it: the L2 pseudo length first.
  u8 block[23];
  std::memset(block, 0x2B, sizeof block);
  const u8 n = len < sizeof block - 1 ? len : static_cast<u8>(sizeof block - 1);
  block[0] = static_cast<u8>(n << 2 | 0x01);
  std::memcpy(block + 1, m, n);
  constexpr u8 kSi5 = 0x1D, kSi5bis = 0x05, kSi5ter = 0x06, kSi6 = 0x1E;
  switch (m[1]) {
    case kSi5:
    case kSi5bis:
    case kSi5ter:
      if (rrm57_15Sysinfo5Changed(block)) v_rrm_DedicatedBaListChanged = 1;
      break;
    case kSi6:
      if (rrm57_16Sysinfo6Changed(block) && !v_rrm_NoSysInfoReqToL1) rrm52_15CreModeSysinfoReq();
      break;
    default:
      break;  // other SACCH messages (measurement information, ...) are not used here
  }
  return nullptr;
}
