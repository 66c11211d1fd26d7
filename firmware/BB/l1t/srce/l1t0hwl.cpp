// Layer-1 playback trace: the ring writer and the frame, short, defence,
// header and message records.
#include "basictypes.h"
#include <cstddef>
#include <cstring>

#include "din3def.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hw.h"
#include "l1a_mp.h"
#include "l1t.h"
#include "rtkgener.h"

u8* p_l1t_playback = L1C_PLAYBACK_Base;
u16 v_l1t_SetupTrace = 0xFFFF;
u16 v_l1t_FrameInterruptInSleep = 1;

namespace {

// Interrupt controller: the current level (interrupts of this level and below
// are held off) and the source levels, the frame interrupt's in bits 10 to 8.
constexpr u32 L1T_INTC_LEVEL = 0xFFFF8117;
constexpr u32 L1T_INTC_SOURCE_LEVELS = 0xFFFF8112;

constexpr u16 L1T_MSG_HEADER_SIZE = 8;

// Raises the current level above the frame interrupt's when it is not already
// there; returns the level to restore.
u8 l1t_HoldFrameInterrupt() {
  u8 v_Old = hw_read8(L1T_INTC_LEVEL);
  u8 v_Frame = static_cast<u8>((hw_read16(L1T_INTC_SOURCE_LEVELS) >> 8) & 0x7);
  if (v_Old <= v_Frame) {
    t_RtkStatusWord v_Sr = mc_rtk_save_disable_all_int();
    hw_write8(L1T_INTC_LEVEL, static_cast<u8>(v_Frame + 1));
    mc_rtk_restore_all_int(v_Sr);
  }
  return v_Old;
}

void l1t_Release(u8 vp_Old) {
  t_RtkStatusWord v_Sr = mc_rtk_save_disable_all_int();
  hw_write8(L1T_INTC_LEVEL, vp_Old);
  mc_rtk_restore_all_int(v_Sr);
}

void l1t_PutBytes(const u8* pp_Bytes, std::size_t vp_Count) {
  std::memcpy(p_l1t_playback, pp_Bytes, vp_Count);
  p_l1t_playback += vp_Count;
  *p_l1t_playback = 0;
}

void l1t_PutShort(u8 type, u16 id) {
  l1t0_11CheckTraceCyclic(3);
  const u8 a_Rec[2] = {type, static_cast<u8>(id)};
  l1t_PutBytes(a_Rec, sizeof a_Rec);
}

void l1t_Put16(u8* pp_Out, u16 vp_Value) {
  pp_Out[0] = static_cast<u8>(vp_Value >> 8);
  pp_Out[1] = static_cast<u8>(vp_Value);
}

}  // namespace

void l1t0_11CheckTraceCyclic(u32 vp_Offset) {
  if (p_l1t_playback + vp_Offset >= L1C_PLAYBACK_Base + L1T_PLAYBACK_SIZE)
    p_l1t_playback = L1C_PLAYBACK_Base + L1T_HEADER_RECORD_SIZE;
}

void l1t0_0PlayBack(u8 type, u16 bytes, const void* msg) {
  if (type == L1T_TYPE_MESSAGE && msg != nullptr) {
    l1t0_12PlayBackMessage(static_cast<const t_MsgHeader*>(msg));
    return;
  }
  // Reserve the space with the frame interrupt held off; the copy runs after,
  // so a frame record written meanwhile goes behind the reserved space.
  u8 v_Old = l1t_HoldFrameInterrupt();
  l1t0_11CheckTraceCyclic(static_cast<u32>(bytes) + 2);
  u8* p_Rec = p_l1t_playback;
  p_Rec[0] = type;
  p_l1t_playback += 1 + static_cast<std::size_t>(bytes);
  *p_l1t_playback = 0;
  l1t_Release(v_Old);
  if (msg != nullptr && bytes != 0) std::memcpy(p_Rec + 1, msg, bytes);
}

void l1t0_2PlayBackShort(u8 type, u16 id) { l1t_PutShort(type, id); }

void l1t0_8PlayBackShort1(u8 type, u16 id) {
  u8 v_Old = l1t_HoldFrameInterrupt();
  l1t_PutShort(type, id);
  l1t_Release(v_Old);
}

void l1t0_10Defense(u8 vp_ModuleNumber, u8 vp_FileNumber, u8 vp_ProcedureNumber, u8 vp_ErrorCode) {
  u8 v_Old = l1t_HoldFrameInterrupt();
  l1t0_11CheckTraceCyclic(6);
  const u8 a_Rec[5] = {L1T_TYPE_DEFENSE, vp_ModuleNumber, vp_FileNumber, vp_ProcedureNumber, vp_ErrorCode};
  l1t_PutBytes(a_Rec, sizeof a_Rec);
  l1t_Release(v_Old);
}

void l1t0_13Defense(u8 vp_Type, u32 vp_ErrorCode) {
  l1t0_10Defense(static_cast<u8>(vp_ErrorCode >> 24), static_cast<u8>(vp_ErrorCode >> 16),
                 static_cast<u8>(vp_ErrorCode >> 8), static_cast<u8>(vp_ErrorCode));
  din3_0GeneralDefense(vp_Type, vp_ErrorCode);
}

void l1t0_1PlayBackFi(u32 vp_Fn) {
  if (!(v_l1t_SetupTrace & L1T_CLASS_FRAME)) return;
  u8 a_Rec[7] = {L1T_TYPE_FRAME,
                 static_cast<u8>(vp_Fn >> 24),
                 static_cast<u8>(vp_Fn >> 16),
                 static_cast<u8>(vp_Fn >> 8),
                 static_cast<u8>(vp_Fn),
                 0,
                 0};
  std::size_t v_Len = 5;
  if (v_l1t_FrameInterruptInSleep == 1) {
    l1t0_11CheckTraceCyclic(6);
  } else {
    l1t0_11CheckTraceCyclic(8);
    a_Rec[0] = L1T_TYPE_FRAME_AFTER_SLEEP;
    l1t_Put16(a_Rec + 5, v_l1t_FrameInterruptInSleep);
    v_Len = 7;
  }
  l1t_PutBytes(a_Rec, v_Len);
  v_l1t_FrameInterruptInSleep = 1;
}

void l1t0_3PlaybackSaveNbSleepFrames() { v_l1t_FrameInterruptInSleep = v_dpw_FrameInterruptInSleep; }

void l1t0_4InitTrace() {
  const t_l1t_BufferHeader& h = L1T_BUFFER_HEADER;
  const u16 a_Ids[8] = {h.l1a_identifier, h.l1s_identifier, h.l2m_identifier, h.rr_identifier,
                        h.env_identifier, h.rlu_identifier, h.rld_identifier, h.mac_identifier};
  u8 a_Bytes[16];
  for (std::size_t i = 0; i < 8; ++i) l1t_Put16(a_Bytes + 2 * i, a_Ids[i]);
  l1t0_0PlayBack(L1T_TYPE_HEADER, sizeof a_Bytes, a_Bytes);
}

void l1t0_12PlayBackMessage(const t_MsgHeader* pp_Msg) {
  if (pp_Msg == nullptr || pp_Msg->v_Length < L1T_MSG_HEADER_SIZE) return;
  u16 v_Len = pp_Msg->v_Length;
  // A record longer than the area could never be placed.
  if (v_Len > L1T_PLAYBACK_SIZE - L1T_HEADER_RECORD_SIZE - 2) return;
  u8 v_Old = l1t_HoldFrameInterrupt();
  l1t0_11CheckTraceCyclic(static_cast<u32>(v_Len) + 2);
  u8* p_Rec = p_l1t_playback;
  p_Rec[0] = L1T_TYPE_MESSAGE;
  p_l1t_playback += 1 + static_cast<std::size_t>(v_Len);
  *p_l1t_playback = 0;
  l1t_Release(v_Old);
  u8* p_Out = p_Rec + 1;
  l1t_Put16(p_Out, pp_Msg->v_Length);
  l1t_Put16(p_Out + 2, pp_Msg->s_Transmitter);
  l1t_Put16(p_Out + 4, pp_Msg->s_Receiver);
  l1t_Put16(p_Out + 6, pp_Msg->v_OperationType);
  std::memcpy(p_Out + L1T_MSG_HEADER_SIZE, reinterpret_cast<const u8*>(pp_Msg) + L1T_MSG_HEADER_SIZE,
              v_Len - L1T_MSG_HEADER_SIZE);
  // The cipher key of the messages that carry one is written as zero bytes.
  u16 v_Key = l1a2_44CipherKeyOffset(pp_Msg->v_OperationType);
  if (v_Key != 0 && v_Key < v_Len) {
    u16 v_End = v_Len - v_Key > L1_KC_SIZE ? static_cast<u16>(v_Key + L1_KC_SIZE) : v_Len;
    std::memset(p_Out + v_Key, 0, v_End - v_Key);
  }
}
