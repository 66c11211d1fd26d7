// Key handler HKBD: key frames (press, long detection, repeat, release),
// delivery rules, configuration of the reporting modes, the ear switch.
#include "din0init.h"
#include "din3def.h"
#include "dkb.h"
#include "dpcpmu.h"
#include "callmark.h"
#include "henif.h"
#include "hkbd.h"
#include "hw.h"
#include "tra.h"

t_hkbd_CurrentKeyState s_hkbd_CurrentKey = {HKBD_MMI_USED_CLEAR, HKBD_MMI_USED_CLEAR, {0, 0}};
u8 a_hkbd_KeyMode[HKBD_NB_KEY_MODES];
u8 v_hkb_Mailbox[3];
u8 v_hkbd_PrevKeyMode;
u8 v_hkbd_Delivered;
u32 v_hkbd_EarDebounce;
u8 v_hdkb_u8Flags;
u8 ForbidKeyImageNavi = 0;  // hkbd.h
u8 FlipLoudspkToggle = 0;
u8 gv_IsKeyTraceOK, gv_IsKeyTraceOnOff;
u32 v_hkbd_CongestionDrops;

namespace {

constexpr u8 PROCESS_ACCESS_LAYER = 3;  // copies of key presses for radio resource management
constexpr u8 PROCESS_MMI = 51, PROCESS_EDP = 55, PROCESS_ATP = 53, PROCESS_CYC = 9;
constexpr u16 CYC_TIM_INCALL_LIGHT = 0x0936;
constexpr u16 HKBD_BLOCK_AUTO_ANSWER = 0x0F0B;
constexpr u16 HKBD_GPIO_EAR_DISABLED = 0x0080, HKBD_GPIO_EAR_PRESSED = 0x0400;
constexpr u32 HKBD_EAR_PRESS_ROUNDS = 3;

void hkb_Send(u8 vp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length, u8 vp_From = PROCESS_HKBD_NUMBER) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Length)));
  if (p_Msg == nullptr) return;
  auto* p_Dst = reinterpret_cast<u8*>(p_Msg + 1);
  for (u16 i = 0; i < vp_Length; ++i) p_Dst[i] = static_cast<const u8*>(pp_Body)[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, vp_From), Rtk_Identity(0, vp_To), vp_Type, p_Msg);
}

t_TimerID hkb_Timer(u16 vp_Type) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_HKBD_NUMBER), vp_Type); }
void hkb_StartTimer(u16 vp_Type, u32 vp_Ticks, u32 vp_Precision) {
  RtkStartTimer(hkb_Timer(vp_Type), HKB_TASK, vp_Ticks, RTK_TIMER_ONE_SHOT, vp_Precision);
}
void hkb_StopTimer(u16 vp_Type) { RtkStopTimer(hkb_Timer(vp_Type)); }

// Logical event and digit of a used code; `vp_Long` turns CLEAR into CANCEL.
t_hkbd_EdpKeyDef hkb_Translate(u8 vp_Used, bool vp_Long) {
  if (vp_Used >= HKBD_MAX_KEY_USED_NBER) return {KBD_NO_KEY, 0};
  if (vp_Used == HKBD_MMI_USED_CLEAR) return {a_hkbd_type_dep_tab2[vp_Long ? 1 : 0], 0};
  if (vp_Used <= HKBD_MMI_USED_DIGIT_0) return {KBD_DIGIT, a_hkbd_phy_to_edp_tab1[vp_Used]};
  return {a_hkbd_phy_to_edp_tab1[vp_Used], 0};
}

u8 hkb_ModeOf(u8 vp_Event) { return vp_Event < HKBD_NB_KEY_MODES ? a_hkbd_KeyMode[vp_Event] : HKBD_MODE_SILENT; }

bool hkb_Congested(u8 i) { return RtkNumberMsgInMailBox(v_hkb_Mailbox[i], 3) >= a_hkbd_MaxMailbox[i]; }
bool hkb_AnyCongested() { return hkb_Congested(0) || hkb_Congested(1) || hkb_Congested(2); }

void hkb_SendInfo(const t_hkbd_EdpKeyDef& sp_Key, u8 vp_Type) {
  t_hkbd_KeyInfoInd s_Ind{sp_Key.v_LogicalEvent, vp_Type, sp_Key.v_DigitValue};
  hkb_Send(PROCESS_EDP, MOBI_HKBD_KEY_INFO_IND, &s_Ind, sizeof(s_Ind));
}

void hkb_SendPressedInfo(const t_hkbd_EdpKeyDef& sp_Key) {
  t_hkbd_KeyPressedInd s_Ind{sp_Key.v_LogicalEvent, sp_Key.v_DigitValue};
  hkb_Send(PROCESS_EDP, MOBI_HKBD_KEY_PRESSED_IND, &s_Ind, sizeof(s_Ind));
}

// The current key's released indication (reporting mode 1 of a delivered press).
void hkb_SendReleasedIfWanted() {
  const t_hkbd_EdpKeyDef& k = s_hkbd_CurrentKey.s_hkbd_EdpKey;
  if (s_hkbd_CurrentKey.v_PhyCodeUsed < HKBD_MAX_KEY_USED_NBER && v_hkbd_Delivered &&
      hkb_ModeOf(k.v_LogicalEvent) == HKBD_MODE_WITH_RELEASE) {
    t_hkbd_KeyReleasedInd s_Ind{k.v_LogicalEvent, k.v_DigitValue};
    hkb_Send(PROCESS_EDP, MOBI_HKBD_KEY_RELEASED_IND, &s_Ind, sizeof(s_Ind));
  }
}

const t_hkb_LookQueries* p_hkb_LookQueries = nullptr;  // the engine's answers, once it has started
bool hkb_LookIdleMenu() {
  return p_hkb_LookQueries != nullptr && p_hkb_LookQueries->p_IdleMenu != nullptr && p_hkb_LookQueries->p_IdleMenu();
}
bool hkb_LookAlarmOrTimeout() {
  return p_hkb_LookQueries != nullptr && p_hkb_LookQueries->p_AlarmOrTimeout != nullptr &&
         p_hkb_LookQueries->p_AlarmOrTimeout();
}

// Whether a press with the main light off still reaches the editor process.
bool hkb_DeliverWithLightOff(u8 vp_Event) {
  if (hkb_LookAlarmOrTimeout() || Flip_On_Off_Flag == 0) return true;
  bool v_InCall = cmk_InCall();
  if (v_InCall && (vp_Event == KBD_END || vp_Event == KBD_EAR)) return true;
  if ((v_InCall || hkb_LookIdleMenu()) && (vp_Event == KBD_STAR || vp_Event == KBD_HASH || vp_Event == KBD_DIGIT))
    return true;
  return false;
}

void hkb_Deliver(const t_hkbd_EdpKeyDef& sp_Key, bool vp_WithCopies) {
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_CYC), CYC_TIM_INCALL_LIGHT));
  hkb_SendPressedInfo(sp_Key);
  v_hkbd_PrevKeyMode = hkb_ModeOf(sp_Key.v_LogicalEvent);
  if (v_hkbd_PrevKeyMode != HKBD_MODE_AT_RELEASE && v_hkbd_PrevKeyMode != HKBD_MODE_SILENT)
    hkb_SendInfo(sp_Key, HKBD_SHORT_TYPE_INDEX);
  if (vp_WithCopies) {
    if (gv_IsKeyTraceOK == 1) {
      t_hkbd_KeyPressedToATPInd s_Ind{sp_Key.v_LogicalEvent, sp_Key.v_DigitValue, HKBD_SHORT_TYPE_INDEX};
      hkb_Send(PROCESS_ATP, MOBI_HKBD_KEY_PRESSED_TO_ATP_IND, &s_Ind, sizeof(s_Ind));
    }
    if (gv_IsKeyTraceOnOff == 1)
      hkbd1_16SendMsgToApplication(sp_Key.v_LogicalEvent, sp_Key.v_DigitValue, HKBD_SHORT_TYPE_INDEX);
  }
  v_hkbd_Delivered = 1;
}

// Whether the long and repeat reports of the current key go out.
bool hkb_ReportsLong() {
  const t_hkbd_EdpKeyDef& k = s_hkbd_CurrentKey.s_hkbd_EdpKey;
  if (s_hkbd_CurrentKey.v_PhyCodeUsed >= HKBD_MAX_KEY_USED_NBER) return false;
  if (k.v_LogicalEvent == KBD_END) return false;  // a long END is the power key's path
  if (v_hkbd_PrevKeyMode == HKBD_MODE_SILENT) return false;
  if (v_hkbd_Delivered) return true;
  return Flip_On_Off_Flag == 0 && (k.v_LogicalEvent == KBD_VOLUP || k.v_LogicalEvent == KBD_VOLDOWN);
}

// True when the next element waiting in task 11's mailbox is a released
// indication (the key is already up: no repeat is due).
bool hkb_ReleaseWaiting() {
  bool v_Release = false;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  void* p_El = a_TaskDescTable[HKB_TASK].s_MbxQueue.s_MsgQueue.s_NormalQueue.p_First;
  if (p_El != nullptr && (static_cast<t_RtkCluster*>(p_El)->p_PtrNext & 1) == 0) {  // bit 0 marks a timer
    const auto* p_Msg = reinterpret_cast<const t_MsgHeader*>(static_cast<u8*>(p_El) + RTK_CLUSTER_HEADER_SIZE);
    v_Release = p_Msg->v_OperationType == HARI_DKBD_PH_KEY_RELEASED_IND;
  }
  mc_rtk_restore_int(w);
  return v_Release;
}

void hkb_EndFrame() {
  if (gv_IsKeyTraceOnOff == 1)
    hkbd1_16SendMsgToApplication(s_hkbd_CurrentKey.s_hkbd_EdpKey.v_LogicalEvent,
                                 s_hkbd_CurrentKey.s_hkbd_EdpKey.v_DigitValue, HKBD_RELEASE_TYPE_INDEX);
  s_hkbd_CurrentKey.v_PhyCodeReceived = HKBD_MMI_USED_CLEAR;
  s_hkbd_CurrentKey.v_PhyCodeUsed = HKBD_MMI_USED_CLEAR;
}

}  // namespace

void hkbd0_1Initialization() {
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(PROCESS_HKBD_NUMBER, &v_Instance);
  for (u8& m : a_hkbd_KeyMode) m = 0;
  s_hkbd_CurrentKey.v_PhyCodeReceived = HKBD_MMI_USED_CLEAR;
  s_hkbd_CurrentKey.v_PhyCodeUsed = HKBD_MMI_USED_CLEAR;
  for (u8 i = 0; i < 3; ++i) v_hkb_Mailbox[i] = Rtk06_3DetermineTaskNumber(a_hkbd_ProcessToScan[i]);
}

t_RtkState hkbd1_0StartKeyFrame(t_RtkObject* pp_Obj) {
  hkb_StopTimer(HKBD_TIM_LONG);
  if (ForbidKeyImageNavi == 1) return nullptr;
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  u8 v_Phy = p_Msg->v_Length > sizeof(t_MsgHeader) ? *reinterpret_cast<const u8*>(p_Msg + 1) : 0xFF;
  s_hkbd_CurrentKey.v_PhyCodeReceived = v_Phy;
  s_hkbd_CurrentKey.v_PhyCodeUsed = hkbd_DefaultUsedCode(v_Phy);
  s_hkbd_CurrentKey.s_hkbd_EdpKey = hkb_Translate(s_hkbd_CurrentKey.v_PhyCodeUsed, false);
  const t_hkbd_EdpKeyDef s_Key = s_hkbd_CurrentKey.s_hkbd_EdpKey;
  v_hkbd_Delivered = 0;
  const u8 v_Mode = hkb_ModeOf(s_Key.v_LogicalEvent);

  if (s_hkbd_CurrentKey.v_PhyCodeUsed >= HKBD_MAX_KEY_USED_NBER) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HKBD_ERR_UNKNOWN_CODE);
  } else {
    bool v_Dropped = false;
    for (u8 i = 0; i < 3 && !v_Dropped; ++i) {
      if (hkb_Congested(i) && s_Key.v_LogicalEvent != KBD_END) {
        // The press, its long detection and its release are all dropped.
        s_hkbd_CurrentKey.v_PhyCodeUsed = HKBD_MAX_KEY_USED_NBER;
        v_Dropped = true;
        ++v_hkbd_CongestionDrops;
      }
    }
    if (!v_Dropped) {
      if (v_din_LcdState != 0 || hkb_DeliverWithLightOff(s_Key.v_LogicalEvent)) {
        hkb_Deliver(s_Key, true);
      } else if (henif_KeypadLocked()) {
        hkb_Deliver(s_Key, false);
      } else {
        if (IsTraceEnable())
          tra1_3trace(PROCESS_HKBD_NUMBER, "hkbd1_0StartKeyFrame : Send MOBI_HKBD_NO_MEANING_KEY_IND");
        hkb_Send(PROCESS_MMI, MOBI_HKBD_NO_MEANING_KEY_IND, nullptr, 0);
        v_hkbd_Delivered = 0;
      }
    }
    if (v_hdkb_u8Flags & 1) {
      t_hkbd_KeyPressedInd s_Ind{s_Key.v_LogicalEvent, s_Key.v_DigitValue};
      hkb_Send(PROCESS_ACCESS_LAYER, MOBI_HKBD_KEY_PRESSED_IND, &s_Ind, sizeof(s_Ind));
    }
  }
  u32 v_Ticks = v_Mode == HKBD_MODE_REPEAT        ? HKBD_REPEAT_FIRST_TICKS
                : s_Key.v_LogicalEvent == KBD_EAR ? HKBD_LONG_EAR_TICKS
                                                  : HKBD_LONG_TICKS;
  hkb_StartTimer(HKBD_TIM_LONG, v_Ticks, 10);
  return nullptr;
}

t_RtkState hkbd1_1RejectEvent(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER && (pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF) == HKBD_TIM_LONG) {
    t_RtkState s = nullptr;
    Rtk05_9GetActiveProcessState(PROCESS_HKBD_NUMBER, &s);
    if (s == a_hkbd_Idle) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HKBD_ERR_LONG_IN_IDLE);
  }
  return nullptr;
}

t_RtkState hkbd1_2UpdateMode(t_RtkObject* pp_Obj) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  const u8* p_Body = reinterpret_cast<const u8*>(p_Msg + 1);
  const u16 v_BodyLength = p_Msg->v_Length > sizeof(t_MsgHeader) ? p_Msg->v_Length - sizeof(t_MsgHeader) : 0;
  if (v_BodyLength < 2) return nullptr;
  const u8 v_Mode = p_Body[0];
  if (v_Mode >= HKBD_NB_MODES) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HKBD_ERR_CONFIG_MODE);
    return nullptr;
  }
  // Only the events the message really carries.
  const u16 v_Count = p_Body[1] < v_BodyLength - 2 ? p_Body[1] : static_cast<u16>(v_BodyLength - 2);
  for (u16 i = 0; i < v_Count; ++i) {
    const u8 v_Event = p_Body[2 + i];
    if (v_Event == KBD_CLEAR || v_Event == KBD_CANCEL) {
      a_hkbd_KeyMode[KBD_CLEAR] = v_Mode;
      a_hkbd_KeyMode[KBD_CANCEL] = v_Mode;
      continue;
    }
    bool v_Known = v_Event == KBD_DIGIT;
    for (u8 u = HKBD_MMI_USED_UP; u <= HKBD_MMI_USED_EXTRA && !v_Known; ++u)
      v_Known = a_hkbd_phy_to_edp_tab1[u] == v_Event;
    if (!v_Known) {
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, HKBD_ERR_CONFIG_EVENT);
      return nullptr;
    }
    a_hkbd_KeyMode[v_Event] = v_Mode;
  }
  return nullptr;
}

t_RtkState hkbd1_3ReleaseLost(t_RtkObject* pp_Obj) {
  hkb_StopTimer(HKBD_TIM_LONG);
  hkb_SendReleasedIfWanted();
  return hkbd1_0StartKeyFrame(pp_Obj);
}

t_RtkState hkbd1_4LongDetected(t_RtkObject*) {
  if (ForbidKeyImageNavi == 1) return nullptr;
  t_hkbd_EdpKeyDef& k = s_hkbd_CurrentKey.s_hkbd_EdpKey;
  u8 v_Type;
  if (hkb_ModeOf(k.v_LogicalEvent) == HKBD_MODE_REPEAT) {
    if (hkb_ReleaseWaiting()) return nullptr;
    v_Type = HKBD_REPEAT_TYPE_INDEX;
  } else {
    k = hkb_Translate(s_hkbd_CurrentKey.v_PhyCodeUsed, true);
    v_Type = HKBD_LONG_TYPE_INDEX;
  }
  if (hkb_ReportsLong()) hkb_SendInfo(k, v_Type);
  if (gv_IsKeyTraceOnOff == 1 && s_hkbd_CurrentKey.v_PhyCodeUsed < HKBD_MAX_KEY_USED_NBER)
    hkbd1_16SendMsgToApplication(k.v_LogicalEvent, k.v_DigitValue, HKBD_LONG_TYPE_INDEX);
  hkb_StartTimer(HKBD_TIM_LONG, HKBD_REPEAT_TICKS, 5);
  return nullptr;
}

t_RtkState hkbd1_5ShortDetected(t_RtkObject*) {
  hkb_StopTimer(HKBD_TIM_LONG);
  if (ForbidKeyImageNavi == 1) return nullptr;
  if (v_hkbd_Delivered && s_hkbd_CurrentKey.v_PhyCodeUsed < HKBD_MAX_KEY_USED_NBER &&
      hkb_ModeOf(s_hkbd_CurrentKey.s_hkbd_EdpKey.v_LogicalEvent) == HKBD_MODE_AT_RELEASE)
    hkb_SendInfo(s_hkbd_CurrentKey.s_hkbd_EdpKey, HKBD_SHORT_TYPE_INDEX);
  hkb_SendReleasedIfWanted();
  hkb_EndFrame();
  return nullptr;
}

t_RtkState hkbd1_6LongRunning(t_RtkObject*) {
  const t_hkbd_EdpKeyDef& k = s_hkbd_CurrentKey.s_hkbd_EdpKey;
  if (hkb_ModeOf(k.v_LogicalEvent) == HKBD_MODE_REPEAT && !hkb_AnyCongested() && hkb_ReportsLong())
    hkb_SendInfo(k, HKBD_REPEAT_TYPE_INDEX);
  hkb_StartTimer(HKBD_TIM_LONG, HKBD_REPEAT_TICKS, 5);
  return nullptr;
}

t_RtkState hkbd1_7EndOfLong(t_RtkObject*) {
  hkb_StopTimer(HKBD_TIM_LONG);
  hkb_SendReleasedIfWanted();
  hkb_EndFrame();
  return nullptr;
}

void hkbd1_16SendMsgToApplication(u8 vp_Event, u8 vp_Digit, u8 vp_Type) {
  t_hkbd_KeyPressedToATPInd s_Ind = vp_Event == KBD_NO_KEY ? t_hkbd_KeyPressedToATPInd{vp_Digit, 0, vp_Type}
                                                           : t_hkbd_KeyPressedToATPInd{vp_Event, vp_Digit, vp_Type};
  hkb_Send(PROCESS_ATP, MOBI_HKBD_KEY_PRESSED_TO_ATP_IND, &s_Ind, sizeof(s_Ind));
  if (v_hdkb_u8Flags & 1) hkb_Send(PROCESS_ACCESS_LAYER, MOBI_HKBD_KEY_PRESSED_TO_ATP_IND, &s_Ind, sizeof(s_Ind));
}

void hkbd1_11SendFlipIndToAPPLI() {
  Flip_On_Off_Flag = 1;
  t_hkbd_KeyReleasedInd s_Rel{255, 241};
  hkb_Send(PROCESS_EDP, MOBI_HKBD_KEY_RELEASED_IND, &s_Rel, sizeof(s_Rel));
  if (v_hdkb_u8Flags & 1) {
    if (IsTraceEnable()) tra1_3trace(PROCESS_HKBD_NUMBER, "hkbd1_11   Send MOBI_HKBD_FOLDER_OPEN_DETECTION_IND");
    hkb_Send(PROCESS_ACCESS_LAYER, MOBI_HKBD_FOLDER_OPEN_DETECTION_IND, nullptr, 0);
  }
  u8 v_On = Flip_On_Off_Flag;
  hkb_Send(PROCESS_CYC, MOBI_CYC_KEY_BACKLIGHT_REQ, &v_On, 1);
}

void hkbd1_15SendAutoAnswer() {
  const u8* p_Block = hfd2_30ReadBlockNameInRamImage(HKBD_BLOCK_AUTO_ANSWER);
  if (p_Block == nullptr) return;
  const u32 v_Word = static_cast<u32>(p_Block[0]) << 24 | static_cast<u32>(p_Block[1]) << 16 |
                     static_cast<u32>(p_Block[2]) << 8 | p_Block[3];
  if ((v_Word & 7) != 1) return;
  t_hkbd_KeyPressedInd s_Pressed{KBD_SEND, 0};
  hkb_Send(PROCESS_EDP, MOBI_HKBD_KEY_PRESSED_IND, &s_Pressed, sizeof(s_Pressed));
  t_hkbd_KeyInfoInd s_Info{KBD_SEND, HKBD_SHORT_TYPE_INDEX, 0};
  hkb_Send(PROCESS_EDP, MOBI_HKBD_KEY_INFO_IND, &s_Info, sizeof(s_Info));
}

// External line 2 (interrupt level): the headset's ear switch.
void hkbd1_16EarSW_Interrupt() {
  const u16 v_In = hw_read16(DKB_REG_GPIO_INPUT);
  if (v_In & HKBD_GPIO_EAR_DISABLED) return;
  if (v_In & HKBD_GPIO_EAR_PRESSED) {
    hkb_StopTimer(HKBD_TIM_EAR_RELEASE);
    hkb_StartTimer(HKBD_TIM_EAR_PRESS, 3, 1);
  } else {
    hkb_StopTimer(HKBD_TIM_EAR_PRESS);
    hkb_StartTimer(HKBD_TIM_EAR_RELEASE, 3, 1);
  }
}

t_RtkState hkbd1_17EarSWPressDelayTime(t_RtkObject*) {
  const u16 v_In = hw_read16(DKB_REG_GPIO_INPUT);
  if (!(v_In & HKBD_GPIO_EAR_DISABLED) && (v_In & HKBD_GPIO_EAR_PRESSED)) {
    if (++v_hkbd_EarDebounce > HKBD_EAR_PRESS_ROUNDS) {
      v_hkbd_EarDebounce = 0;
      t_dkbd_KeyPressedInd s_Ind{DKB_HEADSET_KEY};
      hkb_Send(PROCESS_HKBD_NUMBER, HARI_DKBD_PH_KEY_PRESSED_IND, &s_Ind, sizeof(s_Ind), PROCESS_DKBD_NUMBER);
    } else {
      hkb_StartTimer(HKBD_TIM_EAR_PRESS, 3, 1);
    }
  } else {
    v_hkbd_EarDebounce = 0;
  }
  return nullptr;
}

t_RtkState hkbd1_18EarSWReleaseDelayTime(t_RtkObject*) {
  const u16 v_In = hw_read16(DKB_REG_GPIO_INPUT);
  if (!(v_In & (HKBD_GPIO_EAR_DISABLED | HKBD_GPIO_EAR_PRESSED)))
    hkb_Send(PROCESS_HKBD_NUMBER, HARI_DKBD_PH_KEY_RELEASED_IND, nullptr, 0);
  return nullptr;
}

void hkb_SetLookQueries(const t_hkb_LookQueries* sp_Queries) { p_hkb_LookQueries = sp_Queries; }
