// The frame hooks: layer 1 calls them from the DSP result interrupt once per 20 ms block, the
// uplink one when the DSP asks for the next block, the downlink one when it delivers a block.
// They never wait; they reach the process only by its task event and by messages.
#include <cstring>

#include "dsmpriv.h"
#include "fax.h"
#include "l23rlp.h"
#include "rtkconf.h"

namespace {

void SyncFrame(u8* pp_Tx) {
  pp_Tx[0] = 0x80;
  pp_Tx[1] = 0;
}

// Transparent and fax start: 1,200 ms of blocks from the first synchronised one, then the
// process is told once.
void WatchSync(t_dsm& d, const u8* pp_Rx) {
  if (d.v_TransparentSyncFound) return;
  if (!d.v_TransparentSyncFlag) {
    if (!(pp_Rx[0] & 0x80)) return;
    d.v_TransparentSyncFlag = true;
  }
  if (d.v_TransparentSyncCount < 1200) {
    d.v_TransparentSyncCount = static_cast<u16>(d.v_TransparentSyncCount + d.v_TickPeriod);
    return;
  }
  d.v_TransparentSyncFound = true;
  auto* m = static_cast<t_MsgHeader*>(RtkGetFittingMemoryNoTrap(sizeof(t_MsgHeader) + 1));
  if (m == nullptr) return;
  m->v_Length = sizeof(t_MsgHeader) + 1;
  *reinterpret_cast<u8*>(m + 1) = 1;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DSM), Rtk_Identity(0, PROCESS_DSM), DSM_TRANSPARENT_OPEN_CNF, m);
}

void NotifyUser(t_dsm& d) {
  t_dsm_RegisterReq* r = d.p_Register;
  if (r == nullptr) return;
  if (d.v_RegisterTick < r->v_TimeOut) {
    d.v_RegisterTick = static_cast<u16>(d.v_RegisterTick + d.v_TickPeriod);
    return;
  }
  const t_dsm_Buffer* dn = d.p_BufferDn;
  if (dn->p_WR == dn->p_RD && !dsm5_08ReadFlowPending()) return;
  d.v_RegisterTick = d.v_TickPeriod;
  if (r->v_RegisterType == DSM_REGISTER_EVENT) {
    const u8 task = Rtk06_3DetermineTaskNumber(r->v_TaskId);
    if (task < RTK_NB_TASK && r->v_EventNumber < 16) RtkSetEvent(task, r->v_EventNumber);
  } else if (r->v_RegisterType == DSM_REGISTER_FUNCTION && r->p_Function != nullptr) {
    r->p_Function();
  }
}

}  // namespace

void dsm4_01UplinkData() {
  if (!v_dsm_Initialised || p_dsm == nullptr) return;
  t_dsm& d = *p_dsm;
  u8* tx = dsm4_TxArea();
  switch (d.v_ServiceType) {
    case DSM_SERVICE_FAX:
      if (d.v_Connect != DSM_NO_CARRIER)
        dsm7_20FaxUp();
      else
        SyncFrame(tx);
      break;
    case DSM_SERVICE_RLP:
      dsm7_11RlpReadyInd();
      break;
    case DSM_SERVICE_DATA:
      if (d.v_Connect != DSM_NO_CARRIER)
        dsm6_10UplinkBlock(tx);
      else
        SyncFrame(tx);
      break;
    default:
      break;
  }
  NotifyUser(d);
}

void dsm4_02DownlinkData() {
  if (!v_dsm_Initialised || p_dsm == nullptr) return;
  t_dsm& d = *p_dsm;
  const u8* rx = dsm4_RxArea();
  switch (d.v_ServiceType) {
    case DSM_SERVICE_FAX:
      if (d.v_Connect != DSM_NO_CARRIER)
        dsm7_21FaxDn();
      else
        WatchSync(d, rx);
      break;
    case DSM_SERVICE_RLP:
      dsm7_12RlpDownlinkData();
      break;
    case DSM_SERVICE_DATA:
      if (d.v_Connect != DSM_NO_CARRIER)
        dsm6_11DownlinkBlock(rx);
      else
        WatchSync(d, rx);
      break;
    default:
      break;
  }
  d.v_EventTick = static_cast<u16>(d.v_EventTick + d.v_TickPeriod);
  if (d.v_EventTick >= d.v_EventPeriod) {
    d.v_EventTick = 0;
    if (d.v_ServiceType == DSM_SERVICE_FAX || d.v_ServiceType == DSM_SERVICE_RLP) RtkSetEvent(DSM_TASK, 0);
  }
  const u8 sb = dsm5_05Filter(d.p_DnStatusIn->v_SB, d.p_SBFilter);
  const u8 x = dsm5_05Filter(d.p_DnStatusIn->v_X, d.p_XFilter);
  if (d.v_Connect == DSM_CARRIER && sb == 0 && x == 0) {
    d.v_Connect = DSM_CONNECT;
    dsm7_30SendAppi(PROCESS_ATPCTM, DSM_CONNECT_IND, nullptr, 0);
  }
}
