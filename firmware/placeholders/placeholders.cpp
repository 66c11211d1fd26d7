// Placeholders for every process whose module is not built yet.
//
// One entry per process, in process-number order. A table-driven placeholder
// has an initial state table whose default row consumes and records what it
// receives; its module's initialisation function creates its instance as the
// real one does (the start routine creates some instances itself). A plain
// placeholder function does the same. When a module is built it deletes its
// own entry here and defines these names itself.
#include "din1frame.h"
#include "plh.h"

#include "hw.h"
#include "rtkconf.h"

t_plh_Record a_plh_Log[PLH_LOG_SIZE];
std::uint32_t v_plh_LogCount = 0;
std::uint32_t a_plh_Received[RTK_NB_PROCESS];

void plh_Record(std::uint8_t vp_Process, const t_RtkObject* pp_Obj) {
  if (p_plh_TestHook) p_plh_TestHook(vp_Process, const_cast<t_RtkObject*>(pp_Obj));
  t_plh_Record& r = a_plh_Log[v_plh_LogCount++ % PLH_LOG_SIZE];
  r.v_Process = vp_Process;
  r.v_Kind = pp_Obj->v_TypeOfObj;
  r.v_Tick = v_Rtk_TickCounter;
  for (std::uint8_t& b : r.a_Body) b = 0;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
    r.v_OperationType = m->v_OperationType;
    r.s_Transmitter = m->s_Transmitter;
    const std::uint8_t* body = reinterpret_cast<const std::uint8_t*>(m + 1);
    for (std::size_t i = 0; i + sizeof(t_MsgHeader) < m->v_Length && i < sizeof(r.a_Body); ++i) r.a_Body[i] = body[i];
  } else if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    r.v_OperationType = static_cast<t_OperationType>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    r.s_Transmitter = static_cast<t_ProcessIdentity>(pp_Obj->u_ReceivedObj.v_TimerID >> 16);
  } else {
    r.v_OperationType = RTK_OP_EVENTS;
    r.s_Transmitter = pp_Obj->u_ReceivedObj.v_Events;
  }
  if (vp_Process < RTK_NB_PROCESS) ++a_plh_Received[vp_Process];
}

std::uint8_t a_plh_Silent[RTK_NB_PROCESS];
void (*p_plh_TestHook)(std::uint8_t vp_Process, t_RtkObject* pp_Obj) = nullptr;

namespace {
// Sends `type` with `body` from process `from` to the transmitter of `req`.
void Reply(const t_MsgHeader* req, std::uint8_t from, t_OperationType type, const std::uint8_t* body,
           std::uint16_t len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<std::uint16_t>(sizeof(t_MsgHeader) + len)));
  if (m == nullptr) return;
  auto* dst = reinterpret_cast<std::uint8_t*>(m + 1);
  for (std::uint16_t i = 0; i < len; ++i) dst[i] = body[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), req->s_Transmitter, type, m);
}
// The start requests of the environment manager and their answers.
void AnswerEnv(std::uint8_t vp_Process, t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE || a_plh_Silent[vp_Process]) return;
  const t_MsgHeader* req = pp_Obj->u_ReceivedObj.p_Message;
  switch (req->v_OperationType) {
    case 0x6090:  // MOBI_MIS_MEDIUM_MANAGER_INIT_REQ
      Reply(req, vp_Process, 0x6091, nullptr, 0);
      break;
    case 0x0A26:  // MOBI_ENV_MEA_INIT_IND: volume mounted, directories made
      Reply(req, vp_Process, 0x0A27, nullptr, 0);
      break;
    case 0x3A00: {  // MOBI_HBAT_INIT_REQ: battery measured, no battery test
      std::uint8_t cnf[3] = {0, 0, 0};
      Reply(req, vp_Process, 0x3A01, cnf, sizeof(cnf));
      break;
    }
    default:
      break;
  }
}
t_RtkState ConsumeAndAnswer(t_RtkObject* pp_Obj);
// The process whose handler runs (set by the dispatcher before the call).
std::uint8_t Running() {
  t_ProcessIdentityFields id;
  Rtk05_12GetCurrentProcessIdentity(&id);
  return id.v_ProcessName;
}
t_RtkState Consume(t_RtkObject* pp_Obj) {
  plh_Record(Running(), pp_Obj);
  return nullptr;
}
void ConsumePlain(t_RtkObject* pp_Obj) { plh_Record(Running(), pp_Obj); }
t_RtkState ConsumeAndAnswer(t_RtkObject* pp_Obj) {
  std::uint8_t process = Running();
  plh_Record(process, pp_Obj);
  AnswerEnv(process, pp_Obj);
  return nullptr;
}
void CreateInstance(std::uint8_t vp_Process) {
  std::uint8_t id;
  Rtk05_3CreateProcessInstance(vp_Process, &id);
}
// Own-loop placeholder: receives for ever, records and releases.
[[noreturn]] void ReceiveForever(std::uint8_t vp_Task, std::uint8_t vp_Process) {
  for (;;) {
    t_RtkObject obj{};
    if (RtkReceive(vp_Task, &obj) != RTK_OK) continue;
    plh_Record(vp_Process, &obj);
    if (obj.v_TypeOfObj == RTK_OBJ_MESSAGE) RtkReleaseMemory(obj.u_ReceivedObj.p_Message);
  }
}
}  // namespace

#define PLH_STATE(table) extern const t_OperationDescriptor table[] = {RTK_DEFAULT_ROW(Consume, nullptr)};
#define PLH_ANSWERING_STATE(table) \
  extern const t_OperationDescriptor table[] = {RTK_DEFAULT_ROW(ConsumeAndAnswer, nullptr)};
#define PLH_PLAIN(fn) \
  void fn(t_RtkObject* pp_Obj) { ConsumePlain(pp_Obj); }

// ---- own-loop tasks ----
// PROCESS_L1A (task 1, own loop): layer 1's asynchronous task.
void l1a0_2AsynchTask() { ReceiveForever(1, PROCESS_L1A); }
void RtkTask1() { l1a0_2AsynchTask(); }
// PROCESS_PPP (task 13, own loop): the IP stack task.
void RtkTaskIPStack() { ReceiveForever(13, PROCESS_PPP); }
// PROCESS_FSS (task 24, own loop): waits on its mailbox and ignores what it receives.
void Fs10_00FileServer() { ReceiveForever(24, PROCESS_FSS); }
// Supervisor utility library initialisation (task 14).
void upv5_11InitUCSHashTable() {}

// ---- processes ----
// PROCESS_L2M (task 2)
PLH_STATE(s_l2m_NULL)
void l2m11_05InitTask() { CreateInstance(PROCESS_L2M); }
// PROCESS_MAC (task 3)
PLH_STATE(s_mac_WaitingInfos)
void mac00_00Init() { CreateInstance(PROCESS_MAC); }
// PROCESS_RR (task 3)
PLH_STATE(s_rrm_Null)
// PROCESS_RLP (task 3)
PLH_STATE(s_rlp_Close)
void rlp0_01Init() { CreateInstance(PROCESS_RLP); }
// PROCESS_FAX (task 3)
PLH_STATE(s_fax_Close)
void fax0_01Init() { CreateInstance(PROCESS_FAX); }
// PROCESS_RLU (task 4)
PLH_STATE(s_rlu_UplinkIdle)
void rlu00_00Init() { CreateInstance(PROCESS_RLU); }
// PROCESS_RLD (task 4)
PLH_STATE(s_rld_Idle)
void rld1_24InitRLCDown() { CreateInstance(PROCESS_RLD); }
// PROCESS_HA2D (task 4)
PLH_STATE(s_ha2d_Idle)
void ha2d1_0Init() { CreateInstance(PROCESS_HA2D); }
// PROCESS_HACD (task 5)
PLH_STATE(s_hacd_NotInitialised)
void hacd1_00Init() { CreateInstance(PROCESS_HACD); }
// PROCESS_MEL (task 5)
PLH_STATE(s_mel_INIT)
void hmel1_22InstanceMelody() { CreateInstance(PROCESS_MEL); }
// PROCESS_HAU (task 5)
PLH_STATE(s_hau_Idle)
void hau0_0InitProcess() { CreateInstance(PROCESS_HAU); }
// PROCESS_LL (task 6)
PLH_STATE(s_ll_TLLIUnassigned)
void ll00_01InitProcess() { CreateInstance(PROCESS_LL); }
// PROCESS_LLM (task 6)
PLH_STATE(s_llm_TLLIUnassigned)
void llm00_01InitProcess() { CreateInstance(PROCESS_LLM); }
// PROCESS_MM (task 7)
PLH_STATE(s_mm_Initial)
// PROCESS_GMM (task 7)
PLH_STATE(s_gmm_Null)
void gmm44_08InitGmmBirth() { CreateInstance(PROCESS_GMM); }
// PROCESS_HSMC (task 8)
PLH_STATE(s_hsmc_Off)
void hsmc0_00Init() { CreateInstance(PROCESS_HSMC); }
// PROCESS_MIS (task 8)
PLH_ANSWERING_STATE(s_mis_Init)
void mis6_0MisModuleInit() { CreateInstance(PROCESS_MIS); }
// PROCESS_SAP (task 8)
PLH_STATE(s_sap_CardOff)
void sap0_0Initialisation() { CreateInstance(PROCESS_SAP); }
// PROCESS_CMR (task 9)
PLH_STATE(s_cmr_Idle)
void cmr_InitTask() { CreateInstance(PROCESS_CMR); }
// PROCESS_CC (task 9)
PLH_STATE(s_cc_Null)
void cc_InitTask() { CreateInstance(PROCESS_CC); }
// PROCESS_SS (task 9)
PLH_STATE(s_ss_Idle)
void ss03_1InitTask() { CreateInstance(PROCESS_SS); }
// PROCESS_SMS (task 9)
PLH_STATE(s_sms_idle)
void sms_InitTask() { CreateInstance(PROCESS_SMS); }
// PROCESS_GSMS (task 9)
PLH_STATE(s_gsms_Idle)
void gsms0_00Init() { CreateInstance(PROCESS_GSMS); }
// PROCESS_SMR (task 9)
PLH_STATE(s_smr_Idle)
void smr0_01InitProcess() { CreateInstance(PROCESS_SMR); }
// PROCESS_SM (task 9)
PLH_STATE(s_sm_Idle)
void sm0_01InitProcess() { CreateInstance(PROCESS_SM); }
// PROCESS_SN (task 10)
PLH_STATE(s_sn_Idle)
void sn0_01Init() { CreateInstance(PROCESS_SN); }
// PROCESS_DSM (task 11)
PLH_STATE(s_dsm_Close)
void dsm0_01Init() { CreateInstance(PROCESS_DSM); }
// PROCESS_DKBD (task 11)
PLH_PLAIN(dkb0_3TreatKeyAction)
void dkb0_1InitKBD() {}
// PROCESS_HKBD (task 11)
PLH_STATE(a_hkbd_Idle)
void hkbd0_1Initialization() { CreateInstance(PROCESS_HKBD); }
// PROCESS_CLK (task 11)
PLH_STATE(s_clk_INIT_CLK)
// PROCESS_ACC (task 11)
PLH_STATE(ar_acc_FirstState)
void acc1_100InitInstance() { CreateInstance(PROCESS_ACC); }
// PROCESS_FVMI (task 12)
PLH_PLAIN(fVmi05_02FssFvmInterfaceProcess)
// PROCESS_SPE (task 14)
PLH_STATE(ar_spe_Init)
void spe1_100InitInstance() { CreateInstance(PROCESS_SPE); }
// PROCESS_SPM (task 14)
PLH_STATE(a_spm_InitWithoutSmsPpMt)
void spm0_0InitProcess() { CreateInstance(PROCESS_SPM); }
// PROCESS_SPB (task 14)
PLH_STATE(a_spb_InitIdle)
void spb0_0InitProcess() { CreateInstance(PROCESS_SPB); }
// PROCESS_SPP (task 14)
PLH_STATE(a_spp_Init)
void spp0_0InitProcess() { CreateInstance(PROCESS_SPP); }
// PROCESS_SPD (task 14)
PLH_STATE(a_spd_InitProcess)
void spd0_0InitInstance() { CreateInstance(PROCESS_SPD); }
// PROCESS_SPS (task 14)
PLH_STATE(ar_sps_Idle)
void sps1_0InitProcess() { CreateInstance(PROCESS_SPS); }
// PROCESS_SPN (task 14)
PLH_STATE(a_spn_Init)
void spn0_0Init() { CreateInstance(PROCESS_SPN); }
// PROCESS_SPC (task 14)
PLH_STATE(a_spc_Init)
void spc0_0Init() { CreateInstance(PROCESS_SPC); }
// PROCESS_SPO_N (task 14)
PLH_STATE(a_spo_Idle)
// PROCESS_SMM (task 14)
PLH_STATE(ar_smm_Init)
void smm1_0InitProcess() { CreateInstance(PROCESS_SMM); }
// PROCESS_SPG (task 14)
PLH_STATE(a_spg_Init)
void spg0_01InitInstance() { CreateInstance(PROCESS_SPG); }
// PROCESS_DCM (task 14)
PLH_STATE(a_dcm_Controller)
void dcm0_0InitProcess() { CreateInstance(PROCESS_DCM); }
// PROCESS_DNR (task 14)
PLH_PLAIN(dnr0_1TreatEvent)
void dnr0_0Init() {}
// PROCESS_MMI (task 15)
PLH_STATE(a_lk_StandbyLook)
void lk0_0InitLook() { CreateInstance(PROCESS_MMI); }
// PROCESS_ATP_PS (task 15)
PLH_STATE(a_atp_Init)
void atp1_100InitInstance() { CreateInstance(PROCESS_ATP_PS); }
// PROCESS_ATPCTM (task 15)
PLH_STATE(a_atpctm_Idle)
void atpctm1_0InitInstance() { CreateInstance(PROCESS_ATPCTM); }
// PROCESS_STK (task 15)
PLH_STATE(a_stk_Init)
void stk0_0InitProcess() { CreateInstance(PROCESS_STK); }
// PROCESS_EDP (task 15)
PLH_STATE(a_edp_StandbyEd)
void edp0_0Init() { CreateInstance(PROCESS_EDP); }
// PROCESS_WCTR (task 16)
PLH_STATE(s_wcr_Terminated)
void wcr3_4FctCreateAndInitWCTR() { CreateInstance(PROCESS_WCTR); }
// PROCESS_WNET (task 16)
PLH_STATE(s_wnt_IDLE)
void wnt3_6FctCreateAndInitWNET() { CreateInstance(PROCESS_WNET); }
// PROCESS_HBAT (task 17)
PLH_ANSWERING_STATE(s_hbat_INIT)
// PROCESS_TAT (task 17)
PLH_STATE(s_tat_INIT)
// PROCESS_MAT (task 17)
PLH_STATE(s_mat_INIT)
// PROCESS_KDT (task 17)
PLH_STATE(s_mat_OFF)
// PROCESS_FM (task 18)
PLH_STATE(s_hfm_IDLE)
// PROCESS_PPPS (task 19)
PLH_STATE(s_ppp_LinkDead)
void ppp0_0PppInit() { CreateInstance(PROCESS_PPPS); }
// PROCESS_DSL (task 20)
PLH_STATE(s_dsl_Idle)
void dsl1_0Init() { CreateInstance(PROCESS_DSL); }
// PROCESS_SL3 (task 20)
PLH_STATE(s_sl3_IDLE)
void sl300_00InitSl3Process() { CreateInstance(PROCESS_SL3); }
// PROCESS_SPA (task 23)
PLH_STATE(a_spa_Ready)
void spa0_0InitInstance() { CreateInstance(PROCESS_SPA); }
// PROCESS_MEA (task 23)
PLH_ANSWERING_STATE(ar_mea_Init)
void mea0_0InitInstance() { CreateInstance(PROCESS_MEA); }
// PROCESS_ADD_PROC_CUST1 (task 25)
PLH_STATE(a_cust1_Init)
// PROCESS_ADD_PROC_CUST2 (task 25)
PLH_STATE(a_cust2_Init)
// PROCESS_ADD_PROC_CUST3 (task 26)
PLH_STATE(a_cust3_Init)
// PROCESS_ADD_PROC_CUST4 (task 26)
PLH_STATE(a_cust4_Init)
// PROCESS_MMS (task 27)
PLH_STATE(a_mmsctr_Init)
void mmsctr0_0Init() { CreateInstance(PROCESS_MMS); }
// PROCESS_IRMC (task 29)
PLH_STATE(a_imc_Init)
void imc1_10CreateInstance() { CreateInstance(PROCESS_IRMC); }
// PROCESS_SMO (task 29)
PLH_STATE(ar_smo_Init)
void smo2_00InitInstance() { CreateInstance(PROCESS_SMO); }
// PROCESS_SMPB (task 29)
PLH_STATE(ar_smb_Init)
void smb0_0InitInstance() { CreateInstance(PROCESS_SMPB); }
// PROCESS_GC (task 29)
PLH_STATE(ar_gc_Idle)
void gc0_01InitInstance() { CreateInstance(PROCESS_GC); }
// PROCESS_HFM (task 29)
PLH_STATE(s_hfm_Idle)
