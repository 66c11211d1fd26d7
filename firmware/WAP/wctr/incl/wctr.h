// Browser controller: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_wcr_Terminated[];  // initial state

// Messages of the controller to the user-interface process: its initialisation
// done, and the browser's alert (the push alert page opens; the look re-reads
// the folder for it).
inline constexpr t_OperationType MAPI_WCTR_INIT_HSER_CNF = 0x7901;
inline constexpr t_OperationType MAPI_WCTR_ALERT_ASER_IND = 0x3843;
void wcr3_4FctCreateAndInitWCTR();  // creates the process instance
bool wcr3_CheckDownloadState(u8 vp_Arg);
// The browser interface state (low four bits 2: the browser is activated).
u16 wpi_GetState();
// 1 while the browser plays a page's melody / a melody's pre-listening.
extern u8 gv_IsNowPlayingMelody, gv_IsNowPlayingPreMelody;

// ---- WAP push settings -------------------------------------------------------------------------
// A setting's value in the parameter store's image: WAP_PUSH_MESSAGE (profile 0) gives the push
// acceptance mode in its first octet. The acceptance the SMS supervisor applies is kept there
// (v_spm_WapPushMode, a_spm_WapPushCentre, spvmsgi.h: SPM_WAP_PUSH_* has these values), for the
// browser to write once it is built.
inline constexpr u8 WAP_PUSH_MESSAGE = 51;
inline constexpr u8 WAP_PUSH_MESSAGE_ALL = 0, WAP_PUSH_MESSAGE_NEVER = 1, WAP_PUSH_MESSAGE_OPTIONAL = 2;
const u8* wap1_0ReadEeprom(u8 vp_Setting, u8 vp_Profile);
// The service-centre number (text) whose pushes are accepted in the optional mode.
const char* wap_34GetOptionalServiceCenterNumber();
