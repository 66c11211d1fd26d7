// Trace service: the trace process TD_SC (59) and its requests from the PC.
#include "basictypes.h"
#include <cstring>

#include "din3def.h"
#include "kidtra.h"
#include "tra.h"

namespace {

// Refusals of malformed requests (the PC is outside input: never a restart).
constexpr u32 kErrShort = 0x01030301;    // body shorter than the request's layout
constexpr u32 kErrProcess = 0x01030302;  // process number outside 0-122

const u8* body(const t_RtkObject* o) {
  return reinterpret_cast<const u8*>(o->u_ReceivedObj.p_Message) + sizeof(t_MsgHeader);
}
u16 body_length(const t_RtkObject* o) {
  u16 l = o->u_ReceivedObj.p_Message->v_Length;
  return l > sizeof(t_MsgHeader) ? static_cast<u16>(l - sizeof(t_MsgHeader)) : 0;
}
// The entry named by the request's first byte, or none (after reporting why).
t_TCTEntry* entry(const t_RtkObject* o, u16 need) {
  if (body_length(o) < need) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kErrShort);
    return nullptr;
  }
  u8 p = body(o)[0];
  if (p >= TRA_NB_TCT) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kErrProcess);
    return nullptr;
  }
  return &a_tra0_TCTList[p];
}
void clear_events(t_TCTEntry* e) {
  for (auto& op : e->a_SystemEventList) op = 0;
}

t_RtkState SysOn(t_RtkObject* o) {
  if (t_TCTEntry* e = entry(o, 6)) {
    const u8* b = body(o);
    e->v_Flags = static_cast<u8>(e->v_Flags | (b[3] & 0x0F) | TRA_FLAG_ALL_OPS);
    e->v_MaxInputLengthSys = b[4];
    e->v_MaxOutputLengthSys = b[5];
    clear_events(e);
  }
  return nullptr;
}

t_RtkState SelectEvent(t_RtkObject* o) {
  if (t_TCTEntry* e = entry(o, sizeof(t_tra_SelectEventReq))) {
    // The body is the request record as it lies in memory (tra.h).
    t_tra_SelectEventReq req;
    std::memcpy(&req, body(o), sizeof req);
    for (unsigned i = 0; i < 5; ++i) e->a_SystemEventList[i] = req.a_EventList[i];
    e->v_Flags = static_cast<u8>(e->v_Flags & ~TRA_FLAG_ALL_OPS);
    e->v_Flags = static_cast<u8>(req.v_Type ? e->v_Flags | TRA_FLAG_EXCLUDE : e->v_Flags & ~TRA_FLAG_EXCLUDE);
  }
  return nullptr;
}

t_RtkState SysOff(t_RtkObject* o) {
  if (t_TCTEntry* e = entry(o, 1)) e->v_Flags = static_cast<u8>((e->v_Flags & 0xB0) | TRA_FLAG_ALL_OPS);
  tra12_1SendTargetConfig();
  return nullptr;
}

t_RtkState Off(t_RtkObject*) {
  tra0_13ResetTable();
  tra12_1SendTargetConfig();
  return nullptr;
}

t_RtkState Nothing(t_RtkObject*) { return nullptr; }

t_RtkState ApplOn(t_RtkObject* o) {
  if (t_TCTEntry* e = entry(o, 5)) {
    e->v_MaxOutputLengthAppl = body(o)[4];
    e->v_Flags = static_cast<u8>(e->v_Flags | TRA_FLAG_APPL);
  }
  return nullptr;
}

t_RtkState ApplOff(t_RtkObject* o) {
  if (t_TCTEntry* e = entry(o, 1)) {
    e->v_MaxOutputLengthAppl = 0;
    e->v_Flags = static_cast<u8>(e->v_Flags & ~TRA_FLAG_APPL);
  }
  return nullptr;
}

t_RtkState SysApplOn(t_RtkObject* o) {
  const u8* b = body(o);
  unsigned n = body_length(o) / 4;
  for (unsigned p = 0; p < n && p < TRA_NB_TCT; ++p) {
    t_TCTEntry& e = a_tra0_TCTList[p];
    e.v_Flags = static_cast<u8>(e.v_Flags | (b[4 * p] & 0x1F) | TRA_FLAG_ALL_OPS);
    e.v_MaxInputLengthSys = b[4 * p + 1];
    e.v_MaxOutputLengthSys = b[4 * p + 2];
    e.v_MaxOutputLengthAppl = b[4 * p + 3];
    clear_events(&e);
  }
  tra12_1SendTargetConfig();
  return nullptr;
}

t_RtkState Version(t_RtkObject*) {
  tra12_2SendVersion();
  tra12_1SendTargetConfig();
  return nullptr;
}

t_RtkState StartProcTrace(t_RtkObject* o) {
  const u8* b = body(o);
  for (u16 i = 0; i < body_length(o); ++i)
    if (b[i] >= 1 && b[i] < TRA_NB_TCT) a_tra0_TCTList[b[i]].v_Flags |= TRA_FLAG_PROC_MARK;
  v_tra5_ProcTraceOn = 1;
  tra12_1SendTargetConfig();
  return nullptr;
}

t_RtkState EndProcTrace(t_RtkObject*) {
  tra5_2SendPendingProcTrace();
  for (auto& e : a_tra0_TCTList) e.v_Flags = static_cast<u8>(e.v_Flags & ~TRA_FLAG_PROC_MARK);
  v_tra5_ProcTraceOn = 0;
  vt_tra5_ProcTrace.v_Count = TRA_PROC_IDLE;
  tra12_1SendTargetConfig();
  return nullptr;
}

// An unknown request is refused; it does not restart the handset.
t_RtkState Unknown(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, TRA_ERR_UNKNOWN_REQUEST);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_tra_INIT[] = {
    RTK_ROW(TRA_SYS_ON_REQ, SysOn, nullptr),
    RTK_ROW(TRA_SELECT_EVENT_REQ, SelectEvent, nullptr),
    RTK_ROW(TRA_SYS_OFF_REQ, SysOff, nullptr),
    RTK_ROW(TRA_OFF_REQ, Off, nullptr),
    RTK_ROW(TRA_SAVE_REQ, Nothing, nullptr),
    RTK_ROW(TRA_CONF_INIT_REQ, Nothing, nullptr),
    RTK_ROW(TRA_APPL_ON_REQ, ApplOn, nullptr),
    RTK_ROW(TRA_APPL_OFF_REQ, ApplOff, nullptr),
    RTK_ROW(TRA_SEND_FRAME_TO_PC_REQ, Nothing, nullptr),
    RTK_ROW(TRA_SYS_APPL_ON_REQ, SysApplOn, nullptr),
    RTK_ROW(TRA_VERSION_REQ, Version, nullptr),
    RTK_ROW(TRA_GLOBALVAR_CFG, Nothing, nullptr),
    RTK_ROW(TRA_GLOBALVAR_ENABLE, Nothing, nullptr),
    RTK_ROW(TRA_GLOBALVAR_DISABLE, Nothing, nullptr),
    RTK_ROW(TRA_START_PROC_TRACE, StartProcTrace, nullptr),
    RTK_ROW(TRA_END_PROC_TRACE, EndProcTrace, nullptr),
    RTK_DEFAULT_ROW(Unknown, nullptr),
};
