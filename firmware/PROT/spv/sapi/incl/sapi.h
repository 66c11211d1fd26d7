// SIM access process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

// ---- SIM access process (process 20, task 8) ------------------------------------------------
// The only process that talks to the SIM card: it serves the MOBI_SAP_* family
// of accessi.h (files by their index in the file table of upvsap.h, codes, the
// GSM algorithm, the toolkit's transport) with GSM 11.11 / 11.14 commands
// through the SIM card handler (TDA_* of hsmc.h), one request at a time; the
// others wait in a private queue. It activates the card (second supply voltage
// first), walks the directory tree to each request's file, puts the card to
// sleep when idle, checks its presence and polls it for proactive commands.
extern const t_OperationDescriptor s_sap_CardOff[];  // initial state
void sap0_0Initialisation();                         // creates the process instance
extern const t_OperationDescriptor s_sap_Init[];     // activation: reset, MF, DF GSM
extern const t_OperationDescriptor s_sap_Ready[];    // no command at the card
extern const t_OperationDescriptor s_sap_Select1[];  // a SELECT on the way to the target
extern const t_OperationDescriptor s_sap_Select2[];  // the target's GET RESPONSE
extern const t_OperationDescriptor s_sap_Wait[];     // the main command
extern const t_OperationDescriptor s_sap_Seek[];     // the SEEK of a file-information request
extern const t_OperationDescriptor s_sap_Sleep[];    // waiting for the card handler's sleep confirmation
extern const t_OperationDescriptor s_sap_EvtDefault[];

// Timers (the process's identity in the high half).
inline constexpr t_OperationType SAP_TIMER_GUARD = 0x141C, SAP_TIMER_PRESENCE = 0x141D, SAP_TIMER_SLEEP = 0x141E;
inline constexpr u32 SAP_GUARD_TICKS = 6481, SAP_PRESENCE_TICKS = 3142, SAP_SLEEP_TICKS = 2;

// v_sap_Flags, named bits.
inline constexpr u32 SAP_F_CLOCK_STOP = 1u << 31, SAP_F_FILE_ENQUIRE = 1u << 30, SAP_F_SEEK_SIM = 1u << 28,
                     SAP_F_SIM_CARD_OK = 1u << 27, SAP_F_COMMUNICATION_SET = 1u << 25,
                     SAP_F_PRES_DETECT_STATUS = 1u << 24, SAP_F_SIM_FIRST_VOLTAGE = 1u << 23,
                     SAP_F_SIM_VOLTAGE_CHANGE_NEEDED = 1u << 22, SAP_F_READING_PHASE = 1u << 21,
                     SAP_F_SIM_CARD_IN_SLEEP_MODE = 1u << 20, SAP_F_ACTIVATE_CARD = 1u << 19, SAP_F_DIR_DCS = 1u << 14,
                     SAP_F_POLLING_STK = 1u << 13, SAP_F_LET_RUNNING_TIMER = 1u << 11,
                     SAP_F_SMART_CARD_AVAILABLE = 1u << 8;
extern u32 v_sap_Flags;
extern u8 v_sap_DirectoryIndexId;  // current DF (70: none)
extern u8 v_sap_FileIndexId;       // current EF (70: none)
extern u8 v_sap_ClockStatus;       // 2 clock stop allowed, 10 not allowed, 18 allowed at high level
extern u8 v_sap_Phase;             // the card's phase octet (255 unknown)
extern u8 v_sap_DisconnectCause;   // the driver's error type that ended the session
extern u8 v_sap_SIMVoltage;        // the card handler's voltage value of the last reset
extern u8 v_sap_ToolkitSW1, v_sap_ToolkitSW2;

// A terminal profile download is in progress; the enhanced-speed problem. Both in the protected
// RAM: an error restart during the download keeps them (the next download sends 6 octets).
extern u8 v_sap_TerminalProfileInProgress, v_sap_EnhcdSpeedPb;
// CHV1 is enabled on the card (DF GSM's characteristics).
extern u8 v_sap_Chv1Enabled;

// The directory path of a file index from the MF, top down, the target last
// (its length, 0 when the index names no file).
u8 sap1_01PathFromMf(u8 vp_Index, u8* pp_Path, u8 vp_Max);
// What the card's status words say of a command (GSM 11.11 9.4, GSM 11.14): SAP_SW_OK for
// 90 00 and 92 0x (done after retries), SAP_SW_PROACTIVE for 91 xx (done, a command to
// fetch), SAP_SW_MORE for 9F xx (response data of xx octets), SAP_SW_MORE_ERROR for 9E xx
// (an error with response data, an envelope's), SAP_SW_FAILED for anything else.
enum t_sap_SwKind : u8 { SAP_SW_OK, SAP_SW_PROACTIVE, SAP_SW_MORE, SAP_SW_MORE_ERROR, SAP_SW_FAILED };
t_sap_SwKind sap1_02StatusWords(u8 vp_Sw1, u8 vp_Sw2);
