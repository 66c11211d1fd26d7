// The infrared exchange's screens (see lk2irda.h).
#include "lk2irda.h"

#include "basictypes.h"
#include "lk1appvar.h"

#include "lk0trace.h"
#include "lk1hook.h"
#include "lk1ops.h"
#include "lk2key.h"
#include "lk2wstate.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk9idle.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "mis.h"

namespace {
using lk2w::Is;
using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::KeepForLater;
using lk2w::Next;
using lk2w::ResetStoring;
using lk2w::ResetWithoutStore;

constexpr u8 LK_IRDA_TRACE = 51;
constexpr u8 LK_NO_ACTION_TIMEOUT_OFF = 2;
constexpr u16 LK_IRDA_SERVER_REPLAY = 4, LK_IRDA_CLIENT_REPLAY = 63;
constexpr u8 LK_NOCALL_STACK = 1;
constexpr u8 LK_LOW_BATTERY_END = 99;  // the low-battery mark near the battery's end
// The infrared process's indications and the SIM toolkit's screens the receive wait gives way to.
constexpr t_OperationType kIrmcAbortOperationInd = 0x4F3B, kIrmcInboxDisconnectInd = 0x4F4B,
                          kIrmcDiscoveryFailInd = 0x4F53;
constexpr t_OperationType kStkSelectItemInd = 0x365B, kStkDisplayTextInd = 0x362B, kStkGetInkeyInd = 0x3633,
                          kStkSetupCallInd = 0x361B, kStkGetInputInd = 0x3643;

bool Key(u8 vp_Key) { return s_mes.v_KeyInfo == vp_Key; }
bool Server() { return lka_smtp0_IsIrdaState(IRDA_ALL_SERVER); }
// The machine idle, the screen's elements kept; the event goes on.
u16 LightReset(t_me* pp_Me) {
  lk2_11init_menu_edit_fsm();
  pp_Me->v_OpenedWithEditStart = false;
  return LK_PASSED;
}
// The server keeps running without its screen while something else takes the display.
u16 Hide(t_me* pp_Me) {
  lka_smtp0_IrdaStateSet(IRDA_ALL_SERVER_NO_DISPLAY);
  return LightReset(pp_Me);
}
// This screen stored on the no-call stack instead of an older copy of it.
u16 StoreForAfterTheCall(u8 vp_State) {
  if (const u8 place = lk6_IsStateStored(LK_NOCALL_STACK, vp_State); place != 0)
    lk6_ClearOneContext(LK_NOCALL_STACK, static_cast<u8>(place - 1));
  return lk6_RunUserOperation(MSG_SAVE_NOCALL_PASS, &s_mes);
}
bool StkScreen() {
  return Is(kStkSelectItemInd) || Is(kStkDisplayTextInd) || Is(APPI_STK_NOTIFICATION_IND) || Is(kStkGetInkeyInd) ||
         Is(kStkSetupCallInd) || Is(kStkGetInputInd);
}

// The answer pair the client's request awaits; null when the module's table has no such request.
const t_ce* Awaited(const t_mcc* m) {
  const t_ce* table = ga_CnfErrTable[SG_SMTP];
  if (table == nullptr || m->v_attrib2 >= ga_CnfErrTableSize[SG_SMTP]) return nullptr;
  return &table[m->v_attrib2];
}
void HandOver(const t_mcc* m) {
  if (rp_func f = rp_func_tab[SG_SMTP]) f(s_mes.v_Inparam, s_mes.v_MessageType, m);
}
}  // namespace

u16 MCFN_MCC_DISP_IRDA_SERVER(t_me* pp_Me) {
  pp_Me->v_DisableNoActionTimeout = LK_NO_ACTION_TIMEOUT_OFF;
  lka_smtp0_Disp_Irda_Server();
  pp_Me->v_State = MCC_DISP_IRDA_SERVER_S;
  pp_Me->v_MsgToBeRestored = LK_IRDA_SERVER_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_DISP_IRDA_SERVER_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  const bool x = Server();
  if (IsKey()) {
    const bool back = Key(KBD_KEY_CLEAR) || Key(KBD_KEY_END) || Key(KBD_KEY_SOFTKEY2);
    const bool choose = Key(KBD_KEY_SOFTKEY1) || Key(KBD_KEY_SEND) || Key(KBD_KEY_INT);
    if (back || (choose && !x)) {
      generate_key_tone(LK_TONE_ACCEPT);
      return Next(pp_Me);
    }
    generate_key_tone(LK_TONE_REJECT);
    return LK_CONSUMED;
  }
  if (Is(kIrmcInboxDisconnectInd) && x) return Next(pp_Me);
  if (Is(kIrmcAbortOperationInd) && x) return ResetWithoutStore();
  if ((Is(APPI_CALL_USER_ALERT_IND) || Is(APPI_CALL_MO_SETUP_IND)) && x) {
    lka_smtp0_IrdaStateSet(IRDA_ALL_SERVER_NO_DISPLAY);
    return ResetWithoutStore();
  }
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND)) {
    if (x) {
      lka_smtp0_IrdaStateSet(IRDA_ALL_SERVER_NO_DISPLAY);
      return ResetWithoutStore();
    }
    if (lka_smtp0_IsIrdaState(IRDA_ALL_SERVER_NO_DISPLAY)) return ResetWithoutStore();
    return StoreForAfterTheCall(MCC_DISP_IRDA_SERVER_S);
  }
  if (Is(MAPI_IRMC_INBOX_OBJECT_IND)) return x ? LK_PASSED : ResetWithoutStore();
  if (Is(kIrmcDiscoveryFailInd)) return LK_CONSUMED;
  // Near the battery's end the server goes on without its screen; otherwise these are dropped.
  if (x && Is(APPI_PAP_BAT_FIELD_STATUS_IND))
    return check_low_info() && gv_LowBattery == LK_LOW_BATTERY_END ? Hide(pp_Me) : LK_CONSUMED;
  if (x && Is(MOBI_CLK_EVENT_IND)) return check_low_info() && v_lowAlert_chk == 0 ? Hide(pp_Me) : LK_CONSUMED;
  if (x && (Is(MOBI_CLK_ALARM_EVENT_IND) || (Is(APPI_NET_NO_REGISTRATION_IND) && lkv_gv_Count_NoRegi_IND() == 1) ||
            StkScreen()))
    return Hide(pp_Me);
  if (IsInd()) return ResetStoring();
  return KeepForLater();
}

u16 MCFN_MCC_DISP_IRDA_CLIENT(t_me* pp_Me) {
  pp_Me->v_DisableNoActionTimeout = LK_NO_ACTION_TIMEOUT_OFF;
  lka_smtp0_Disp_Irda_Client();
  if (bs_func f = bs_func_tab[SG_SMTP]) f(pp_Me->p_mcc);
  pp_Me->v_State = MCC_DISP_IRDA_CLIENT_S;
  pp_Me->v_MsgToBeRestored = LK_IRDA_CLIENT_REPLAY;
  pp_Me->v_KeyFilter = pp_Me->p_mcc->v_attrib4;
  return LK_CONSUMED;
}

u16 MCFN_MCC_DISP_IRDA_CLIENT_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) return LK_CONSUMED;
  const t_mcc* m = pp_Me->p_mcc;
  const t_ce* awaited = Awaited(m);
  if (awaited != nullptr && !s_mes.v_IsTimer && s_mes.v_OperationType == awaited->v_Cnf) {
    if ((lka_smtp0_IsIrdaState(IRDA_ALL_TX_WAIT) || lka_smtp0_IsIrdaState(IRDA_ALL_RX_WAIT)) &&
        lka_smtp0_CheckInboxObjectTypeForWaitState() == 0) {
      LK_TRACE(LK_IRDA_TRACE, "\tNOT WANTED MSG");
      return ResetWithoutStore();
    }
    HandOver(m);
    return Next(pp_Me);
  }
  if (awaited != nullptr && s_mes.v_OperationType == awaited->v_Err) {
    HandOver(m);
    if (const auto* link = static_cast<const t_mcc*>(m->p_link); link != nullptr) {
      LK_TRACE(LK_IRDA_TRACE, "\n\t MCC_DISP_IRDA_CLIENT_S_SEQUENCE:0x%08x\n", static_cast<unsigned>(m->v_attrib2));
      pp_Me->p_mcc = link;
      return LK_GO_ON;
    }
    return ResetWithoutStore();
  }
  if (IsKey()) return lk2w::KeyOfFilter(pp_Me);
  if (Is(MOBI_MIS_DESACTIVATE_IND) || Is(kIrmcAbortOperationInd) || Is(kIrmcDiscoveryFailInd))
    return ResetWithoutStore();
  if (Is(APPI_CALL_MO_SETUP_IND) || Is(APPI_CALL_USER_ALERT_IND)) {
    lka_smtp0_StopIrda();
    return ResetWithoutStore();
  }
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND)) return StoreForAfterTheCall(MCC_DISP_IRDA_CLIENT_S);
  if (Is(APPI_EDP_INIT_EDITOR_CNF) || Is(APPI_EDP_INIT_EDITOR_ERR)) return LK_CONSUMED;
  return ResetStoring();
}
