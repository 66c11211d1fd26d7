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
// 1 while the browser plays a page's melody / a melody's pre-listening.
extern u8 gv_IsNowPlayingMelody, gv_IsNowPlayingPreMelody;
