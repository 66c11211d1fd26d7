// Trace transport: accounting of dropped traces and the lost-message record.
#include "basictypes.h"
#include <cstring>

#include "kidtra.h"
#include "kidtra_priv.h"

u16 vLostMsgSeqNo = 0;
t_kidTraLostData tTraLostMsg = {0, 0, 0, 0};
u8 vSaturationIndMsg[KIDTRA_LOST_SIZE];

void kidTra07_FillinTraceMessage(u8* pp_Frame) {
  pp_Frame[0] = KIDTRA_START;
  pp_Frame[1] = KIDTRA_TYPE;
}

void kidTra07_FinishErrorMessage(u8* pp_Frame, u16 vp_Seq) {
  pp_Frame[6] = 0;
  pp_Frame[7] = KIDTRA_PROCESS;
  pp_Frame[8] = static_cast<u8>(vp_Seq >> 8);
  pp_Frame[9] = static_cast<u8>(vp_Seq);
  pp_Frame[10] = static_cast<u8>(TRA_SATURATION_IND >> 8);
  pp_Frame[11] = static_cast<u8>(TRA_SATURATION_IND);
}

void kidTra03_OneMoreOutOfMem(u16 vp_Length) {
  u32 now = p_kidTra_Service->pfnGetTime();
  if (tTraLostMsg.ulNrOfLostMsg <= 0) {
    // The record takes the place of this first dropped trace in the sequence.
    vLostMsgSeqNo = usKidTra02_MsgSeq++;
    tTraLostMsg.ulFirstFn = now;
    tTraLostMsg.ulLastFn = now;
    tTraLostMsg.ulNrOfLostMsg = 1;
    tTraLostMsg.ulSizeLost = vp_Length;
    return;
  }
  tTraLostMsg.ulNrOfLostMsg += 1;
  tTraLostMsg.ulSizeLost += vp_Length;
  tTraLostMsg.ulLastFn = now;
}

void kidTra03_SendOutOfMemMsg() {
  u8* m = vSaturationIndMsg;
  kidTra07_FillinTraceMessage(m);  // start byte, type
  m[2] = 0;
  m[3] = KIDTRA_LOST_LENGTH;
  m[4] = 0;
  m[5] = KIDTRA_LOST_LENGTH;
  kidTra07_FinishErrorMessage(m, vLostMsgSeqNo);  // transmitter, sequence, operation
  auto put32 = [](u8* p, u32 v) {
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
  };
  put32(m + 12, tTraLostMsg.ulFirstFn);
  put32(m + 16, tTraLostMsg.ulLastFn);
  put32(m + 20, static_cast<u32>(tTraLostMsg.ulNrOfLostMsg));
  put32(m + 24, static_cast<u32>(tTraLostMsg.ulSizeLost));
  unsigned sum = 0;
  for (unsigned i = 1; i < KIDTRA_LOST_SIZE - 1; ++i) sum += m[i];
  m[KIDTRA_LOST_SIZE - 1] = static_cast<u8>(0x100 - (sum & 0xFF));
  std::memset(&tTraLostMsg, 0, sizeof tTraLostMsg);
}
