// RR's indications to the supervisor: field strength, ciphering and network mode; the charger.
#include "hen.h"
#include "rrhdl.h"

u8 v_rrm_CampedFieldStrength = 255;
u8 v_rrm_NMO = 255;
u8 v_rrm_OldNMO = 255;

void rrm55_01CreFieldStrengthInd(u8 vp_Kind) {
  rrm50_01AllocMsgBuffer(sizeof(t_CRmiFieldStrengthInd));
  u8 value = 0;
  if (vp_Kind == 0) {
    if (v_rrm_CampedStatus == RRM_NOT_CAMPED) {
      rrm_Report(0x0C370100);
    } else {
      value = v_rrm_CampedFieldStrength;
    }
  } else {
    v_rrm_CampedFieldStrength = 255;  // no service
  }
  reinterpret_cast<t_CRmiFieldStrengthInd*>(rrm_Body(p_rrm_OutFsmMsgPtr))->v_FieldStrength = value;
  v_rrm_DestProcess = RRM_DEST_PHONE_PARAM;
  v_rrm_OpType = CAPI_RMI_FIELD_STRENGTH_IND;
}

void rrm55_03sendFieldBarInfoToMMI(u8 vp_Kind) {
  rrm55_01CreFieldStrengthInd(vp_Kind);
  rrm51_04PutMessageBuffer();
}

void rrm55_04SendCiphIndToMMI(u8 vp_State) {
  rrm50_01AllocMsgBuffer(sizeof(t_CRmiCipherInd));
  reinterpret_cast<t_CRmiCipherInd*>(rrm_Body(p_rrm_OutFsmMsgPtr))->v_Ciphering = vp_State;
  v_rrm_DestProcess = RRM_DEST_PHONE_PARAM;
  v_rrm_OpType = CAPI_RMI_CIPHER_IND;
  rrm51_04PutMessageBuffer();
}

void rrm55_06SendNMOChangeIndToMMI() {
  if (v_rrm_NMO == 254) {  // changing: the previous mode is reported
    v_rrm_NMO = v_rrm_OldNMO;
    v_rrm_OldNMO = 254;
  }
  rrm50_01AllocMsgBuffer(sizeof(t_CRmiNmoChangeInd));
  // Mode III without PBCCH is reported as mode II.
  reinterpret_cast<t_CRmiNmoChangeInd*>(rrm_Body(p_rrm_OutFsmMsgPtr))->v_Nmo =
      (v_rrm_NMO == 2 && !rrm_CampedCellHasPbcch()) ? 1 : v_rrm_NMO;
  v_rrm_DestProcess = RRM_DEST_NETWORK;
  v_rrm_OpType = CAPI_RMI_NMO_CHANGE_IND;
  rrm51_04PutMessageBuffer();
}

void rrm55_02HandleBatteryInfoInd() {
  v_rrm_ExternalPowerAttached =
      p_rrm_InFsmMsgPtr != nullptr && p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType == MOBI_ENV_PLUG_IN_IND ? 1 : 0;
}
