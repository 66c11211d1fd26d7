// Trace service: process traces. While they are on, each trace point and each
// application trace first sends the pending record of the process that ran
// before, then opens a record for the process that runs now.
#include "basictypes.h"
#include "kidtra.h"
#include "tra.h"

t_tra5_ProcTrace vt_tra5_ProcTrace = {nullptr, TRA_PROC_IDLE};
u8 vt_tra5_TraceMessage[136];
u8 v_tra5_ProcTraceOn = 0;

void tra5_2SendPendingProcTrace() {
  u16 count = vt_tra5_ProcTrace.v_Count;
  if (count == 0 || count == TRA_PROC_IDLE) return;
  vt_tra5_ProcTrace.v_Count = TRA_PROC_IDLE;
  u16 entries = count >= TRA_PROC_MAX_ENTRIES ? TRA_PROC_MAX_ENTRIES + 1 : count;
  if (count >= TRA_PROC_MAX_ENTRIES) {
    u8* mark = vt_tra5_TraceMessage + 12 + 4 * TRA_PROC_MAX_ENTRIES;
    mark[0] = mark[1] = mark[2] = mark[3] = 0xFF;  // overflow
  }
  u8* e = tra7_1StartRecord(TRA_IS_PROC_TRACE, static_cast<u16>(4 + 4 * entries));
  if (!e) return;
  kidTra01_FillBuffer(e, vt_tra5_TraceMessage + 8, static_cast<u16>(4 + 4 * entries));
  kidTra01_ExecuteBuffer(e);
}

void tra5_1PrepareProcTrace(t_ProcessIdentity vp_Process) {
  if (!v_tra5_ProcTraceOn) return;
  tra5_2SendPendingProcTrace();
  vt_tra5_TraceMessage[8] = static_cast<u8>(vp_Process >> 8);
  vt_tra5_TraceMessage[9] = static_cast<u8>(vp_Process);
  vt_tra5_TraceMessage[10] = vt_tra5_TraceMessage[11] = 0;
  vt_tra5_ProcTrace.p_Write = vt_tra5_TraceMessage + 12;
  vt_tra5_ProcTrace.v_Count = 0;
}

void tra5_3AddEntry(u32 vp_Entry) {
  u16& n = vt_tra5_ProcTrace.v_Count;
  if (n == TRA_PROC_IDLE) return;
  if (n < TRA_PROC_MAX_ENTRIES) {
    u8* p = vt_tra5_ProcTrace.p_Write;
    p[0] = static_cast<u8>(vp_Entry >> 24);
    p[1] = static_cast<u8>(vp_Entry >> 16);
    p[2] = static_cast<u8>(vp_Entry >> 8);
    p[3] = static_cast<u8>(vp_Entry);
    vt_tra5_ProcTrace.p_Write += 4;
  }
  if (n < TRA_PROC_IDLE - 1) ++n;
}
