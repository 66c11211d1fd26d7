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
#include <cstdint>

// ---- Results and basic types ---------------------------------------------------
inline constexpr std::uint8_t RTK_OK = 10;

// Instance number in the high byte, process number in the low byte.
typedef std::uint16_t t_ProcessIdentity;
typedef std::uint16_t t_OperationType;
// Receiver identity in the high half, operation type delivered on expiry in the low half.
typedef std::uint32_t t_TimerID;
// A word that may hold a pointer (32 bits on the target).
typedef std::uintptr_t t_RtkWord;

inline constexpr t_ProcessIdentity Rtk_Identity(std::uint8_t vp_Instance, std::uint8_t vp_Process) {
  return static_cast<t_ProcessIdentity>((vp_Instance << 8) | vp_Process);
}
inline constexpr std::uint8_t Rtk_IdentityProcess(t_ProcessIdentity sp_Id) { return sp_Id & 0xFF; }
inline constexpr std::uint8_t Rtk_IdentityInstance(t_ProcessIdentity sp_Id) { return sp_Id >> 8; }
inline constexpr t_TimerID Rtk_TimerId(t_ProcessIdentity sp_Receiver, t_OperationType sp_Op) {
  return (static_cast<t_TimerID>(sp_Receiver) << 16) | sp_Op;
}

typedef struct st_ProcessIdentityFields {
  std::uint8_t v_FsmInstance;
  std::uint8_t v_ProcessName;
} t_ProcessIdentityFields;

// ---- Configuration counts --------------------------------------------------------
inline constexpr std::uint8_t RTK_NB_TASK = 30;
inline constexpr std::uint8_t RTK_NB_SEM = 106;
inline constexpr std::uint8_t RTK_NB_TIMER = 100;
inline constexpr std::uint16_t RTK_NB_ENV = 125;
inline constexpr std::uint8_t RTK_NB_POOL = 23;
inline constexpr std::uint8_t RTK_NB_DYN_POOL = 5;
inline constexpr std::uint8_t RTK_FIRST_DYN_POOL = 23;
inline constexpr std::uint8_t RTK_NB_PROCESS = 84;         // process numbers with an implementation
inline constexpr std::uint8_t RTK_NB_PROCESS_NAMES = 123;  // 84-122 name virtual senders
inline constexpr std::uint8_t RTK_MAX_INSTANCES = 8;
inline constexpr std::uint8_t RTK_CONFIG_MARKER = 2;  // v_Rtk_DebugLevel

extern std::uint8_t v_RtkNbTask, v_RtkNbSem, v_RtkNbTimer, v_RtkNbPool, v_RtkNbDynPool, v_NbProcessInSys;
extern std::uint16_t v_RtkNbEnv;
extern std::uint8_t v_Rtk_DebugLevel;
extern std::uint8_t v_RtkInitFlag;

// ---- Messages ----------------------------------------------------------------------
typedef struct st_MsgHeader {
  std::uint16_t v_Length;
  t_ProcessIdentity s_Transmitter;
  t_ProcessIdentity s_Receiver;
  t_OperationType v_OperationType;
} t_MsgHeader;

// The kernel header in front of every pool block (the message's cluster header).
inline constexpr t_RtkWord RTK_FREE_MARKER = ~t_RtkWord{0};
typedef struct st_RtkCluster {
  std::uint8_t v_PoolNumber;   // 0-22 fixed, 23-27 dynamic, 255 dynamic end sentinel
  std::uint8_t v_Linkcounter;  // holders; 0 = free
  std::uint16_t v_Dummy;
  t_RtkWord p_PtrNext;       // free list / queue link, RTK_FREE_MARKER when in no queue
  t_RtkWord ProgCounter;     // the code that last took, linked or released the block
  std::uint8_t v_EmptyPool;  // 255, or the home pool that was empty
} t_RtkCluster;
inline constexpr std::size_t RTK_CLUSTER_HEADER_SIZE = 32;  // 16 on the target
static_assert(sizeof(t_RtkCluster) == RTK_CLUSTER_HEADER_SIZE);

inline t_RtkCluster* Rtk_ClusterOf(const void* pp_User) {
  return reinterpret_cast<t_RtkCluster*>(reinterpret_cast<std::uintptr_t>(pp_User) - RTK_CLUSTER_HEADER_SIZE);
}

// ---- Processes and state tables ----------------------------------------------------
inline constexpr std::uint8_t RTK_OBJ_MESSAGE = 0;
inline constexpr std::uint8_t RTK_OBJ_TIMER = 1;
inline constexpr std::uint8_t RTK_OBJ_EVENTS = 255;

typedef struct st_RtkObject {
  union {
    t_MsgHeader* p_Message;  // RTK_OBJ_MESSAGE
    t_TimerID v_TimerID;     // RTK_OBJ_TIMER
    std::uint16_t v_Events;  // RTK_OBJ_EVENTS: delivered event bits of one group
    t_RtkWord v_Word;
  } u_ReceivedObj;
  t_RtkWord v_UserData;           // the receiving instance's user word
  std::uint16_t v_UserEventMask;  // the task's event wait mask when the object was taken
  std::uint8_t v_TypeOfObj;
} t_RtkObject;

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
  std::uint8_t v_Instance_id;
} t_InstanceCtx;

typedef struct st_FsmCtx {
  t_RtkState p_ActiveState;
  t_RtkState p_PrecedentState;
  t_InstanceCtx* p_InstanceCtxTop;
  std::uint8_t v_RunningInstance_id;
} t_FsmCtx;

inline constexpr std::uint8_t RTK_PROCESS_PLAIN = 0;
inline constexpr std::uint8_t RTK_PROCESS_FSM = 1;

typedef struct st_ProcessDescriptor {
  union {
    t_FsmCtx* p_Fsm;               // table-driven: its state block
    t_RtkPlainProcess p_Function;  // plain function
  } u_PtrProcess;
  t_RtkState v_InitialState;
  std::uint8_t v_ProcessType;
  std::uint8_t v_ProcessName;
} t_ProcessDescriptor;

typedef struct st_TaskDescriptor {
  const t_ProcessDescriptor* p_AllProcessDescriptors;
  std::uint8_t s_TaskNumber;
  std::uint8_t s_TaskMbx_id;
  std::uint8_t v_NbProcessDescriptors;
} t_TaskDescriptor;

typedef struct st_ProcessTaskSpecification {
  const t_TaskDescriptor* p_TaskDescriptors;
  std::uint8_t v_ProcessNumberInTask;
} t_ProcessTaskSpecification;

extern const t_ProcessTaskSpecification s_ProcessImplementationTable_const[RTK_NB_PROCESS];
extern t_ProcessTaskSpecification s_ProcessImplementationTable[RTK_NB_PROCESS];
extern const char* const a_ProcessNames[RTK_NB_PROCESS_NAMES];

// ---- Tasks and mailboxes -------------------------------------------------------------
typedef struct st_rtk_CounterQueue {
  void* p_First;
  void* p_Last;
  std::uint16_t v_NumberMsgInQueue;
} t_rtk_CounterQueue;

typedef struct st_rtk_AssociatedQueues {
  t_rtk_CounterQueue s_NormalQueue;
  t_rtk_CounterQueue s_MemorisedQueue;
} t_rtk_AssociatedQueues;

typedef struct st_RtkQueueTask {
  t_rtk_AssociatedQueues s_MsgQueue;
  std::uint16_t v_MaxNumberMsgMailbox;
} t_RtkQueueTask;

struct hw_context;
typedef struct st_Rtktaskdesc {
  struct st_Rtktaskdesc* p_PtrNext;  // priority list
  struct {
    hw_context* p_SP;            // the saved context while switched out
    std::uint8_t* p_TopOfStack;  // lowest byte of the stack (the guard byte)
  } s_Reg;
  t_RtkQueueTask s_MbxQueue;
  std::uint32_t v_Waited_Event;
  std::uint32_t v_Set_Event;
  t_ProcessIdentityFields s_CurrentProcess;
  std::uint8_t v_Prio;
  std::uint8_t v_Id;
  std::uint8_t v_Task_State;
  std::uint32_t v_StackSize;  // host bytes of the stack (for the unused-stack measure)
} t_RtkTaskDesc;

inline constexpr std::uint8_t RTK_TASK_CREATED = 0x01;
inline constexpr std::uint8_t RTK_TASK_STARTED = 0x02;
inline constexpr std::uint8_t RTK_TASK_READY = 0x03;
inline constexpr std::uint8_t RTK_TASK_BLOCKED = 0x10;
inline constexpr std::uint32_t RTK_EVENT_MAILBOX = 0x20000000;    // bit 29
inline constexpr std::uint32_t RTK_EVENT_SEMAPHORE = 0x02000000;  // bit 25
inline constexpr std::uint8_t RTK_GUARD_BYTE = 0x55;              // "U"

extern t_RtkTaskDesc a_TaskDescTable[RTK_NB_TASK];
extern t_RtkTaskDesc* p_Rtk_PtrHighPrio;
extern t_RtkTaskDesc* p_Rtk_PtrCurrentTask;
extern t_RtkTaskDesc* p_Rtk_PtrNextTask;
extern std::uint8_t v_Rtk_RegionCount;
extern std::uint8_t v_Rtk_Reschedule;
extern std::uint8_t v_Rtk_InterruptLevel;  // IRQ nesting depth (host bookkeeping)
extern std::uint8_t v_Rtk_FiqLevel;        // FIQ nesting depth (host bookkeeping)

// ---- Kernel initialisation -------------------------------------------------------------
typedef void (*t_RtkExceptionHandler)(std::uint8_t vp_ErrorType, std::uint32_t vp_RtkErrorStatus);

typedef struct st_RtkInitPool {
  std::uint8_t* p_PtrOfPool;
  std::uint16_t v_ClusterLength;
  std::uint16_t v_NbOfCluster;
} t_RtkInitPool;

typedef struct st_RtkInitDynPool {
  std::uint8_t* p_PtrOfPool;
  std::uint32_t v_InitialSize;
} t_RtkInitDynPool;

typedef struct st_rtk_KernelInit {
  const t_RtkInitPool* PtrMemoryPoolDescriptor;
  const t_RtkInitDynPool* PtrDynMemoryPoolDescriptor;
  t_RtkExceptionHandler rtkExceptionHandlerAdress;
  void* DataAreaPtr;
  std::uint16_t rtkNbOfEnvelop;
  std::uint16_t rtkNbOfPool;
  std::uint16_t rtkNbOfDynPool;
  std::uint8_t rtkNbOfTask;
  std::uint8_t rtkNbOfSemaphor;
  std::uint8_t rtkNbOfTimer;
} t_rtk_KernelInit;

typedef struct st_rtk_TaskInit {
  void (*rtkStartAdress)();
  std::uint8_t* rtkTaskStack;  // one past the highest byte of the stack
  t_ProcessIdentityFields rtkTaskProcess;
  std::uint32_t rtkTaskStackSize;  // host bytes (u16 on the target)
  std::uint8_t rtkTaskNumber;
  std::uint8_t rtkTaskPriority;
} t_rtk_TaskInit;

struct st_RtkSemaphore;
struct st_RtkEnvelop;
struct st_RtkTimer;
struct st_RtkPoolDesc;
struct st_RtkDynPoolDesc;

// The start routine: builds every kernel object, creates and starts the tasks and
// becomes task 0. On the host it returns when the board halts the processor.
void Rtk00Go();
std::uint8_t RtkInitKernel(const t_rtk_KernelInit* pp_PtrInitTable, struct st_RtkSemaphore* pp_SemDescTable,
                           struct st_RtkEnvelop* pp_EnvDescTable, struct st_RtkTimer* pp_TimDescTable,
                           struct st_RtkPoolDesc* pp_PoolDescTable, struct st_RtkDynPoolDesc* pp_DynPoolDescTable);
std::uint8_t RtkInitTask(const t_rtk_TaskInit* pp_PtrTaskInfo);
std::uint8_t RtkStartTask(std::uint8_t vp_TaskID);
std::uint8_t RtkInitMailBox(std::uint8_t vp_TaskId);
std::uint16_t Rtk06_1CreateRamProcessTable();
std::uint16_t Rtk06_2ReplaceProcess(std::uint8_t vp_OldProcess, std::uint8_t vp_NewProcess);
std::uint8_t Rtk06_3DetermineTaskNumber(std::uint8_t vp_ProcessName);
std::uint8_t RtkCurrentTask();
// Bytes (host stacks are larger than 64 KiB, hence 32 bits).
std::uint32_t Rtk50_10UnusedStack(std::uint8_t vp_TaskID);

// ---- Sending, receiving, dispatch (rtk05) -----------------------------------------------------
std::uint16_t Rtk05_2SendMsgToProcess(t_ProcessIdentity sp_Transmitter, t_ProcessIdentity sp_Receiver,
                                      t_OperationType sp_OperationType, t_MsgHeader* pp_Message);
std::uint16_t Rtk05_5SendMsgPrioToProcess(t_ProcessIdentity sp_Transmitter, t_ProcessIdentity sp_Receiver,
                                          t_OperationType sp_OperationType, t_MsgHeader* pp_Message);
std::uint16_t Rtk05_10SendFilledMsgToProcess(t_MsgHeader* pp_Message);
std::uint16_t Rtk05_11SendFilledMsgPrioToProcess(t_MsgHeader* pp_Message);
std::uint8_t RtkSend(std::uint8_t vp_TaskId, void* E_pp_Msg);
std::uint8_t RtkSendWithPrio(std::uint8_t vp_TaskId, void* E_pp_Msg);
std::uint8_t RtkTimerSend(std::uint8_t vp_TaskId, struct st_RtkTimer* pp_Timer);

std::uint16_t Rtk05_1RunProcess(const t_TaskDescriptor* pp_TaskDescriptor);
void* RtkWaitEvSysMsg(std::uint8_t vp_TaskId, t_RtkObject* pp_Object);
std::uint8_t RtkReceive(std::uint8_t vp_TaskId, t_RtkObject* pp_Object);
void RtkSaveMsgQueue(void* pp_Msg, std::uint8_t vp_Type);
void RtkRestoreMsgQueue();

void RtkSetEvent(std::uint8_t vp_TaskID, std::uint8_t bit_Number);
void RtkClearEvents(std::uint16_t vp_EventList);
extern const std::uint16_t a_ProcessMask[4];

std::uint16_t Rtk05_3CreateProcessInstance(std::uint8_t sp_ProcessName, std::uint8_t* pp_AddressFor_InstanceCreated_id);
std::uint16_t Rtk05_6SetProcessInstanceUserData(std::uint8_t sp_ProcessName, std::uint8_t vp_ProcessInstance_id,
                                                t_RtkWord vp_InstanceUserData);
std::uint16_t Rtk05_7GetProcessInstance(std::uint8_t sp_ProcessName, std::uint8_t* pp_AddressFor_Instance_id);
std::uint16_t Rtk05_8GetPrecedentProcessState(std::uint8_t sp_ProcessName, t_RtkState* sp_AddressFor_PrecedentState);
std::uint16_t Rtk05_9GetActiveProcessState(std::uint8_t sp_ProcessName, t_RtkState* pp_AddressFor_ActiveState);
std::uint16_t Rtk05_13GetCurrentInstanceState(std::uint8_t sp_ProcessName, std::uint8_t vp_InstanceId,
                                              t_RtkState* sp_AddressFor_CurrentState);
std::uint16_t Rtk05_12GetCurrentProcessIdentity(t_ProcessIdentityFields* pp_ProcessIdentity);

std::uint16_t RtkNumberMsgInMailBox(std::uint8_t vp_TaskId, std::uint8_t vp_Filter);
std::uint16_t Rtk70_11MaxMsgInMailbox(std::uint8_t vp_TaskId);

// ---- Memory pools (rtk50) ------------------------------------------------------------------------
typedef struct st_RtkPoolDesc {
  t_RtkCluster* p_First;
  std::uint16_t v_NbCluster;
  std::uint16_t v_ClusterLength;
  std::uint16_t v_MinSize;
  std::uint16_t v_MaxSize;
  std::uint16_t v_NeededClusters;
  std::uint16_t v_MaxNeededClusters;
} t_RtkPoolDesc;

typedef struct st_RtkDynBlock {
  struct st_RtkDynBlock* p_NextBlock;
  struct st_RtkDynBlock* p_PrevBlock;
  t_RtkCluster s_DynCluster;
} t_RtkDynBlock;
inline constexpr std::size_t RTK_DYN_HEADER_SIZE = sizeof(t_RtkDynBlock);  // 24 on the target
// Host granularity of dynamic blocks (4 on the target): keeps user areas aligned.
inline constexpr std::uint32_t RTK_DYN_ALIGN = 16;
inline constexpr std::uint32_t RTK_DYN_MIN_GRANT = 16;  // 12 on the target
// A free block is split only when the rest can hold a header and a minimal block.
inline constexpr std::uint32_t RTK_DYN_SPLIT_MIN = RTK_DYN_HEADER_SIZE + RTK_DYN_MIN_GRANT;
static_assert(RTK_DYN_HEADER_SIZE % RTK_DYN_ALIGN == 0);

typedef struct st_RtkDynPoolInfo {
  std::uint32_t v_BlockMaxSize;
  std::uint32_t v_MaxUsedBytes;
  std::uint16_t v_MaxSearchLoops;
  std::uint16_t v_MaxBlocksNb;
  std::uint16_t v_CurrBlocksNb;
} t_RtkDynPoolInfo;

typedef struct st_RtkDynPoolDesc {
  t_RtkDynBlock* p_FirstBlock;
  t_RtkDynBlock* p_SearchPtr;
  std::uint32_t v_InitialSize;
  std::uint32_t v_CurrentSize;
  t_RtkDynPoolInfo s_PoolInfo;
} t_RtkDynPoolDesc;

typedef struct st_Rtk_StoreProgCounter {
  t_RtkWord FctProgCounter;
  t_RtkWord LnkProgCounter;
} t_Rtk_StoreProgCounter;

// Host layout of a fixed pool: clusters of header + length, the length rounded
// up to 4 (as on the target) and the stride to 16 so that user areas stay
// aligned for any host type.
inline constexpr std::uint32_t Rtk_PoolClusterLength(std::uint32_t vp_Length) { return (vp_Length + 3u) & ~3u; }
inline constexpr std::uint32_t Rtk_PoolStride(std::uint32_t vp_Length) {
  return static_cast<std::uint32_t>(RTK_CLUSTER_HEADER_SIZE) + ((vp_Length + 15u) & ~15u);
}
inline constexpr std::uint32_t Rtk_DynPoolSize(std::uint32_t vp_Size) {
  return (vp_Size + RTK_DYN_ALIGN - 1) & ~(RTK_DYN_ALIGN - 1);
}

extern t_RtkPoolDesc* p_Rtk_PtrPoolDesc;
extern t_RtkDynPoolDesc* p_Rtk_DynPoolDesc;
extern std::uint8_t* p_Rtk_Ptr1stPoolMem;
extern std::uint8_t* p_Rtk_PtrLastPoolMem;
extern std::uint8_t* p_Rtk_FirstDynPoolMem;
extern std::uint8_t* p_Rtk_LastDynPoolMem;
extern std::uint32_t v_Rtk_PoolDroit;
extern std::uint8_t v_DefaultDynPool;
extern std::uint16_t v_Rtk_MemoryLengthRequired;
extern t_Rtk_StoreProgCounter s_Rtk_StoreProgCounter;
extern t_RtkPoolDesc a_PoolDescTable[RTK_NB_POOL];
extern t_RtkDynPoolDesc a_DynPoolDescTable[RTK_NB_DYN_POOL];

void* RtkGetMemory(std::uint16_t vp_Length);
void* RtkGetPoolMemory(std::uint8_t vp_PoolId);
void* RtkGetPoolMemoryNoTrap(std::uint8_t vp_PoolId);
std::uint8_t RtkReleaseMemory(void* pp_Pointer);
std::uint8_t RtkLinkMemory(void* pp_Pointer);
inline constexpr std::uint16_t RTK_DYN_NO_TRAP = 0x8000;  // bit 15 of vp_TypePool
void* Rtk50_11GetDynMemory(std::uint16_t vp_TypePool, std::uint32_t vp_Size);
void* Rtk50_12DynReallocBlock(void* pp_Pointer, std::uint32_t vp_NewSize, std::uint8_t vp_Trap);
bool RtkIsMemory(const void* pp_Pointer);
std::uint8_t Rtk50_16GetPoolIdentifier(const void* pp_Pointer);
std::int16_t Rtk50_7UnusedCluster(std::uint8_t vp_PoolId);
std::uint16_t Rtk50_8MinSizeUsedClusters(std::uint8_t vp_PoolId);
std::uint16_t Rtk50_9MaxSizeUsedClusters(std::uint8_t vp_PoolId);
std::uint32_t Rtk50_13AvailableDynPoolSize(std::uint8_t vp_PoolId);
std::uint32_t Rtk50_14InitialDynPoolSize(std::uint8_t vp_PoolId);

// The calls above with the caller's tag (the address recorded in the block).
void* RtkGetMemory_ClusterDebug(t_RtkWord vp_Caller, std::uint16_t vp_Length);
void* RtkGetPoolMemory_ClusterDebug(t_RtkWord vp_Caller, std::uint8_t vp_PoolId);
void* RtkGetPoolMemoryNoTrap_ClusterDebug(t_RtkWord vp_Caller, std::uint8_t vp_PoolId);
std::uint8_t RtkReleaseMemory_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer);
std::uint8_t RtkLinkMemory_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer);
void* Rtk50_11GetDynMemory_ClusterDebug(t_RtkWord vp_Caller, std::uint16_t vp_TypePool, std::uint32_t vp_Size);
void* Rtk50_12DynReallocBlock_ClusterDebug(t_RtkWord vp_Caller, void* pp_Pointer, std::uint32_t vp_NewSize,
                                           std::uint8_t vp_Trap);

// ---- Timers (rtk8) -------------------------------------------------------------------------------
typedef struct st_RtkTimer {
  t_TimerID v_TimerID;
  t_RtkWord p_PtrNext;  // mailbox link word while the expiry is in a mailbox (bit 0 = 1)
  std::uint32_t v_Counter;
  std::uint32_t v_CounterInitial;
  std::uint32_t v_Precision;
  std::uint16_t v_NextPtrTimer;  // byte distance from the table start; 0xFFFF none
  std::uint8_t v_TaskId;
  std::uint8_t v_TypeOfTimer;  // 0 one-shot, else periodic
} t_RtkTimer;
static_assert(offsetof(t_RtkTimer, p_PtrNext) == offsetof(t_RtkCluster, p_PtrNext),
              "mailbox elements share the link word's place");

inline constexpr std::uint8_t RTK_TIMER_ONE_SHOT = 0;
inline constexpr std::uint8_t RTK_TIMER_PERIODIC = 1;
inline constexpr std::uint8_t RTK_TIMER_NOT_FOUND = 0x81;
// One tick is two TDMA frames (120/13 ms); 6,500 ticks are one minute.
inline constexpr std::uint32_t RTK_TICKS_PER_MINUTE = 6500;
inline constexpr std::uint32_t Rtk_MsToTicks(std::uint32_t vp_Ms) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(vp_Ms) * 13 + 119) / 120);
}

extern t_RtkTimer a_TimDescTable[RTK_NB_TIMER];
extern std::uint32_t v_Rtk_TickCounter;
extern std::uint8_t v_Rtk_EnableTimer;

std::uint8_t RtkStartTimer(t_TimerID vp_TimerID, std::uint8_t vp_Task, std::uint32_t vp_Count,
                           std::uint8_t vp_TypeOfTimer, std::uint32_t vp_Precision);
std::uint8_t RtkStopTimer(t_TimerID vp_TimerID);
std::uint32_t RtkTimerExtractValue(t_TimerID vp_TimerID);
void Rtk8_TimerHandler();
std::uint8_t Rtk8_ClearTimer(t_TimerID vp_TimerID);
std::uint8_t Rtk8_TimerExtract(std::uint8_t vp_TaskId, t_TimerID vp_TimerID);
std::uint8_t Rtk8_ExtractTimerOfQueue(t_rtk_CounterQueue* pp_Queue, t_TimerID vp_TimerID);
std::uint32_t RtkDetermineSleep();
std::uint8_t RtkUpdateTimerAfterSleep(std::uint32_t vp_SleepDuration);
void Rtk80_13SetTickCounterValue(std::uint32_t vp_Value);
std::uint32_t Rtk80_14GetTickCounterValue();

// ---- Scheduling, regions, interrupt masking (rtk07/rtk3) ------------------------------------------
std::uint8_t RtkEnterRegion();
std::uint8_t RtkLeaveRegion();
void Rtk3_Schedule(t_RtkTaskDesc* pp_PtrTaskForStartSearch);
std::uint32_t Rtk30_PreemptionAsked();
void Rtk07_ActivateTask();
void Rtk07_ActivateTask0(std::uint8_t* pp_StackTop, void (*pp_Entry)());
void Rtk07_TargetSpecificInit();
std::uint8_t Rtk07_Determine_Source();

// The kernel's raw interrupt entries (installed in the processor's vectors).
void Rtk07_IrqEntry();
void Rtk07_FiqEntry();
// The dispatchers the raw entries call (interrupt routing).
void InterruptHandler_IRQ();
void InterruptHandler_FIQ();

extern std::uint8_t* p_Rtk_InterruptStackTop;
extern std::uint8_t v_RtkSrIntDisableMask;
extern std::uint16_t Rtk_ImageInt;

// Status-word masking for short critical sections (the previous word is returned
// and restored; only the bits the pair touches are restored).
typedef std::uint32_t t_RtkStatusWord;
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
  std::int16_t v_CurrentValue;
  std::int16_t v_MaxValue;
} t_RtkSemaphore;

inline constexpr std::uint8_t RTK_SEM_BAD_ID = 66;
inline constexpr std::uint8_t RTK_SEM_AT_MAX = 67;
inline constexpr std::uint8_t RTK_SEM_TASKS_WAITING = 69;
inline constexpr std::uint8_t RTK_SEM_INIT_ABOVE_MAX = 70;
inline constexpr std::uint8_t RTK_SEM_NO_ENVELOPE = 71;
inline constexpr std::uint8_t RTK_SEM_WAITERS = 65;
inline constexpr std::uint8_t RTK_SEM_NO_WAITERS = 72;

extern t_RtkSemaphore a_SemDescTable[RTK_NB_SEM];

std::uint8_t RtkInitSem(std::uint8_t vp_semID, std::uint8_t vp_InitVal, std::uint8_t vp_MaxVal);
std::uint8_t RtkSemConsume(std::uint8_t vp_semID);
std::uint8_t RtkSemProduce(std::uint8_t vp_semID);
std::uint8_t RtkSemTest(std::uint8_t vp_semID);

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

std::uint8_t RtkInitQueue(t_RtkQueue* pp_Queue);
std::uint8_t RtkQueue(t_RtkQueue* pp_Queue, void* pp_Element);
std::uint8_t RtkQueueFirst(t_RtkQueue* pp_Queue, void* pp_Element);
std::uint8_t RtkInsertQueue(t_RtkQueue* pp_Queue, void* pp_EleRef, void* pp_Element);
void* RtkDeQueue(t_RtkQueue* pp_Queue);
std::uint8_t RtkDeleteQueue(t_RtkQueue* pp_Queue, void* pp_Element);
void* RtkTopQueue(t_RtkQueue* pp_Queue, void** pp_QueueEnv);
void* RtkNextQueue(void** pp_QueueEnv);

std::uint8_t RtkInitQueueEnv(t_RtkQueueEnv* pp_Queue);
std::uint8_t RtkQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_Element);
std::uint8_t RtkQueueEnvFirst(t_RtkQueueEnv* pp_Queue, void* pp_Element);
std::uint8_t RtkInsertQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_EleRef, void* pp_Element);
void* RtkDeQueueEnv(t_RtkQueueEnv* pp_Queue);
std::uint8_t RtkDeleteQueueEnv(t_RtkQueueEnv* pp_Queue, void* pp_Element);
void* RtkTopQueueEnv(t_RtkQueueEnv* pp_Queue, void** pp_QueueEnv);
void* RtkNextQueueEnv(void** pp_QueueEnv);

// Envelope pool shared with the semaphore wait lists.
t_RtkEnvelop* Rtk9_GetEnvelop();
void Rtk9_ReleaseEnvelop(t_RtkEnvelop* pp_Env);

// ---- Kernel errors and trace points (rtk91) ---------------------------------------------------------
// Error word: bit 0 blocking; module byte (bits 23-16), call (15-8), fault (7-0).
extern t_RtkExceptionHandler ExcptHandler;
void Rtk91_1IndirectExcptHandler(std::uint32_t vp_Parameters);

typedef void (*t_RtkTracePoint1)(t_RtkObject* pp_Obj);
typedef void (*t_RtkTracePoint2)(t_MsgHeader* pp_Msg);
typedef void (*t_RtkTracePoint3)(std::uint8_t vp_OldProcess, std::uint8_t vp_NewProcess);
extern t_RtkTracePoint1 p_RtkProcessTracePoint1;  // before every handler
extern t_RtkTracePoint2 p_RtkProcessTracePoint2;  // after a send has filled the header
extern t_RtkTracePoint3 p_RtkProcessTracePoint3;  // process replacement

// The trace recorders installed by the start routine (trace service).
void tra0_7TraceSysP1(t_RtkObject* pp_Obj);
void tra0_6TraceSysP2(t_MsgHeader* pp_Msg);

// Per-call hooks (trace_RtkSend, trace_RtkGetMemory, ...): rtkhooks.h.
