// ENV and CYC helpers: messages, timers, PMU access with ENV's pair, settings.
#include "hen_priv.h"
#include "tra.h"

#include <cstring>

bool hen_IsOn() { return (s_env_MobileState.v_Flags & ENV_MOBILE_ON) != 0; }

void hen_SetMobileFlag(uint8_t v_Flag, bool v_Set) {
  uint32_t v_Saved = mc_rtk_save_disable_int();
  if (v_Set)
    s_env_MobileState.v_Flags |= v_Flag;
  else
    s_env_MobileState.v_Flags = static_cast<uint8_t>(s_env_MobileState.v_Flags & ~v_Flag);
  mc_rtk_restore_int(v_Saved);
}

void hen_Send(uint8_t v_From, uint8_t v_To, uint16_t v_Type, const void* p_Body, uint16_t v_Length) {
  uint16_t v_Total = static_cast<uint16_t>(sizeof(t_MsgHeader) + v_Length);
  t_MsgHeader* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(v_Total));
  if (p_Msg == nullptr) return;
  uint8_t* p_Dst = reinterpret_cast<uint8_t*>(p_Msg + 1);
  const uint8_t* p_Src = static_cast<const uint8_t*>(p_Body);
  for (uint16_t i = 0; i < v_Length; ++i) p_Dst[i] = p_Src[i];
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_From), mc_rtk_Identity(v_To), v_Type, p_Msg);
}

void hen_SendByte(uint8_t v_From, uint8_t v_To, uint16_t v_Type, uint8_t v_Byte) {
  hen_Send(v_From, v_To, v_Type, &v_Byte, 1);
}

// Message bodies are host-native records: a u32 field goes in as it is.
void hen_SendU32(uint8_t v_From, uint8_t v_To, uint16_t v_Type, uint32_t v_Value) {
  hen_Send(v_From, v_To, v_Type, &v_Value, sizeof(v_Value));
}

uint32_t hen_BodyU32(t_RtkObject* pp_Obj, uint16_t v_Offset) {
  uint32_t v_Value = 0;
  const t_MsgHeader* p_Msg = mc_rtk_Message(pp_Obj);
  if (p_Msg->v_Length >= sizeof(t_MsgHeader) + v_Offset + sizeof(v_Value))
    std::memcpy(&v_Value, reinterpret_cast<const uint8_t*>(p_Msg + 1) + v_Offset, sizeof(v_Value));
  return v_Value;
}

uint32_t hen_StoredU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void hen_StartTimer(uint8_t v_Process, uint16_t v_Type, uint32_t v_Count, uint32_t v_Precision) {
  RtkStartTimer(mc_hen_TimerId(v_Process, v_Type), HEN_TASK, v_Count, 0, v_Precision);
}

void hen_StopTimer(uint8_t v_Process, uint16_t v_Type) { RtkStopTimer(mc_hen_TimerId(v_Process, v_Type)); }

void hen_ForbidSleep(uint32_t v_Bits, bool v_Forbid) {
  uint32_t v_Saved = mc_rtk_save_disable_int();
  if (v_Forbid)
    v_dpw_SleepBitField |= v_Bits;
  else
    v_dpw_SleepBitField &= ~v_Bits;
  mc_rtk_restore_int(v_Saved);
}

uint8_t hen_ReadPmu(uint8_t v_Register) {
  uint8_t v_Value = 0;
  heci1_5ReadRegister(HEN_SEM, HEN_PROC, v_Register, &v_Value, 1);
  return v_Value;
}

void hen_WritePmu(uint8_t v_Register, uint8_t v_Value) {
  heci1_6WriteRegister(HEN_SEM, HEN_PROC, v_Register, &v_Value, 1);
}

uint32_t hen_ReadBlockWord(uint16_t v_Block) {
  const uint8_t* p = hfd2_30ReadBlockNameInRamImage(v_Block);
  if (p == nullptr) return 0;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint8_t hen_ReadBlockByte(uint16_t v_Block) {
  const uint8_t* p = hfd2_30ReadBlockNameInRamImage(v_Block);
  return p == nullptr ? 0 : p[0];
}

uint8_t hen_MatAccessState() { return hen_SetupMATAccessState(); }

uint8_t hen_StateNumber(const t_OperationDescriptor* p_State) {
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

void hen_ReadBlockReq(uint8_t v_From, uint16_t v_Block) {
  t_fmm_ReadBlockNameReq* p_Req = static_cast<t_fmm_ReadBlockNameReq*>(RtkGetMemory(sizeof(t_fmm_ReadBlockNameReq)));
  if (p_Req == nullptr) return;
  p_Req->v_BlockName = v_Block;
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_From), mc_rtk_Identity(PROCESS_FMM), MOBI_FMM_READ_BLOCKNAME_REQ,
                          &p_Req->s_MsgHeader);
}

void hen_SaveBlockReq(uint8_t v_From, uint16_t v_Block, const uint8_t* p_Data, uint8_t v_Length) {
  t_fmm_SaveBlockNameReq* p_Req = static_cast<t_fmm_SaveBlockNameReq*>(RtkGetMemory(sizeof(t_fmm_SaveBlockNameReq)));
  if (p_Req == nullptr) return;
  p_Req->v_BlockName = v_Block;
  p_Req->v_Reply = 0;
  p_Req->v_Reserved = 0;
  std::memcpy(p_Req->a_DataToWrite, p_Data, v_Length);
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(v_From), mc_rtk_Identity(PROCESS_FMM), MOBI_FMM_SAVE_BLOCKNAME_REQ,
                          &p_Req->s_MsgHeader);
}

// The set-up record: header, then s_hee_Features at byte 12 and s_hee_Features1
// at byte 16 (big-endian words of the stored record).
static uint32_t hen_SetupWord(uint16_t v_Offset) {
  const uint8_t* p = hfd2_30ReadBlockNameInRamImage(0x0700);
  return p == nullptr ? 0 : hen_StoredU32(p + v_Offset);
}
uint8_t hen_SetupCopyCat() { return static_cast<uint8_t>((hen_SetupWord(12) >> 8) & 1); }
uint8_t hen_SetupMATAccessState() { return static_cast<uint8_t>((hen_SetupWord(16) >> 21) & 7); }
uint8_t hen_SetupAvddssManagement() { return static_cast<uint8_t>(hen_SetupWord(16) & 1); }

// Application traces of the environment manager (trace level 0: the process's own switch decides).
void hen_Trace2(const char* p_Format, uint32_t v_A, uint32_t v_B) { tra1_3trace(0, p_Format, v_A, v_B); }
void hen_Trace4(const char* p_Format, uint32_t v_A, uint32_t v_B, uint32_t v_C, uint32_t v_D) {
  tra1_3trace(0, p_Format, v_A, v_B, v_C, v_D);
}
