// Task bodies: each calls the initialisation functions of the modules whose
// processes it hosts, in a fixed order, then runs the process dispatcher. A
// dispatcher returns only after a kernel error inside it. Every body is entered
// through Rtk_TaskBody, which reports a body that returns (task 13's excepted).
#include "rtkconf.h"
#include "rtksys.h"
#include "rtktask.h"

#include "accessi.h"
#include "atpctm.h"
#include "atpi.h"
#include "dcmi.h"
#include "dkb.h"
#include "dmm.h"
#include "dnr.h"
#include "dsm.h"
#include "duart.h"
#include "edp.h"
#include "fax.h"
#include "gfl.h"
#include "ha2d.h"
#include "hacd.h"
#include "hau.h"
#include "hfdfac.h"
#include "hfm.h"
#include "hi2c.h"
#include "hkbd.h"
#include "hmel.h"
#include "hsmc.h"
#include "irmc.h"
#include "l1a.h"
#include "l23cc.h"
#include "l23cmr.h"
#include "l23gmm.h"
#include "l23lapdm.h"
#include "l23llc.h"
#include "l23mac.h"
#include "l23mm.h"
#include "l23ppp.h"
#include "l23rlcdw.h"
#include "l23rlcup.h"
#include "l23rlp.h"
#include "l23sm.h"
#include "l23smr.h"
#include "l23sms.h"
#include "l23sndcp.h"
#include "lkapps.h"
#include "l23ss.h"
#include "lk0look.h"
#include "meai.h"
#include "mis.h"
#include "mmsctr.h"
#include "org.h"
#include "sapi.h"
#include "smbidx.h"
#include "smc.h"
#include "tfs.h"
#include "smmi.h"
#include "smo.h"
#include "smpb.h"
#include "spai.h"
#include "spvcomi.h"
#include "spvcbi.h"
#include "spvdiri.h"
#include "spvgcalli.h"
#include "spvgprsi.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "spvpapi.h"
#include "spvseci.h"
#include "spvssi.h"
#include "stki.h"
#include "tatman.h"
#include "tra.h"
#include "upvi.h"
#include "wap1eep.h"
#include "wctr.h"
#include "wnet.h"

// Module initialisation functions (defined by the modules).

u8 a_Rtk_BodyOrder[RTK_NB_TASK];
u8 v_Rtk_NbBodiesEntered;

namespace {
bool s_Entered[RTK_NB_TASK];

// The dispatcher returns only after a kernel error inside it; Rtk_TaskBody
// reports the body's return.
void RunTask(const t_TaskDescriptor* pp_Desc) { Rtk05_1RunProcess(pp_Desc); }
}  // namespace

void Rtk_ForgetBodies() {
  v_Rtk_NbBodiesEntered = 0;
  for (bool& e : s_Entered) e = false;
  for (u8& t : a_Rtk_BodyOrder) t = 0;
}

void Rtk_TaskBody() {
  const u8 n = RtkCurrentTask();
  if (n == 0 || n >= RTK_NB_TASK || a_RtkTaskConfig[n].p_Entry == nullptr) return;
  if (!s_Entered[n]) {
    s_Entered[n] = true;
    if (v_Rtk_NbBodiesEntered < RTK_NB_TASK) a_Rtk_BodyOrder[v_Rtk_NbBodiesEntered++] = n;
  }
  a_RtkTaskConfig[n].p_Entry();
  // The IP stack's body returns when the stack is told to stop; the kernel
  // enters it again from its beginning.
  if (n == RTK_TASK_IPSTACK) return;
  Rtk91_1IndirectExcptHandler(Rtk_DispatcherReturnedError(n));
  // A blocking error restarts the handset; should the report come back, the
  // task stays out of the way: its processes' initialisation must not run twice.
  for (;;) {
    t_RtkObject obj{};
    if (RtkReceive(n, &obj) != RTK_OK) continue;
    if (obj.v_TypeOfObj == RTK_OBJ_MESSAGE) RtkReleaseMemory(obj.u_ReceivedObj.p_Message);
  }
}

// Task 1: the data memory manager's pools for the packet-data path (pool 23
// the PC and IP side, limited to the configured entities; pool 25 the logical
// link), the file layer's process slots, then layer 1's own loop.
void RtkTask1() {
  constexpr u8 kPoolPcIp = 23, kPoolLink = 25;
  dmm0_0Init();
  dmm0_1AssociatePool(kPoolPcIp, 30, 70);
  dmm0_1AssociatePool(kPoolLink, 55, 80);
  dmm0_7LimitAcces(kPoolPcIp);
  gfl00_01Initialisations();
  l1a0_2AsynchTask();
}

void RtkTask2() {
  l2m11_05InitTask();
  RunTask(&TaskDesc2);
}

void RtkTask3() {
  mac00_00Init();
  rlp0_01Init();
  fax0_01Init();
  RunTask(&TaskDesc3);
}

void RtkTask4() {
  rlu00_00Init();
  rld1_24InitRLCDown();
  ha2d1_0Init();
  RunTask(&TaskDesc4);
}

void RtkTask5() {
  hacd1_00Init();
  hmel1_22InstanceMelody();
  hau0_0InitProcess();
  RunTask(&TaskDesc5);
}

void RtkTask6() {
  ll00_01InitProcess();
  llm00_01InitProcess();
  RunTask(&TaskDesc6);
}

void RtkTask7() {
  mma22_00InitMmBirth();
  gmm44_08InitGmmBirth();
  RunTask(&TaskDesc7);
}

void RtkTask8() {
  hsmc0_00Init();
  mis6_0MisModuleInit();
  sap0_0Initialisation();
  RunTask(&TaskDesc8);
}

void RtkTask9() {
  cmr_InitTask();
  cc_InitTask();
  ss03_1InitTask();
  sms_InitTask();
  gsms0_00Init();
  smr0_01InitProcess();
  sm0_01InitProcess();
  RunTask(&TaskDesc9);
}

void RtkTask10() {
  sn0_01Init();
  RunTask(&TaskDesc10);
}

void RtkTask11() {
  dsm0_01Init();
  dkb0_1InitKBD();
  hkbd0_1Initialization();
  acc1_100InitInstance();
  RunTask(&TaskDesc11);
}

void RtkTask12() {
  hfd12_0InstallFactoryServices();  // FMM's factory services, before FMM serves
  RunTask(&TaskDesc12);
}

void RtkTask14() {
  spe1_100InitInstance();
  spm0_0InitProcess();
  spb0_0InitProcess();
  spp0_0InitProcess();
  spd0_0InitInstance();
  sps1_0InitProcess();
  spn0_0Init();
  spc0_0Init();
  smm1_0InitProcess();
  spg0_01InitInstance();
  dcm0_0InitProcess();
  dnr0_0Init();
  upv5_11InitUCSHashTable();
  RunTask(&TaskDesc14);
}

void RtkTask15() {
  org0_0Start();
  // The application modules register their records and chains with the engine before it starts.
  lkapps_Register();
  lk0_0InitLook();
  atp1_100InitInstance();
  atpctm1_0InitInstance();
  stk0_0InitProcess();
  edp0_0Init();
  RunTask(&TaskDesc15);
}

void RtkTask16() {
  wap1_4Init();
  wcr3_4FctCreateAndInitWCTR();
  wnt3_6FctCreateAndInitWNET();
  RunTask(&TaskDesc16);
}

void RtkTask17() {
  tra12_0InitTraceModule();
  tat0_00Start();
  RunTask(&TaskDesc17);
}

void RtkTask18() { RunTask(&TaskDesc18); }

void RtkTask19() {
  ppp0_0PppInit();
  RunTask(&TaskDesc19);
}

void RtkTask20() {
  dua1Init_0PowerOnState();
  dsl1_0Init();
  sl300_00InitSl3Process();
  RunTask(&TaskDesc20);
}

void RtkTask21() {
  hi2c0_0InitProcess();
  RunTask(&TaskDesc21);
}

void RtkTask22() { RunTask(&TaskDesc22); }

void RtkTask23() {
  spa0_0InitInstance();
  mea0_0InitInstance();
  RunTask(&TaskDesc23);
}

void RtkTask25() { RunTask(&TaskDesc25); }

void RtkTask26() { RunTask(&TaskDesc26); }

void RtkTask27() {
  mmsctr0_0Init();
  RunTask(&TaskDesc27);
}

void RtkTask28() { RunTask(&TaskDesc28); }

void RtkTask29() {
  // The table-line store and the phonebook index are RAM only: empty at every start.
  smc0_0Init();
  smb2_3InitSMPBIT();
  imc1_10CreateInstance();
  smo2_00InitInstance();
  smb0_0InitInstance();
  gc0_01InitInstance();
  hfm0_0InitProcess();
  RunTask(&TaskDesc29);
}
