// The multiparty requests and their answers: split, retrieve, hold and build of the
// multiparty call (3GPP TS 24.084).
#include "basictypes.h"
#include "cal_priv.h"
#include "call.h"
#include "din3def.h"

namespace {
constexpr u8 kStatusActiveAlone = 2, kStatusLineBit = 0x80;  // a call active, not in a multiparty call

void Move(u8 vp_From, u8 vp_To) {
  for (u8 id = 1; id < CALL_NB_RECORDS; ++id)
    if (ga_CallTrack[id].v_State == vp_From) ga_CallTrack[id].v_State = vp_To;
}
}  // namespace

void cal2_0BuildMptyReq(u8 vp_Op) {
  const t_spc_AppiMptyReq r = {gv_OperCallId, vp_Op};
  cal_SendToSpc(APPI_CALL_MPTY_REQ, &r, sizeof r);
}

void cal2_1BuildMptyCnf(const t_MsgHeader* pp_Msg) {
  const auto cnf = cal_Record<t_spc_AppiMptyCnf>(pp_Msg);
  gv_MptyOpCnf = cnf.v_MptyOperation;
  if (gv_MptyOpCnf != gv_MptyOp) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x82020101u);
    return;
  }
  switch (gv_MptyOpCnf) {
    case SPC_MPTY_SPLIT:
      // The member the supervisor names active alone becomes the private call; the others are held.
      for (u8 id = 1; id < CALL_NB_RECORDS; ++id) {
        t_CallTrackElement& c = ga_CallTrack[id];
        if (c.v_State != CALL_MPTYACTIVE_STATE) continue;
        const bool alone = (cnf.a_CallIdListStatus[id - 1] & ~kStatusLineBit) == kStatusActiveAlone;
        c.v_State = alone ? CALL_ACTIVE_STATE : CALL_MPTYONHOLD_STATE;
      }
      break;
    case SPC_MPTY_RETRIEVE:
      Move(CALL_MPTYONHOLD_STATE, CALL_MPTYACTIVE_STATE);
      break;
    case SPC_MPTY_HOLD:
      Move(CALL_MPTYACTIVE_STATE, CALL_MPTYONHOLD_STATE);
      break;
    case SPC_MPTY_BUILD: {
      gv_NewMptyBuilt = cal5_4NumCallsInMpty() == 0 ? 1 : 0;
      for (u8 id = 1; id < CALL_NB_RECORDS; ++id) {
        t_CallTrackElement& c = ga_CallTrack[id];
        if (c.v_State == CALL_ACTIVE_STATE || c.v_State == CALL_ONHOLD_STATE || c.v_State == CALL_MPTYONHOLD_STATE)
          c.v_State = CALL_MPTYACTIVE_STATE;
      }
      break;
    }
    default:
      break;
  }
  cal_PublishMarks();
}

void cal2_2MptyErr(const t_MsgHeader* pp_Msg) {
  const auto e = cal_Record<t_spc_AppiMptyErr>(pp_Msg);
  const char* first = "Split multiparty";
  switch (e.v_MptyOperation) {
    case SPC_MPTY_RETRIEVE:
      first = "Retrieve";
      break;
    case SPC_MPTY_HOLD:
      first = "Hold";
      break;
    case SPC_MPTY_BUILD:
      first = "Build multiparty";
      break;
    default:
      break;
  }
  const char* second = "Not performed";
  if (e.v_CauseSelect == 65 && e.v_Cause == 38) {
    second = "Time out";
  } else if (e.v_CauseSelect == 163) {
    static const struct {
      u8 cause;
      const char* text;
    } kErrors[] = {{16, "Illegal"},        {17, "Impossible"},      {20, "Incompatible"}, {21, "Not supported"},
                   {34, "System failure"}, {126, "Too many users"}, {127, "No resources"}};
    for (const auto& k : kErrors)
      if (k.cause == e.v_Cause) second = k.text;
  }
  cal_WriteText(first);
  cal_WriteSecond(second);
  if (e.v_MptyOperation == SPC_MPTY_SPLIT && e.v_CauseSelect == SPC_SELECT_SPV && e.v_Cause == SPC_CAUSE_UNKNOWN_ID) {
    if (gv_IndexMpty != 0 && cal4_1IsValidCallId(gv_IndexMpty)) cal4_0InitCallInfo(gv_IndexMpty);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x82020200u);
  }
}
