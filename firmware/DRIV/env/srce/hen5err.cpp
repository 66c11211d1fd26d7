// ENV: error log in the parameter store, unexpected messages, accessory errors.
#include "basictypes.h"
#include "hen_priv.h"

u8 v_hen_DefenseSaveMode;
u8 v_hen_NbDefenseInBuffer;
u8 v_hen_DBGNumberOfErrors;
u8 v_hen_DBGLastErrorIndex;
t_hen_DefenseEntry v_hen_DefenseBuffer[HEN_DEFENSE_BUFFER];

static constexpr u16 HEN_BLOCK_COUNTERS = 0x0E01;
static constexpr u16 HEN_BLOCK_FIRST_ERROR = 0x0E02;
static constexpr u8 HEN_LOG_SIZE = 15;

static void hen5_20SaveBlock(u16 v_Block, const u8* p_Data, u8 v_Length) {
  hen_SaveBlockReq(HEN_PROC, v_Block, p_Data, v_Length);
}

static void hen5_21SaveCounters() {
  u8 a_Counters[2] = {v_hen_DBGNumberOfErrors, v_hen_DBGLastErrorIndex};
  hen5_20SaveBlock(HEN_BLOCK_COUNTERS, a_Counters, 2);
}

static void hen5_6SaveDBGErrorInfoInParam(u8 v_Type, u32 v_Code) {
  u8 v_Index = v_hen_DBGLastErrorIndex;
  if (v_hen_DBGNumberOfErrors < HEN_LOG_SIZE) ++v_hen_DBGNumberOfErrors;
  v_hen_DBGLastErrorIndex = static_cast<u8>((v_Index + 1) % HEN_LOG_SIZE);
  hen5_21SaveCounters();
  u8 a_Error[8] = {v_Type,
                   0,
                   0,
                   0,
                   static_cast<u8>(v_Code >> 24),
                   static_cast<u8>(v_Code >> 16),
                   static_cast<u8>(v_Code >> 8),
                   static_cast<u8>(v_Code)};
  hen5_20SaveBlock(static_cast<u16>(HEN_BLOCK_FIRST_ERROR + v_Index), a_Error, 8);
}

void hen5_3SaveDBGErrorInParam(u8 v_Type, u8, u32 v_Code) {
  if (v_hen_DefenseSaveMode == 0) {
    t_hen_DefenseEntry& s_Entry = v_hen_DefenseBuffer[v_hen_NbDefenseInBuffer % HEN_DEFENSE_BUFFER];
    s_Entry.v_Code = v_Code;
    s_Entry.v_Type = v_Type;
    if (v_hen_NbDefenseInBuffer < 255) ++v_hen_NbDefenseInBuffer;
    return;
  }
  hen5_6SaveDBGErrorInfoInParam(v_Type, v_Code);
}

void hen5_7SaveDefenses() {
  u8 v_Count = v_hen_NbDefenseInBuffer;
  u8 v_First = v_Count > HEN_DEFENSE_BUFFER ? v_Count % HEN_DEFENSE_BUFFER : 0;
  u8 v_N = v_Count > HEN_DEFENSE_BUFFER ? HEN_DEFENSE_BUFFER : v_Count;
  for (u8 i = 0; i < v_N; ++i) {
    const t_hen_DefenseEntry& s_Entry = v_hen_DefenseBuffer[(v_First + i) % HEN_DEFENSE_BUFFER];
    hen5_6SaveDBGErrorInfoInParam(s_Entry.v_Type, s_Entry.v_Code);
  }
  v_hen_NbDefenseInBuffer = 0;
}

void hen5_4ResetDBGErrorInfos() {
  v_hen_DBGNumberOfErrors = 0;
  v_hen_DBGLastErrorIndex = 0;
  hen5_21SaveCounters();
}

void hen5_5ErrorCodeSaving() {
  if (v_env_InitType != 15) return;  // not after a plain watchdog reset
  u32 v_Code = v_din_ErrorCode;
  u8 v_Module = static_cast<u8>(v_Code >> 24);
  u8 v_Low = static_cast<u8>(v_Code);
  if (v_Module == 0x22) {
    if (v_Low == 0x51 || v_Low == 0x54 || v_Low == 0x55 || v_Low == 0x57) {
      hen5_6SaveDBGErrorInfoInParam(1, v_din_FctProgCtrInfo);
    } else if (v_Low == 0x52) {
      hen5_6SaveDBGErrorInfoInParam(1, v_din_RtkPoolErrorInfo);
      hen5_6SaveDBGErrorInfoInParam(1, v_din_Rtk_MemoryLengthRequired);
    } else if (v_Low == 0x53 || v_Low == 0x56) {
      hen5_6SaveDBGErrorInfoInParam(1, v_din_FctProgCtrInfo);
      hen5_6SaveDBGErrorInfoInParam(1, v_din_LnkProgCtrInfo);
    }
  } else if (v_Module == 0x3D && static_cast<u8>(v_Code >> 16) == 0x01 && static_cast<u8>(v_Code >> 8) == 0) {
    hen5_6SaveDBGErrorInfoInParam(1, v_din_IllegalExceptionInfo);
  }
  hen5_6SaveDBGErrorInfoInParam(1, v_Code);
}

u32 hen_UnexpectedEventCode(t_RtkObject* pp_Obj, u32 vp_Other) {
  if (mc_rtk_ObjectKind(pp_Obj) == RTK_OBJ_MESSAGE) return 0x3C6E0000 | mc_rtk_Message(pp_Obj)->v_OperationType;
  if (mc_rtk_ObjectKind(pp_Obj) == RTK_OBJ_TIMER) return 0x3C6F0000 | (mc_rtk_TimerId(pp_Obj) & 0xFFFF);
  return vp_Other;
}

// Default row of every ENV state.
const t_OperationDescriptor* hen5_109SemError(t_RtkObject* pp_Obj) {
  const u32 v_First = hen_UnexpectedEventCode(pp_Obj, 0x3C057000);
  din3_0GeneralDefense(DIN_NON_BLOCKING, v_First);
  din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C056D00u + hen_StateNumber(hen_CurrentState()));
  return nullptr;
}

void hen5_113ErrorAccessories(u32 v_Bits, u8 v_PlugIn) {
  din3_0GeneralDefense(DIN_NON_BLOCKING,
                       0x3C000000u | (static_cast<u32>((v_PlugIn + 160) & 0xFF) << 16) | (v_Bits & 0xFFFF));
  din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C000000u | (static_cast<u32>(hen_StateNumber(hen_CurrentState())) << 16) |
                                             (v_hen_AccessoryPlugged & 0xFFFF));
}
