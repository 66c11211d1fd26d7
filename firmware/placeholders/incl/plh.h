// What the placeholder processes received (see stub/plh.cpp).
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

typedef struct st_plh_Record {
  u32 v_Tick;
  t_OperationType v_OperationType;  // the timer's operation type for expiries, 0xFFF0 for events
  t_ProcessIdentity s_Transmitter;  // the timer's receiver for expiries, the event bits for events
  u8 v_Process;
  u8 v_Kind;      // RTK_OBJ_MESSAGE, RTK_OBJ_TIMER, RTK_OBJ_EVENTS
  u8 a_Body[12];  // first body bytes of a message (zeros beyond its length)
} t_plh_Record;

inline constexpr u32 PLH_LOG_SIZE = 256;
extern t_plh_Record a_plh_Log[PLH_LOG_SIZE];  // ring of the last records
extern u32 v_plh_LogCount;                    // records ever made
extern u32 a_plh_Received[RTK_NB_PROCESS];    // objects received per process

void plh_Record(u8 vp_Process, const t_RtkObject* pp_Obj);

// Whether the process's placeholder is silent: it records but answers nothing (set by the
// steering, stub/plh_stub.h). Stand-ins that answer on their own ask it too.
bool plh_IsSilent(u8 vp_Process);

// Handlers for the stand-ins of absent modules (each module's stub/):
// consume and record what arrives; the answering one also gives the
// environment manager's start requests the confirmation it waits for.
t_RtkState plh_Consume(t_RtkObject* pp_Obj);
t_RtkState plh_ConsumeAndAnswer(t_RtkObject* pp_Obj);
void plh_ConsumePlain(t_RtkObject* pp_Obj);
// Creates the process's instance, as the module's initialisation would.
void plh_CreateInstance(u8 vp_Process);
// Own-loop task: receives for ever, records and releases.
[[noreturn]] void plh_ReceiveForever(u8 vp_Task, u8 vp_Process);

// An initial state table whose default row records (and, answering, replies).
#define PLH_STATE(table) extern const t_OperationDescriptor table[] = {RTK_DEFAULT_ROW(plh_Consume, nullptr)};
#define PLH_ANSWERING_STATE(table) \
  extern const t_OperationDescriptor table[] = {RTK_DEFAULT_ROW(plh_ConsumeAndAnswer, nullptr)};
#define PLH_PLAIN(fn) \
  void fn(t_RtkObject* pp_Obj) { plh_ConsumePlain(pp_Obj); }

// ---- The user interface's AT link, until the user interface serves it ----------------------
// The user interface's root state as the AT parser asks it: 1 while the handset starts (only
// the first command rows run then), 0 once the access process has reported the card (in or out).
u8 GetLookState();
// The access process reported the card: the start is over for the AT link.
void plh_LookStarted();
// The answer the user interface gives to the AT parser's message vp_Op with body pp_Body
// (vp_Len octets): true with the answer's operation type and body (at most 4 octets) when the
// message asks for one. Connections are accepted, nothing is inhibited, the protocol switch is
// confirmed and disconnections are acknowledged.
bool plh_AtpUiAnswer(u16 vp_Op, const u8* pp_Body, u16 vp_Len, u16* pp_AnswerOp, u8* pp_Answer, u16* pp_AnswerLen);
