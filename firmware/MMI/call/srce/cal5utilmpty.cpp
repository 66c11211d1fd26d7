// The members of the multiparty call: the cursor over them, their count and the list of their
// ids for the menus.
#include "basictypes.h"
#include "cal_priv.h"
#include "call.h"
#include "din3def.h"
#include "lk3ebuf.h"

namespace {
bool Member(u8 vp_Id) {
  const u8 s = ga_CallTrack[vp_Id].v_State;
  return s == CALL_MPTYACTIVE_STATE || s == CALL_MPTYONHOLD_STATE;
}
u8 Step(int vp_Dir) {
  u8 i = gv_IndexMpty < CALL_NB_RECORDS ? gv_IndexMpty : 0;
  for (u8 n = 0; n < CALL_NB_RECORDS; ++n) {
    i = static_cast<u8>((i + CALL_NB_RECORDS + vp_Dir) % CALL_NB_RECORDS);
    if (Member(i)) break;
  }
  gv_IndexMpty = i;
  return i;
}
}  // namespace

u8 cal5_1SetFirstCallInMpty() {
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id)
    if (Member(id)) return gv_IndexMpty = id;
  return gv_IndexMpty = 0;
}

u8 cal5_2NextCallInMpty() { return Step(1); }
u8 cal5_3PrevCallInMpty() { return Step(-1); }

u8 cal5_4NumCallsInMpty() {
  u8 n = 0;
  for (u8 id = 0; id < CALL_NB_RECORDS; ++id)
    if (Member(id)) ++n;
  return n;
}

void cal5_5MptyDisplayComponent() {
  if (!cal4_1IsValidCallId(gv_IndexMpty)) return;
  lk3_0InitEditBuffer();
  lk3_2WriteEditBuffer(ga_CallTrack[gv_IndexMpty].a_PhoneNumber);
}

bool cal5_6IsMptyOpValid(u8 vp_Op) { return gv_MptyOp == vp_Op; }

bool cal5_7GetMptyInfo() {
  for (u8& m : ga_tempIndexMpty) m = 0;
  u8 n = 0;
  bool all = true;
  for (u8 id = 1; id < CALL_NB_RECORDS; ++id) {
    if (!Member(id)) continue;
    if (n == CAL_MPTY_MEMBERS) {
      // A multiparty call has at most five members (3GPP TS 22.084): a sixth is refused, not
      // written over the first.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, CAL_ERR(5, 7, 1));
      all = false;
      continue;
    }
    ga_tempIndexMpty[n++] = id;
  }
  return all;
}

bool cal4_9CheckSetupRjt() {
  for (const t_CallTrackElement& r : ga_CallTrack)
    if ((r.v_State == CALL_MT_SETUP_STATE || r.v_State == CALL_MT_WAITING_STATE) && r.s_BCStore.v_BCParse == 3)
      return true;
  return false;
}
