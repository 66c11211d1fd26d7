// Trace transport: accounting of dropped traces and the lost-message record.
#include <cstring>

#include "kidtra.h"

std::uint16_t vLostMsgSeqNo = 0;
t_kidTraLostData tTraLostMsg = {0, 0, 0, 0};
std::uint8_t vSaturationIndMsg[KIDTRA_LOST_SIZE];

void kidTra03_OneMoreOutOfMem(std::uint16_t vp_Length) {
  std::uint32_t now = kidTra07_GetTime();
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
  std::uint8_t* m = vSaturationIndMsg;
  kidTra07_FillinTraceMessage(m);  // start byte, type
  m[2] = 0;
  m[3] = KIDTRA_LOST_LENGTH;
  m[4] = 0;
  m[5] = KIDTRA_LOST_LENGTH;
  kidTra07_FinishErrorMessage(m, vLostMsgSeqNo);  // transmitter, sequence, operation
  auto put32 = [](std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
  };
  put32(m + 12, tTraLostMsg.ulFirstFn);
  put32(m + 16, tTraLostMsg.ulLastFn);
  put32(m + 20, static_cast<std::uint32_t>(tTraLostMsg.ulNrOfLostMsg));
  put32(m + 24, static_cast<std::uint32_t>(tTraLostMsg.ulSizeLost));
  unsigned sum = 0;
  for (unsigned i = 1; i < KIDTRA_LOST_SIZE - 1; ++i) sum += m[i];
  m[KIDTRA_LOST_SIZE - 1] = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
  std::memset(&tTraLostMsg, 0, sizeof tTraLostMsg);
}
