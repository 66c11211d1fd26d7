// ENV: error log in the parameter store, unexpected messages, accessory errors.
#include "hen_priv.h"

uint8_t v_hen_DefenseSaveMode;
uint8_t v_hen_NbDefenseInBuffer;
uint8_t v_hen_DBGNumberOfErrors;
uint8_t v_hen_DBGLastErrorIndex;
t_hen_DefenseEntry v_hen_DefenseBuffer[HEN_DEFENSE_BUFFER];

static constexpr uint16_t HEN_BLOCK_COUNTERS = 0x0E01;
static constexpr uint16_t HEN_BLOCK_FIRST_ERROR = 0x0E02;
static constexpr uint8_t HEN_LOG_SIZE = 15;

static void hen5_20SaveBlock(uint16_t v_Block, const uint8_t* p_Data, uint8_t v_Length) {
  hen_SaveBlockReq(HEN_PROC, v_Block, p_Data, v_Length);
}

static void hen5_21SaveCounters() {
  uint8_t a_Counters[2] = {v_hen_DBGNumberOfErrors, v_hen_DBGLastErrorIndex};
  hen5_20SaveBlock(HEN_BLOCK_COUNTERS, a_Counters, 2);
}

static void hen5_6SaveDBGErrorInfoInParam(uint8_t v_Type, uint32_t v_Code) {
  uint8_t v_Index = v_hen_DBGLastErrorIndex;
  if (v_hen_DBGNumberOfErrors < HEN_LOG_SIZE) ++v_hen_DBGNumberOfErrors;
  v_hen_DBGLastErrorIndex = static_cast<uint8_t>((v_Index + 1) % HEN_LOG_SIZE);
  hen5_21SaveCounters();
  uint8_t a_Error[8] = {v_Type,
                        0,
                        0,
                        0,
                        static_cast<uint8_t>(v_Code >> 24),
                        static_cast<uint8_t>(v_Code >> 16),
                        static_cast<uint8_t>(v_Code >> 8),
                        static_cast<uint8_t>(v_Code)};
  hen5_20SaveBlock(static_cast<uint16_t>(HEN_BLOCK_FIRST_ERROR + v_Index), a_Error, 8);
}

void hen5_3SaveDBGErrorInParam(uint8_t v_Type, uint8_t, uint32_t v_Code) {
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
  uint8_t v_Count = v_hen_NbDefenseInBuffer;
  uint8_t v_First = v_Count > HEN_DEFENSE_BUFFER ? v_Count % HEN_DEFENSE_BUFFER : 0;
  uint8_t v_N = v_Count > HEN_DEFENSE_BUFFER ? HEN_DEFENSE_BUFFER : v_Count;
  for (uint8_t i = 0; i < v_N; ++i) {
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
  uint32_t v_Code = v_din_ErrorCode;
  uint8_t v_Module = static_cast<uint8_t>(v_Code >> 24);
  uint8_t v_Low = static_cast<uint8_t>(v_Code);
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
  } else if (v_Module == 0x3D && static_cast<uint8_t>(v_Code >> 16) == 0x01 && static_cast<uint8_t>(v_Code >> 8) == 0) {
    hen5_6SaveDBGErrorInfoInParam(1, v_din_IllegalExceptionInfo);
  }
  hen5_6SaveDBGErrorInfoInParam(1, v_Code);
}

uint32_t hen_UnexpectedEventCode(t_RtkObject* pp_Obj, uint32_t vp_Other) {
  if (mc_rtk_ObjectKind(pp_Obj) == RTK_OBJ_MESSAGE) return 0x3C6E0000 | mc_rtk_Message(pp_Obj)->v_OperationType;
  if (mc_rtk_ObjectKind(pp_Obj) == RTK_OBJ_TIMER) return 0x3C6F0000 | (mc_rtk_TimerId(pp_Obj) & 0xFFFF);
  return vp_Other;
}

// Default row of every ENV state.
const t_OperationDescriptor* hen5_109SemError(t_RtkObject* pp_Obj) {
  const uint32_t v_First = hen_UnexpectedEventCode(pp_Obj, 0x3C057000);
  din3_0GeneralDefense(DIN_NON_BLOCKING, v_First);
  din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C056D00u + hen_StateNumber(hen_CurrentState()));
  return nullptr;
}

void hen5_113ErrorAccessories(uint32_t v_Bits, uint8_t v_PlugIn) {
  din3_0GeneralDefense(DIN_NON_BLOCKING,
                       0x3C000000u | (static_cast<uint32_t>((v_PlugIn + 160) & 0xFF) << 16) | (v_Bits & 0xFFFF));
  din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C000000u |
                                             (static_cast<uint32_t>(hen_StateNumber(hen_CurrentState())) << 16) |
                                             (v_hen_AccessoryPlugged & 0xFFFF));
}
