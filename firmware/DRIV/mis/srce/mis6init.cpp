// Serial medium switch: start, its state tables and the process instance.
#include "henseq.h"
#include "mispriv.h"

u8 v_mis_MediumInit = 1, v_mis_StateAutobaud = 2;
u32 v_mis_DsmDropped = 0;

namespace {

void mis6_SendInitCnf() { mis_SendHeader(PROCESS_ENV, MOBI_MIS_MEDIUM_MANAGER_INIT_CNF); }

}  // namespace

// Start (from the environment manager): the test-tool port opened on SL3.
t_RtkState mis6_1ApplInitManagerReq(t_RtkObject*) {
  for (u8 p = 0; p < MIS_NB_PORTS; ++p) mis3_0ClearPort(p);
  v_mis_StateAutobaud = 2;
  v_mis_PlusState = 0;
  v_mis_FreezeStatus = v_mis_UnFreezeStatus = 0;
  v_mis_ActiveMedium = MIS_NO_PROTOCOL;
  v_mis_MediumInit = 1;
  u8 p = mis3_2OpenPort(DRV_OBJ_TEST_TOOL);
  if (p < MIS_NB_PORTS) mis_SendConnectReq(p, 0);
  mis4_3MacroStartTimer(MIS_TIM_INIT_GUARD, 1, 0);
  return nullptr;
}

t_RtkState mis6_2ApplInitManagerTimeout(t_RtkObject*) {
  mis_Report(0x48060300);
  mis6_SendInitCnf();
  return nullptr;
}

t_RtkState mis6_3InitDrvConnectCnf(t_RtkObject* o) {
  auto* r = reinterpret_cast<t_drv_ConnectCnf*>(o->u_ReceivedObj.p_Message);
  if (r->v_ObjectType != DRV_OBJ_TEST_TOOL) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x48060300);
    return nullptr;
  }
  mis4_4MacroStopTimer(MIS_TIM_INIT_GUARD);
  mis6_SendInitCnf();
  return s_mis_Idle;
}

t_RtkState mis6_4InitError(t_RtkObject* o) {
  if (!mis_TestToolStart()) {
    u16 v_Op = o->v_TypeOfObj == RTK_OBJ_MESSAGE ? o->u_ReceivedObj.p_Message->v_OperationType & 0xFF : 0;
    mis_Report(0x48060400 | v_Op);
  }
  return nullptr;
}

namespace {
constexpr t_OperationType a_mis_InitSave[] = {TRA_ERR_SEND_TO_PC, RTK_SAVE_LIST_END};
}

extern const t_OperationDescriptor s_mis_Init[] = {
    RTK_ROW(MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, mis6_1ApplInitManagerReq, nullptr),
    RTK_ROW(MIS_TIM_INIT_GUARD, mis6_2ApplInitManagerTimeout, s_mis_Idle),
    RTK_ROW(MOBI_DRV_CONNECT_CNF, mis6_3InitDrvConnectCnf, RTK_NEXT_FROM_HANDLER),
    RTK_SAVE_ROW(a_mis_InitSave),
    RTK_DEFAULT_ROW(mis6_4InitError, nullptr),
};

extern const t_OperationDescriptor s_mis_Idle[] = {
    RTK_ROW(MOBI_DRV_DATA_IND, mis2_7DrivDrvDataInd, nullptr),
    RTK_ROW(MOBI_DRV_STATUS_IND, mis2_8DrivDrvStatusInd, nullptr),
    RTK_ROW(MOBI_DRV_DTR_ACTIVE_IND, mis2_9DrivDrvDtrOn, nullptr),
    RTK_ROW(MOBI_DRV_DTR_DESACTIVE_IND, mis2_10DrivDrvDtrOff, nullptr),
    RTK_ROW(MOBI_DRV_DTR_ESC_IND, mis2_11DrivDrvDtrEsc, nullptr),
    RTK_ROW(RTK_OP_EVENTS, mis1_10ApplDsmEvent, nullptr),
    RTK_ROW(MOBI_MIS_DATA_TO_SEND_REQ, mis1_8ApplDataReqToSend, nullptr),
    RTK_ROW(MOBI_MIS_DATA_REQ, mis1_7ApplDataReq, nullptr),
    RTK_ROW(MOBI_MIS_STATUS_REQ, mis1_9ApplStatusReq, nullptr),
    RTK_ROW(MOBI_DRV_CONNECT_CNF, mis2_0DrivDrvConnectCnf, nullptr),
    RTK_ROW(MOBI_DRV_CONNECT_IND, mis2_1DrivDrvConnectInd, nullptr),
    RTK_ROW(MOBI_DRV_DISCONNECT_IND, mis2_2DrivDrvDisconnectInd, nullptr),
    RTK_ROW(MOBI_DRV_CONFIG_CNF, mis2_12Empty, nullptr),
    RTK_ROW(MOBI_DRV_CONFIG_IND, mis2_12Empty, nullptr),
    RTK_ROW(MOBI_DRV_CONFIG_ERR, mis2_12Empty, nullptr),
    RTK_ROW(MOBI_DRV_CHANGE_SECURITY_MODE_CNF, mis2_15RelaySecurityMode, nullptr),
    RTK_ROW(MOBI_DRV_CHANGE_SECURITY_MODE_ERR, mis2_15RelaySecurityMode, nullptr),
    RTK_ROW(MIS_TIM_DATA_GUARD, mis4_0MacroTimerDataExpire, nullptr),
    RTK_ROW(MIS_TIM_MEDIUM, mis4_1MacroTimerMediumExpire, nullptr),
    RTK_ROW(MOBI_MIS_ACTIVATE_REQ, mis1_0ApplActivateReq, nullptr),
    RTK_ROW(MOBI_MIS_DESACTIVATE_REQ, mis1_1ApplDesactivateReq, nullptr),
    RTK_ROW(MOBI_MIS_CONNECT_REQ, mis1_3ApplConnectReq, nullptr),
    RTK_ROW(MOBI_MIS_CONNECT_RSP, mis1_4ApplConnectRsp, nullptr),
    RTK_ROW(MOBI_MIS_CONNECT_RJT, mis1_5ApplConnectRjt, nullptr),
    RTK_ROW(MOBI_MIS_DISCONNECT_REQ, mis1_6ApplDisconnectReq, nullptr),
    RTK_ROW(MOBI_MIS_FREEZE_REQ, mis1_12ApplFreezeReq, s_mis_Freeze),
    RTK_ROW(MOBI_MIS_CONFIG_REQ, mis1_14ApplConfigReq, nullptr),
    RTK_ROW(MOBI_MIS_SWITCH_UART_REQ, mis1_15ApplSwitchUartReq, nullptr),
    RTK_ROW(MOBI_MIS_CHANGE_SECURITY_MODE_REQ, mis1_30ApplChangeSecurityModeReq, nullptr),
    RTK_ROW(MOBI_MIS_GET_CURRENT_MEDIUM_REQ, mis1_32ApplGetCurrentMediumReq, nullptr),
    RTK_DEFAULT_ROW(mis1_11ApplAllOthersMessages, nullptr),
};

extern const t_OperationDescriptor s_mis_Freeze[] = {
    RTK_ROW(MOBI_DRV_DEINIT_CNF, mis2_41FreezeDrvDeinitCnf, nullptr),
    RTK_ROW(MOBI_DRV_INIT_CNF, mis2_40FreezeDrvInitCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_DRV_FREEZE_CNF, mis2_13DrivDrvFreezeCnf, nullptr),
    RTK_ROW(MOBI_DRV_UNFREEZE_CNF, mis2_14DrivDrvUnfreezeCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_MIS_UNFREEZE_REQ, mis1_13ApplUnfreezeReq, nullptr),
    RTK_DEFAULT_ROW(nullptr, nullptr),
};

void mis6_0MisModuleInit() {
  mis1_ForgetHeldData();
  for (u8 p = 0; p < MIS_NB_PORTS; ++p) mis3_0ClearPort(p);
  v_mis_ActiveMedium = MIS_NO_PROTOCOL;
  vl_TraChangeUart = 1;
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(PROCESS_MIS, &v_Instance);
}
