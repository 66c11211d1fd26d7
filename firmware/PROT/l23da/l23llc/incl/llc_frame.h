// LLC frames (3GPP TS 44.064 6): the analysis of a received frame, the UI frame header, the
// UI sequence-number window, the overflow counters and the DSP frame job (frame check sequence
// and GEA ciphering). Shared by LLC management and the link entities; free of any state.
#pragma once

#include "basictypes.h"
#include "dsp.h"

// ---- Frame types (as the analysis reports them) ----------------------------------------------
// Even values 0..6: I frames carrying the named supervisory function; odd 1..7: S frames.
inline constexpr u8 LL_RRI_FRAME = 0, LL_RR_FRAME = 1, LL_ACKI_FRAME = 2, LL_ACK_FRAME = 3, LL_RNRI_FRAME = 4,
                    LL_RNR_FRAME = 5, LL_SACKI_FRAME = 6, LL_SACK_FRAME = 7, LL_UI_FRAME = 8, LL_DM_FRAME = 9,
                    LL_DISC_FRAME = 10, LL_UA_FRAME = 11, LL_SABM_FRAME = 12, LL_FRMR_FRAME = 13, LL_XID_FRAME = 14;
// Analysis errors (values past the frame types).
inline constexpr u8 LL_INVALID_FRAME = 20, LL_INVALID_CONTROL_FIELD = 21, LL_INVALID_I_FRAME_LGTH = 22,
                    LL_INVALID_SACKI_LGTH = 23, LL_INVALID_SACK_LGTH = 24, LL_INVALID_SUPERVISORY_FRAME_LGTH = 25,
                    LL_INVALID_UI_FRAME_LGTH = 26, LL_INVALID_UNUMBERED_FRAME_LGTH = 27;
inline bool ll_IsFrameType(u8 vp_Type) { return vp_Type <= LL_XID_FRAME; }

// Control octets of the U frames the handset sends (P/F is bit 5: 0x10).
inline constexpr u8 LL_CTRL_DM = 0xE1, LL_CTRL_DISC = 0xE4, LL_CTRL_UA = 0xE6, LL_CTRL_SABM = 0xE7, LL_CTRL_FRMR = 0xE8,
                    LL_CTRL_XID = 0xEB, LL_CTRL_PF = 0x10;
// Address octet: PD (bit 8), C/R (bit 7), SAPI (bits 4-1).
inline constexpr u8 LL_ADDR_PD = 0x80, LL_ADDR_CR = 0x40;
inline constexpr u8 LL_FCS_SIZE = 3, LL_UI_HEADER_SIZE = 3, LL_N202 = 4;
inline constexpr u16 LL_SEQ_MOD = 512;
inline constexpr u8 LL_UI_WINDOW = 32;
inline constexpr u8 LL_UI_RECEIVED = 0, LL_UI_NOT_RECEIVED = 1;

// Whether the SAPI is one LLC serves (1 GMM, 3/5/9/11 SNDCP, 7 SMS).
bool ll_IsValidSapi(u8 vp_Sapi);

// What the analysis found in a frame (a union in spirit: only the fields of the type are set).
typedef struct st_ll_FrameDescription {
  u8 v_CmdRsp;          // 1: the frame is a command (C/R 1 downlink)
  u8 v_PollFinal;       // U frames: P/F
  u16 v_SndSequenceNb;  // I: N(S); UI: N(U)
  u16 v_RcvSequenceNb;  // I, S: N(R)
  u8 v_Encryption;      // UI: E
  u8 v_ProtectedMode;   // UI: PM
  u8 v_AckBit;          // I, S: A
  u8 v_SACKBitmapLgth;  // I, S with SACK: bitmap octets
  u8 v_BitmapOffset;    // I, S with SACK: where the bitmap starts in the frame
  u8 v_HeaderLgth;      // address + control field octets
  u8 v_CtrlLgth;        // control field octets (for an FRMR answer)
} t_ll_FrameDescription;

// Analyses the downlink frame `pp_Frame` of `vp_Length` octets (address first, FCS last) against
// the entity's N201-I and N201-U: a frame type of LL_*_FRAME, or an LL_INVALID_* error.
u8 llm01_14AnalyseDownlinkFrameType(const u8* pp_Frame, u16 vp_Length, u16 vp_N201I, u16 vp_N201U,
                                    t_ll_FrameDescription* pp_Desc);
// The FRMR reason octet for an analysis error (4 control field, 2 I frame too long, 5 wrong
// length of an S or U frame; + 8 in ABM); 0 when the error is released without an answer.
u8 ll_FrmrReason(u8 vp_Error, bool vp_Abm);

// The FRMR information field (10 octets, 44.064 6.4.1.7) for the rejected frame of vp_Length
// octets: its control field (up to 6 octets, never past the frame), V(S), V(R), the inverse of
// its C/R bit and the reason octet.
void llc_FrmrInfo(u8* pp_Out, const u8* pp_Frame, u16 vp_Length, u8 vp_CtrlLgth, u16 vp_VS, u16 vp_VR, u8 vp_Reason);

// ---- UI frames ---------------------------------------------------------------------------------
// Writes the 3-octet header of a UI command (C/R 0) with N(U), E and PM.
void ll_WriteUIHeader(u8* pp_At, u8 vp_Sapi, u16 vp_NU, bool vp_E, bool vp_PM);
// Octets the FCS covers in a UI frame of `vp_InfoLgth` information octets.
u16 ll_UIFcsCoverage(u16 vp_InfoLgth, bool vp_PM);

// The 32-frame receive window below V(UR) (44.064 8.8.2).
typedef struct st_ll_UIRcvState {
  u16 v_VUR;
  u32 v_OC_Dn;
  u8 a_RcvUIBuffer[LL_UI_WINDOW];  // entry k: N(U) = V(UR) - 1 - k
} t_ll_UIRcvState;
void ll_InitUIRcv(t_ll_UIRcvState* pp_S);
// True when N(U) is not among the 32 values below V(UR).
bool llm02_09NUInSequence(u16 vp_NU, u16 vp_VUR);
// Takes a frame of N(U) into the window: true to deliver it, false for a duplicate.
bool ll_TakeUI(t_ll_UIRcvState* pp_S, u16 vp_NU);
// The downlink overflow counter for deciphering the frame of N(U); `pp_Store` gets the value
// to keep once the frame passes its FCS check.
u32 llm02_17UpdateOC_UI_Dn(u16 vp_NU, u16 vp_VUR, u32 vp_OC, u32* pp_Store);

// ---- Frame job -----------------------------------------------------------------------------------
inline constexpr u8 LL_DIR_UP = 0, LL_DIR_DOWN = 1;
// Frame-type classes of the job builder: the top bits of the control field.
inline constexpr u8 LL_JOB_I = 0, LL_JOB_S = 128, LL_JOB_UI = 192, LL_JOB_U = 224;
// The job class of a control field's first octet.
u8 ll_JobClass(u8 vp_Ctrl1);
// Ciphering input: I frames (IOV-I + LFN + OC), UI frames ((IOV-UI xor SX) + LFN + OC) with
// SX = 2^27 x SAPI + 2^31 (44.064 A.2).
u32 ll_CipherInputI(u32 vp_IovI, u16 vp_Lfn, u32 vp_OC);
u32 ll_CipherInputUI(u32 vp_IovUI, u8 vp_Sapi, u16 vp_Lfn, u32 vp_OC);
// Fills the frame job: the frame at pp_Frame (vp_FrameBytes octets with the FCS), the FCS over
// vp_FcsBytes; ciphering only when vp_Cipher and the class is I or UI, from vp_CipherOffset
// with the I or UI input and the key `pp_Kc` (8 octets).
void llm02_14FillDSPTreatmentParam(t_dsp_LLCParam* pp_Job, u8* pp_Frame, u8 vp_Sapi, u16 vp_FcsBytes, u8 vp_Direction,
                                   u16 vp_FrameBytes, bool vp_Cipher, u8 vp_FrameClass, u32 vp_Iov, const u8* pp_Kc,
                                   u16 vp_CipherOffset, u16 vp_SeqNb, u32 vp_OC);
// Runs the job (the calling task waits for the DSP); then for a downlink job whether the frame's
// FCS was right (the DSP leaves 0 in the frame's last octet).
void ll_RunFrameJob(t_dsp_LLCParam* pp_Job);
bool llm02_16CheckFCS(const u8* pp_Frame, u16 vp_FrameBytes);
