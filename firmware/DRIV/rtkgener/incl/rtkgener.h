// The real-time kernel: types, configuration counts and every kernel call.
//
// Tasks with fixed distinct priorities run processes that exchange messages
// through one mailbox per task; table-driven processes describe their states as
// tables of operation descriptors, plain-function processes receive every
// object. Memory comes from fixed-size and dynamic pools, timers expire into the
// owner's mailbox, semaphores serve synchronous calls, regions lock the
// scheduler. Every call returns RTK_OK (10) on success; a refusal first reports
// a kernel error word to the installed exception handler.
//
// Host notes: where the target keeps a pointer in a 32-bit word (mailbox and
// queue link words, the caller's address, user words) the host uses a
// pointer-sized word with the same meaning; the "free" marker is all ones.
#pragma once

#include <cstddef>
#include "basictypes.h"

// ---- Results and basic types ---------------------------------------------------
inline constexpr u8 RTK_OK = 10;

// Instance number in the high byte, process number in the low byte.
typedef u16 t_ProcessIdentity;
typedef u16 t_OperationType;
// Receiver identity in the high half, operation type delivered on expiry in the low half.
typedef u32 t_TimerID;
// A word that may hold a pointer (32 bits on the target).
typedef std::uintptr_t t_RtkWord;

inline constexpr t_ProcessIdentity Rtk_Identity(u8 vp_Instance, u8 vp_Process) {
  return static_cast<t_ProcessIdentity>((vp_Instance << 8) | vp_Process);
}
inline constexpr u8 Rtk_IdentityProcess(t_ProcessIdentity sp_Id) { return sp_Id & 0xFF; }
inline constexpr u8 Rtk_IdentityInstance(t_ProcessIdentity sp_Id) { return sp_Id >> 8; }
inline constexpr t_TimerID Rtk_TimerId(t_ProcessIdentity sp_Receiver, t_OperationType sp_Op) {
  return (static_cast<t_TimerID>(sp_Receiver) << 16) | sp_Op;
}

typedef struct st_ProcessIdentityFields {
  u8 v_FsmInstance;
  u8 v_ProcessName;
} t_ProcessIdentityFields;

// ---- Configuration counts --------------------------------------------------------
inline constexpr u8 RTK_NB_TASK = 30;
inline constexpr u8 RTK_NB_SEM = 106;
inline constexpr u8 RTK_NB_TIMER = 100;
inline constexpr u16 RTK_NB_ENV = 125;
inline constexpr u8 RTK_NB_POOL = 23;
inline constexpr u8 RTK_NB_DYN_POOL = 5;
inline constexpr u8 RTK_FIRST_DYN_POOL = 23;
inline constexpr u8 RTK_NB_PROCESS = 84;         // process numbers with an implementation
inline constexpr u8 RTK_NB_PROCESS_NAMES = 123;  // 84-122 name virtual senders
inline constexpr u8 RTK_MAX_INSTANCES = 8;
inline constexpr u8 RTK_CONFIG_MARKER = 2;  // v_Rtk_DebugLevel

extern u8 v_RtkNbTask, v_RtkNbSem, v_RtkNbTimer, v_RtkNbPool, v_RtkNbDynPool, v_NbProcessInSys;
extern u16 v_RtkNbEnv;
extern u8 v_Rtk_DebugLevel;
extern u8 v_RtkInitFlag;

// ---- Messages ----------------------------------------------------------------------
typedef struct st_MsgHeader {
  u16 v_Length;
  t_ProcessIdentity s_Transmitter;
  t_ProcessIdentity s_Receiver;
  t_OperationType v_OperationType;
} t_MsgHeader;

// The kernel header in front of every pool block (the message's cluster header).
inline constexpr t_RtkWord RTK_FREE_MARKER = ~t_RtkWord{0};
typedef struct st_RtkCluster {
  u8 v_PoolNumber;   // 0-22 fixed, 23-27 dynamic, 255 dynamic end sentinel
  u8 v_Linkcounter;  // holders; 0 = free
  u16 v_Dummy;
  t_RtkWord p_PtrNext;    // free list / queue link, RTK_FREE_MARKER when in no queue
  t_RtkWord ProgCounter;  // the code that last took, linked or released the block
  u8 v_EmptyPool;         // 255, or the home pool that was empty
} t_RtkCluster;
inline constexpr std::size_t RTK_CLUSTER_HEADER_SIZE = 32;  // 16 on the target
static_assert(sizeof(t_RtkCluster) == RTK_CLUSTER_HEADER_SIZE);

inline t_RtkCluster* Rtk_ClusterOf(const void* pp_User) {
  return reinterpret_cast<t_RtkCluster*>(reinterpret_cast<std::uintptr_t>(pp_User) - RTK_CLUSTER_HEADER_SIZE);
}

// ---- Processes and state tables ----------------------------------------------------
inline constexpr u8 RTK_OBJ_MESSAGE = 0;
inline constexpr u8 RTK_OBJ_TIMER = 1;
inline constexpr u8 RTK_OBJ_EVENTS = 255;

typedef struct st_RtkObject {
  union {
    t_MsgHeader* p_Message;  // RTK_OBJ_MESSAGE
    t_TimerID v_TimerID;     // RTK_OBJ_TIMER
    u16 v_Events;            // RTK_OBJ_EVENTS: delivered event bits of one group
    t_RtkWord v_Word;
  } u_ReceivedObj;
  t_RtkWord v_UserData;  // the receiving instance's user word
  u16 v_UserEventMask;   // the task's event wait mask when the object was taken
  u8 v_TypeOfObj;
} t_RtkObject;

// What follows a received message's header, its length from the header's length (0 for a timer
// or events, or a header claiming less than itself) and one octet of it (0 past the end).
inline const u8* Rtk_MsgBody(const t_RtkObject* o) {
  return reinterpret_cast<const u8*>(o->u_ReceivedObj.p_Message + 1);
}
inline u16 Rtk_MsgBodyLength(const t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return 0;
  const u16 n = o->u_ReceivedObj.p_Message->v_Length;
  return n > sizeof(t_MsgHeader) ? static_cast<u16>(n - sizeof(t_MsgHeader)) : 0;
}
inline u8 Rtk_MsgBodyOctet(const t_RtkObject* o, u16 vp_At) {
  return Rtk_MsgBodyLength(o) > vp_At ? Rtk_MsgBody(o)[vp_At] : 0;
}

inline constexpr t_OperationType RTK_OP_DEFAULT = 0xFFFF;   // ends every table
inline constexpr t_OperationType RTK_OP_SAVE = 0xFFFE;      // save row
inline constexpr t_OperationType RTK_OP_CONTINUE = 0xFFFD;  // continue in another table
inline constexpr t_OperationType RTK_OP_EVENTS = 0xFFF0;    // task events
inline constexpr t_OperationType RTK_SAVE_LIST_END = 0xFFFF;

struct st_OperationDescriptor;
typedef const struct st_OperationDescriptor* t_RtkState;  // a state: its table's first row
typedef t_RtkState (*t_RtkHandler)(t_RtkObject* pp_Obj);
typedef void (*t_RtkPlainProcess)(t_RtkObject* pp_Obj);

typedef struct st_OperationDescriptor {
  union {
    t_RtkHandler p_Handler;             // ordinary rows (may be null)
    const t_OperationType* p_SaveList;  // save rows: types ended by 0xFFFF, null = save all
  } u_FsmPtr;
  t_RtkState NextState;  // null keep; RTK_NEXT_FROM_HANDLER; continuation: the table to search
  t_OperationType s_OperationType;
} t_OperationDescriptor;

// NextState marker: the handler's return value is the next state (0xFFFFFFFF on the target).
extern const t_OperationDescriptor a_RtkNextFromHandler[1];
#define RTK_NEXT_FROM_HANDLER (&a_RtkNextFromHandler[0])

// Row builders for state tables.
#define RTK_ROW(op, handler, next) \
  { {.p_Handler = (handler)}, (next), (op) }
#define RTK_SAVE_ROW(list) \
  { {.p_SaveList = (list)}, nullptr, RTK_OP_SAVE }
#define RTK_CONTINUE_ROW(table) \
  { {.p_Handler = nullptr}, (table), RTK_OP_CONTINUE }
#define RTK_DEFAULT_ROW(handler, next) \
  { {.p_Handler = (handler)}, (next), RTK_OP_DEFAULT }

typedef struct st_InstanceCtx {
  struct st_InstanceCtx* p_Next;
  t_RtkState p_ActiveState;
  t_RtkState p_PrecedentState;
  t_RtkWord v_InstanceUserData;
  u8 v_Instance_id;
} t_InstanceCtx;

typedef struct st_FsmCtx {
  t_RtkState p_ActiveState;
  t_RtkState p_PrecedentState;
  t_InstanceCtx* p_InstanceCtxTop;
  u8 v_RunningInstance_id;
} t_FsmCtx;

inline constexpr u8 RTK_PROCESS_PLAIN = 0;
inline constexpr u8 RTK_PROCESS_FSM = 1;

typedef struct st_ProcessDescriptor {
  union {
    t_FsmCtx* p_Fsm;               // table-driven: its state block
    t_RtkPlainProcess p_Function;  // plain function
  } u_PtrProcess;
  t_RtkState v_InitialState;
  u8 v_ProcessType;
  u8 v_ProcessName;
} t_ProcessDescriptor;

typedef struct st_TaskDescriptor {
  const t_ProcessDescriptor* p_AllProcessDescriptors;
  u8 s_TaskNumber;
  u8 s_TaskMbx_id;
  u8 v_NbProcessDescriptors;
} t_TaskDescriptor;

typedef struct st_ProcessTaskSpecification {
  const t_TaskDescriptor* p_TaskDescriptors;
  u8 v_ProcessNumberInTask;
} t_ProcessTaskSpecification;

extern const t_ProcessTaskSpecification s_ProcessImplementationTable_const[RTK_NB_PROCESS];
extern t_ProcessTaskSpecification s_ProcessImplementationTable[RTK_NB_PROCESS];
extern const char* const a_ProcessNames[RTK_NB_PROCESS_NAMES];

// ---- Tasks and mailboxes -------------------------------------------------------------
typedef struct st_rtk_CounterQueue {
  void* p_First;
  void* p_Last;
  u16 v_NumberMsgInQueue;
} t_rtk_CounterQueue;

typedef struct st_rtk_AssociatedQueues {
  t_rtk_CounterQueue s_NormalQueue;
  t_rtk_CounterQueue s_MemorisedQueue;
} t_rtk_AssociatedQueues;

typedef struct st_RtkQueueTask {
  t_rtk_AssociatedQueues s_MsgQueue;
  u16 v_MaxNumberMsgMailbox;
} t_RtkQueueTask;

struct hw_context;
typedef struct st_Rtktaskdesc {
  struct st_Rtktaskdesc* p_PtrNext;  // priority list
  struct {
    hw_context* p_SP;  // the saved context while switched out
    u8* p_TopOfStack;  // lowest byte of the stack (the guard byte)
  } s_Reg;
  t_RtkQueueTask s_MbxQueue;
  u32 v_Waited_Event;
  u32 v_Set_Event;
  t_ProcessIdentityFields s_CurrentProcess;
  u8 v_Prio;
  u8 v_Id;
  u8 v_Task_State;
  u32 v_StackSize;  // host bytes of the stack (for the unused-stack measure)
} t_RtkTaskDesc;

inline constexpr u8 RTK_TASK_CREATED = 0x01;
inline constexpr u8 RTK_TASK_STARTED = 0x02;
inline constexpr u8 RTK_TASK_READY = 0x03;
inline constexpr u8 RTK_TASK_BLOCKED = 0x10;
inline constexpr u32 RTK_EVENT_MAILBOX = 0x20000000;    // bit 29
inline constexpr u32 RTK_EVENT_SEMAPHORE = 0x02000000;  // bit 25
inline constexpr u8 RTK_GUARD_BYTE = 0x55;              // "U"

extern t_RtkTaskDesc a_TaskDescTable[RTK_NB_TASK];
extern t_RtkTaskDesc* p_Rtk_PtrHighPrio;
extern t_RtkTaskDesc* p_Rtk_PtrCurrentTask;
extern t_RtkTaskDesc* p_Rtk_PtrNextTask;
extern u8 v_Rtk_RegionCount;
extern u8 v_Rtk_Reschedule;
extern u8 v_Rtk_InterruptLevel;  // IRQ nesting depth (host bookkeeping)
extern u8 v_Rtk_FiqLevel;        // FIQ nesting depth (host bookkeeping)

// ---- Kernel initialisation -------------------------------------------------------------
typedef void (*t_RtkExceptionHandler)(u8 vp_ErrorType, u32 vp_RtkErrorStatus);

typedef struct st_RtkInitPool {
  u8* p_PtrOfPool;
  u16 v_ClusterLength;
  u16 v_NbOfCluster;
} t_RtkInitPool;

typedef struct st_RtkInitDynPool {
  u8* p_PtrOfPool;
  u32 v_InitialSize;
} t_RtkInitDynPool;

typedef struct st_rtk_KernelInit {
  const t_RtkInitPool* PtrMemoryPoolDescriptor;
  const t_RtkInitDynPool* PtrDynMemoryPoolDescriptor;
  t_RtkExceptionHandler rtkExceptionHandlerAdress;
  void* DataAreaPtr;
  u16 rtkNbOfEnvelop;
  u16 rtkNbOfPool;
  u16 rtkNbOfDynPool;
  u8 rtkNbOfTask;
  u8 rtkNbOfSemaphor;
  u8 rtkNbOfTimer;
} t_rtk_KernelInit;

typedef struct st_rtk_TaskInit {
  void (*rtkStartAdress)();
  u8* rtkTaskStack;  // one past the highest byte of the stack
  t_ProcessIdentityFields rtkTaskProcess;
  u32 rtkTaskStackSize;  // host bytes (u16 on the target)
  u8 rtkTaskNumber;
  u8 rtkTaskPriority;
} t_rtk_TaskInit;

struct st_RtkSemaphore;
struct st_RtkEnvelop;
struct st_RtkTimer;
struct st_RtkPoolDesc;
struct st_RtkDynPoolDesc;

// The start routine: builds every kernel object, creates and starts the tasks and
// becomes task 0. On the host it returns when the board halts the processor.
void Rtk00Go();
u8 RtkInitKernel(const t_rtk_KernelInit* pp_PtrInitTable, struct st_RtkSemaphore* pp_SemDescTable,
                 struct st_RtkEnvelop* pp_EnvDescTable, struct st_RtkTimer* pp_TimDescTable,
                 struct st_RtkPoolDesc* pp_PoolDescTable, struct st_RtkDynPoolDesc* pp_DynPoolDescTable);
u8 RtkInitTask(const t_rtk_TaskInit* pp_PtrTaskInfo);
u8 RtkStartTask(u8 vp_TaskID);
u8 RtkInitMailBox(u8 vp_TaskId);
// Copies the configuration's process table (RTK_NB_PROCESS rows) into the kernel's RAM table.
u16 Rtk06_1CreateRamProcessTable(const t_ProcessTaskSpecification* pp_Table);
u16 Rtk06_2ReplaceProcess(u8 vp_OldProcess, u8 vp_NewProcess);
u8 Rtk06_3DetermineTaskNumber(u8 vp_ProcessName);
u8 RtkCurrentTask();
// Bytes (host stacks are larger than 64 KiB, hence 32 bits).
u32 Rtk50_10UnusedStack(u8 vp_TaskID);

// ---- Sending, receiving, dispatch (rtk05) -----------------------------------------------------
u16 Rtk05_2SendMsgToProcess(t_ProcessIdentity sp_Transmitter, t_ProcessIdentity sp_Receiver,
                            t_OperationType sp_OperationType, t_MsgHeader* pp_Message);
u16 Rtk05_5SendMsgPrioToProcess(t_ProcessIdentity sp_Transmitter, t_ProcessIdentity sp_Receiver,
                                t_OperationType sp_OperationType, t_MsgHeader* pp_Message);
u16 Rtk05_10SendFilledMsgToProcess(t_MsgHeader* pp_Message);
u16 Rtk05_11SendFilledMsgPrioToProcess(t_MsgHeader* pp_Message);
u8 RtkSend(u8 vp_TaskId, void* E_pp_Msg);
u8 RtkSendWithPrio(u8 vp_TaskId, void* E_pp_Msg);
u8 RtkTimerSend(u8 vp_TaskId, struct st_RtkTimer* pp_Timer);

u16 Rtk05_1RunProcess(const t_TaskDescriptor* pp_TaskDescriptor);
void* RtkWaitEvSysMsg(u8 vp_TaskId, t_RtkObject* pp_Object);
u8 RtkReceive(u8 vp_TaskId, t_RtkObject* pp_Object);
void RtkSaveMsgQueue(void* pp_Msg, u8 vp_Type);
void RtkRestoreMsgQueue();

void RtkSetEvent(u8 vp_TaskID, u8 bit_Number);
void RtkClearEvents(u16 vp_EventList);
extern const u16 a_ProcessMask[4];

u16 Rtk05_3CreateProcessInstance(u8 sp_ProcessName, u8* pp_AddressFor_InstanceCreated_id);
u16 Rtk05_6SetProcessInstanceUserData(u8 sp_ProcessName, u8 vp_ProcessInstance_id, t_RtkWord vp_InstanceUserData);
u16 Rtk05_7GetProcessInstance(u8 sp_ProcessName, u8* pp_AddressFor_Instance_id);
u16 Rtk05_8GetPrecedentProcessState(u8 sp_ProcessName, t_RtkState* sp_AddressFor_PrecedentState);
u16 Rtk05_9GetActiveProcessState(u8 sp_ProcessName, t_RtkState* pp_AddressFor_ActiveState);
u16 Rtk05_13GetCurrentInstanceState(u8 sp_ProcessName, u8 vp_InstanceId, t_RtkState* sp_AddressFor_CurrentState);
u16 Rtk05_12GetCurrentProcessIdentity(t_ProcessIdentityFields* pp_ProcessIdentity);

u16 RtkNumberMsgInMailBox(u8 vp_TaskId, u8 vp_Filter);
u16 Rtk70_11MaxMsgInMailbox(u8 vp_TaskId);

// ---- Memory pools (rtk50) ------------------------------------------------------------------------
typedef struct st_RtkPoolDesc {
  t_RtkCluster* p_First;
  u16 v_NbCluster;
  u16 v_ClusterLength;
  u16 v_MinSize;
  u16 v_MaxSize;
  u16 v_NeededClusters;
  u16 v_MaxNeededClusters;
} t_RtkPoolDesc;

typedef struct st_RtkDynBlock {
  struct st_RtkDynBlock* p_NextBlock;
  struct st_RtkDynBlock* p_PrevBlock;
  t_RtkCluster s_DynCluster;
} t_RtkDynBlock;
inline constexpr std::size_t RTK_DYN_HEADER_SIZE = sizeof(t_RtkDynBlock);  // 24 on the target
// Host granularity of dynamic blocks (4 on the target): keeps user areas aligned.
inline constexpr u32 RTK_DYN_ALIGN = 16;
inline constexpr u32 RTK_DYN_MIN_GRANT = 16;  // 12 on the target
// A free block is split only when the rest can hold a header and a minimal block.
inline constexpr u32 RTK_DYN_SPLIT_MIN = RTK_DYN_HEADER_SIZE + RTK_DYN_MIN_GRANT;
static_assert(RTK_DYN_HEADER_SIZE % RTK_DYN_ALIGN == 0);

typedef struct st_RtkDynPoolInfo {
  u32 v_BlockMaxSize;
  u32 v_MaxUsedBytes;
  u16 v_MaxSearchLoops;
  u16 v_MaxBlocksNb;
  u16 v_CurrBlocksNb;
} t_RtkDynPoolInfo;

typedef struct st_RtkDynPoolDesc {
  t_RtkDynBlock* p_FirstBlock;
  t_RtkDynBlock* p_SearchPtr;
  u32 v_InitialSize;
  u32 v_CurrentSize;
  t_RtkDynPoolInfo s_PoolInfo;
} t_RtkDynPoolDesc;

typedef struct st_Rtk_StoreProgCounter {
  t_RtkWord FctProgCounter;
  t_RtkWord LnkProgCounter;
} t_Rtk_StoreProgCounter;

// Host layout of a fixed pool: clusters of header + length, the length rounded
// up to 4 (as on the target) and the stride to 16 so that user areas stay
// aligned for any host type.
inline constexpr u32 Rtk_PoolClusterLength(u32 vp_Length) { return (vp_Length + 3u) & ~3u; }
inline constexpr u32 Rtk_PoolStride(u32 vp_Length) {
  return static_cast<u32>(RTK_CLUSTER_HEADER_SIZE) + ((vp_Length + 15u) & ~15u);
}
inline constexpr u32 Rtk_DynPoolSize(u32 vp_Size) { return (vp_Size + RTK_DYN_ALIGN - 1) & ~(RTK_DYN_ALIGN - 1); }

extern t_RtkPoolDesc* p_Rtk_PtrPoolDesc;
extern t_RtkDynPoolDesc* p_Rtk_DynPoolDesc;
extern u8* p_Rtk_Ptr1stPoolMem;
extern u8* p_Rtk_PtrLastPoolMem;
extern u8* p_Rtk_FirstDynPoolMem;
extern u8* p_Rtk_LastDynPoolMem;
extern u32 v_Rtk_PoolDroit;
extern u8 v_DefaultDynPool;
extern u16 v_Rtk_MemoryLengthRequired;
extern t_Rtk_StoreProgCounter s_Rtk_StoreProgCounter;
extern t_RtkPoolDesc a_PoolDescTable[RTK_NB_POOL];
extern t_RtkDynPoolDesc a_DynPoolDescTable[RTK_NB_DYN_POOL];

void* RtkGetMemory(u16 vp_Length);
void* RtkGetPoolMemory(u8 vp_PoolId);
void* RtkGetPoolMemoryNoTrap(u8 vp_PoolId);
// A block of at least vp_Length bytes from the smallest-cluster pool, among the
// pools the caller may use, that still has a free cluster; nullptr when none
// has. For receivers of outside input: a flood from a PC must not end in the
// kernel's blocking "no memory" error.
void* RtkGetFittingMemoryNoTrap(u16 vp_Length);
u8 RtkReleaseMemory(void* pp_Pointer);
u8 RtkLinkMemory(void* pp_Pointer);
inline constexpr u16 RTK_DYN_NO_TRAP = 0x8000;  // bit 15 of vp_TypePool
void* Rtk50_11GetDynMemory(u16 vp_TypePool, u32 vp_Size);
void* Rtk50_12DynReallocBlock(void* pp_Pointer, u32 vp_NewSize, u8 vp_Trap);
bool RtkIsMemory(const void* pp_Pointer);
u8 Rtk50_16GetPoolIdentifier(const void* pp_Pointer);
s16 Rtk50_7UnusedCluster(u8 vp_PoolId);
u16 Rtk50_8MinSizeUsedClusters(u8 vp_PoolId);
u16 Rtk50_9MaxSizeUsedClusters(u8 vp_PoolId);
u32 Rtk50_13AvailableDynPoolSize(u8 vp_PoolId);
// The size the configuration gave a dynamic pool when the kernel was started (0 for a number that
// names no dynamic pool), before the kernel aligns it.
u32 Rtk50_15ConfiguredDynPoolSize(u8 vp_PoolId);
u32 Rtk50_14InitialDynPoolSize(u8 vp_PoolId);

// The calls above with the caller's tag (the address recorded in the block).
void* RtkGetMemory_ClusterDebug(t_RtkWord vp_Caller, u16 vp_Length);
void* RtkGetPoolMemory_ClusterDebug(t_RtkWord vp_Caller, u8 vp_PoolId);
void* RtkGetPoolMemoryNoTrap_ClusterDebug(t_RtkWord vp_Caller, u8 vp_PoolId);
u8 RtkReleaseMemory_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer);
u8 RtkLinkMemory_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer);
void* Rtk50_11GetDynMemory_ClusterDebug(t_RtkWord vp_Caller, u16 vp_TypePool, u32 vp_Size);
void* Rtk50_12DynReallocBlock_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer, u32 vp_NewSize, u8 vp_Trap);

// ---- Timers (rtk8) -------------------------------------------------------------------------------
typedef struct st_RtkTimer {
  t_TimerID v_TimerID;
  t_RtkWord p_PtrNext;  // mailbox link word while the expiry is in a mailbox (bit 0 = 1)
  u32 v_Counter;
  u32 v_CounterInitial;
  u32 v_Precision;
  u16 v_NextPtrTimer;  // byte distance from the table start; 0xFFFF none
  u8 v_TaskId;
  u8 v_TypeOfTimer;  // 0 one-shot, else periodic
} t_RtkTimer;
static_assert(offsetof(t_RtkTimer, p_PtrNext) == offsetof(t_RtkCluster, p_PtrNext),
              "mailbox elements share the link word's place");

inline constexpr u8 RTK_TIMER_ONE_SHOT = 0;
inline constexpr u8 RTK_TIMER_PERIODIC = 1;
inline constexpr u8 RTK_TIMER_NOT_FOUND = 0x81;
// One tick is two TDMA frames (120/13 ms); 6,500 ticks are one minute.
inline constexpr u32 RTK_TICKS_PER_MINUTE = 6500;
inline constexpr u32 Rtk_MsToTicks(u32 vp_Ms) { return static_cast<u32>((static_cast<u64>(vp_Ms) * 13 + 119) / 120); }

extern t_RtkTimer a_TimDescTable[RTK_NB_TIMER];
extern u32 v_Rtk_TickCounter;
extern u8 v_Rtk_EnableTimer;

u8 RtkStartTimer(t_TimerID vp_TimerID, u8 vp_Task, u32 vp_Count, u8 vp_TypeOfTimer, u32 vp_Precision);
u8 RtkStopTimer(t_TimerID vp_TimerID);
u32 RtkTimerExtractValue(t_TimerID vp_TimerID);
void Rtk8_TimerHandler();
u8 Rtk8_ClearTimer(t_TimerID vp_TimerID);
u8 Rtk8_TimerExtract(u8 vp_TaskId, t_TimerID vp_TimerID);
u8 Rtk8_ExtractTimerOfQueue(t_rtk_CounterQueue* pp_Queue, t_TimerID vp_TimerID);
u32 RtkDetermineSleep();
u8 RtkUpdateTimerAfterSleep(u32 vp_SleepDuration);
void Rtk80_13SetTickCounterValue(u32 vp_Value);
u32 Rtk80_14GetTickCounterValue();

// ---- Scheduling, regions, interrupt masking (rtk07/rtk3) ------------------------------------------
u8 RtkEnterRegion();
u8 RtkLeaveRegion();
void Rtk3_Schedule(t_RtkTaskDesc* pp_PtrTaskForStartSearch);
u32 Rtk30_PreemptionAsked();
void Rtk07_ActivateTask();
void Rtk07_ActivateTask0(u8* pp_StackTop, void (*pp_Entry)());
void Rtk07_TargetSpecificInit();
u8 Rtk07_Determine_Source();

// The kernel's raw interrupt entries (installed in the processor's vectors).
void Rtk07_IrqEntry();
void Rtk07_FiqEntry();
// The dispatchers the raw entries call (interrupt routing).
void InterruptHandler_IRQ();
void InterruptHandler_FIQ();

extern u8* p_Rtk_InterruptStackTop;
extern u8 v_RtkSrIntDisableMask;
extern u16 Rtk_ImageInt;

// Status-word masking for short critical sections (the previous word is returned
// and restored; only the bits the pair touches are restored).
typedef u32 t_RtkStatusWord;
t_RtkStatusWord mc_rtk_save_disable_int();
void mc_rtk_restore_int(t_RtkStatusWord vp_Previous);
void mc_rtk_enable_int();
t_RtkStatusWord mc_rtk_save_disable_all_int();
void mc_rtk_restore_all_int(t_RtkStatusWord vp_Previous);
void mc_rtk_enable_fiq();
t_RtkStatusWord mc_rtk_save_disable_fiq();
void mc_rtk_restore_fiq(t_RtkStatusWord vp_Previous);
void mc_rtk_enable_irq();
t_RtkStatusWord mc_rtk_save_disable_irq();
void mc_rtk_restore_irq(t_RtkStatusWord vp_Previous);
void mc_rtk_init_image_int();

// ---- Semaphores ------------------------------------------------------------------------------------
typedef struct st_RtkSemaphore {
  struct st_RtkEnvelop* p_FirstEnv;
  struct st_RtkEnvelop* p_LastEnv;
  s16 v_CurrentValue;
  s16 v_MaxValue;
} t_RtkSemaphore;

inline constexpr u8 RTK_SEM_BAD_ID = 66;
inline constexpr u8 RTK_SEM_AT_MAX = 67;
inline constexpr u8 RTK_SEM_TASKS_WAITING = 69;
inline constexpr u8 RTK_SEM_INIT_ABOVE_MAX = 70;
inline constexpr u8 RTK_SEM_NO_ENVELOPE = 71;
inline constexpr u8 RTK_SEM_WAITERS = 65;
inline constexpr u8 RTK_SEM_NO_WAITERS = 72;

extern t_RtkSemaphore a_SemDescTable[RTK_NB_SEM];

u8 RtkInitSem(u8 vp_semID, u8 vp_InitVal, u8 vp_MaxVal);
u8 RtkSemConsume(u8 vp_semID);
u8 RtkSemProduce(u8 vp_semID);
u8 RtkSemTest(u8 vp_semID);

// ---- Queues and envelopes (rtk9) -----------------------------------------------------------------
typedef struct st_RtkQueue {
  t_RtkCluster* p_First;
  t_RtkCluster* p_Last;
} t_RtkQueue;

typedef struct st_RtkEnvelop {
  void* u_obj;
  struct st_RtkEnvelop* p_PtrNext;
} t_RtkEnvelop;

typedef struct st_RtkQueueEnv {
  t_RtkEnvelop* p_First;
  t_RtkEnvelop* p_Last;
} t_RtkQueueEnv;

extern t_RtkEnvelop a_EnvDescTable[RTK_NB_ENV];
extern t_RtkEnvelop* p_Rtk_Ptr1stFreeEnv;

u8 RtkInitQueue(t_RtkQueue* pp_Queue);
u8 RtkQueue(t_RtkQueue* pp_Queue, void* pp_Element);
u8 RtkQueueFirst(t_RtkQueue* pp_Queue, void* pp_Element);
u8 RtkInsertQueue(t_RtkQueue* pp_Queue, void* pp_EleRef, void* pp_Element);
void* RtkDeQueue(t_RtkQueue* pp_Queue);
u8 RtkDeleteQueue(t_RtkQueue* pp_Queue, void* pp_Element);
void* RtkTopQueue(t_RtkQueue* pp_Queue, void** pp_QueueEnv);
void* RtkNextQueue(void** pp_QueueEnv);

u8 RtkInitQueueEnv(t_RtkQueueEnv* pp_Queue);
u8 RtkQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_Element);
u8 RtkQueueEnvFirst(t_RtkQueueEnv* pp_Queue, void* pp_Element);
u8 RtkInsertQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_EleRef, void* pp_Element);
void* RtkDeQueueEnv(t_RtkQueueEnv* pp_Queue);
u8 RtkDeleteQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_Element);
void* RtkTopQueueEnv(t_RtkQueueEnv* pp_Queue, void** pp_QueueEnv);
void* RtkNextQueueEnv(void** pp_QueueEnv);

// Envelope pool shared with the semaphore wait lists.
t_RtkEnvelop* Rtk9_GetEnvelop();
void Rtk9_ReleaseEnvelop(t_RtkEnvelop* pp_Env);

// ---- Kernel errors and trace points (rtk91) ---------------------------------------------------------
// Error word: bit 0 blocking; module byte (bits 23-16), call (15-8), fault (7-0).
extern t_RtkExceptionHandler ExcptHandler;
void Rtk91_1IndirectExcptHandler(u32 vp_Parameters);

typedef void (*t_RtkTracePoint1)(t_RtkObject* pp_Obj);
typedef void (*t_RtkTracePoint2)(t_MsgHeader* pp_Msg);
typedef void (*t_RtkTracePoint3)(u8 vp_OldProcess, u8 vp_NewProcess);
extern t_RtkTracePoint1 p_RtkProcessTracePoint1;  // before every handler
extern t_RtkTracePoint2 p_RtkProcessTracePoint2;  // after a send has filled the header
extern t_RtkTracePoint3 p_RtkProcessTracePoint3;  // process replacement

// The trace recorders installed by the start routine (trace service).
void tra0_7TraceSysP1(t_RtkObject* pp_Obj);
void tra0_6TraceSysP2(t_MsgHeader* pp_Msg);

// Per-call hooks (trace_RtkSend, trace_RtkGetMemory, ...): rtkhooks.h.
