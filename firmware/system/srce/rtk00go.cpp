// The start routine and the memory of this configuration: pools, stacks.
#include "basictypes.h"
#include <array>
#include "rtkhooks.h"
#include <cstring>

#include "din4rtkg.h"
#include "dsp.h"
#include "hw.h"
#include "rtkconf.h"
#include "rtksys.h"
#include "rtktask.h"
#include "dpw0sleep.h"

// ---- pools ----
const u16 a_RtkPoolLength[RTK_NB_POOL] = {12,   20,   44,   52,   96,   180,   288, 512, 576, 750, 780, 800,
                                          1331, 1568, 3100, 8352, 9000, 55000, 16,  60,  60,  400, 512};
const u16 a_RtkPoolClusters[RTK_NB_POOL] = {140, 250, 253, 50, 16, 36, 20, 40, 2,  1, 1, 4,
                                            5,   12,  4,   10, 1,  2,  30, 30, 80, 3, 3};
const u32 a_RtkDynPoolSize[RTK_NB_DYN_POOL] = {18450, 19108, 30000, 70000, 300000};

namespace {
constexpr std::array<u16, RTK_NB_POOL> kLen = {12,   20,   44,   52,   96,   180,   288, 512, 576, 750, 780, 800,
                                               1331, 1568, 3100, 8352, 9000, 55000, 16,  60,  60,  400, 512};
constexpr std::array<u16, RTK_NB_POOL> kCount = {140, 250, 253, 50, 16, 36, 20, 40, 2,  1, 1, 4,
                                                 5,   12,  4,   10, 1,  2,  30, 30, 80, 3, 3};
constexpr std::array<u32, RTK_NB_DYN_POOL> kDyn = {18450, 19108, 30000, 70000, 300000};

constexpr std::size_t PoolBytes() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < RTK_NB_POOL; ++i) n += std::size_t{kCount[i]} * Rtk_PoolStride(kLen[i]);
  return n;
}
constexpr std::size_t DynBytes() {
  std::size_t n = 0;
  for (auto s : kDyn) n += Rtk_DynPoolSize(s);
  return n;
}

// The fixed pools back to back in pool order, then the dynamic pools.
alignas(64) u8 Pool[PoolBytes()];
alignas(64) u8 DynPool[DynBytes()];

// ---- stacks ----
constexpr std::array<u16, RTK_NB_TASK> kStack = {500,  1000, 548,  1000, 3000, 2000,  3000,  1024,  752, 1024,
                                                 580,  2000, 4096, 2048, 4800, 36000, 22240, 2048,  512, 1024,
                                                 9216, 1000, 1000, 4096, 2048, 512,   512,   10240, 512, 12000};
constexpr std::size_t StackBytes(std::size_t i) { return (Rtk_HostStackBytes(kStack[i]) + 15) & ~std::size_t{15}; }
constexpr std::size_t StackOffset(std::size_t task) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < task; ++i) n += StackBytes(i);
  return n;
}
alignas(64) u8 s_RtkStacks[StackOffset(RTK_NB_TASK)];
}  // namespace

t_RtkInitPool a_RtkInitPool[RTK_NB_POOL];
t_RtkInitDynPool a_RtkInitDynPool[RTK_NB_DYN_POOL];
t_rtk_KernelInit s_RtkKernelInit;

u8* Rtk_TaskStack(u8 vp_Task) { return s_RtkStacks + StackOffset(vp_Task); }
std::size_t Rtk_TaskStackBytes(u8 vp_Task) { return StackBytes(vp_Task); }

void Rtk00_FillKernelInit(t_RtkExceptionHandler pp_Handler) {
  std::memset(Pool, 0, sizeof Pool);
  u8* p = Pool;
  for (u8 i = 0; i < RTK_NB_POOL; ++i) {
    a_RtkInitPool[i] = {p, kLen[i], kCount[i]};
    p += std::size_t{kCount[i]} * Rtk_PoolStride(kLen[i]);
  }
  u8* d = DynPool;
  for (u8 i = 0; i < RTK_NB_DYN_POOL; ++i) {
    a_RtkInitDynPool[i] = {d, kDyn[i]};
    d += Rtk_DynPoolSize(kDyn[i]);
  }
  s_RtkKernelInit = t_rtk_KernelInit{a_RtkInitPool, a_RtkInitDynPool, pp_Handler,  nullptr,    RTK_NB_ENV,
                                     RTK_NB_POOL,   RTK_NB_DYN_POOL,  RTK_NB_TASK, RTK_NB_SEM, RTK_NB_TIMER};
}

// The process of task 17 that does nothing.
void Rtk_TdPcProcess(t_RtkObject*) {}

namespace {
void PrepareStack(u8* low, std::size_t size) {
  // Guard byte at the bottom, zeros up to (not including) the top byte.
  hw_stack_fresh(low, size);
  low[0] = RTK_GUARD_BYTE;
  std::memset(low + 1, 0, size - 2);
}
}  // namespace

void Rtk00Go() {
  trace_Rtk00Go();
  // 1. Configuration marker, counts, trace points, empty instance lists.
  v_RtkInitFlag = 1;
  v_Rtk_DebugLevel = RTK_CONFIG_MARKER;
  v_RtkNbTask = RTK_NB_TASK;
  v_RtkNbSem = RTK_NB_SEM;
  v_RtkNbTimer = RTK_NB_TIMER;
  v_RtkNbEnv = RTK_NB_ENV;
  v_RtkNbPool = RTK_NB_POOL;
  v_RtkNbDynPool = RTK_NB_DYN_POOL;
  p_RtkProcessTracePoint1 = nullptr;
  p_RtkProcessTracePoint2 = nullptr;
  for (std::size_t i = 0; i < v_RtkNbFsmBlocks; ++i) *a_RtkFsmBlocks[i] = t_FsmCtx{};
  v_NbProcessInSys = RTK_NB_PROCESS;

  // 2-3. Pools and the kernel.
  Rtk00_FillKernelInit(din4_1RtkException);
  RtkInitKernel(&s_RtkKernelInit, a_SemDescTable, a_EnvDescTable, a_TimDescTable, a_PoolDescTable, a_DynPoolDescTable);

  // 4-5. Stacks and tasks.
  PrepareStack(InterruptStack, v_InterruptStackHostBytes);
  Rtk_ForgetBodies();
  for (u8 n = 0; n < RTK_NB_TASK; ++n) {
    const t_RtkTaskConfig& c = a_RtkTaskConfig[n];
    u8* low = Rtk_TaskStack(n);
    std::size_t size = Rtk_TaskStackBytes(n);
    PrepareStack(low, size);
    t_rtk_TaskInit ti{c.p_Entry != nullptr ? Rtk_TaskBody : nullptr,
                      low + size,
                      c.s_Identity,
                      static_cast<u32>(size),
                      n,
                      c.v_Priority};
    RtkInitTask(&ti);
  }

  // 6-9. Pool rights, mailboxes, process table, the instances that exist before any message.
  v_Rtk_PoolDroit = 0xFF83FFFF;
  v_DefaultDynPool = RTK_FIRST_DYN_POOL;
  for (u8 n = 1; n < RTK_NB_TASK; ++n) RtkInitMailBox(n);
  Rtk06_1CreateRamProcessTable(s_ProcessImplementationTable_const);
  for (u8 p : a_RtkStartInstances) {
    u8 id;
    Rtk05_3CreateProcessInstance(p, &id);
  }

  // 10-11. Semaphores, trace points.
  din4_2InitSem();
  p_RtkProcessTracePoint1 = tra0_7TraceSysP1;
  p_RtkProcessTracePoint2 = tra0_6TraceSysP2;

  // The drivers without a process of their own register with the drivers below them:
  // the DSP driver's audio controls and command queue; the PMU driver takes its first
  // interrupt functions from this configuration.
  DSP9_13RegisterControls();
  Sys_InstallPmuInterruptFunctions();

  // 12-13. Start every task inside a region: each start only requests a switch.
  RtkEnterRegion();
  for (u8 n = 1; n < RTK_NB_TASK; ++n) RtkStartTask(n);
  v_Rtk_EnableTimer = 0;
  v_RtkInitFlag = 0;

  // 14. Continue as task 0 (IRQ still masked). Returns only when the board halts.
  Rtk07_ActivateTask0(Rtk_TaskStack(0) + Rtk_TaskStackBytes(0), Task0);
}
