// The MMCM_* confirmations and indications MM sends to the CM router
// (process 21), and the forwarding of a received message.
#include <cstring>

#include "din3def.h"
#include "l23mm.h"
#include "mma_priv.h"
#include "rtkconf.h"

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);
constexpr u8 k_CauseFailure = 17;

// A length below the header size counts as an empty body; plain subtraction would wrap round to a
// huge value.
u16 BodyLength(const t_MsgHeader* pp_Msg) { return pp_Msg->v_Length > k_Header ? pp_Msg->v_Length - k_Header : 0; }
const u8* Body(const t_MsgHeader* pp_Msg) { return reinterpret_cast<const u8*>(pp_Msg) + k_Header; }

// Builds a message of this body as MM's outgoing message and sends it to the CM router.
void SendToCm(u16 vp_Type, const void* pp_Body, u16 vp_Length) {
  // Releases an unsent message first, as NewOutgoing does. pp_Body must therefore not point into
  // the current outgoing message.
  if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
  p_mma_OutFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Length)));
  if (p_mma_OutFsmMsgPtr == nullptr) return;  // refused by the kernel, which has reported it
  // The length test lets callers pass a null body for header-only messages.
  if (vp_Length > 0) std::memcpy(reinterpret_cast<u8*>(p_mma_OutFsmMsgPtr) + k_Header, pp_Body, vp_Length);
  p_mma_OutFsmMsgPtr->v_Length = static_cast<u16>(k_Header + vp_Length);
  mma7_01PmbP0(PROCESS_CMR, vp_Type);
}

void SendRel(u16 vp_Type, u8 vp_TiPd, u8 vp_Cause) {
  const T_mmcm_rel_ind ind = {vp_TiPd, 255, vp_Cause, 0xFF};
  SendToCm(vp_Type, &ind, sizeof ind);
}

// The cause for a release: as given, or derived from the message being handled.
u8 Cause(u8 vp_Cause) {
  if (vp_Cause != MMA_CAUSE_FROM_MESSAGE) return vp_Cause;
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  // The reason octet can be read only from an RR release indication long enough to hold it.
  // Anything else gives cause 17.
  if (m == nullptr || m->v_OperationType != MMA_RR_RELEASE_IND || BodyLength(m) <= MMA_REL_REASON)
    return k_CauseFailure;
  // RR reason 0 becomes cause 14 and reason 10 stays 10, while the others share cause 15.
  switch (Body(m)[MMA_REL_REASON]) {
    case 0:
      return 14;
    case 10:
      return 10;
    default:
      return 15;
  }
}

bool SavedTiPd(u8* pp_TiPd) {
  // On false *pp_TiPd is left untouched, so callers must test the result before using it.
  if (p_mma_SavedEstMsgPtr == nullptr || BodyLength(p_mma_SavedEstMsgPtr) < 1) return false;
  *pp_TiPd = Body(p_mma_SavedEstMsgPtr)[0];
  return true;
}

// Gives up the saved request together with both flags that mark it as pending. The TI/PD octet has
// to be read before this.
void DropSaved() {
  mma1_08RelSavedEstMes();
  v_mma_ChkEstInWork = 0;
  v_mma_ChkCmPend = 0;
}

}  // namespace

void mma5_01CreateMmCmDataMsg(u16 vp_Type) {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  // Two octets precede the message text, so a shorter body has no usable length field.
  if (m == nullptr || BodyLength(m) < 2) return;
  const auto* ind = reinterpret_cast<const T_rr_data_ind*>(Body(m));
  u16 n = ind->length;
  if (n > sizeof ind->msg) n = sizeof ind->msg;
  // The length announced is limited by the array and by what really arrived: 40 announced in a
  // 22-octet body relays 20.
  if (n > BodyLength(m) - 2) n = static_cast<u16>(BodyLength(m) - 2);
  SendToCm(vp_Type, ind->msg, n);
}

void mma5_02MmCmEstCnf() {
  u8 tipd = 0;
  if (!SavedTiPd(&tipd)) return;
  const T_mmcm_est_cnf cnf = {tipd, 255};
  SendToCm(MMCM_EST_CNF, &cnf, sizeof cnf);
  // Released only after its TI/PD octet has been copied into the confirmation.
  mma1_08RelSavedEstMes();
  v_mma_ChkEstInWork = 0;
}

void mma5_03MmCmReestCnfToAll() {
  for (u8 ti = 0; ti < MMA_CTABLE_DIM; ++ti) {
    // Row 3 is call control, the one protocol whose transactions are re-established here. Entries
    // were set to interrupted by mma5_06MmCmErrIndToAll.
    if (a_mma_Ctable[3][ti] != MMA_CT_INTERRUPTED) continue;
    // The transaction identifier goes in the high half octet: TI 2 with protocol 3 gives 0x23.
    const T_mmcm_reest_cnf cnf = {static_cast<u8>(ti << 4 | 3), 255};
    SendToCm(MMCM_REEST_CNF, &cnf, sizeof cnf);
    a_mma_Ctable[3][ti] = MMA_CT_ACTIVE;
  }
  mma1_08RelSavedEstMes();
}

void mma5_04CreateMmCmRelMsg(u8 vp_Cause, u8 vp_MessageType) {
  u8 tipd = 0;
  if (vp_MessageType == MMA_REL_SAVED_REQUEST) {
    if (!SavedTiPd(&tipd)) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D050407);
      return;
    }
    // The indication goes out before the saved request is dropped.
    SendRel(MMCM_REL_IND, tipd, Cause(vp_Cause));
    DropSaved();
    return;
  }
  tipd = mma1_06RetrieveTiPd();
  SendRel(MMCM_REL_IND, tipd, Cause(vp_Cause));
}

void mma5_05MmCmRelIndToAll(u8 vp_Cause, u8 vp_ReleaseType) {
  const u8 cause = Cause(vp_Cause);
  // A release of SAPI 3 concerns the short-message transactions only.
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  const bool sapi3_only = m != nullptr && m->v_OperationType == MMA_RR_RELEASE_IND && BodyLength(m) > MMA_REL_SAPI &&
                          Body(m)[MMA_REL_SAPI] == 3;
  u8 saved = 0;
  // The saved request is included only for release type 0, and after a SAPI 3 release only if it
  // belongs to short messages.
  if (vp_ReleaseType == 0 && SavedTiPd(&saved) && (!sapi3_only || (saved & 0x0F) == 9)) {
    SendRel(MMCM_REL_IND, saved, cause);
    // Freeing the entry here keeps the loop below from releasing the same transaction twice. For
    // 0x23 it is row 3, column 2.
    a_mma_Ctable[saved & 0x0F][saved >> 4] = MMA_CT_FREE;
    DropSaved();
  }
  for (u8 pd = 0; pd < MMA_CTABLE_DIM; ++pd) {
    if (sapi3_only && pd != 9) continue;
    for (u8 ti = 0; ti < MMA_CTABLE_DIM; ++ti) {
      u8& e = a_mma_Ctable[pd][ti];
      if (e == MMA_CT_FREE) continue;
      SendRel(MMCM_REL_IND, static_cast<u8>(ti << 4 | pd), cause);
      e = MMA_CT_FREE;
    }
  }
}

void mma5_06MmCmErrIndToAll() {
  u8 saved = 0;
  // The saved request is told of the error but kept, so it can still be confirmed or released
  // later.
  if (SavedTiPd(&saved)) SendRel(MMCM_ERR_IND, saved, k_CauseFailure);
  for (u8 pd = 0; pd < MMA_CTABLE_DIM; ++pd)
    for (u8 ti = 0; ti < MMA_CTABLE_DIM; ++ti) {
      u8& e = a_mma_Ctable[pd][ti];
      if (e != MMA_CT_ACTIVE && e != MMA_CT_ACTIVE_MO) continue;
      SendRel(MMCM_ERR_IND, static_cast<u8>(ti << 4 | pd), k_CauseFailure);
      // Both active states become interrupted, which marks the transactions that a successful
      // re-establishment will confirm.
      e = MMA_CT_INTERRUPTED;
    }
}

void mma5_07MmCmSyncIndToAll() {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr || BodyLength(m) < 3) return;
  const u8* sync = Body(m);
  for (u8 ti = 0; ti < MMA_CTABLE_DIM; ++ti) {
    const u8 e = a_mma_Ctable[3][ti];
    // Synchronisation concerns call control only, and interrupted transactions are left out.
    if (e != MMA_CT_ACTIVE && e != MMA_CT_ACTIVE_MO) continue;
    const T_mmcm_sync_ind ind = {static_cast<u8>(ti << 4 | 3), sync[0], sync[1], sync[2]};
    SendToCm(MMCM_SYNC_IND, &ind, sizeof ind);
  }
}

void mma5_08CreateMmCmMsg(u8 vp_TiPd, u8 vp_Cause) { SendRel(MMCM_REL_IND, vp_TiPd, Cause(vp_Cause)); }

void mma5_10SendMmCmCsConnectionRelInd() {
  if (v_mma_SendMmCmCsConnectionRelInd == 0) return;
  // Clearing the flag first makes the indication a one-time event for each CM request that set it.
  v_mma_SendMmCmCsConnectionRelInd = 0;
  SendToCm(MMCM_CS_CONNECTION_REL_IND, nullptr, 0);
}

// Sends the cause exactly as given, whereas mma5_08CreateMmCmMsg can derive it from the message
// being handled.
void mma5_11SendMmCmRelInd(u8 vp_TiPd, u8 vp_Cause) { SendRel(MMCM_REL_IND, vp_TiPd, vp_Cause); }

void mma7_03PrmP0(u8 vp_Process, u16 vp_Type) {
  if (p_mma_InFsmMsgPtr == nullptr) return;
  // The extra link is taken before the block becomes the outgoing message, because sending gives
  // that one away while MM is still handling it.
  RtkLinkMemory(p_mma_InFsmMsgPtr);
  if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
  p_mma_OutFsmMsgPtr = p_mma_InFsmMsgPtr;
  // Sending rewrites the header of the shared block, so the received message's own type and sender
  // must be read before this call.
  mma7_01PmbP0(vp_Process, vp_Type);
}
