// GMM air messages (3GPP TS 24.008 9.4, protocol discriminator 8): builders of
// the uplink messages, the decoder of the downlink ones, and the conversion of
// the GPRS timer values into kernel ticks (two TDMA frames a tick).
#pragma once

#include "basictypes.h"
#include "l23gmm.h"

// ---- Message types (24.008 10.4) -------------------------------------------------------
inline constexpr u8 GMM_PD = 0x08, GMM_TEST_PD = 0x0F;  // SM_PD: l23gmm.h
inline constexpr u8 GMM_ATTACH_REQUEST = 0x01, GMM_ATTACH_ACCEPT = 0x02, GMM_ATTACH_COMPLETE = 0x03,
                    GMM_ATTACH_REJECT = 0x04, GMM_DETACH_REQUEST = 0x05, GMM_DETACH_ACCEPT = 0x06,
                    GMM_RAU_REQUEST = 0x08, GMM_RAU_ACCEPT = 0x09, GMM_RAU_COMPLETE = 0x0A, GMM_RAU_REJECT = 0x0B,
                    GMM_PTMSI_REALLOC_COMMAND = 0x10, GMM_PTMSI_REALLOC_COMPLETE = 0x11, GMM_AUTH_CIPH_REQUEST = 0x12,
                    GMM_AUTH_CIPH_RESPONSE = 0x13, GMM_AUTH_CIPH_REJECT = 0x14, GMM_IDENTITY_REQUEST = 0x15,
                    GMM_IDENTITY_RESPONSE = 0x16, GMM_STATUS = 0x20, GMM_INFORMATION = 0x21;

// ---- Uplink frame buffer ---------------------------------------------------------------
// The layout LLC management expects: u32 at 0 = 0, octet 8 = offset of the layer-3
// message (15), octets 9-11 the reference LLC hands back with its transmission
// confirmation (0, protocol discriminator, message type); the message from 15 on.
inline constexpr u8 GMM_L3_OFFSET = 15;
// Frame sizes taken from the pools for each uplink message.
inline constexpr u16 GMM_FRAME_ATTACH_REQUEST = 60, GMM_FRAME_RAU_REQUEST = 69, GMM_FRAME_RAU_COMPLETE = 39,
                     GMM_FRAME_AUTH_CIPH_RESPONSE = 37, GMM_FRAME_IDENTITY_RESPONSE = 30, GMM_FRAME_DETACH_REQUEST = 21,
                     GMM_FRAME_STATUS = 21, GMM_FRAME_SHORT = 20;
// Prepares the header of a frame for a message with this discriminator and type.
void gmm34_20PrepareFrame(u8* pp_Frame, u8 vp_Pd, u8 vp_MsgType);

// ---- Builders: each writes the layer-3 message at pp_Out and returns its length ---------
typedef struct {
  const u8* p_MsNetCap;  // MS network capability value (24.008 10.5.5.12)
  u8 v_MsNetCapLen;
  u8 v_Cksn;             // GPRS CKSN, 7 = no key
  u8 v_AttachType;       // air value: 1 GPRS, 2 GPRS while IMSI attached, 3 combined
  const u8* p_Drx;       // DRX parameter, 2 octets
  const u8* p_Identity;  // P-TMSI or IMSI in mobile-identity form
  u8 v_IdentityLen;
  const u8* p_OldRai;  // 6 octets: MCC/MNC 3, LAC 2, RAC 1
  const u8* p_MsRaCap;
  u8 v_MsRaCapLen;
  const u8* p_PtmsiSignature;  // 3 octets, null = absent
  u8 v_ReadyTimerPresent;
  u8 v_ReadyTimer;        // GPRS-timer octet
  u8 v_TmsiStatusNoTmsi;  // 1: TMSI status "no valid TMSI" included
} t_gmm_AttachReqIe;
u16 gmm34_21BuildAttachReq(u8* pp_Out, const t_gmm_AttachReqIe* pp_Ie);

typedef struct {
  u8 v_Cksn;
  u8 v_UpdateType;  // 0 RA, 1 combined RA/LA, 2 combined with IMSI attach, 3 periodic
  const u8* p_OldRai;
  const u8* p_MsRaCap;
  u8 v_MsRaCapLen;
  const u8* p_PtmsiSignature;  // null = absent
  u8 v_ReadyTimerPresent;
  u8 v_ReadyTimer;
  const u8* p_Drx;  // 2 octets, null = absent
  u8 v_TmsiStatusNoTmsi;
} t_gmm_RauReqIe;
u16 gmm34_22BuildRauReq(u8* pp_Out, const t_gmm_RauReqIe* pp_Ie);

// DETACH REQUEST (MS to network): the detach type octet (bits 3-1 type, bit 4 power off).
u16 gmm34_23BuildDetachReq(u8* pp_Out, u8 vp_DetachTypeOctet);
// Two-octet messages: ATTACH COMPLETE, DETACH ACCEPT, P-TMSI REALLOCATION COMPLETE.
u16 gmm34_24BuildShort(u8* pp_Out, u8 vp_MsgType);
// ROUTING AREA UPDATE COMPLETE; the list (length octet, then up to 17 octets) is
// included when its length octet is not 0.
u16 gmm34_25BuildRauCmpl(u8* pp_Out, const u8* pp_NpduList);
u16 gmm34_26BuildStatus(u8* pp_Out, u8 vp_Cause);
// AUTHENTICATION AND CIPHERING RESPONSE: SRES (4 octets) and IMEISV (mobile
// identity) when given.
u16 gmm34_27BuildAuthCiphResp(u8* pp_Out, u8 vp_AcRef, const u8* pp_Sres, const u8* pp_Imeisv, u8 vp_ImeisvLen);
u16 gmm34_28BuildIdentityResp(u8* pp_Out, const u8* pp_Identity, u8 vp_IdentityLen);

// ---- Decoder -----------------------------------------------------------------------------
inline constexpr u8 GMM_DEC_OK = 0, GMM_DEC_SM = 1, GMM_DEC_TOO_SHORT = 2, GMM_DEC_OTHER_PD = 3, GMM_DEC_UNHANDLED = 4,
                    GMM_DEC_INVALID = 5, GMM_DEC_TEST = 6;

typedef struct {
  u8 v_MsgType;  // 255: a type that is not handled
  u8 v_AttachResult;
  u8 v_ForceToStandby;
  u8 v_PeriodicRaTimer;
  u8 v_RadioPrioritySms;
  u8 a_Rai[6];
  u8 v_PtmsiSignaturePresent;
  u8 a_PtmsiSignature[3];
  u8 v_ReadyTimerPresent;
  u8 v_ReadyTimer;
  u8 v_PtmsiPresent;
  u8 v_PtmsiLen;
  u8 a_Ptmsi[5];
  u8 v_MsIdentityPresent;
  u8 v_MsIdentityLen;
  u8 a_MsIdentity[5];
  u8 v_CausePresent;
  u8 v_Cause;
  u8 v_DetachType;  // 1 re-attach not required, 2 IMSI detach, 3 re-attach required
  u8 v_CipherAlgo;  // air value: 0 none, 3 GEA/3
  u8 v_ImeisvReq;
  u8 v_AcRefNumber;
  u8 v_RandPresent;
  u8 a_Rand[16];
  u8 v_CksnPresent;
  u8 v_Cksn;
  u8 v_IdentityType;
  u8 v_UpdateResult;
  u8 v_NpduListPresent;
  u8 a_NpduNumberList[18];  // length octet and up to 17 octets
} t_gmm_Decoded;

// Decodes the layer-3 message (pp_Msg, vp_Length octets); returns GMM_DEC_*.
u8 gmm34_99DecodeLlmUnitDataInd(const u8* pp_Msg, u16 vp_Length, t_gmm_Decoded* pp_Out);

// ---- Timers --------------------------------------------------------------------------------
// GPRS timer octet (24.008 10.5.7.3) in ticks; 0 = no timer.
u32 gmm41_02CalcTimerInTick(u8 vp_TimerOctet);
// T3302 in ticks from its value in decihours; 0 means the 24.008 default of 12 minutes.
u32 gmm41_07T3302InTick(u8 vp_Decihours);
// The extinction timer in ticks from milliseconds.
u32 gmm41_08ExtinctionInTick(u32 vp_Milliseconds);
