// SL3: frame checksum, frame reader and the reception engine (no hardware).
#include <cstring>

#include "sl3.h"

t_sl3_RxStats s_sl3_RxStats;

const t_Sl3QueueParam a_sl3_Sl3QueueParam[SL3_NB_QUEUES] = {
    {0xFF, 0xAA, 5, 2, 0},  // poll queue: no object of the switch maps to it
    {0x00, 4, 20, 10, 1},   // trace
    {0x02, 4, 10, 0, 2},    // trace (received frames of type 2)
    {0x03, 6, 20, 10, 3},   // test tool
    {0x03, 6, 20, 10, 3},
};

u8 sl3_QueueOfObject(u8 vp_ObjectType) {
  for (u8 q = 0; q < SL3_NB_QUEUES; ++q)
    if (a_sl3_Sl3QueueParam[q].v_ObjectType == vp_ObjectType) return q;
  return SL3_NO_QUEUE;
}

u8 sl3_QueueOfApType(u8 vp_ApType) {
  for (u8 q = 0; q < SL3_NB_QUEUES; ++q)
    if (a_sl3_Sl3QueueParam[q].v_ApType == vp_ApType) return q;
  return SL3_NO_QUEUE;
}

u8 sl305_02ComputeChecksum(const u8* pp_From, u16 vp_Length) {
  u8 v_Sum = 0;
  for (u16 i = 0; i < vp_Length; ++i) v_Sum = static_cast<u8>(v_Sum + pp_From[i]);
  return static_cast<u8>(0x100 - v_Sum);
}

u8 sl305_01CheckIncomingFrame(const u8* pp_Frame, u16 vp_Length) {
  if (vp_Length < 5 || pp_Frame[0] != SL3_BEGIN_OF_FRAME) return 3;
  u16 v_L = static_cast<u16>(pp_Frame[2] << 8 | pp_Frame[3]);
  if (v_L + 5u != vp_Length) return 3;
  u8 v_Sum = 0;
  for (u16 i = 1; i < vp_Length; ++i) v_Sum = static_cast<u8>(v_Sum + pp_Frame[i]);
  if (v_Sum != 0) return 1;
  u8 v_Type = pp_Frame[1];
  if (v_Type != 2 && v_Type != 3 && v_Type != 4) return 2;
  return 0;
}

void sl304_20RxStart(t_sl3_Rx* pp_Rx) {
  pp_Rx->v_State = 0;
  pp_Rx->v_Offset = 0;
  pp_Rx->v_Count = 4;
  pp_Rx->v_FrameLength = 0;
}

bool sl304_21RxDone(t_sl3_Rx* pp_Rx, u8* b) {
  pp_Rx->v_FrameLength = 0;
  if (pp_Rx->v_State == 1) {
    // Body and checksum are in: the whole frame lies at the buffer's start.
    sl304_20RxStart(pp_Rx);
    pp_Rx->v_FrameLength = static_cast<u16>(b[2] << 8 | b[3]) + 5u;
    return true;
  }
  // A header of four bytes. Bytes ahead of a start byte are skipped.
  if (b[0] != SL3_BEGIN_OF_FRAME) {
    u16 i = 1;
    while (i < 4 && b[i] != SL3_BEGIN_OF_FRAME) ++i;
    s_sl3_RxStats.v_SkippedBytes += i;
    std::memmove(b, b + i, 4u - i);
    pp_Rx->v_Offset = static_cast<u16>(4 - i);
    pp_Rx->v_Count = i;
    return false;
  }
  u16 v_L = static_cast<u16>(b[2] << 8 | b[3]);
  if (v_L + 5u > SL3_RX_BUFFER_SIZE) {
    // Refused before any transfer: it would overrun the buffer. What follows
    // is searched for the next start byte.
    ++s_sl3_RxStats.v_TooLong;
    sl304_20RxStart(pp_Rx);
    return false;
  }
  pp_Rx->v_State = 1;
  pp_Rx->v_Offset = 4;
  pp_Rx->v_Count = static_cast<u16>(v_L + 1);
  return false;
}
