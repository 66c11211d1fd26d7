// The card's reading at activation, done by the SIM access process itself while
// the access process is a placeholder: its own requests, queued in front of
// any other, whose answers fill the file table (the phase first, as the file
// headers' invalidation depends on it).
#include <cstring>

#include "accessi.h"
#include "rtkconf.h"
#include "sap_priv.h"
#include "sapi.h"
#include "upvsap.h"

u8 v_sap_SessionReading = 0;

namespace {

u8 v_sap_ReadingPending = 0;

// The headers the stack and the memory manager need: PLMN selector, the GPRS
// files, IMSI, Kc, HPLMN period, BCCH, ACC, FPLMN, LOCI, acting HPLMN, LP, ECC,
// SMSP, SMSS, CBMI.
constexpr u8 k_Enquired[] = {UPV_EF_PLMNSEL, UPV_EF_KC_GPRS, UPV_EF_LOCI_GPRS,    UPV_EF_IMSI,
                             UPV_EF_KC,      UPV_EF_HPLMN,   UPV_EF_BCCH,         UPV_EF_ACC,
                             UPV_EF_FPLMN,   UPV_EF_LOCI,    UPV_EF_ACTING_HPLMN, UPV_EF_LP,
                             UPV_EF_ECC,     UPV_EF_SMSP,    UPV_EF_SMSS,         UPV_EF_CBMI};

void Own(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  const u16 total = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(total));
  if (m == nullptr) return;
  m->v_Length = total;
  m->s_Transmitter = Rtk_Identity(0, PROCESS_SAP);
  m->s_Receiver = Rtk_Identity(0, PROCESS_SAP);
  m->v_OperationType = vp_Op;
  std::memcpy(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), pp_Body, vp_Len);
  ++v_sap_ReadingPending;
  sap0_10QueueOwnRequest(m);
}

void Read(u8 vp_Index) {
  const u8 b[1] = {vp_Index};
  Own(MOBI_SAP_BINARY_READ_REQ, b, 1);
}

void Begin() {
  v_sap_SessionReading = 1;
  v_upv_SimReading = 1;
}

}  // namespace

void sap2_01StartReading() {
  v_sap_ReadingPending = 0;
  Begin();
  Read(UPV_EF_PHASE);
  Read(UPV_EF_SST);
  Read(UPV_EF_AD);
  for (u8 index : k_Enquired) {
    const u8 b[18] = {index, 0};
    Own(MOBI_SAP_FILE_ENQUIRE_REQ, b, sizeof b);
  }
}

void sap2_02ReadAfterChv1() {
  Begin();
  Read(UPV_EF_SST);
  Read(UPV_EF_AD);
}

void sap2_04StopReading() {
  v_sap_ReadingPending = 0;
  v_sap_SessionReading = 0;
  v_upv_SimReading = 0;
}

bool sap2_03ReadingAnswer(const t_MsgHeader* pp_Answer) {
  if (Rtk_IdentityProcess(pp_Answer->s_Receiver) != PROCESS_SAP) return false;
  const u8* b = reinterpret_cast<const u8*>(pp_Answer) + sizeof(t_MsgHeader);
  const u16 n =
      pp_Answer->v_Length > sizeof(t_MsgHeader) ? static_cast<u16>(pp_Answer->v_Length - sizeof(t_MsgHeader)) : 0;
  if (pp_Answer->v_OperationType == MOBI_SAP_BINARY_READ_CNF && n >= 3) {
    const u16 len = static_cast<u16>(b[1] << 8 | b[2]);
    const u8* data = b + 3;
    const u16 got = len < n - 3 ? len : static_cast<u16>(n - 3);
    if (b[0] == UPV_EF_PHASE && got >= 1) v_upv_SimPhase = data[0];
    if (b[0] == UPV_EF_SST) upv1_6SmcSvcSetup(UPV_EF_SST, data, got);
    if (b[0] == UPV_EF_AD && got >= 1) v_upv_SimConfig = data[0];
  }
  if (v_sap_ReadingPending != 0 && --v_sap_ReadingPending == 0) {
    v_sap_SessionReading = 0;
    v_upv_SimReading = 0;
  }
  return true;
}
