// MM's connection table: which CM transactions hold an MM connection, indexed
// by protocol discriminator (row) and TI with its flag (column), and the CM
// establishment request saved while its connection is set up.
#include <cstring>

#include "din3def.h"
#include "l23mm.h"
#include "mma_priv.h"

namespace {

// v_Length counts the header too, so body offsets and body lengths are both taken relative to this
// size.
constexpr u16 k_Header = sizeof(t_MsgHeader);

const u8* Body(const t_MsgHeader* pp_Msg) { return reinterpret_cast<const u8*>(pp_Msg) + k_Header; }
u16 BodyLength(const t_MsgHeader* pp_Msg) { return pp_Msg->v_Length > k_Header ? pp_Msg->v_Length - k_Header : 0; }

// The low four bits (protocol discriminator) pick the row, the high four (TI and flag) the column:
// 0x83 is row 3, column 8. The result is a reference, so an assignment through it changes the
// table.
u8& Entry(u8 vp_TiPd) { return a_mma_Ctable[vp_TiPd & 0x0F][vp_TiPd >> 4]; }

// The saved request's TI/PD octet; false when none is saved.
bool SavedTiPd(u8* pp_TiPd) {
  if (p_mma_SavedEstMsgPtr == nullptr || BodyLength(p_mma_SavedEstMsgPtr) < 1) return false;
  *pp_TiPd = Body(p_mma_SavedEstMsgPtr)[0];
  return true;
}

}  // namespace

// RR sync and ciphering indications carry no TI/PD of their own, so the saved request supplies it.
// A data indication supplies its own for PD 3, 9 and 11: a received 0x83 becomes 0x03, row 3,
// column 0. Other message types give their first body octet, and 0 when there is no body.
u8 mma1_06RetrieveTiPd() {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr) return 0;
  const u16 op = m->v_OperationType;
  bool from_saved = op == MMA_RR_SYNC_IND || op == MMA_RR_CIPH_IND;
  if (op == MMA_RR_DATA_IND && BodyLength(m) >= 3) {
    const auto* ind = reinterpret_cast<const T_rr_data_ind*>(Body(m));
    const u8 pd = ind->length >= 1 ? ind->msg[0] & 0x0F : 0;
    if (pd == 3 || pd == 9 || pd == 11) return ind->msg[0] ^ 0x80;  // the network's TI flag turned to ours
    from_saved = true;
  }
  if (from_saved) {
    u8 tipd = 0;
    // No saved request: an unsolicited answer from the network or RR, ignored.
    if (!SavedTiPd(&tipd)) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D010607);
    return tipd;
  }
  return BodyLength(m) >= 1 ? Body(m)[0] : 0;
}

bool mma1_01CompCtable(u8 vp_State) { return Entry(mma1_06RetrieveTiPd()) == vp_State; }

void mma1_02CtableUpdate(u8 vp_State) {
  u8& e = Entry(mma1_06RetrieveTiPd());
  // Freeing an entry that is already free means the establishment never got as far as the table,
  // so the pending marks and the saved request go instead. The entry is looked up first because
  // the lookup may need that saved request.
  if (vp_State == MMA_CT_FREE && e == MMA_CT_FREE) {
    v_mma_ChkEstInWork = 0;
    v_mma_ChkCmPend = 0;
    mma1_08RelSavedEstMes();
  }
  e = vp_State;
}

u8 mma1_17GetNbConnectionsExceptSavedOne() {
  u8 n = 0;
  for (const auto& row : a_mma_Ctable)
    for (u8 e : row)
      if (e != MMA_CT_FREE) ++n;
  if (p_mma_SavedEstMsgPtr != nullptr && v_mma_ChkEstInWork != 0) ++n;
  return n;
}

bool mma1_03LastConnection() { return mma1_17GetNbConnectionsExceptSavedOne() == 0; }

bool mma1_04ReestPossible() {
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  if (m == nullptr || BodyLength(m) < 1) return false;
  return a_mma_Ctable[3][Body(m)[0] >> 4] == MMA_CT_INTERRUPTED;
}

void mma1_07SaveEstMes() {
  // Saving the same message again must do nothing: the release below would drop the reference
  // before the new link is taken.
  if (p_mma_InFsmMsgPtr == nullptr || p_mma_InFsmMsgPtr == p_mma_SavedEstMsgPtr) return;
  mma1_08RelSavedEstMes();
  RtkLinkMemory(p_mma_InFsmMsgPtr);
  p_mma_SavedEstMsgPtr = p_mma_InFsmMsgPtr;
}

void mma1_08RelSavedEstMes() {
  if (p_mma_SavedEstMsgPtr == nullptr) return;
  RtkReleaseMemory(p_mma_SavedEstMsgPtr);
  p_mma_SavedEstMsgPtr = nullptr;
}

u8 mma1_12CmMessageOrigin() { return mma1_06RetrieveTiPd() & 0x0F; }

u8 mma1_14ReadOriginatCallType() {
  if (p_mma_SavedEstMsgPtr == nullptr || BodyLength(p_mma_SavedEstMsgPtr) < 2) {
    if (mma3_50GetMMCurrentStateByInt() != MMA_ST_MM_CON_ACTIVE)
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D010E07);
    return 0;
  }
  return Body(p_mma_SavedEstMsgPtr)[1];
}

// True when the current message has the same TI/PD octet as the saved request, so the release
// concerns the call still waiting.
bool mma1_15ReleasePendingRequest() {
  u8 saved = 0;
  if (!SavedTiPd(&saved)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x0D010F07);
    return false;
  }
  const t_MsgHeader* m = p_mma_InFsmMsgPtr;
  return m != nullptr && BodyLength(m) >= 1 && Body(m)[0] == saved;
}
