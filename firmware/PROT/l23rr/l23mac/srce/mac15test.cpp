// GPRS test mode (3GPP TS 04.14): asked for by GMM while a downlink TBF runs, served only with a
// test card. Test mode A has the RLC uplink send pseudo-random PDUs on an uplink TBF it asks for
// itself; test mode B loops the blocks of one downlink timeslot back on the uplink, whose TBF the
// MAC asks for in the downlink acknowledgements.
#include <cstring>

#include "din3def.h"
#include "l23lint.h"
#include "mac_dwproc.h"
#include "mac_up.h"

namespace {
constexpr u8 kTestModeA = 0, kTestModeB = 1;

bool TestModeB() { return s_mac_TestModeParameters.v_TestModeType == kTestModeB; }

void Filter(u8 vp_Type) { mac02_07SendRalRefToFilterInd(2, vp_Type, 0, 0xFFFF, 0xFFFF, 0xFF); }

// Test mode A goes on with the uplink TBF alone when the downlink one ends.
t_RtkState DropDownlinkKeepUplink() {
  Filter(4);
  mac05_25ResetTbfInfo(2);
  mac04_06SendMacphPackTransferReq(1, 2);
  ++v_mac_NbNewTransferRequested;
  return nullptr;
}
}  // namespace

u8 mac15_00NextTimeslotOfSet(u8 vp_Offset, u8 vp_Set) {
  if (vp_Set == 0) return vp_Offset;
  u8 tn = static_cast<u8>(vp_Offset & 7);
  while (!(vp_Set & ar_mac_TimeslotAlloc[tn])) tn = static_cast<u8>((tn + 1) & 7);
  return tn;
}

void mac15_01NoteUplinkForTestMode(bool vp_Move) {
  t_mac_TestModeParameters& t = s_mac_TestModeParameters;
  const u8 up = s_mac_UplinkTbf.v_TimeslotAllocUp;
  t.v_FirstUplinkTimeslot = mac05_30TimeslotBitmapToTimeslotNumber(up);
  t.v_NbUplinkTimeslot = mac05_27ComputeNbOfTimeslot(up);
  t.v_TimeslotAllocDw = s_mac_DownlinkTbf.v_TimeslotAllocDw;
  if (vp_Move) t.v_DwTimeslotOffset = mac15_00NextTimeslotOfSet(t.v_DwTimeslotOffset, t.v_TimeslotAllocDw);
}

// ---- Starting (DwTbfEstablished) -------------------------------------------------------------------
t_RtkState mac33_08RagTestModeReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RagTestModeReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  // Test loops run only with a test card: type approval or cell test.
  if (!lint04_02IsSimMode(LINT_SIM_TEST | LINT_SIM_MAINTENANCE)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_TEST_MODE_NO_CARD);
    return nullptr;
  }
  t_mac_TestModeParameters& t = s_mac_TestModeParameters;
  t.v_TestModeType = req->v_TestModeType;
  t.v_DwTimeslotOffset = req->v_DwTimeslotOffset;
  t.v_TimeslotAllocDw = s_mac_DownlinkTbf.v_TimeslotAllocDw;
  t.v_NbPdu = req->v_NbPdu;
  s_mac_Flags.v_TestMode = 1;
  if (t.v_TestModeType == kTestModeA) {
    mac01_09SendRalUpTestModeInd(t.v_NbPdu);
    return nullptr;  // the RLC uplink asks for the uplink TBF
  }
  if (t.v_TestModeType != kTestModeB) return nullptr;
  t.v_DwTimeslotOffset = mac15_00NextTimeslotOfSet(t.v_DwTimeslotOffset, t.v_TimeslotAllocDw);
  t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  d.v_RlcMode = 1;
  d.v_RadioPrio = 0;
  d.v_PeakThroughput = 9;
  d.v_LlPduType = 1;
  d.v_NbOctetCount = 0;
  mac02_01SendRalDwTbfChannelRequestInd();
  return s_mac_WaitingForPacchAssignForUpEstabDuringDw;
}

// ---- TestMode ---------------------------------------------------------------------------------
void mac56_09ConfigureRld() {
  mac15_01NoteUplinkForTestMode(true);
  mac02_08SendRalDwTestModeInd();
}

t_RtkState mac56_04MacphPackTransferCnf(t_RtkObject*) {
  if (TestModeB()) mac56_09ConfigureRld();
  if (v_mac_NbNewTransferRequested > 0) --v_mac_NbNewTransferRequested;
  return nullptr;
}

t_RtkState mac56_08MacphPackTransferRej(t_RtkObject*) {
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  return mac50_20AbnormalUpAndDwRel();
}

t_RtkState mac56_01RalDwTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_Release>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  if (req->v_RelCause == 3) {
    dw.v_DwReleasingFlag = 1;
    return nullptr;
  }
  if (req->v_RelCause == 0) {
    if (!dw.v_DwReleasingFlag) return nullptr;
    mac05_10SendEmptyMsg(RAL_DW_TBF_RELEASE_CNF, PROCESS_RLD);
    dw.v_DwReleasingFlag = 0;
  }
  if (TestModeB()) {
    Filter(0);
    mac03_02SendRamStopMacProcedureInd();
    mac05_25ResetTbfInfo(3);
    return s_mac_WaitingForReturnToIdle;
  }
  return DropDownlinkKeepUplink();
}

t_RtkState mac56_02RalPeerTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTbfReleaseReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  v_mac_RrmAction = 0;
  t_mac_PacketTbfRelease m;
  std::memset(&m, 0xFF, sizeof m);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  if (mac08_10DecodePacketTbfRelease(req->a_PacketTbfRelease, sizeof req->a_PacketTbfRelease, &m, &env) == MAC_DEC_OK &&
      !TestModeB() && m.v_DownlinkRelease == 1 && m.v_UplinkRelease != 1) {
    s_mac_Flags.v_AbortDwTbf = 1;
    Filter(4);
    mac05_10SendEmptyMsg(RAL_DW_TBF_ABORT_IND, PROCESS_RLD);
    mac05_25ResetTbfInfo(2);
    mac04_06SendMacphPackTransferReq(1, 2);
    ++v_mac_NbNewTransferRequested;
    return nullptr;
  }
  return mac50_20AbnormalUpAndDwRel();
}

t_RtkState mac56_03RalPeerPdchReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerPdchReleaseReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockTn = req->v_TimeslotNumber;
  t_mac_PacketPdchRelease m;
  std::memset(&m, 0xFF, sizeof m);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  bool quiet = false;
  if (mac08_02DecodePacketPdchRelease(req->a_PacketPdchRelease, sizeof req->a_PacketPdchRelease, &m, &env) ==
      MAC_DEC_OK) {
    const u8 up = s_mac_UplinkTbf.v_TimeslotAllocUp, dw = s_mac_DownlinkTbf.v_TimeslotAllocDw;
    const u8 a = m.v_TimeslotAvailable;
    quiet = (up & ~a) != 0 && (dw & ~a) != 0 && (up & a) == 0;
  }
  if (quiet)
    RtkStopTimer(Rtk_TimerId(MAC_ID, MAC_T3168));
  else
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_TEST_PDCH_RELEASE);
  return mac50_20AbnormalUpAndDwRel();
}

t_RtkState mac56_05RalUpTbfEstablishReq(t_RtkObject*) {
  mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_NOT_READY);
  return nullptr;
}

// The RLC uplink ends its TBF (test mode A has sent its PDUs): the test ends. A downlink TBF
// still running is aborted towards the RLC downlink as well, which would otherwise keep a TBF
// that layer 1 no longer serves once RR stops the procedure.
t_RtkState mac56_10RalUpTbfReleaseReq(t_RtkObject* pp_Obj) {
  if (s_mac_DownlinkTbf.v_DwTfi != 0xFF) {
    s_mac_Flags.v_AbortDwTbf = 1;
    mac05_10SendEmptyMsg(RAL_DW_TBF_ABORT_IND, PROCESS_RLD);
  }
  return mac40_07RalUpTbfReleaseReq(pp_Obj);
}
