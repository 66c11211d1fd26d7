// Radio resource management: field-test information. The getters run in the caller's task
// (field-test and factory screens, the supervisor's country check, the SIM toolkit's LOCAL
// INFORMATION), read RR's globals and change nothing.
#pragma once

#include "basictypes.h"

// Counters kept by RR's dedicated-mode handlers.
extern u8 v_rrm_ftm_TypeOfAssignment;  // 3 after a handover
extern u8 v_rrm_ftm_LastReleaseOrAbortType;
extern u8 v_rrm_ftm_LastReleaseOrAbortCause;
extern u8 v_rrm_ftm_RXQUAL;
extern u8 v_rrm_ftm_DEDI_RXLEV;
extern u16 v_rrm_ftm_EventCounter;
extern u16 v_rrm_ftm_OldBcchArfcn;
inline constexpr u8 RRM_FTM_HANDOVER = 3;

// The four-character names of RR's states ("R---" for none).
inline constexpr u8 RRM_FTM_NB_STATES = 26;
extern const char* const a_rrm_ftm_StateString[RRM_FTM_NB_STATES];

typedef struct {
  u16 BcchFreq;
  u8 RxLev;
  s8 C1;
  s8 C2;
  u8 Sync;  // 1 BSIC decoded
} rrm_FtmCellInfo_t;
static_assert(sizeof(rrm_FtmCellInfo_t) == 6);

// The camped cell's LAI (5 octets) then its cell identity (2 octets), copied in one piece.
void rrm99_02SetLaiAndCellId(u8* pp_Field);
// Values by information name (0xFFFF for a name without value); the index is not used.
u32 rrm99_00ReturnUnsignedValue(u8 vp_InformationName, u8 vp_Index);
// 5: the camped cell's C1, 6: its C2 (as shown on the field-test screen); other names 0.
s32 rrm99_01ReturnSignedValue(u8 vp_InformationName, u8 vp_Index);
// Fills up to vp_NbTbl rows with the near cells (synchronised ones first, then up to six
// without BSIC); returns the rows filled.
u8 rrm99_02FtmCellInfo(rrm_FtmCellInfo_t* pp_Tbl, u8 vp_NbTbl);
// The name of RR's current state.
const char* rrm99_03FtmStateString();
