// The stored-message queue of the look: messages a waiting screen cannot deal
// with now wait here (each holding a kernel link on its body) until the
// dispatcher replays one that the running machine accepts.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

inline constexpr u8 LK_NB_STORED_MSG = 20;

typedef struct st_StoredMsgInfo {
  t_mes s_mes;      // the look's copy of the message; v_Inparam null: free slot
  bool v_Restored;  // handed out for replay, released at the next store or replay request
} t_StoredMsgInfo;

extern t_StoredMsgInfo a_StoredMsgInfoTable[LK_NB_STORED_MSG];

// Replay filter bits beside the selectors: keep the SIM toolkit's messages,
// keep the browser's messages.
inline constexpr u32 LK_HOLD_STK = 0x100, LK_HOLD_BROWSER = 0x200;
// The selectors of the replay filter that are not plain kinds of message.
inline constexpr u32 LK_REPLAY_CALL_SPV = 64, LK_REPLAY_INDICATIONS = 128, LK_REPLAY_USER_EVENTS = 1024;

// A stored message lost for want of room: non-blocking, with its operation type.
inline constexpr u32 LK_ERR_QUEUE_FULL = 0x86010000;

// Empties the queue at the look's start (the kernel's pools are new, nothing is linked).
void lk5_InitStoredMsg();
void lk5_0StoreMsg(t_mes* pp_Mes);
// The body of the oldest stored message that the filter accepts, its record
// copied into pp_Out; null when none is accepted.
void* lk5_1GetStoredMsg(u32 vp_Filter, t_mes* pp_Out);
void lk5_2FreeRestoredMsg();
// Whether the message is the stored one being replayed now (handed out by
// lk5_1GetStoredMsg and not released yet).
bool lk5_IsReplayed(const t_mes* pp_Mes);
void lk5_3DeleteAllStoredMsg();
