// GMM's read-only views for testers: the field-test getters of the test display,
// the application trace record (a snapshot of GMM's data), the history of the
// last 20 messages exchanged with the network (numbered in one sequence with
// MM's) and the sending of uplink frames with their frame-trace copy.
#pragma once

#include "basictypes.h"

// ---- Application trace record (process 17, code 129) --------------------------------------
inline constexpr u8 GMM_TRA_NB_VARS = 72;
typedef struct st_tra_gmm_appli {
  u8 v_State;                        // gmm03_18GetGMMCurrentStateByInt
  u8 a_Vars[GMM_TRA_NB_VARS];        // one octet per variable (low octet of wider ones)
  u8 a_CiphKeyGprs[8];               // always zero: the key never leaves the handset
  u8 a_CiphKeyGprsUnsignificant[8];  // the missing-key pattern
  u8 a_ForbiddenPlmnList[32];        // 8 entries: presence flag and PLMN
  u8 a_SresGprs[4];
} t_tra_gmm_appli;
static_assert(sizeof(t_tra_gmm_appli) == 125, "the record is 125 octets");
inline constexpr u8 GMM_TRA_APPLI_CODE = 129;

extern t_tra_gmm_appli v_mma_t_tra_gmm_appli;
void gmm03_17Get_GMM_APPLI_DATA();
// Fills the record and hands it to the trace service (sent when application
// traces are on for process 17). Called first by the handlers that show GMM's
// data as they were before the event.
void gmm03_19SendGmmAppliModeMsg();

// ---- Message history -----------------------------------------------------------------------
inline constexpr u8 GMM_HISTORY_ENTRIES = 20, GMM_HISTORY_ENTRY_LEN = 100;
extern u8 a_mma_gmm_msg_octet[GMM_HISTORY_ENTRIES][GMM_HISTORY_ENTRY_LEN];
extern u8 v_mma_gmm_msg_index;
// Records one message (from its protocol discriminator on; at most 99 octets kept).
void gmm03_16MmMessageDump(u8 vp_Length, const u8* pp_Msg);

// ---- Field-test getters (the test display's task; no lock) ---------------------------------
u32 gmm99_01GetGMMInfo(u8 vp_Code);
const char* gmm99_02GetGMMState();
const char* gmm99_03GetGMMFunctionalState();
char gmm99_04GetGMMDetachInitiator();
u8 gmm99_GetGMMAuthInfo(u8 vp_Code);
// Authentication material: given only in a test-tool start, null otherwise.
const u8* gmm99_GetGMMRAND();
const u8* gmm99_GetGMMSRES();

// ---- Uplink frames ------------------------------------------------------------------------
// Sends the frame (layer-3 message of vp_Length octets from octet 15) to LLC
// management as LLM_UNITDATA_REQ on SAPI 1, ciphered when asked and a key and
// an algorithm are in force; traces and records it. The frame is LLC's then.
void gmm34_14SendLlmUnitDataReq(u8* pp_Frame, u16 vp_Length, u8 vp_CipherAsked);
// The primitive's size while frame tracing is off (header and fixed fields).
u16 gmm34_18UnitDataReqFixedLength();
