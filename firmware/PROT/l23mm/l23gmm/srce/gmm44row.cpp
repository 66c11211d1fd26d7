// The rows every state shares: the CM router's registration-state question, SM's
// requests and frames, LLC frames received, the SIM's answers to GMM's updates and
// to the GPRS authentication.
#include "din3def.h"
#include "gmm_hdl.h"

t_RtkState gmm01_NullMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_Null));
  return nullptr;
}

t_RtkState gmm01_NullMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_Null, 0);
  return nullptr;
}

t_RtkState gmm01_NullMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_Null);
  return nullptr;
}

t_RtkState gmm01_NullLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm01_NullMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm01_NullMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm01_NullGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_Null, 1);
  return nullptr;
}

t_RtkState gmm02_DsimMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregSimReading));
  return nullptr;
}

t_RtkState gmm02_DsimMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregSimReading);
  return nullptr;
}

t_RtkState gmm02_DsimLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm03_DlimMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregLimitedService));
  return nullptr;
}

t_RtkState gmm03_DlimMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregLimitedService, 0);
  return nullptr;
}

t_RtkState gmm03_DlimMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregLimitedService);
  return nullptr;
}

t_RtkState gmm03_DlimLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm03_DlimMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm03_DlimMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm03_DlimGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregLimitedService, 1);
  return nullptr;
}

t_RtkState gmm04_DnocMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregNoCellAvailable));
  return nullptr;
}

t_RtkState gmm04_DnocMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregNoCellAvailable, 0);
  return nullptr;
}

t_RtkState gmm04_DnocMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregNoCellAvailable);
  return nullptr;
}

t_RtkState gmm04_DnocLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm04_DnocMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm04_DnocMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm04_DnocGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregNoCellAvailable, 1);
  return nullptr;
}

t_RtkState gmm05_DnimMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregNoImsi));
  return nullptr;
}

t_RtkState gmm05_DnimMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregNoImsi, 0);
  return nullptr;
}

t_RtkState gmm05_DnimMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregNoImsi);
  return nullptr;
}

t_RtkState gmm05_DnimLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm05_DnimMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm05_DnimMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm05_DnimGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregNoImsi, 1);
  return nullptr;
}

t_RtkState gmm06_DataMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregAttemptingToAttach));
  return nullptr;
}

t_RtkState gmm06_DataMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregAttemptingToAttach);
  return nullptr;
}

t_RtkState gmm06_DataLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm06_DataMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm06_DataMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm07_DandMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregAttachNeeded));
  return nullptr;
}

t_RtkState gmm07_DandMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregAttachNeeded, 0);
  return nullptr;
}

t_RtkState gmm07_DandMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregAttachNeeded);
  return nullptr;
}

t_RtkState gmm07_DandLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm07_DandMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm07_DandMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm07_DandGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregAttachNeeded, 1);
  return nullptr;
}

t_RtkState gmm08_DsusMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregSuspended));
  return nullptr;
}

t_RtkState gmm08_DsusMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregSuspended, 0);
  return nullptr;
}

t_RtkState gmm08_DsusMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregSuspended);
  return nullptr;
}

t_RtkState gmm08_DsusLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm08_DsusMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm08_DsusMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm08_DsusGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregSuspended, 1);
  return nullptr;
}

t_RtkState gmm09_DiniMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_DeregInitiated));
  return nullptr;
}

t_RtkState gmm09_DiniMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregInitiated, 0);
  return nullptr;
}

t_RtkState gmm09_DiniMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_DeregInitiated);
  return nullptr;
}

t_RtkState gmm09_DiniLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  return gmm44_45ReceiveFrame(pp_Obj, s_gmm_DeregInitiated);
}

t_RtkState gmm09_DiniMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm09_DiniMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm09_DiniMobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj) {
  gmm44_41RunGsmAlgoCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm09_DiniMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm09_DiniGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_DeregInitiated, 1);
  return nullptr;
}

t_RtkState gmm11_RiniMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegAttachInitiated));
  return nullptr;
}

t_RtkState gmm11_RiniMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegAttachInitiated, 0);
  return nullptr;
}

t_RtkState gmm11_RiniMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegAttachInitiated);
  return nullptr;
}

t_RtkState gmm11_RiniLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  return gmm44_45ReceiveFrame(pp_Obj, s_gmm_RegAttachInitiated);
}

t_RtkState gmm11_RiniMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm11_RiniMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm11_RiniMobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj) {
  gmm44_41RunGsmAlgoCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm11_RiniMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm12_RnmlMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegNormalService));
  return nullptr;
}

t_RtkState gmm12_RnmlMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegNormalService, 0);
  return nullptr;
}

t_RtkState gmm12_RnmlMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegNormalService);
  return nullptr;
}

t_RtkState gmm12_RnmlLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  return gmm44_45ReceiveFrame(pp_Obj, s_gmm_RegNormalService);
}

t_RtkState gmm12_RnmlMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm12_RnmlMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm12_RnmlMobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj) {
  gmm44_41RunGsmAlgoCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm12_RnmlMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm12_RnmlGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegNormalService, 1);
  return nullptr;
}

t_RtkState gmm13_RimdMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegImsiDetachInitiated));
  return nullptr;
}

t_RtkState gmm13_RimdMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegImsiDetachInitiated, 0);
  return nullptr;
}

t_RtkState gmm13_RimdMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegImsiDetachInitiated);
  return nullptr;
}

t_RtkState gmm13_RimdLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  return gmm44_45ReceiveFrame(pp_Obj, s_gmm_RegImsiDetachInitiated);
}

t_RtkState gmm13_RimdMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm13_RimdMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm13_RimdMobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj) {
  gmm44_41RunGsmAlgoCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm13_RimdMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm14_RupmMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegAttemptingToUpdateMm));
  return nullptr;
}

t_RtkState gmm14_RupmMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegAttemptingToUpdateMm, 0);
  return nullptr;
}

t_RtkState gmm14_RupmMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegAttemptingToUpdateMm);
  return nullptr;
}

t_RtkState gmm14_RupmLlmUnitdataInd(t_RtkObject* pp_Obj) {
  return gmm44_45ReceiveFrame(pp_Obj, s_gmm_RegAttemptingToUpdateMm);
}

t_RtkState gmm14_RupmMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm14_RupmMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm14_RupmMobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj) {
  gmm44_41RunGsmAlgoCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm14_RupmMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm14_RupmGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegAttemptingToUpdateMm, 1);
  return nullptr;
}

t_RtkState gmm15_RnocMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegNoCellAvailable));
  return nullptr;
}

t_RtkState gmm15_RnocMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegNoCellAvailable, 0);
  return nullptr;
}

t_RtkState gmm15_RnocMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegNoCellAvailable);
  return nullptr;
}

t_RtkState gmm15_RnocLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm15_RnocMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm15_RnocMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm15_RnocMobiSapRunGsmAlgoCnf(t_RtkObject*) {
  return nullptr;  // the procedure it answered is over
}

t_RtkState gmm15_RnocMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm15_RnocGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegNoCellAvailable, 1);
  return nullptr;
}

t_RtkState gmm16_RlimMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegLimitedService));
  return nullptr;
}

t_RtkState gmm16_RlimMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegLimitedService, 0);
  return nullptr;
}

t_RtkState gmm16_RlimMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegLimitedService);
  return nullptr;
}

t_RtkState gmm16_RlimLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm16_RlimMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm16_RlimMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm16_RlimMobiSapRunGsmAlgoCnf(t_RtkObject*) {
  return nullptr;  // the procedure it answered is over
}

t_RtkState gmm16_RlimMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm16_RlimGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegLimitedService, 1);
  return nullptr;
}

t_RtkState gmm17_RatuMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegAttemptingToUpdate));
  return nullptr;
}

t_RtkState gmm17_RatuMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegAttemptingToUpdate);
  return nullptr;
}

t_RtkState gmm17_RatuLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  return gmm44_45ReceiveFrame(pp_Obj, s_gmm_RegAttemptingToUpdate);
}

t_RtkState gmm17_RatuMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm17_RatuMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm17_RatuGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegAttemptingToUpdate, 1);
  return nullptr;
}

t_RtkState gmm18_RundMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegUpdateNeeded));
  return nullptr;
}

t_RtkState gmm18_RundMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegUpdateNeeded, 0);
  return nullptr;
}

t_RtkState gmm18_RundMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegUpdateNeeded);
  return nullptr;
}

t_RtkState gmm18_RundLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm18_RundMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm18_RundMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm18_RundGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegUpdateNeeded, 1);
  return nullptr;
}

t_RtkState gmm19_RsusMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message, gmm44_46AttachedFlag(s_gmm_RegSuspended));
  return nullptr;
}

t_RtkState gmm19_RsusMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegSuspended, 0);
  return nullptr;
}

t_RtkState gmm19_RsusMmsmUnitdataReq(t_RtkObject* pp_Obj) {
  gmm44_48AnswerUnitDataReq(pp_Obj, s_gmm_RegSuspended);
  return nullptr;
}

t_RtkState gmm19_RsusLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm44_49ReleaseFrame(pp_Obj);
  return nullptr;
}

t_RtkState gmm19_RsusMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm19_RsusMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm19_RsusGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegSuspended, 1);
  return nullptr;
}

t_RtkState gmm20_RauiMmcmRegStateReq(t_RtkObject* pp_Obj) {
  gmm33_01AnswerMmCmRegStateCnf(pp_Obj->u_ReceivedObj.p_Message,
                                gmm44_46AttachedFlag(s_gmm_RoutingAreaUpdatingInitiated));
  return nullptr;
}

t_RtkState gmm20_RauiMmsmEstReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RoutingAreaUpdatingInitiated, 0);
  return nullptr;
}

t_RtkState gmm20_RauiLlmUnitdataInd(t_RtkObject* pp_Obj) {
  gmm03_19SendGmmAppliModeMsg();
  return gmm44_45ReceiveFrame(pp_Obj, s_gmm_RoutingAreaUpdatingInitiated);
}

t_RtkState gmm20_RauiMobiSmmBinaryUpdateCnf(t_RtkObject* pp_Obj) {
  gmm36_02DealMobiSapBinaryUpdateCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm20_RauiMobiSapBinaryUpdateErr(t_RtkObject* pp_Obj) {
  gmm36_03DealMobiSapBinaryUpdateErr(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm20_RauiMobiSapRunGsmAlgoCnf(t_RtkObject* pp_Obj) {
  gmm44_41RunGsmAlgoCnf(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

t_RtkState gmm20_RauiMobiSapRunGsmAlgoErr(t_RtkObject* pp_Obj) {
  gmm31_01SendCapiRegSimErrorInd(pp_Obj->u_ReceivedObj.p_Message);
  return nullptr;
}

// READY timer expiry: standby (2) to RR; T3312 runs again where the state keeps it.
namespace {
void ReadyExpired(bool vp_StartT3312) {
  gmm41_11Expired(GMM_T3314);
  gmm35_01SendRrGprsStateReq(2);
  if (vp_StartT3312) gmm41_01StartTimer(GMM_T3312);
}
}  // namespace

t_RtkState gmm12_RnmlT3314Expiry(t_RtkObject*) {
  ReadyExpired(true);
  return nullptr;
}

t_RtkState gmm15_RnocT3314Expiry(t_RtkObject*) {
  ReadyExpired(true);
  return nullptr;
}

t_RtkState gmm14_RupmT3314Expiry(t_RtkObject*) {
  ReadyExpired(false);
  return nullptr;
}

// Paging for GPRS: with the P-TMSI the handset answers through LLC (page response) and
// becomes ready unless standby is forced or the READY timer is 0; with the IMSI the
// network lost the registration: a new attach.
namespace {
t_RtkState RegisteredPaging(t_RtkObject* pp_Obj, bool vp_NormalService) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_Length < sizeof(t_MsgHeader) + sizeof(T_rr_packet_paging_ind)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD3230000u + m->v_OperationType);
    return nullptr;
  }
  const u8 type = reinterpret_cast<const T_rr_packet_paging_ind*>(m + 1)->identity_type;
  if (type == 4) {
    gmm41_03StopTimer(GMM_T3314);
    if (vp_NormalService) gmm41_03StopTimer(GMM_T3312);
    const bool readyZero = (v_gmm_T3314Timeout & 0x1F) == 0 && (v_gmm_T3314Timeout >> 5) != 7;
    if (v_gmm_ForceToStandby == 0 && !readyZero) {
      gmm41_01StartTimer(GMM_T3314);
      gmm35_01SendRrGprsStateReq(4);
    }
    gmm34_03SendLlmTriggerReq(1);
    return nullptr;
  }
  if (type != 1) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3300100u + type);
    return nullptr;
  }
  v_gmm_Initiator = 3;
  v_gmm_CauseSelect = v_gmm_Cause = 0;
  if (vp_NormalService) {
    gmm41_03StopTimer(GMM_T3312);
  } else {
    gmm41_03StopTimer(GMM_T3302);
    gmm41_03StopTimer(GMM_T3311);
    if (v_gmm_LauRepost != 0) {
      v_gmm_LauRepost = 0;
      gmm38_03GmGmMmRePostLauPendingReq();
    }
  }
  gmm41_03StopTimer(GMM_T3314);
  gmm45_03ResetLocDataWithoutRai();
  gmm37_01SendMmSmRelInd(3);
  return gmm47_03AnalyseDereg();
}
}  // namespace

t_RtkState gmm12_RnmlRrPacketPagingInd(t_RtkObject* pp_Obj) { return RegisteredPaging(pp_Obj, true); }
t_RtkState gmm12_RnmlRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return RegisteredPaging(pp_Obj, true); }
t_RtkState gmm14_RupmRrPacketPagingInd(t_RtkObject* pp_Obj) { return RegisteredPaging(pp_Obj, false); }
t_RtkState gmm14_RupmRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return RegisteredPaging(pp_Obj, false); }
t_RtkState gmm15_RnocRrPacketPagingInd(t_RtkObject*) { return nullptr; }
t_RtkState gmm15_RnocRrPccchPacketPagingInd(t_RtkObject*) { return nullptr; }

// An SM request parked during a routing-area update that ends in an IMSI detach: refused
// (cause 7), so that SM is never left without an answer.
t_RtkState gmm13_RimdGmgmSmEstPendingReq(t_RtkObject* pp_Obj) {
  gmm44_47AnswerEstReq(pp_Obj, s_gmm_RegImsiDetachInitiated, 1);
  return nullptr;
}
