// ENV and CYC helpers: messages, timers, PMU access with ENV's pair, settings.
#include "basictypes.h"
#include "hen_priv.h"
#include "tra.h"

#include <cstring>

bool hen_IsOn() { return (s_env_MobileState.v_Flags & ENV_MOBILE_ON) != 0; }

// The flags are changed by read and write back, so interrupts stay masked to keep a change made in
// between from being lost. The mask may hold several bits, and the others keep their values.
void hen_SetMobileFlag(u8 v_Flag, bool v_Set) {
  u32 v_Saved = mc_rtk_save_disable_int();
  if (v_Set)
    s_env_MobileState.v_Flags |= v_Flag;
  else
    s_env_MobileState.v_Flags = static_cast<u8>(s_env_MobileState.v_Flags & ~v_Flag);
  mc_rtk_restore_int(v_Saved);
}

// The body is copied behind a new header, so the caller keeps its own buffer. A null body is
// allowed with length 0, because the copy loop then does not run.
void hen_Send(u8 v_From, u8 v_To, u16 v_Type, const void* p_Body, u16 v_Length) {
  u16 v_Total = static_cast<u16>(sizeof(t_MsgHeader) + v_Length);
  t_MsgHeader* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(v_Total));
  // The message is dropped when there is no memory, and the caller is not told.
  if (p_Msg == nullptr) return;
  u8* p_Dst = reinterpret_cast<u8*>(p_Msg + 1);
  const u8* p_Src = static_cast<const u8*>(p_Body);
  for (u16 i = 0; i < v_Length; ++i) p_Dst[i] = p_Src[i];
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_From), mc_rtk_Identity(v_To), v_Type, p_Msg);
}

void hen_SendByte(u8 v_From, u8 v_To, u16 v_Type, u8 v_Byte) { hen_Send(v_From, v_To, v_Type, &v_Byte, 1); }

// Message bodies are host-native records: a u32 field goes in as it is.
void hen_SendU32(u8 v_From, u8 v_To, u16 v_Type, u32 v_Value) {
  hen_Send(v_From, v_To, v_Type, &v_Value, sizeof(v_Value));
}

u32 hen_BodyU32(t_RtkObject* pp_Obj, u16 v_Offset) {
  u32 v_Value = 0;
  const t_MsgHeader* p_Msg = mc_rtk_Message(pp_Obj);
  // The message length includes the header. A field at offset 4 needs at least 8 body bytes; a
  // shorter message yields 0, which callers cannot tell from a sent 0.
  if (p_Msg->v_Length >= sizeof(t_MsgHeader) + v_Offset + sizeof(v_Value))
    std::memcpy(&v_Value, reinterpret_cast<const u8*>(p_Msg + 1) + v_Offset, sizeof(v_Value));
  return v_Value;
}

// Stored blocks hold the highest byte first, unlike message bodies: 12 34 56 78 in hex gives
// 0x12345678.
u32 hen_StoredU32(const u8* p) { return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3]; }

// The timers of ENV and CYC both run in HEN_TASK; the process number goes into the timer id, and
// hen_StopTimer needs the same pair to find the timer.
void hen_StartTimer(u8 v_Process, u16 v_Type, u32 v_Count, u32 v_Precision) {
  RtkStartTimer(mc_hen_TimerId(v_Process, v_Type), HEN_TASK, v_Count, 0, v_Precision);
}

void hen_StopTimer(u8 v_Process, u16 v_Type) { RtkStopTimer(mc_hen_TimerId(v_Process, v_Type)); }

// Each caller has to keep to its own bits, since clearing one that another user set would lift
// that user's ban on sleep.
void hen_ForbidSleep(u32 v_Bits, bool v_Forbid) {
  u32 v_Saved = mc_rtk_save_disable_int();
  if (v_Forbid)
    v_dpw_SleepBitField |= v_Bits;
  else
    v_dpw_SleepBitField &= ~v_Bits;
  mc_rtk_restore_int(v_Saved);
}

u8 hen_ReadPmu(u8 v_Register) {
  // Preset, so that 0 is returned if the read leaves the value untouched.
  u8 v_Value = 0;
  heci1_5ReadRegister(HEN_SEM, HEN_PROC, v_Register, &v_Value, 1);
  return v_Value;
}

void hen_WritePmu(u8 v_Register, u8 v_Value) { heci1_6WriteRegister(HEN_SEM, HEN_PROC, v_Register, &v_Value, 1); }

u32 hen_ReadBlockWord(u16 v_Block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(v_Block);
  // An absent block reads as 0, the same as a stored word of 0.
  if (p == nullptr) return 0;
  return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
}

u8 hen_ReadBlockByte(u16 v_Block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(v_Block);
  return p == nullptr ? 0 : p[0];
}

u8 hen_MatAccessState() { return hen_SetupMATAccessState(); }

u8 hen_StateNumber(const t_OperationDescriptor* p_State) {
  // States are recognised by the address of their table. s_env_OnCommon and s_env_CycProc are not
  // among them and give 0, as does a null pointer, so a new ENV state needs its own line here.
  if (p_State == s_env_Init) return 1;
  if (p_State == s_env_MobileTAT) return 2;
  if (p_State == s_env_MobileSSITT) return 3;
  if (p_State == s_env_OnUnplugged) return 4;
  if (p_State == s_env_OnPlugged) return 5;
  if (p_State == s_env_OffPlugged) return 6;
  if (p_State == s_env_Switch_Off) return 7;
  if (p_State == s_env_Wake_Up) return 8;
  return 0;
}

const t_OperationDescriptor* hen_CurrentState() {
  t_RtkState p_State = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ENV_NUMBER, 0, &p_State);
  return p_State;
}

void hen_ReadBlockReq(u8 v_From, u16 v_Block) {
  t_fmm_ReadBlockNameReq* p_Req = static_cast<t_fmm_ReadBlockNameReq*>(RtkGetMemory(sizeof(t_fmm_ReadBlockNameReq)));
  if (p_Req == nullptr) return;
  p_Req->v_BlockName = v_Block;
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_From), mc_rtk_Identity(PROCESS_FMM), MOBI_FMM_READ_BLOCKNAME_REQ,
                          &p_Req->s_MsgHeader);
}

void hen_SaveBlockReq(u8 v_From, u16 v_Block, const u8* p_Data, u8 v_Length) {
  t_fmm_SaveBlockNameReq* p_Req = static_cast<t_fmm_SaveBlockNameReq*>(RtkGetMemory(sizeof(t_fmm_SaveBlockNameReq)));
  if (p_Req == nullptr) return;
  p_Req->v_BlockName = v_Block;
  p_Req->v_Reply = 0;
  p_Req->v_Reserved = 0;
  // The length is not checked here: the caller must keep it within a_DataToWrite. Bytes beyond it
  // are not set.
  std::memcpy(p_Req->a_DataToWrite, p_Data, v_Length);
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_From), mc_rtk_Identity(PROCESS_FMM), MOBI_FMM_SAVE_BLOCKNAME_REQ,
                          &p_Req->s_MsgHeader);
}

// The set-up record: header, then s_hee_Features at byte 12 and s_hee_Features1
// at byte 16 (big-endian words of the stored record).
static u32 hen_SetupWord(u16 v_Offset) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(0x0700);
  // The offset counts bytes from the start of the block, and four bytes must follow it. Without
  // the block the three settings below read as 0.
  return p == nullptr ? 0 : hen_StoredU32(p + v_Offset);
}
u8 hen_SetupCopyCat() { return static_cast<u8>((hen_SetupWord(12) >> 8) & 1); }
// Three bits from bit 21 up, giving 0 to 7: a word of 0x00600000 gives 3.
u8 hen_SetupMATAccessState() { return static_cast<u8>((hen_SetupWord(16) >> 21) & 7); }
u8 hen_SetupAvddssManagement() { return static_cast<u8>(hen_SetupWord(16) & 1); }

// Application traces of the environment manager (trace level 0: the process's own switch decides).
void hen_Trace2(const char* p_Format, u32 v_A, u32 v_B) { tra1_3trace(0, p_Format, v_A, v_B); }
void hen_Trace4(const char* p_Format, u32 v_A, u32 v_B, u32 v_C, u32 v_D) {
  tra1_3trace(0, p_Format, v_A, v_B, v_C, v_D);
}
