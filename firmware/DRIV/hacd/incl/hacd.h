// Accessory and charger detection: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_hacd_NotInitialised[];  // initial state
extern const t_OperationDescriptor s_hacd_Idle[];
extern const t_OperationDescriptor s_hacd_RecognitionInProgress[];  // an accessory is measured
void hacd1_00Init();                                                // creates the process instance
void hacd0_23EarJackInterruptDetect();
bool hacd0_13ChargerState();
bool hacd0_20HeadSetState();  // true while a headset is plugged

// Accessory bits of a raw connector code (bit 2 PMU accessory input, bit 0
// accessory line, bit 1 ear jack inserted, bit 3 charger present).
inline constexpr u32 HACD_ACC_CHARGER = 0x01, HACD_ACC_HEADSET = 0x02, HACD_ACC_JIG = 0x20;
u32 hacd1_45GetAccState(u8 v_RawCode);
u8 hacd1_42ReadJigRec();

// Interrupt functions on the charger-voltage edges (run in the PMU process's task).
void hacd0_10ChargerFallInt();
void hacd0_11ChargerRiseInt();

// Internal indications and timers.
inline constexpr u16 HARI_HACD_ACCESSORY_DETECT_IND = 0x0B23, HARI_HACD_ACCESSORY_REMOVE_IND = 0x0B2B,
                     HARI_HACD_REMOTE_PRESS_IND = 0x0B33, HARI_HACD_REMOTE_RELEASE_IND = 0x0B43,
                     HARI_HACD_CHARGER_PLUG_IND = 0x0B4B, HARI_HACD_CHARGER_UNPLUG_IND = 0x0B53,
                     HARI_HACD_ACC_DETECT_IND = 0x0BAB, MOBI_AUDIO_OPEN_REQ = 0x0B90, MOBI_AUDIO_CLOSE_REQ = 0x0B98,
                     HACD_EAR_JACK_OFF_IND = 0x0BA3;
inline constexpr u16 HACD_TIM_ACCESSORY = 0x0B5E, HACD_TIM_REMOTE = 0x0B66, HACD_TIM_CHARGER = 0x0B6E,
                     HACD_TIM_REMOTE_HELD = 0x0B76, HACD_TIM_RECOGNITION = 0x0B7E, HACD_TIM_EAR_JACK = 0x0B8E;
// Error codes (non-blocking). Each accessory edge is noted as 0x4B000800 (plug-in) or 0x4B000900
// (plug-out) with the debounce's first state.
inline constexpr u32 HACD_ERR_CHARGER_BOUNCE = 0x4B000705, HACD_ERR_UNEXPECTED = 0x4BFF0000,
                     HACD_ERR_ACCESSORY_BOUNCE = 0x4B000505, HACD_NOTE_PLUG_IN_EDGE = 0x4B000800,
                     HACD_NOTE_PLUG_OUT_EDGE = 0x4B000900, HACD_ERR_ADC_REQUEST_ID = 0x4B010F02,
                     HACD_ERR_ADC_READ = 0x4B012303;

// Edge state of the charger debounce (5 fall, 6 rise as first edge).
extern u8 v_hacd_StateVChg, v_hacd_FirstStateCh, v_hacd_StateEarJack;
extern u32 v_hacd_AccState;
extern u8 v_hacd_AccessoryState;

// Accessory recognition when the audio path opens: the accessory connector's edges (1 plug-in,
// 2 plug-out) are debounced (0x0B5E, 8 ticks); a plug-in switches the microphone bias on, waits
// for it to settle (0x0B7E, 2 ticks) and measures the accessory input (ADC channel 1). A value
// strictly between the recognition limits is a headset with a remote key (status 2). The result
// goes to ENV as HACD_PLUG_IN_IND {status}.
void hacd0_2AccessoryPlugInInt();
void hacd0_3AccessoryPlugOutInt();
extern u8 v_hacd_StateAccessory, v_hacd_FirstStateAccessory;
extern u8 v_hacd_AccessoryStatus;  // 0, or 2 for a recognised headset with a remote key
extern u16 v_RequestId;            // identity of the last ADC request
inline constexpr u8 HACD_ACC_STATUS_REMOTE_HEADSET = 2;
// Recognition limits of the accessory input (microvolts, as the ADC handler converts channel 1):
// `v_Aud_Reco_Thr2` the lower, `v_Aud_Reco_Thr1` the upper; both 0 by default, so that nothing
// is recognised as a remote headset until a product sets them. `v_Rec2H_Thr` and `v_Rec2L_Thr`
// are the comparator levels of the accessory input (PMU register 0x0E, high and low four bits)
// that `hacd0_15SetComparatorLevel` writes.
typedef struct st_hee_Accessories {
  u32 v_Aud_Reco_Thr1;
  u32 v_Aud_Reco_Thr2;
  u8 v_Rec2H_Thr;
  u8 v_Rec2L_Thr;
} t_hee_Accessories;
extern t_hee_Accessories s_hee_Accessories;

// The remote headset and its key. The accessory-interrupt record: the PMU sources of the
// accessory's plug-in and plug-out and of the remote key's press and release, then the masks of
// PMU register 0x04 that show an accessory present and the remote key down. It stays zero (no
// accessory sources, no remote key) until `hacd0_17InitAccessoryInterrupts` fills it (0x1000,
// 0x2000, 0x0400, 0x0800, 0x80, 0x04) and installs the four edge functions on those sources.
typedef struct st_hacd_IntConfig {
  u32 v_PlugInSource;
  u32 v_PlugOutSource;
  u32 v_RemotePressedSource;
  u32 v_RemoteReleasedSource;
  u8 v_AccessoryMask;
  u8 v_RemoteMask;
} t_hacd_IntConfig;
extern t_hacd_IntConfig s_hacd_IntConfig;
void hacd0_17InitAccessoryInterrupts();
// The remote key's edges (3 pressed, 4 released) are debounced 22 ticks (0x0B66; an edge that
// did not stay: 0x4B000605); a press is reported at once (HACD_REMOTE_HEADSET_IND {0}), a key
// held 109 ticks (0x0B76) {2}, its release {1}.
void hacd0_5RemotePressInt();
void hacd0_6RemoteReleaseInt();
void hacd0_01MaskRemoteInt();       // disables both remote-key sources
void hacd0_15SetComparatorLevel();  // PMU register 0x0E from v_Rec2H_Thr and v_Rec2L_Thr
bool hacd0_14JigState();            // a test jig: PMU register 0x04 bit 1 and port bit 5 both clear
extern u8 v_hacd_StateRemote, v_hacd_FirstStateRemote;
extern u8 v_RemoteAtStartup, v_RemoteInBetween, v_hacd_RemoteActivated;
inline constexpr u8 HACD_REMOTE_PRESSED = 3, HACD_REMOTE_RELEASED = 4;
inline constexpr u8 HACD_REMOTE_EVENT_PRESSED = 0, HACD_REMOTE_EVENT_RELEASED = 1, HACD_REMOTE_EVENT_HELD = 2;
inline constexpr u32 HACD_ERR_REMOTE_BOUNCE = 0x4B000605, HACD_ERR_COMPARATOR_LEVEL = 0x4B000F04;
inline constexpr u8 HACD_PMU_COMPARATOR = 0x0E;
