// Stand-in for the data services manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dsm_stub.h"

#include "dsm.h"

#include "plh.h"
#include "rtkconf.h"

namespace {
u8 v_OpenResult = 0;
t_dsm_StubWriteData p_WriteData = nullptr;
t_dsm_StubReadData p_ReadData = nullptr;

// Call control's open and close requests are recorded and confirmed: no data
// path exists, so an open is refused (result 0 unless a test makes it
// succeed); a close is confirmed.
t_RtkState Answer(t_RtkObject* pp_Obj) {
  plh_Consume(pp_Obj);
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  const t_MsgHeader* in = pp_Obj->u_ReceivedObj.p_Message;
  const u8 ti = in->v_Length > sizeof(t_MsgHeader) ? *reinterpret_cast<const u8*>(in + 1) : 0;
  const bool open = in->v_OperationType == DSM_CC_OPEN_REQ;
  const u16 n = open ? 2 : 1;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + n)));
  u8* b = reinterpret_cast<u8*>(m + 1);
  b[0] = ti;
  if (open) b[1] = v_OpenResult;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_DSM), Rtk_Identity(0, PROCESS_CMR),
                          open ? DSM_CC_OPEN_CNF : DSM_CC_CLOSE_CNF, m);
  return nullptr;
}
}  // namespace

void dsm_stub_SetOpenResult(u8 vp_Result) { v_OpenResult = vp_Result; }
void dsm_stub_SetDataPath(t_dsm_StubWriteData pp_Write, t_dsm_StubReadData pp_Read) {
  p_WriteData = pp_Write;
  p_ReadData = pp_Read;
}
extern const t_OperationDescriptor s_dsm_Close[] = {
    RTK_ROW(DSM_CC_OPEN_REQ, Answer, nullptr),
    RTK_ROW(DSM_CC_CLOSE_REQ, Answer, nullptr),
    RTK_DEFAULT_ROW(plh_Consume, nullptr),
};
void dsm0_01Init() { plh_CreateInstance(PROCESS_DSM); }
// No data mode runs yet: nothing to supply, nothing to take.
void dsm4_01UplinkData() {}
void dsm4_02DownlinkData() {}
// Bytes from the PC are taken and dropped, nothing goes back to the PC (unless
// a test gave the stand-in a data path); the flow record stays clear (no peer
// asked to stop).
void dsm3_02WriteData(const u8* pp_Data, u16 vp_Length, u8) {
  if (p_WriteData) p_WriteData(pp_Data, vp_Length);
}
u16 dsm3_01ReadData(u8* pp_Buffer, u16 vp_Size, u8) { return p_ReadData ? p_ReadData(pp_Buffer, vp_Size) : 0; }
namespace {
u8 a_dsm_FlowRecord[4];
}
u8* dsm5_00FlowRecord() { return a_dsm_FlowRecord; }
void dsm1_21ConfigureDsp(const u8*) {}
void dsm5_02WriteFlow() {
  for (u8& b : a_dsm_FlowRecord) b = 0;
}
