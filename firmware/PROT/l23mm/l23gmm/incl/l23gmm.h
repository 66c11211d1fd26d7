// GPRS mobility management: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_gmm_Null[];  // initial state
void gmm44_08InitGmmBirth();                      // creates the process instance

// Frame tracing, called by LLC management in its own task for the frames it
// carries for GMM: the octets of trace the primitive must carry for a frame of
// that layer-3 length (0 while tracing is off), and the copy of the frame into
// the primitive's trace area (LLM_UNITDATA_REQ or LLM_UNITDATA_IND).
u16 gmm44_04GetTraceLength(u16 vp_OperationType, u16 vp_Length);
void gmm44_05Trace(u16 vp_OperationType, t_MsgHeader* pp_Primitive, u16 vp_Length);

#include "basictypes.h"

// Protocol discriminator of session management (24.008 10.2), whose frames GMM carries.
inline constexpr u8 SM_PD = 0x0A;

// ---- MMGM_*: MM and GMM (operation types carry GMM's process number, 0x11) ---------------
inline constexpr u16 MMGM_ATTACH_REQ = 0x1130, MMGM_CELL_IND = 0x113B, MMGM_COMBINED_PROC_IND = 0x1143,
                     MMGM_DETACH_REQ = 0x1148, MMGM_DETACH_CNF = 0x1149, MMGM_DETACH_IND = 0x114B,
                     MMGM_LAU_REQ = 0x1150, MMGM_LAU_CNF = 0x1151, MMGM_LAU_IND = 0x1153, MMGM_LAU_REJ = 0x1155,
                     MMGM_NO_CELL_IND = 0x115B, MMGM_SUSPEND_REQ = 0x1160, MMGM_RESUME_REQ = 0x1168,
                     MMGM_T3312_WHILE_NO_CELL_IND = 0x1173, MMGM_FORCE_TO_UPDATE_IND = 0x117B;

// Bodies (octet records; multi-octet numbers high octet first in memory).
typedef struct {
  u8 v_AttachType;  // 0 GPRS only, 1 GPRS with IMSI attached, 2 combined, 3 combined with a change of type
  u8 v_T3314;       // READY timer value to request (GPRS-timer octet), 255 none
} t_mmgm_AttachReq;
typedef struct {
  u8 s_Rai[6];           // LAI (5 octets) and RAC
  u8 v_CellIdentity[2];  // high octet first
  u8 v_T3212;            // periodic location-update period (decihours), GMM's T3302
  u8 v_NewCampedCell;
  u8 v_Nmo;  // 0 mode I, 1 mode II, 2 mode III
  u8 v_SplitPgCycle;
} t_mmgm_CellInd;
typedef struct {
  u8 v_MsDetachType;  // 1 GPRS, 2 IMSI, 3 combined, 4 switch-off, 5 local with a cause, 6 end of combined
  u8 v_CauseSelect;
  u8 v_Cause;
} t_mmgm_DetachReq;
typedef struct {
  u8 v_Resumption;   // 1 resumed, 0 not
  u8 v_ProcPending;  // 0 none, 1 SIM invalid during the connection, 2 and 3 IMSI detach done during it
} t_mmgm_ResumeReq;
typedef struct {
  u8 v_MsDetachType;  // the type being confirmed
} t_mmgm_DetachCnf;
typedef struct {
  u8 v_NetDetachType;  // 1 re-attach not required, 2 IMSI detach, 3 re-attach required
  u8 v_CauseSelect;    // 1 internal, 2 network
  u8 v_Cause;
} t_mmgm_DetachInd;
// MMGM_LAU_CNF and MMGM_LAU_IND: the registered location area and the identity
// the network gave (length octet, 0 none, then the identity in mobile-identity form).
typedef struct {
  u8 s_Lai[5];  // MCC 2 octets, MNC 1, LAC 2 (high octet first)
  u8 a_MobileIdentity[6];
} t_mmgm_LauCnf;
typedef t_mmgm_LauCnf t_mmgm_LauInd;
typedef struct {
  u8 v_CauseSelect;  // 0 none, 1 internal, 2 network
  u8 v_Cause;
} t_mmgm_LauRej;
typedef struct {
  u8 v_AttemptCounter;  // GMM's attach or routing-area-update attempt counter
} t_mmgm_CombinedProcInd;

// ---- MMSM_*: SM (process 26) and GMM ---------------------------------------------------
inline constexpr u16 MMSM_EST_REQ = 0x1110, MMSM_EST_CNF = 0x1111, MMSM_EST_REJ = 0x1115, MMSM_SEQ_IND = 0x111B,
                     MMSM_SEQ_RSP = 0x111C, MMSM_REL_IND = 0x1123, MMSM_REL_RSP = 0x1124, MMSM_UNITDATA_REQ = 0x1128,
                     MMSM_UNITDATA_IND = 0x112B;
typedef struct {
  u8 v_SmCause;
} t_mmsm_EstRej, t_mmsm_RelInd;
// An SM message to send: the frame buffer laid out as for GMM's own messages
// (layer-3 message from octet 15 on).
typedef struct {
  u8* p_SmPduPtr;
  u16 v_SmPduLength;
  u8 v_FrameTrace;
} t_mmsm_UnitDataReq;
// A received SM message: the LLC frame is given away to SM; v_FrameTrace is the
// first octet of the trace copy (the primitive is 16 octets plus its length).
typedef struct {
  u8* p_SmPduPtr;
  u16 v_SmPduLength;
  u8 v_SmPduOffset;
  u8 v_FrameTrace;
} t_mmsm_UnitDataInd;
// Receive N-PDU number list: length octet (1 to 17 in MMSM_SEQ_IND) and the list.
typedef struct {
  u8 a_NpduNumberList[18];
} t_mmsm_SeqInd, t_mmsm_SeqRsp;

// ---- GMGM_*: requests GMM parks for itself while an attach or update runs --------------
inline constexpr u16 GMGM_MM_LAU_PENDING_REQ = 0x1180, GMGM_SM_EST_PENDING_REQ = 0x1188;

// ---- GMM timers (operation types of interface 17, kind 6) ------------------------------
inline constexpr u16 GMM_T3302 = 0x1196, GMM_T3310 = 0x119E, GMM_T3311 = 0x11A6, GMM_T3312 = 0x11AE, GMM_T3314 = 0x11B6,
                     GMM_T3321 = 0x11BE, GMM_T3330 = 0x11C6, GMM_TEXTINCTION = 0x11CE;

// ---- GMM's primitives with the CM router ------------------------------------------------
// GMM's GPRS-side primitives to the router (its operation types).
inline constexpr u16 CMR_MMCM_RADIO_PRIORITY_IND = 0x1103, CMR_MMCM_REG_STATE_CNF = 0x1109,
                     CMR_MMCM_REG_STATE_IND = 0x110B;
// The router's request to GMM for a short message over GPRS, and GMM's records.
inline constexpr u16 CMR_MMCM_REG_STATE_REQ = 0x1108;
typedef struct st_mmcm_RegStateReq {
  u8 v_TiPd;
} t_mmcm_RegStateReq;
typedef struct st_mmcm_RegStateCnf {
  u8 v_TiPd;               // the request's (0xF9 in the indication)
  u8 v_RegistrationState;  // GPRS update status: 0 GU1, 1 GU2, 2 GU3
  u8 v_AttachedFlag;       // 0 not attached, 1 attached, 2 attached without service
} t_mmcm_RegStateCnf, t_mmcm_RegStateInd;
typedef struct st_mmcm_RadioPriorityInd {
  u8 v_TiPd;  // 0xF9
  u8 v_RadioPriority;
} t_mmcm_RadioPriorityInd;
