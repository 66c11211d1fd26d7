// The data service manager's own records: the call record, its buffers, breaks, timers and the
// rate adaptation state, shared by the process (task 11) and the frame hooks (DSP interrupt).
#pragma once

#include <cstring>

#include "dsm.h"

// A zeroed record of the call from the kernel pools, or null when they have no room (never the
// kernel's blocking "no memory": a call that finds no room is refused).
template <class T>
T* dsm_Take() {
  auto* p = static_cast<T*>(RtkGetFittingMemoryNoTrap(sizeof(T)));
  if (p != nullptr) std::memset(p, 0, sizeof(T));
  return p;
}
inline void dsm_Release(void* pp_Block) {
  if (pp_Block != nullptr) RtkReleaseMemory(pp_Block);
}

typedef struct st_dsm_Break {
  u8* v_BreakPos;  // the write position when it was queued
  struct st_dsm_Break* p_Break;
  u8 v_BreakLen;
  u8 v_Filler[2];
} t_dsm_Break;

typedef struct st_dsm_Buffer {
  u8** p_Cluster;
  u8* p_WR;
  u8* p_RD;
  u8* p_RD1;  // one before p_RD in ring order: writing stops there
  u8* p_WREnd;
  u8* p_RDEnd;
  t_dsm_Break* p_Break;
  s16 v_ByteCount;
  u8 v_WRCluster, v_RDCluster;
  u8 v_WRCount, v_RDCount;
  u8 v_ClusterCount;
  bool v_Overflow;
  bool v_BreakPending;
  u8 v_NumOfBreaks;
  bool v_DataClear;
} t_dsm_Buffer;

typedef struct st_dsm_Ra0 {
  u8 v_NumBitsPerCharacter;
  u8 v_RefBytes;
  u8 v_RefBits;
  u8 v_Remainder;
  u8 v_BreakBytes;
  u8 v_BreakControl;
  bool v_Pause;
} t_dsm_Ra0;

typedef struct st_dsm_Timer {
  u16 v_TimerId;
  bool v_Pending;
  u8 v_N2;
} t_dsm_Timer;

typedef struct st_dsm {
  t_dsm_Ra0* p_RA0;
  t_dsm_Service* p_Service;
  t_dsm_XidParameters* p_Xid;
  t_dsm_Buffer* p_BufferUp;
  t_dsm_Buffer* p_BufferDn;
  t_dsm_Timer* p_XidTimer;
  t_dsm_Timer* p_ConnectTimer;
  t_dsm_StatusParam* p_DnStatusIn;
  t_dsm_StatusParam* p_UpStatusIn;
  t_dsm_StatusParam* p_DnStatusOut;
  t_dsm_StatusParam* p_UpStatusOut;
  t_dsm_Filter* p_SBFilter;
  t_dsm_Filter* p_XFilter;
  t_dsm_RegisterReq* p_Register;
  u16 v_TickPeriod;
  u16 v_RegisterTick;
  u16 v_EventTick, v_EventPeriod;
  u16 v_TransparentSyncCount;
  bool v_PendingDnStatusOut;
  bool v_XidPending;
  bool v_TransparentSyncFound, v_TransparentSyncFlag;
  u8 v_StatusInactif;
  t_dsm_Connect v_Connect;
  t_dsm_ServiceType v_ServiceType;
  u8 v_CloseReq;
} t_dsm;

// The process's states (its initial state s_dsm_Close is in dsm.h).
extern const t_OperationDescriptor s_dsm_Open[], s_dsm_Conn[], s_dsm_Xid[], s_dsm_Delay[], s_dsm_Connect[],
    s_dsm_ClosePending[], s_dsm_CloseProtocol[], s_dsm_Error[];

extern t_dsm* p_dsm;
extern t_dsm_XidParameters* p_dsm_Xid;
extern volatile bool v_dsm_Initialised;
extern volatile bool v_dsm_RlpInReset;
extern u8 vl_TransactionId;

// Takes the call record of a service with its buffers, status lines and filters (the XID
// parameters at their defaults with the user's overrides); false, nothing kept, when the pools
// have no room. Frees it with everything it holds, the hooks stopped first.
bool dsm0_10NewRecord(const t_dsm_Service* pp_Service);
void dsm0_11FreeRecord();
// The data path's parts of the record (dsm3buf.cpp, dsm5flow.cpp, dsm6ra0.cpp).
bool dsm3_10AllocBuffers(t_dsm* pp_Dsm);
void dsm3_11FreeBuffers(t_dsm* pp_Dsm);
t_dsm_Buffer* dsm3_12Buffer(u8 v_BufferType);
// Queues a break at the buffer's write position (at most DSM_MAX_BREAKS; a further one is
// dropped and reported).
void dsm3_13QueueBreak(t_dsm_Buffer* pp_Buffer, u8 vp_Length);
// Takes the oldest break off the queue when reading has reached it: its length, else 0.
u8 dsm3_14TakePendingBreak(t_dsm_Buffer* pp_Buffer);
bool dsm5_10AllocStatus(t_dsm* pp_Dsm);
void dsm5_11FreeStatus(t_dsm* pp_Dsm);
bool dsm6_01RA0Open(const t_dsm_Service* pp_Service);
void dsm6_02RA0Close();
void dsm6_03Pause(bool vp_Pause);
void dsm6_10UplinkBlock(u8* pp_Tx);
void dsm6_11DownlinkBlock(const u8* pp_Rx);

// Non-blocking reports of the data service manager.
inline constexpr u32 DSM_ERR_OPEN_TWICE = 0x77010E01, DSM_ERR_UNEXPECTED = 0x77011202,
                     DSM_ERR_CLOSE_IN_ERROR = 0x77011602, DSM_ERR_CHANNEL_MODE = 0x7701FFFF,
                     DSM_ERR_BAD_OPEN = 0x77010E02, DSM_ERR_BREAK_DROPPED = 0x77030D01;

// The registered modules above the DSM (dsm7reg.cpp): each does nothing (false for the fax
// adaptor's channel change, 0 messages sent) while its module has not registered.
void dsm7_10RlpXidParameters(const t_dsm_XidParameters* pp_Xid);
void dsm7_11RlpReadyInd();
void dsm7_12RlpDownlinkData();
void dsm7_13RelayUp();
void dsm7_14RlpPauseReq();
void dsm7_15RlpResumeReq();
void dsm7_20FaxUp();
void dsm7_21FaxDn();
bool dsm7_22FaxModify(u8 vp_ChannelMode);
// Sends an application-interface message from the DSM (instance 0 of the receiver).
u8 dsm7_30SendAppi(u8 vp_ProcessRx, t_OperationType vp_OpType, const void* pp_Body, u16 vp_Len);
