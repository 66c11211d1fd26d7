// Keypad driver DKBD: interrupt entries (matrix and on-key), the raw event
// ring, the press/release sequence check and the headset-key debounce.
#include "dkb.h"

#include <cstdio>

#include "din2func.h"
#include "din3def.h"
#include "hacd.h"
#include "din0init.h"
#include "henif.h"
#include "hkbdif.h"
#include "hw.h"
#include "tra.h"

// Turns keypad and on-key interrupts into press and release messages for the key handler.
// Interrupt entries put raw events into a 12-entry ring and set a task event. The task then takes
// one entry per wake-up, checks that it fits the press/release sequence, and forwards it, starts a
// headset timer or reports it to the line test. A sequence error closes an open press at the
// handler and reinitialises the driver. The ring indices and flags are shared between interrupt
// and task level, so the ring steps run with interrupts masked.
t_dkb_ItElement a_dkb_KbdItBuffer[DKB_IT_BUFFER_SIZE];
// Both indices name the slot last used and are advanced before access, so after a reset to 0 the
// first event goes into slot 1. Equal indices mean an empty ring, unless DKB_FLAG_OVERFLOW is set,
// when all 12 slots are waiting.
u8 v_dkb_WritePtrItBuf, v_dkb_ReadPtrItBuf;
u8 v_dkb_Flags;
// An on-key code of 0xFF means not looked up yet or not found; the next on-key press searches the
// stored table again.
u8 v_dkb_PrevKeyValue, v_dkb_PreviousState = DKB_STATE_INIT, v_dkb_OnOffKeyPhyCode = 0xFF, v_dkb_HashPressed;
bool v_dkb_StdKeyBeingPressed, v_dkb_OnKeyBeingPressed;
u8 v_dkb_DKBD_Task_Nber = DKB_TASK, v_dkb_OKPending;
u32 v_dkb_HeadsetDebounce;
u32 v_dkb_SequenceErrors;

namespace {

constexpr u16 DKB_GPIO_BIT1 = 0x0002, DKB_GPIO_BIT6 = 0x0040, DKB_GPIO_BIT7 = 0x0080, DKB_GPIO_BIT11 = 0x0800;
constexpr u8 DKB_KBD_CONFIG_FORCED = 0x10;
// Offsets in the stored keypad record (block 0x1000).
constexpr u16 DKB_BLOCK_KBD = 0x1000;
// The used-code table starts at byte 8 and holds one byte for each of the 28 physical codes, so it
// ends at byte 35 and the hardware configuration byte follows at 36.
constexpr u16 DKB_OFFSET_CONF = 8, DKB_OFFSET_HWCONFIG = 36;
// Physical codes that answer the hardware line test.
constexpr u8 a_dkb_LineTestCodes[] = {1, 4, 5, 6, 8, 10, 11, 17};
// Sequence error reasons (traced).
enum : u8 { DKB_REASON_CODE = 2, DKB_REASON_PRESS = 3, DKB_REASON_RELEASE = 4, DKB_REASON_TAP = 5 };
// The count must exceed 6 before the press is sent. Expiries one to seven raise it from 0 to 7 and
// restart the timer; the eighth sends, which makes 8 x 3 = 24 ticks of stable press.
constexpr u8 DKB_HEADSET_PRESS_ROUNDS = 6;

// Header and body share one block, with the body directly behind the header. If no memory is
// available the message is dropped and the caller is not told. A null body is allowed when the
// length is 0.
void dkb_Send(u8 vp_To, u16 vp_Type, const void* pp_Body, u16 vp_Length, u8 vp_From = PROCESS_DKBD_NUMBER) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Length)));
  if (p_Msg == nullptr) return;
  auto* p_Dst = reinterpret_cast<u8*>(p_Msg + 1);
  for (u16 i = 0; i < vp_Length; ++i) p_Dst[i] = static_cast<const u8*>(pp_Body)[i];
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, vp_From), Rtk_Identity(0, vp_To), vp_Type, p_Msg);
}

void dkb_SendPressed(u8 vp_Code) {
  t_dkbd_KeyPressedInd s_Ind{vp_Code};
  dkb_Send(PROCESS_HKBD_NUMBER, HARI_DKBD_PH_KEY_PRESSED_IND, &s_Ind, sizeof(s_Ind));
}
void dkb_SendReleased() { dkb_Send(PROCESS_HKBD_NUMBER, HARI_DKBD_PH_KEY_RELEASED_IND, nullptr, 0); }

void dkb_StartTimer(u16 vp_Type, u32 vp_Ticks, u32 vp_Precision) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_DKBD_NUMBER), vp_Type), v_dkb_DKBD_Task_Nber, vp_Ticks,
                RTK_TIMER_ONE_SHOT, vp_Precision);
}

// Bits in vp_Clear win over the same bits in vp_Set; bits named in neither keep their value.
void dkb_ModifyGpio(u16 vp_Set, u16 vp_Clear) {
  u16 v = hw_read16(DKB_REG_GPIO_CONTROL);
  hw_write16(DKB_REG_GPIO_CONTROL, static_cast<u16>((v | vp_Set) & ~vp_Clear));
}

// The stored keypad record's table of used codes (physical code -> used code).
const u8* dkb_StoredKbdConf() {
  const u8* p_Record = hfd2_30ReadBlockNameInRamImage(DKB_BLOCK_KBD);
  return p_Record ? p_Record + DKB_OFFSET_CONF : nullptr;
}

// The hash key's physical code by the default table.
bool dkb_IsHashKey(u8 vp_Code) { return hkbd_DefaultUsedCode(vp_Code) == HKBD_MMI_USED_HASH; }

// A consumed entry of the ring; keeps the overflow and the wake-up right for
// the entries still waiting.
void dkb_EndOfEntry() {
  // Each wake-up consumes a single entry, while one event bit may stand for several stored ones.
  // The task therefore has to wake itself again as long as the indices differ, or the remaining
  // keys would wait for the next interrupt.
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  v_dkb_Flags &= static_cast<u8>(~DKB_FLAG_OVERFLOW);
  bool more = v_dkb_ReadPtrItBuf != v_dkb_WritePtrItBuf;
  mc_rtk_restore_int(w);
  if (more) RtkSetEvent(v_dkb_DKBD_Task_Nber, DKB_EVENT_BIT);
}

}  // namespace

// Used at start and again after each sequence error, so it must bring ring, sequence state and
// held-key flags back together. Events still waiting in the ring are discarded.
void dkb0_1InitKBD() {
  dkb_ModifyGpio(0, DKB_GPIO_BIT11);
  din2_11DisableInterrupt(DKB_INT_EAR_SWITCH);
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  v_dkb_Flags &=
      static_cast<u8>(~(DKB_FLAG_OVERFLOW | DKB_FLAG_MSG1 | DKB_FLAG_MSG2 | DKB_FLAG_ERROR | DKB_FLAG_REL_EXPECTED));
  hw_write8(DKB_REG_STATUS, 0);
  v_dkb_WritePtrItBuf = 0;
  v_dkb_ReadPtrItBuf = 0;
  // DKB_NO_KEY (0x5F, 95) lies above the 28 valid codes, so an unwritten slot can't pass for a
  // key.
  for (t_dkb_ItElement& e : a_dkb_KbdItBuffer) e = {0, DKB_NO_KEY};
  v_dkb_PrevKeyValue = DKB_NO_KEY;
  v_dkb_PreviousState = DKB_STATE_INIT;
  v_dkb_OnOffKeyPhyCode = 0xFF;
  v_dkb_StdKeyBeingPressed = false;
  // An on-key held across the reset is forgotten, so its later release is not stored and can't
  // arrive as a release without a press.
  v_dkb_OnKeyBeingPressed = false;
  mc_rtk_restore_int(w);
  v_dkb_DKBD_Task_Nber = Rtk06_3DetermineTaskNumber(PROCESS_DKBD_NUMBER);
  v_dkb_OKPending = 0;
  din2_2EnableInterrupt(DKB_INT_EAR_SWITCH);
  dkb_ModifyGpio(DKB_GPIO_BIT1 | DKB_GPIO_BIT11, DKB_GPIO_BIT6 | DKB_GPIO_BIT7);
  // Also undoes the disabling of this interrupt in the error path of dkb_TreatEntry; without it
  // the matrix would stay silent after a sequence error.
  din2_2EnableInterrupt(DKB_INT_KEYPAD);
}

void dkb0_2ConfigKBD() {
  const u8* p_Record = hfd2_30ReadBlockNameInRamImage(DKB_BLOCK_KBD);
  // Without a stored record the configuration register keeps its present value.
  if (p_Record == nullptr) return;
  hw_write8(DKB_REG_CONFIG, static_cast<u8>(p_Record[DKB_OFFSET_HWCONFIG] | DKB_KBD_CONFIG_FORCED));
}

// Interrupt level, interrupts masked by the caller.
void dkb0_4StoreKeyInRolledBuffer(u8 vp_Action, u8 vp_Code) {
  // A full ring drops new events instead of overwriting waiting ones. A press or release lost here
  // can show up later as a sequence error.
  if (v_dkb_Flags & DKB_FLAG_OVERFLOW) return;
  v_dkb_WritePtrItBuf = static_cast<u8>((v_dkb_WritePtrItBuf + 1) % DKB_IT_BUFFER_SIZE);
  a_dkb_KbdItBuffer[v_dkb_WritePtrItBuf] = {vp_Action, vp_Code};
  if (v_dkb_WritePtrItBuf == v_dkb_ReadPtrItBuf) v_dkb_Flags |= DKB_FLAG_OVERFLOW;
  RtkSetEvent(v_dkb_DKBD_Task_Nber, DKB_EVENT_BIT);
}

void dkb0_0Interrupt() {
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  u8 v_Status = hw_read8(DKB_REG_STATUS);
  u8 v_Code = hw_read8(DKB_REG_CODE);
  hw_write8(DKB_REG_STATUS, 0);
  // Any status other than release or press-release counts as a held matrix key. The flag is
  // updated even when the event is not stored, because the on-key entries depend on it.
  v_dkb_StdKeyBeingPressed = !(v_Status == DKB_ACTION_RELEASE || v_Status == DKB_ACTION_PRESS_RELEASE);
  // Matrix events are swallowed while the on-key is held, since the sequence check accepts only
  // one open press. Example: matrix press (stored), on-key press (dropped), matrix release
  // (dropped), on-key release (stored) still gives one press and one release.
  if (!v_dkb_OnKeyBeingPressed) dkb0_4StoreKeyInRolledBuffer(v_Status, v_Code);
  mc_rtk_restore_int(w);
}

void dkb0_6PressedOnkeyInterrupt() {
  // The RAM-dump key combination (on-key with the hash key held) is honoured
  // only while the dump is enabled.
  if (v_din_RamDumpOn && v_dkb_HashPressed) {
    v_din_RamDumpOn = 1;
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DKB_ERR_RAM_DUMP);
    return;
  }
  if (v_dkb_OnOffKeyPhyCode == 0xFF) {
    const u8* p_Conf = dkb_StoredKbdConf();
    // The first physical code whose stored used code is HKBD_MMI_USED_END is taken as the on-key.
    // With no record the loop doesn't run and the code stays 0xFF.
    for (u8 c = 0; p_Conf && c < DKB_NB_PHY_CODES; ++c) {
      if (p_Conf[c] == HKBD_MMI_USED_END) {
        v_dkb_OnOffKeyPhyCode = c;
        break;
      }
    }
    if (v_dkb_OnOffKeyPhyCode == 0xFF) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DKB_ERR_NO_ONKEY);
  }
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  // Without a code for it the on-key cannot be reported as a key; its hold
  // still reaches the environment manager through the unit's own interrupt.
  if (!v_dkb_StdKeyBeingPressed && !v_dkb_OnKeyBeingPressed && v_dkb_OnOffKeyPhyCode != 0xFF)
    dkb0_4StoreKeyInRolledBuffer(DKB_ACTION_PRESS, v_dkb_OnOffKeyPhyCode);
  v_dkb_OnKeyBeingPressed = true;
  mc_rtk_restore_int(w);
}

void dkb0_5ReleasedOnkeyInterrupt() {
  t_RtkStatusWord w = mc_rtk_save_disable_all_int();
  // Mirrors the press side: if a matrix key is still held, this release is dropped and the matrix
  // release closes the sequence instead.
  if (!v_dkb_StdKeyBeingPressed && v_dkb_OnKeyBeingPressed && v_dkb_OnOffKeyPhyCode != 0xFF)
    dkb0_4StoreKeyInRolledBuffer(DKB_ACTION_RELEASE, v_dkb_OnOffKeyPhyCode);
  v_dkb_OnKeyBeingPressed = false;
  mc_rtk_restore_int(w);
}

namespace {

void dkb_TreatTimer(t_TimerID vp_Timer) {
  // The low 16 bits of the timer identifier carry the timer type.
  const u16 v_Type = static_cast<u16>(vp_Timer & 0xFFFF);
  if (v_Type == DKB_TIM_HEADSET_PRESS) {
    // The read index still names the entry consumed last, and consuming overwrites only its code,
    // so KeyAction tells whether the latest event is still the press. Once a later release has
    // been consumed, the count is reset and no press is sent.
    const t_dkb_ItElement& e = a_dkb_KbdItBuffer[v_dkb_ReadPtrItBuf];
    if (hacd0_20HeadSetState() && e.KeyAction == DKB_ACTION_PRESS) {
      if (v_dkb_HeadsetDebounce > DKB_HEADSET_PRESS_ROUNDS) {
        dkb_SendPressed(DKB_HEADSET_KEY);
        v_dkb_HeadsetDebounce = 0;
      } else {
        ++v_dkb_HeadsetDebounce;
        dkb_StartTimer(DKB_TIM_HEADSET_PRESS, 3, 0);
      }
    } else {
      v_dkb_HeadsetDebounce = 0;
    }
  } else if (v_Type == DKB_TIM_HEADSET_RELEASE) {
    if (hacd0_20HeadSetState()) dkb_SendReleased();
  } else {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, DKB_ERR_TIMER);
  }
}

void dkb_TreatEntry() {
  v_dkb_Flags &= static_cast<u8>(~DKB_FLAG_ERROR);
  v_dkb_Flags |= DKB_FLAG_MSG1;
  t_RtkStatusWord w = mc_rtk_save_disable_int();
  // Equal indices alone would also match a full ring, so the overflow flag has to be tested too.
  if (v_dkb_ReadPtrItBuf == v_dkb_WritePtrItBuf && !(v_dkb_Flags & DKB_FLAG_OVERFLOW)) {
    // Nothing waits (a wake-up left from before a reinitialisation).
    mc_rtk_restore_int(w);
    v_dkb_Flags &= static_cast<u8>(~DKB_FLAG_MSG1);
    return;
  }
  v_dkb_ReadPtrItBuf = static_cast<u8>((v_dkb_ReadPtrItBuf + 1) % DKB_IT_BUFFER_SIZE);
  t_dkb_ItElement& e = a_dkb_KbdItBuffer[v_dkb_ReadPtrItBuf];
  const u8 v_Action = e.KeyAction;
  const u8 v_Code = e.KeyValue;
  // The marker 0x62 (98) is out of range, so a slot read twice would be rejected as a bad code.
  // KeyAction is left intact for the headset press timer.
  e.KeyValue = DKB_CODE_CONSUMED;
  mc_rtk_restore_int(w);

  u8 v_Reason = 0;
  u8 v_Mode = 0;
  const u8 v_Before = v_dkb_PreviousState;
  // Tested before the action, so an invalid code never changes the sequence state.
  if (v_Code >= DKB_NB_PHY_CODES) {
    v_Reason = DKB_REASON_CODE;
  } else if (v_Action == DKB_ACTION_PRESS) {
    // Example: press 4, then press 5 without a release gives reason 3. The handler receives a
    // release for the open key 4, and key 5 is not reported.
    if (v_dkb_PreviousState == DKB_STATE_PRESSED) {
      v_Reason = DKB_REASON_PRESS;
    } else {
      v_Mode = DKB_ACTION_PRESS;
      v_dkb_PrevKeyValue = v_Code;
      v_dkb_Flags |= DKB_FLAG_REL_EXPECTED;
      v_dkb_PreviousState = DKB_STATE_PRESSED;
    }
  } else if (v_Action == DKB_ACTION_RELEASE) {
    // After a press-release event the state is neither RELEASED nor INIT, so only the cleared
    // DKB_FLAG_REL_EXPECTED rejects a further release.
    if (v_dkb_PreviousState == DKB_STATE_RELEASED || v_dkb_PreviousState == DKB_STATE_INIT ||
        !(v_dkb_Flags & DKB_FLAG_REL_EXPECTED)) {
      v_Reason = DKB_REASON_RELEASE;
    } else {
      v_Mode = DKB_ACTION_RELEASE;
      v_dkb_Flags &= static_cast<u8>(~DKB_FLAG_REL_EXPECTED);
      v_dkb_PrevKeyValue = DKB_CODE_CONSUMED;
      v_dkb_PreviousState = DKB_STATE_RELEASED;
    }
  } else if (v_Action == DKB_ACTION_PRESS_RELEASE) {
    if (v_dkb_PreviousState == DKB_STATE_PRESSED || (v_dkb_Flags & DKB_FLAG_REL_EXPECTED)) {
      v_Reason = DKB_REASON_TAP;
    } else {
      // MSG1 is already set, so with MSG2 one entry yields both halves: a press through v_Mode and
      // then a release.
      v_dkb_Flags |= DKB_FLAG_MSG2;
      v_Mode = DKB_ACTION_PRESS;
      v_dkb_PreviousState = DKB_STATE_PRESS_RELEASE;
    }
  } else {
    v_Reason = (v_Action & 0x08) ? 6 : 7;
  }

  if (v_Reason != 0) {
    v_dkb_Flags |= DKB_FLAG_ERROR;
    // Keeps new matrix events out until dkb0_1InitKBD has emptied the ring and enabled the
    // interrupt again.
    din2_11DisableInterrupt(DKB_INT_KEYPAD);
    v_dkb_Flags &= static_cast<u8>(~DKB_FLAG_MSG1);
    // A press still open at the handler is closed.
    if (v_Before == DKB_STATE_PRESSED || v_Reason == DKB_REASON_TAP) dkb_SendReleased();
    ++v_dkb_SequenceErrors;
    if (IsTraceEnable()) tra1_3trace(PROCESS_DKBD_NUMBER, "0_3 Sequence error %d code %d", v_Reason, v_Code);
    dkb0_1InitKBD();
    if (v_Reason == DKB_REASON_CODE) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DKB_ERR_BAD_CODE);
    // dkb_EndOfEntry is not needed on this path, because the reinitialisation has already cleared
    // the overflow flag and emptied the ring.
    return;
  }

  // In this mode the key handler gets no key messages, though the sequence check above has still
  // run. A press-release event has mode press, so it also reaches ENV if its code is listed.
  if (henif_HwModuleTest()) {
    // Hardware line test: every key is reported to the test trace, some to ENV.
    char a_Text[40] = {};
    std::snprintf(a_Text, sizeof(a_Text), "Line Test : Key %d(%d) ", v_Code, v_Mode);
    tra1_2TraceApplOutput(PROCESS_DKBD_NUMBER, 0, 255, nullptr, sizeof(a_Text), a_Text);
    if (v_Mode == DKB_ACTION_PRESS) {
      for (u8 c : a_dkb_LineTestCodes) {
        if (c != v_Code) continue;
        t_Part_TestInd s_Ind{v_Code};
        dkb_Send(PROCESS_ENV_NUMBER, PART_TEST_IN_LINE_IND_DKB, &s_Ind, sizeof(s_Ind));
      }
    }
    v_dkb_Flags &= static_cast<u8>(~(DKB_FLAG_MSG1 | DKB_FLAG_MSG2));
    dkb_EndOfEntry();
    return;
  }

  // Headset events are not sent at once but start timers: 24 ticks in all for a press, 33 for a
  // release. With no headset state reported the event is dropped.
  if (v_Code == DKB_HEADSET_KEY) {
    if (hacd0_20HeadSetState()) {
      if (v_dkb_Flags & DKB_FLAG_MSG1) {
        if (v_Mode == DKB_ACTION_PRESS)
          dkb_StartTimer(DKB_TIM_HEADSET_PRESS, 3, 0);
        else
          dkb_StartTimer(DKB_TIM_HEADSET_RELEASE, 33, 3);
      }
      if (v_dkb_Flags & DKB_FLAG_MSG2) dkb_StartTimer(DKB_TIM_HEADSET_RELEASE, 33, 3);
    }
    v_dkb_Flags &= static_cast<u8>(~(DKB_FLAG_MSG1 | DKB_FLAG_MSG2));
  } else if (Flip_On_Off_Flag == 1 || v_Code == 21 || v_Code == 24) {
    if (v_dkb_Flags & DKB_FLAG_MSG1) {
      if (v_Mode == DKB_ACTION_PRESS)
        dkb_SendPressed(v_Code);
      else
        dkb_SendReleased();
      v_dkb_Flags &= static_cast<u8>(~DKB_FLAG_MSG1);
    }
    if (v_dkb_Flags & DKB_FLAG_MSG2) {
      dkb_SendReleased();
      v_dkb_Flags &= static_cast<u8>(~DKB_FLAG_MSG2);
    }
  }

  // Uses the raw action, not v_Mode, so a press-release of the hash key leaves it marked as not
  // held.
  if (dkb_IsHashKey(v_Code)) v_dkb_HashPressed = v_Action == DKB_ACTION_PRESS ? 1 : 0;
  if (IsTraceEnable())
    tra1_3trace(PROCESS_DKBD_NUMBER, "0_3 KeyCode %d Mode %d(%d,%d,%d)", v_Code, v_Mode, v_dkb_HashPressed, 19, 18);
  dkb_EndOfEntry();
}

}  // namespace

void dkb0_3TreatKeyAction(t_RtkObject* pp_Obj) {
  switch (pp_Obj->v_TypeOfObj) {
    case RTK_OBJ_EVENTS:
      dkb_TreatEntry();
      break;
    case RTK_OBJ_TIMER:
      dkb_TreatTimer(pp_Obj->u_ReceivedObj.v_TimerID);
      break;
    default:
      break;  // DKBD receives no messages
  }
}
