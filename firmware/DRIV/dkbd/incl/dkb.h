// Keypad driver DKBD (process 30, task 11): owns the keypad interrupt, the
// on-key entries of the power-management unit and a ring of 12 raw key
// events; checks the press/release sequence, debounces the headset key and
// sends physical key codes to the key handler HKBD.
#pragma once

#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

inline constexpr u8 PROCESS_DKBD_NUMBER = 30;
inline constexpr u8 DKB_TASK = 11;
inline constexpr u8 DKB_EVENT_BIT = 4;  // task event that wakes DKBD

// Messages.
inline constexpr u16 HARI_DKBD_PH_KEY_PRESSED_IND = 0x1E0B;
inline constexpr u16 HARI_DKBD_PH_KEY_RELEASED_IND = 0x1E13;
inline constexpr u16 PART_TEST_IN_LINE_IND_DKB = 0x1E23;  // PART_TEST_IN_LINE_IND (hen.h)
// Timers of the headset key.
inline constexpr u16 DKB_TIM_HEADSET_PRESS = 0x1E2E;
inline constexpr u16 DKB_TIM_HEADSET_RELEASE = 0x1E36;

typedef struct st_dkbd_KeyPressedInd {
  u8 v_KeyPressed;  // physical code
} t_dkbd_KeyPressedInd;
typedef struct st_Part_TestInd {
  u8 v_PartTest;
} t_Part_TestInd;

// Raw events of the ring.
inline constexpr u8 DKB_IT_BUFFER_SIZE = 12;
inline constexpr u8 DKB_ACTION_PRESS = 1, DKB_ACTION_RELEASE = 2, DKB_ACTION_PRESS_RELEASE = 3;
inline constexpr u8 DKB_NB_PHY_CODES = 28;
inline constexpr u8 DKB_HEADSET_KEY = 22;
inline constexpr u8 DKB_CODE_CONSUMED = 0x62;  // written over a consumed entry's code
inline constexpr u8 DKB_NO_KEY = 0x5F;

typedef struct st_dkb_ItElement {
  u8 KeyAction;
  u8 KeyValue;
} t_dkb_ItElement;

// v_dkb_Flags bits.
inline constexpr u8 DKB_FLAG_OVERFLOW = 0x80, DKB_FLAG_MSG1 = 0x40, DKB_FLAG_MSG2 = 0x20, DKB_FLAG_ERROR = 0x10,
                    DKB_FLAG_REL_EXPECTED = 0x08;
// v_dkb_PreviousState.
inline constexpr u8 DKB_STATE_INIT = 0x11, DKB_STATE_PRESSED = 0x22, DKB_STATE_RELEASED = 0x33,
                    DKB_STATE_PRESS_RELEASE = 0x44;

// Hardware: keypad controller and the general-purpose port.
inline constexpr u32 DKB_REG_CONFIG = 0xFFFF8603;
inline constexpr u32 DKB_REG_CODE = 0xFFFF8607;
inline constexpr u32 DKB_REG_STATUS = 0xFFFF860B;
inline constexpr u32 DKB_REG_GPIO_CONTROL = 0xFFFF8402;
inline constexpr u32 DKB_REG_GPIO_INPUT = 0xFFFF840A;
inline constexpr u16 DKB_INT_EAR_SWITCH = 0x0001;  // external line 2
inline constexpr u16 DKB_INT_KEYPAD = 0x0008;

// Error codes.
inline constexpr u32 DKB_ERR_BAD_CODE = 0x3A000302;
inline constexpr u32 DKB_ERR_TIMER = 0x3A000308;
inline constexpr u32 DKB_ERR_NO_ONKEY = 0x3A0006FF;
inline constexpr u32 DKB_ERR_RAM_DUMP = 0xF0CEDEAD;

// State (also read by tests).
extern t_dkb_ItElement a_dkb_KbdItBuffer[DKB_IT_BUFFER_SIZE];
extern u8 v_dkb_WritePtrItBuf, v_dkb_ReadPtrItBuf;
extern u8 v_dkb_Flags;
extern u8 v_dkb_PrevKeyValue, v_dkb_PreviousState, v_dkb_OnOffKeyPhyCode, v_dkb_HashPressed;
extern bool v_dkb_StdKeyBeingPressed, v_dkb_OnKeyBeingPressed;
extern u8 v_dkb_DKBD_Task_Nber, v_dkb_OKPending;
extern u32 v_dkb_HeadsetDebounce;
extern u32 v_dkb_SequenceErrors;  // sequence errors seen since start (each reinitialised the driver)

void dkb0_0Interrupt();
void dkb0_1InitKBD();
void dkb0_2ConfigKBD();
void dkb0_3TreatKeyAction(t_RtkObject* pp_Obj);
void dkb0_4StoreKeyInRolledBuffer(u8 vp_Action, u8 vp_Code);
void dkb0_5ReleasedOnkeyInterrupt();
void dkb0_6PressedOnkeyInterrupt();
