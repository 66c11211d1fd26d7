// The LLC frames of the RLC uplink: two sets of five priority queues (acknowledged and
// unacknowledged RLC mode), the frame being cut into blocks, the frames taken for sending and
// those whose release LLC deferred, the octet counts a TBF needs and the confirmations to LLC.
// Frames are linked through the kernel links of their own pool blocks, so queuing never needs
// memory of its own.
#include <cstring>

#include "din3def.h"
#include "llcif.h"
#include "rlu_int.h"

t_rlu_LlcFrameBuffer s_rlu_AckLlcBuffer, s_rlu_UnackLlcBuffer;
t_RtkQueue s_rlu_SentLlcBuffer, s_rlu_LlcPointerToReleaseBuffer;
t_rlu_LlcCurrentFrame s_rlu_LlcCurrentFrame;
t_rlu_LlcSegmInfoBuffer a_rlu_LlcSegmInfoBuffer[RLU_NB_SEGM];

// ---- Frame header ----------------------------------------------------------------------------
namespace {
u16 Fields(const u8* f) { return static_cast<u16>((f[6] << 8) | f[7]); }
t_rlu_LlcFrameBuffer& SetOf(u8 vp_Mode) { return vp_Mode == 0 ? s_rlu_AckLlcBuffer : s_rlu_UnackLlcBuffer; }
u8* Top(t_RtkQueue* q) {
  void* env = nullptr;
  return static_cast<u8*>(RtkTopQueue(q, &env));
}
bool Empty(const t_RtkQueue& q) { return q.p_First == nullptr; }
}  // namespace

u16 rlu_FrameSize(const u8* f) { return static_cast<u16>((f[4] << 8) | f[5]); }
u8 rlu_FrameEstabCause(const u8* f) { return static_cast<u8>(Fields(f) >> 14); }
u8 rlu_FrameLlPduType(const u8* f) { return static_cast<u8>((Fields(f) >> 13) & 1); }
u8 rlu_FrameSapi(const u8* f) { return static_cast<u8>((Fields(f) >> 9) & 0x0F); }
u8 rlu_FramePeak(const u8* f) { return static_cast<u8>((Fields(f) >> 5) & 0x0F); }
u8 rlu_FramePriority(const u8* f) { return static_cast<u8>((Fields(f) >> 2) & 7); }
void rlu_SetFrameFields(u8* f, u8 vp_EstabCause, u8 vp_LlPduType, u8 vp_Sapi, u8 vp_Peak, u8 vp_Priority) {
  const u16 w = static_cast<u16>(((vp_EstabCause & 3) << 14) | ((vp_LlPduType & 1) << 13) | ((vp_Sapi & 0x0F) << 9) |
                                 ((vp_Peak & 0x0F) << 5) | ((vp_Priority & 7) << 2));
  f[6] = static_cast<u8>(w >> 8);
  f[7] = static_cast<u8>(w);
}

// ---- Queues --------------------------------------------------------------------------------------
namespace {
void RecomputeMax(t_rlu_LlcFrameBuffer& s) {
  s.v_MaxPriority = RLU_NO_PRIORITY;
  for (u8 q = 0; q < RLU_NB_QUEUES; ++q)
    if (s.v_NbLlcFrame[q] != 0) {
      s.v_MaxPriority = q;
      return;
    }
}

void InitSet(t_rlu_LlcFrameBuffer& s) {
  for (u8 q = 0; q < RLU_NB_QUEUES; ++q) {
    s.v_DataSize[q] = 0;
    s.v_NbLlcFrame[q] = 0;
    RtkInitQueue(&s.a_Queue[q]);
  }
  s.v_MaxPriority = RLU_NO_PRIORITY;
}

// Takes the frame out of its queue (it is known to be there).
void Unqueue(u8 vp_Mode, u8* pp_Frame) {
  t_rlu_LlcFrameBuffer& s = SetOf(vp_Mode);
  const u8 q = rlu_FramePriority(pp_Frame);
  if (RtkDeleteQueue(&s.a_Queue[q], pp_Frame) == RTK_OK) {
    s.v_NbLlcFrame[q] = static_cast<u8>(s.v_NbLlcFrame[q] - 1);
    s.v_DataSize[q] = static_cast<u16>(s.v_DataSize[q] - rlu_FrameSize(pp_Frame));
  }
  RecomputeMax(s);
}

void NoCurrentFrame() {
  s_rlu_LlcCurrentFrame.p_LlcFramePtr = nullptr;
  s_rlu_LlcCurrentFrame.v_Mode = 0;
  s_rlu_LlcCurrentFrame.v_Priority = RLU_NO_PRIORITY;
  s_rlu_LlcCurrentFrame.v_DataIndex = 0;
}

void ClearSegm() { std::memset(a_rlu_LlcSegmInfoBuffer, 0, sizeof a_rlu_LlcSegmInfoBuffer); }

// Every frame of the list goes back into its queue of the TBF's mode, in front of its class and in
// the list's order (so the list is put back from its end).
void PutBack(t_RtkQueue* pp_List) {
  t_RtkQueue reversed;
  RtkInitQueue(&reversed);
  for (void* f = RtkDeQueue(pp_List); f != nullptr; f = RtkDeQueue(pp_List)) RtkQueueFirst(&reversed, f);
  for (void* f = RtkDeQueue(&reversed); f != nullptr; f = RtkDeQueue(&reversed))
    rlu21_00StoreLlcFrame(s_rlu_TbfMngt.v_TbfMode, static_cast<u8*>(f), 1);
}

// The octet walk of the octets needed and allowed: bound < 0 none.
s16 Walk(s32 vp_Bound) {
  const t_rlu_LlcCurrentFrame& c = s_rlu_LlcCurrentFrame;
  s32 total = 0;
  if (c.p_LlcFramePtr != nullptr) {
    total = static_cast<s32>(rlu_FrameSize(c.p_LlcFramePtr)) - c.v_DataIndex + 1;
    if (total < 0) rlu_Blocking(vp_Bound < 0 ? RLU_ERR_NEEDED_NEGATIVE : RLU_ERR_ALLOWED_NEGATIVE);
    if (vp_Bound >= 0 && total > vp_Bound) total = vp_Bound;
  }
  auto fits = [&](s32 add) { return vp_Bound < 0 || total + add <= vp_Bound; };
  auto clamp = [](s32 v) { return static_cast<s16>(v > RLU_UNBOUNDED ? RLU_UNBOUNDED : v); };
  if (s_rlu_TbfMngt.v_RalUpTbfReleaseIndReceived != 0) return clamp(total);
  const u8 mode = c.p_LlcFramePtr != nullptr ? c.v_Mode : s_rlu_TbfMngt.v_TbfMode;
  t_rlu_LlcFrameBuffer& s = SetOf(mode);
  t_rlu_LlcFrameBuffer& o = SetOf(mode == 0 ? 1 : 0);
  const u8 limit = o.v_MaxPriority;
  for (u8 q = 0; q < RLU_NB_QUEUES && q < limit; ++q) {
    const s32 add = static_cast<s32>(s.v_DataSize[q]) + s.v_NbLlcFrame[q];
    if (add != 0 && fits(add)) total += add;
  }
  if (limit >= RLU_NB_QUEUES) return clamp(total);
  const u8 otherPeak = rlu_FramePeak(Top(&o.a_Queue[limit]));
  void* env = nullptr;
  for (u8* f = static_cast<u8*>(RtkTopQueue(&s.a_Queue[limit], &env)); f != nullptr;
       f = static_cast<u8*>(RtkNextQueue(&env))) {
    if (rlu_FramePeak(f) < otherPeak) break;
    const s32 add = static_cast<s32>(rlu_FrameSize(f)) + 1;
    if (fits(add)) total += add;
  }
  return clamp(total);
}
}  // namespace

void rlu21_10InitLlcQueue() {
  InitSet(s_rlu_AckLlcBuffer);
  InitSet(s_rlu_UnackLlcBuffer);
  RtkInitQueue(&s_rlu_SentLlcBuffer);
  RtkInitQueue(&s_rlu_LlcPointerToReleaseBuffer);
  NoCurrentFrame();
  ClearSegm();
}

void rlu21_00StoreLlcFrame(u8 vp_Mode, u8* pp_Frame, u8 vp_Cause) {
  t_rlu_LlcFrameBuffer& s = SetOf(vp_Mode);
  const u8 q = rlu_FramePriority(pp_Frame);
  const u8 peak = rlu_FramePeak(pp_Frame);
  t_RtkQueue& queue = s.a_Queue[q];
  // New frames go behind every frame of their class or a higher one, frames put back before
  // the frames of their own class.
  u8* prev = nullptr;
  void* env = nullptr;
  for (u8* f = static_cast<u8*>(RtkTopQueue(&queue, &env)); f != nullptr; f = static_cast<u8*>(RtkNextQueue(&env))) {
    const u8 p = rlu_FramePeak(f);
    if (vp_Cause == 0 ? p < peak : p <= peak) break;
    prev = f;
  }
  if (prev == nullptr)
    RtkQueueFirst(&queue, pp_Frame);
  else
    RtkInsertQueue(&queue, prev, pp_Frame);
  s.v_NbLlcFrame[q] = static_cast<u8>(s.v_NbLlcFrame[q] + 1);
  s.v_DataSize[q] = static_cast<u16>(s.v_DataSize[q] + rlu_FrameSize(pp_Frame));
  if (q < s.v_MaxPriority) s.v_MaxPriority = q;
}

u8* rlu18_17NextLlcFrame(u8* pp_Mode, u8* pp_Queue) {
  const t_rlu_LlcFrameBuffer& a = s_rlu_AckLlcBuffer;
  const t_rlu_LlcFrameBuffer& u = s_rlu_UnackLlcBuffer;
  if (a.v_MaxPriority == RLU_NO_PRIORITY && u.v_MaxPriority == RLU_NO_PRIORITY) return nullptr;
  u8 mode;
  if (a.v_MaxPriority != u.v_MaxPriority) {
    mode = a.v_MaxPriority < u.v_MaxPriority ? 0 : 1;
  } else {
    const u8 pa = rlu_FramePeak(Top(const_cast<t_RtkQueue*>(&a.a_Queue[a.v_MaxPriority])));
    const u8 pu = rlu_FramePeak(Top(const_cast<t_RtkQueue*>(&u.a_Queue[u.v_MaxPriority])));
    mode = pa != pu ? (pa > pu ? 0 : 1) : s_rlu_TbfMngt.v_TbfMode;
  }
  t_rlu_LlcFrameBuffer& s = SetOf(mode);
  *pp_Mode = mode;
  *pp_Queue = s.v_MaxPriority;
  return Top(&s.a_Queue[s.v_MaxPriority]);
}

void rlu21_12SentLlcFrame() {
  u8* f = s_rlu_LlcCurrentFrame.p_LlcFramePtr;
  if (f == nullptr) return;
  Unqueue(s_rlu_LlcCurrentFrame.v_Mode, f);
  RtkQueue(&s_rlu_SentLlcBuffer, f);
}

void rlu18_15GoToNextLlcFrame() {
  t_rlu_LlcCurrentFrame& c = s_rlu_LlcCurrentFrame;
  u8 mode = 0, queue = RLU_NO_PRIORITY;
  u8* next = rlu18_17NextLlcFrame(&mode, &queue);
  const bool take = next != nullptr &&
                    (c.p_LlcFramePtr == nullptr ||
                     (mode == s_rlu_TbfMngt.v_TbfMode && rlu_FrameSize(next) <= s_rlu_ResourceMngt.v_NbOctetNeeded));
  const bool completed = c.p_LlcFramePtr != nullptr;
  if (!take) {
    NoCurrentFrame();
    return;
  }
  c.p_LlcFramePtr = next;
  c.v_Mode = mode;
  c.v_Priority = queue;
  c.v_DataIndex = 0;
  rlu21_12SentLlcFrame();
  if (completed && s_rlu_TbfMngt.v_TlliContention == 0 && rlu18_CurrentCv() == 15 &&
      rlu_CurrentState() != s_rlu_CountdownProcedure)
    rlu24_10ResourceActionOnTransfer(rlu_Mod128(
        s_rlu_BlockBufferMngt.v_VaBsn + rlu_Mod80(s_rlu_BlockBuffer.v_VsBuildIndex - s_rlu_BlockBuffer.v_VaIndex)));
}

s16 rlu18_03NbOctetNeeded() { return Walk(-1); }

s16 rlu21_04NbOctetAllowed() {
  if (s_rlu_ResourceMngt.v_OpenEnded != 0) return Walk(-1);
  const s16 allowed = s_rlu_ResourceMngt.v_NbOctetAllowed;
  return Walk(allowed < 0 ? 0 : allowed);
}

s16 rlu21_34UpdateNbOctetNeededDuringCountdown() {
  const t_rlu_LlcCurrentFrame& c = s_rlu_LlcCurrentFrame;
  const s32 announced = s_rlu_ResourceMngt.v_NbOctetNeeded;
  s32 total = c.p_LlcFramePtr != nullptr ? static_cast<s32>(rlu_FrameSize(c.p_LlcFramePtr)) - c.v_DataIndex + 1 : 0;
  // No current frame (its last block is built): 0, and no frame can join the countdown.
  if (total < 0) rlu_Blocking(RLU_ERR_COUNTDOWN_NEGATIVE);
  t_rlu_LlcFrameBuffer& s = SetOf(c.p_LlcFramePtr != nullptr ? c.v_Mode : s_rlu_TbfMngt.v_TbfMode);
  for (u8 q = 0; q < RLU_NB_QUEUES; ++q) {
    void* env = nullptr;
    for (u8* f = static_cast<u8*>(RtkTopQueue(&s.a_Queue[q], &env)); f != nullptr;
         f = static_cast<u8*>(RtkNextQueue(&env))) {
      const s32 add = static_cast<s32>(rlu_FrameSize(f)) + 1;
      if (total + add > announced) return static_cast<s16>(total);
      total += add;
    }
  }
  return static_cast<s16>(announced);
}

// Each frame is answered to LLC once, sent or flushed: the low fill bit of the header marks a frame
// already answered (a frame LLC keeps may be put back and sent again after a layer-1 clear).
bool rlu21_AnswerSent(u8* pp_Frame) {
  if ((pp_Frame[7] & 1) != 0) return false;
  pp_Frame[7] = static_cast<u8>(pp_Frame[7] | 1);
  return llm01_03DataCnf(pp_Frame);
}
void rlu21_AnswerFlushed(u8* pp_Frame) {
  if ((pp_Frame[7] & 1) != 0) return;
  pp_Frame[7] = static_cast<u8>(pp_Frame[7] | 1);
  llm01_27FlushBufferCnf(pp_Frame);
}

void rlu21_ReleaseFrame(u8* pp_Frame) {
  // The N-PDU reference (octets 0-3) names no buffer the RLC can release: SNDCP keeps its N-PDUs.
  RtkReleaseMemory(pp_Frame);
}

void rlu21_18AcknowledgeLlcFrames(u8 vp_LastIndex, u8 vp_NbNew) {
  u8* last = nullptr;
  for (u8 i = 0; i < vp_NbNew && last == nullptr; ++i)
    last = a_UplinkRlcDataBlock[rlu_Mod80(vp_LastIndex - i)].p_LastBoundaryFrame;
  if (last == nullptr) return;
  // Only frames still on the sent list are completed (a record may name a frame put back).
  bool listed = false;
  void* env = nullptr;
  for (u8* f = static_cast<u8*>(RtkTopQueue(&s_rlu_SentLlcBuffer, &env)); f != nullptr && !listed;
       f = static_cast<u8*>(RtkNextQueue(&env)))
    listed = f == last;
  if (!listed) return;
  for (;;) {
    u8* f = static_cast<u8*>(RtkDeQueue(&s_rlu_SentLlcBuffer));
    if (f == nullptr) break;
    if (s_rlu_TestMode.v_TestModeARunning != 0 && s_rlu_TbfMngt.v_TbfMode == 1) {
      rlu21_ReleaseFrame(f);
      rlu01_TestPduSent();
    } else {
      // Unacknowledged mode waits for no acknowledgement: the frame goes whatever LLC answers.
      const bool release = rlu21_AnswerSent(f) || s_rlu_TbfMngt.v_TbfMode == 1;
      if (release)
        rlu21_ReleaseFrame(f);
      else
        RtkQueue(&s_rlu_LlcPointerToReleaseBuffer, f);
    }
    if (f == last) break;
  }
}

void rlu21_35ReleaseLlcPointer(u8 vp_LastAckIndex) {
  if (Empty(s_rlu_LlcPointerToReleaseBuffer)) return;
  const u8 n = rlu_Mod80(vp_LastAckIndex - s_rlu_BlockBuffer.v_VaIndex);
  for (s32 i = 0; i <= n; ++i) {
    u8* named = a_UplinkRlcDataBlock[rlu_Mod80(vp_LastAckIndex - i)].p_LastBoundaryFrame;
    if (named == nullptr) continue;
    bool listed = false;
    void* env = nullptr;
    for (u8* f = static_cast<u8*>(RtkTopQueue(&s_rlu_LlcPointerToReleaseBuffer, &env)); f != nullptr && !listed;
         f = static_cast<u8*>(RtkNextQueue(&env)))
      listed = f == named;
    if (!listed) continue;
    for (u8* f = static_cast<u8*>(RtkDeQueue(&s_rlu_LlcPointerToReleaseBuffer)); f != nullptr;
         f = static_cast<u8*>(RtkDeQueue(&s_rlu_LlcPointerToReleaseBuffer))) {
      rlu21_ReleaseFrame(f);
      if (f == named) break;
    }
    return;
  }
}

void rlu21_02ResetLlcFrameBuffer() {
  // The sent list first (newer frames), then the release list, each put in front of its class.
  PutBack(&s_rlu_SentLlcBuffer);
  PutBack(&s_rlu_LlcPointerToReleaseBuffer);
  NoCurrentFrame();
  ClearSegm();
  RecomputeMax(s_rlu_AckLlcBuffer);
}

void rlu21_32L1sBufferEmpty() {
  t_rlu_BlockBuffer& b = s_rlu_BlockBuffer;
  v_rlu_NbBlocksInL1s = 0;
  const bool built = b.v_VsBuildIndex != b.v_VsIndex;
  b.v_VsBuildIndex = b.v_VsIndex;
  b.v_VsSendIndex = b.v_VsIndex;
  if (!built) return;
  const t_rlu_LlcSegmInfoBuffer first = a_rlu_LlcSegmInfoBuffer[0];
  if (first.p_LlcFramePtr != nullptr) {
    // Frames taken after the one the first unconfirmed block began with go back to their queues.
    t_RtkQueue after;
    RtkInitQueue(&after);
    bool seen = false;
    t_RtkQueue keep;
    RtkInitQueue(&keep);
    for (void* f = RtkDeQueue(&s_rlu_SentLlcBuffer); f != nullptr; f = RtkDeQueue(&s_rlu_SentLlcBuffer)) {
      RtkQueue(seen ? &after : &keep, f);
      if (f == first.p_LlcFramePtr) seen = true;
    }
    s_rlu_SentLlcBuffer = keep;
    PutBack(&after);
    s_rlu_LlcCurrentFrame.p_LlcFramePtr = first.p_LlcFramePtr;
    s_rlu_LlcCurrentFrame.v_Mode = s_rlu_TbfMngt.v_TbfMode;
    s_rlu_LlcCurrentFrame.v_Priority = rlu_FramePriority(first.p_LlcFramePtr);
    s_rlu_LlcCurrentFrame.v_DataIndex = first.v_Index;
  }
  RecomputeMax(s_rlu_AckLlcBuffer);
  if (rlu_CurrentState() == s_rlu_CountdownProcedure || s_rlu_TbfMngt.v_CountdownValue < 15)
    s_rlu_ResourceMngt.v_NbOctetNeeded = first.v_NbOctetNeeded;
  else
    s_rlu_ResourceMngt.v_NbOctetNeeded = rlu18_03NbOctetNeeded();
  ClearSegm();
}

namespace {
void FlushList(t_RtkQueue* pp_List) {
  for (u8* f = static_cast<u8*>(RtkDeQueue(pp_List)); f != nullptr; f = static_cast<u8*>(RtkDeQueue(pp_List))) {
    rlu21_AnswerFlushed(f);
    rlu21_ReleaseFrame(f);
  }
}
void ClearQueue(t_rlu_LlcFrameBuffer& s, u8 q) {
  FlushList(&s.a_Queue[q]);
  s.v_NbLlcFrame[q] = 0;
  s.v_DataSize[q] = 0;
}
}  // namespace

void rlu21_13ClearSentLlcBuffer() {
  FlushList(&s_rlu_SentLlcBuffer);
  FlushList(&s_rlu_LlcPointerToReleaseBuffer);
  NoCurrentFrame();
  ClearSegm();
}

void rlu21_01FlushLlcFrameBuffer(u8 vp_Which) {
  for (u8 m = 0; m < 2; ++m) {
    if (vp_Which != 0 && vp_Which != m + 1) continue;
    t_rlu_LlcFrameBuffer& s = SetOf(m);
    for (u8 q = 0; q < RLU_NB_QUEUES; ++q) ClearQueue(s, q);
    RecomputeMax(s);
  }
}

void rlu21_37ClearLlcFrameSameQoS(u8 vp_Priority, u8 vp_Peak) {
  if (vp_Priority >= RLU_NB_QUEUES) return;
  for (u8 m = 0; m < 2; ++m) {
    t_rlu_LlcFrameBuffer& s = SetOf(m);
    t_RtkQueue& queue = s.a_Queue[vp_Priority];
    t_RtkQueue keep;
    RtkInitQueue(&keep);
    for (u8* f = static_cast<u8*>(RtkDeQueue(&queue)); f != nullptr; f = static_cast<u8*>(RtkDeQueue(&queue))) {
      if (rlu_FramePeak(f) != vp_Peak) {
        RtkQueue(&keep, f);
        continue;
      }
      s.v_NbLlcFrame[vp_Priority] = static_cast<u8>(s.v_NbLlcFrame[vp_Priority] - 1);
      s.v_DataSize[vp_Priority] = static_cast<u16>(s.v_DataSize[vp_Priority] - rlu_FrameSize(f));
      rlu21_AnswerFlushed(f);
      rlu21_ReleaseFrame(f);
    }
    queue = keep;
    RecomputeMax(s);
  }
}

u8 rlu21_36IsBufferEmpty() {
  return s_rlu_AckLlcBuffer.v_MaxPriority == RLU_NO_PRIORITY && s_rlu_UnackLlcBuffer.v_MaxPriority == RLU_NO_PRIORITY &&
                 Empty(s_rlu_SentLlcBuffer) && Empty(s_rlu_LlcPointerToReleaseBuffer)
             ? 1
             : 0;
}
