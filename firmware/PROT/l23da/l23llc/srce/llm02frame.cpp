// LLC frames (3GPP TS 44.064 6): analysis of received frames, UI headers and windows, and the
// DSP frame job that computes or checks the 24-bit FCS (44.064 5.5a) and runs GEA in place.
#include "llc_frame.h"

#include <cstring>

#include "hw.h"
#include "rtkgener.h"

// Accepts the six SAPIs for mobility management, SMS and the four user data links; the tunnelling
// SAPIs 2 and 8 and the rest of the 4-bit range are refused.
bool ll_IsValidSapi(u8 vp_Sapi) {
  return vp_Sapi == 1 || vp_Sapi == 3 || vp_Sapi == 5 || vp_Sapi == 7 || vp_Sapi == 9 || vp_Sapi == 11;
}

// ---- Analysis ------------------------------------------------------------------------------------
namespace {

u8 AnalyseI(const u8* f, u16 n, u16 vp_N201I, t_ll_FrameDescription& d) {
  if (n < 7) return LL_INVALID_FRAME;  // address, three control octets and the FCS at least
  d.v_AckBit = (f[1] & 0x40) != 0 ? 1 : 0;
  // The 9-bit N(S) straddles two octets: 0x01 then 0x20 gives 16 + 2 = 18.
  d.v_SndSequenceNb = static_cast<u16>(((f[1] & 0x1F) << 4) | (f[2] >> 4));
  d.v_RcvSequenceNb = static_cast<u16>(((f[2] & 0x07) << 6) | (f[3] >> 2));
  const u8 type = static_cast<u8>((f[3] & 3) * 2);
  // Set before the length checks because llc_AnswerMalformed quotes this many control octets when
  // it rejects the frame.
  d.v_CtrlLgth = 3;
  if (type == LL_SACKI_FRAME) {
    if (n < 9) return LL_INVALID_SACKI_LGTH;
    const u8 k = f[4] & 0x1F;
    // K counts the bitmap octets less one. With K = 2 the frame needs 1 address, 3 control, 1 K, 3
    // bitmap and 3 FCS octets, so 11, which is K + 9.
    if (k + 9 > n) return LL_INVALID_SACKI_LGTH;
    d.v_SACKBitmapLgth = static_cast<u8>(k + 1);
    d.v_BitmapOffset = 5;
    d.v_CtrlLgth = static_cast<u8>(3 + 1 + k + 1);
    // Address, control field with K and bitmap, information of at most N201-I, FCS.
    if (n > vp_N201I + k + 9) return LL_INVALID_I_FRAME_LGTH;
  } else if (n > vp_N201I + 7) {
    return LL_INVALID_I_FRAME_LGTH;
  }
  d.v_HeaderLgth = static_cast<u8>(1 + d.v_CtrlLgth);
  return type;
}

u8 AnalyseS(const u8* f, u16 n, t_ll_FrameDescription& d) {
  d.v_AckBit = (f[1] & 0x20) != 0 ? 1 : 0;
  d.v_RcvSequenceNb = static_cast<u16>(((f[1] & 0x07) << 6) | (f[2] >> 2));
  const u8 type = static_cast<u8>((f[2] & 3) * 2 + 1);
  d.v_CtrlLgth = 2;
  d.v_HeaderLgth = 3;
  // RR, ACK and RNR carry no information, so address, two control octets and FCS must make exactly
  // 6.
  if (type != LL_SACK_FRAME) return n == 6 ? type : LL_INVALID_SUPERVISORY_FRAME_LGTH;
  if (n < 7) return LL_INVALID_SACK_LGTH;
  if (n >= 39) return LL_INVALID_SUPERVISORY_FRAME_LGTH;
  // SACK has no K octet; its bitmap fills what is left before the FCS. The checks above keep n
  // within 7 to 38, so the bitmap is 1 to 32 octets.
  d.v_SACKBitmapLgth = static_cast<u8>(n - 6);
  d.v_BitmapOffset = 3;
  d.v_CtrlLgth = static_cast<u8>(2 + d.v_SACKBitmapLgth);
  d.v_HeaderLgth = static_cast<u8>(1 + d.v_CtrlLgth);
  return type;
}

// Reached when the top three control bits are all set. The low four bits choose the command or
// response, and P/F is masked out so that it cannot affect the choice.
u8 AnalyseU(const u8* f, u16 n, u16 vp_N201U, t_ll_FrameDescription& d) {
  d.v_PollFinal = (f[1] & LL_CTRL_PF) != 0 ? 1 : 0;
  d.v_CtrlLgth = 1;
  d.v_HeaderLgth = 2;
  switch (f[1] & 0x0F) {
    case 0x1:
      return n == 5 ? LL_DM_FRAME : LL_INVALID_UNUMBERED_FRAME_LGTH;
    case 0x4:
      return n == 5 ? LL_DISC_FRAME : LL_INVALID_UNUMBERED_FRAME_LGTH;
    case 0x6:
      return n <= vp_N201U + 5 ? LL_UA_FRAME : LL_INVALID_UNUMBERED_FRAME_LGTH;
    case 0x7:
      return n <= vp_N201U + 5 ? LL_SABM_FRAME : LL_INVALID_UNUMBERED_FRAME_LGTH;
    case 0xB:
      return n <= vp_N201U + 5 ? LL_XID_FRAME : LL_INVALID_UNUMBERED_FRAME_LGTH;
    case 0x8:
      // Two header octets, the 10 octets that llc_FrmrInfo builds and the FCS make 15.
      return n <= 15 ? LL_FRMR_FRAME : LL_INVALID_UNUMBERED_FRAME_LGTH;
    default:
      return LL_INVALID_CONTROL_FIELD;
  }
}

}  // namespace

// Dispatches on the leading bits of the first control octet: 0 is I, 10 is S, 110 is UI, 111 is U.
// It checks format and length only; the FCS is verified later by the frame job.
u8 llm01_14AnalyseDownlinkFrameType(const u8* pp_Frame, u16 vp_Length, u16 vp_N201I, u16 vp_N201U,
                                    t_ll_FrameDescription* pp_Desc) {
  t_ll_FrameDescription& d = *pp_Desc;
  // Cleared before any return, so a refused frame leaves zeros rather than stale values in the
  // fields not reached.
  std::memset(&d, 0, sizeof d);
  if (pp_Frame == nullptr || vp_Length < 5) return LL_INVALID_FRAME;
  const u8* f = pp_Frame;
  d.v_CmdRsp = (f[0] & LL_ADDR_CR) != 0 ? 1 : 0;
  if ((f[1] & 0x80) == 0) return AnalyseI(f, vp_Length, vp_N201I, d);
  if ((f[1] & 0xC0) == 0x80) return AnalyseS(f, vp_Length, d);
  if ((f[1] & 0xE0) == 0xC0) {
    d.v_CtrlLgth = 2;
    d.v_HeaderLgth = LL_UI_HEADER_SIZE;
    if (vp_Length < LL_UI_HEADER_SIZE + LL_FCS_SIZE) return LL_INVALID_FRAME;
    if (vp_Length > vp_N201U + 6) return LL_INVALID_UI_FRAME_LGTH;
    d.v_SndSequenceNb = static_cast<u16>(((f[1] & 0x07) << 6) | (f[2] >> 2));
    d.v_Encryption = (f[2] & 0x02) != 0 ? 1 : 0;
    d.v_ProtectedMode = (f[2] & 0x01) != 0 ? 1 : 0;
    return LL_UI_FRAME;
  }
  return AnalyseU(f, vp_Length, vp_N201U, d);
}

// Returns 0 for errors that FRMR does not answer, such as a bad UI or SACK length. In ABM 8 is
// added, so an unknown control field gives 4 outside ABM and 12 within it.
u8 ll_FrmrReason(u8 vp_Error, bool vp_Abm) {
  u8 r = 0;
  if (vp_Error == LL_INVALID_CONTROL_FIELD) r = 4;
  if (vp_Error == LL_INVALID_I_FRAME_LGTH) r = 2;
  if (vp_Error == LL_INVALID_SUPERVISORY_FRAME_LGTH || vp_Error == LL_INVALID_UNUMBERED_FRAME_LGTH) r = 5;
  if (r != 0 && vp_Abm) r = static_cast<u8>(r + 8);
  return r;
}

// ---- UI frames -----------------------------------------------------------------------------------
void ll_WriteUIHeader(u8* pp_At, u8 vp_Sapi, u16 vp_NU, bool vp_E, bool vp_PM) {
  pp_At[0] = static_cast<u8>(vp_Sapi & 0x0F);
  pp_At[1] = static_cast<u8>(0xC0 | ((vp_NU >> 6) & 0x07));
  pp_At[2] = static_cast<u8>(((vp_NU & 0x3F) << 2) | (vp_E ? 2 : 0) | (vp_PM ? 1 : 0));
}

// In unprotected mode the FCS covers the header and at most N202 information octets, so errors
// further on do not cost the frame. The FCS octets themselves are not counted.
u16 ll_UIFcsCoverage(u16 vp_InfoLgth, bool vp_PM) {
  return static_cast<u16>(LL_UI_HEADER_SIZE + (vp_PM || vp_InfoLgth < LL_N202 ? vp_InfoLgth : LL_N202));
}

void ll_InitUIRcv(t_ll_UIRcvState* pp_S) {
  pp_S->v_VUR = 0;
  pp_S->v_OC_Dn = 0;
  // Entry k stands for N(U) = V(UR) - 1 - k. Marking all as not received lets a late frame through
  // instead of taking it for a duplicate.
  std::memset(pp_S->a_RcvUIBuffer, LL_UI_NOT_RECEIVED, sizeof pp_S->a_RcvUIBuffer);
}

bool llm02_09NUInSequence(u16 vp_NU, u16 vp_VUR) {
  // LL_SEQ_MOD is added before subtracting so that the difference stays non-negative; vp_NU must
  // already be below the modulus. With V(UR) = 5, N(U) 4 gives 0 and is late, while 5 wraps to the
  // modulus less one and is in sequence.
  const u16 below = static_cast<u16>((vp_VUR + LL_SEQ_MOD - 1 - vp_NU) % LL_SEQ_MOD);  // 0: V(UR) - 1
  return below >= LL_UI_WINDOW;
}

// Returns true if the frame is new and false if it is a duplicate. Calling it moves V(UR), so the
// overflow counter for the same frame has to be worked out first.
bool ll_TakeUI(t_ll_UIRcvState* pp_S, u16 vp_NU) {
  t_ll_UIRcvState& s = *pp_S;
  const u16 nu = static_cast<u16>(vp_NU % LL_SEQ_MOD);
  if (llm02_09NUInSequence(nu, s.v_VUR)) {
    const u16 d = static_cast<u16>((nu + LL_SEQ_MOD - s.v_VUR) % LL_SEQ_MOD);
    u8 moved[LL_UI_WINDOW];
    std::memset(moved, LL_UI_NOT_RECEIVED, sizeof moved);
    // Moves the history by the numbers skipped plus this one. With V(UR) = 5 and N(U) = 7, d is 2
    // and old entry 0 (N(U) 4) lands at 3; entries 1 and 2 (6 and 5) stay not received. A jump
    // beyond the window copies nothing.
    for (u16 k = 0; k + d + 1 < LL_UI_WINDOW; ++k) moved[k + d + 1] = s.a_RcvUIBuffer[k];
    moved[0] = LL_UI_RECEIVED;
    std::memcpy(s.a_RcvUIBuffer, moved, sizeof moved);
    s.v_VUR = static_cast<u16>((nu + 1) % LL_SEQ_MOD);
    return true;
  }
  // A late frame inside the window: V(UR) stays, and only its own entry is marked.
  const u16 k = static_cast<u16>((s.v_VUR + LL_SEQ_MOD - 1 - nu) % LL_SEQ_MOD);
  if (s.a_RcvUIBuffer[k] == LL_UI_RECEIVED) return false;
  s.a_RcvUIBuffer[k] = LL_UI_RECEIVED;
  return true;
}

// Returns the counter for this frame and stores the one for later frames; they differ around a
// wrap. vp_VUR must be the value before this frame is taken.
u32 llm02_17UpdateOC_UI_Dn(u16 vp_NU, u16 vp_VUR, u32 vp_OC, u32* pp_Store) {
  const u16 w = static_cast<u16>((vp_VUR + LL_SEQ_MOD - LL_UI_WINDOW) % LL_SEQ_MOD);
  *pp_Store = vp_OC;
  // The last number of a cycle still uses the old counter, but V(UR) then becomes 0, so the step
  // has to be stored now.
  if (vp_VUR == LL_SEQ_MOD - 1 && vp_NU == LL_SEQ_MOD - 1) {
    *pp_Store = vp_OC + LL_SEQ_MOD;
    return vp_OC;
  }
  // N(U) has wrapped ahead of V(UR). With modulus 512 and window 32, V(UR) = 500 gives w = 468, so
  // N(U) = 3 belongs to the next cycle.
  if (vp_VUR >= LL_UI_WINDOW && vp_NU < w) {
    *pp_Store = vp_OC + LL_SEQ_MOD;
    return *pp_Store;
  }
  // A late frame from before the wrap: V(UR) = 4 gives w = 484, so N(U) = 510 uses the previous
  // cycle's counter and the stored one is kept.
  if (vp_VUR < LL_UI_WINDOW && vp_NU >= w) return vp_OC - LL_SEQ_MOD;
  return vp_OC;
}

// ---- Frame job -----------------------------------------------------------------------------------
u8 ll_JobClass(u8 vp_Ctrl1) {
  if ((vp_Ctrl1 & 0x80) == 0) return LL_JOB_I;
  if ((vp_Ctrl1 & 0xC0) == 0x80) return LL_JOB_S;
  if ((vp_Ctrl1 & 0xE0) == 0xC0) return LL_JOB_UI;
  return LL_JOB_U;
}

u32 ll_CipherInputI(u32 vp_IovI, u16 vp_Lfn, u32 vp_OC) { return vp_IovI + vp_Lfn + vp_OC; }

u32 ll_CipherInputUI(u32 vp_IovUI, u8 vp_Sapi, u16 vp_Lfn, u32 vp_OC) {
  // The SAPI goes into bits 27 to 30 and bit 31 is set, so SAPI 3 gives 0x98000000. Links sharing
  // one IOV-UI thus get different inputs for the same number and counter. The sums wrap modulo
  // 2^32.
  const u32 sx = (static_cast<u32>(vp_Sapi & 0x0F) << 27) + 0x80000000u;
  return (vp_IovUI ^ sx) + vp_Lfn + vp_OC;
}

void llm02_14FillDSPTreatmentParam(t_dsp_LLCParam* pp_Job, u8* pp_Frame, u8 vp_Sapi, u16 vp_FcsBytes, u8 vp_Direction,
                                   u16 vp_FrameBytes, bool vp_Cipher, u8 vp_FrameClass, u32 vp_Iov, const u8* pp_Kc,
                                   u16 vp_CipherOffset, u16 vp_SeqNb, u32 vp_OC) {
  t_dsp_LLCParam& j = *pp_Job;
  std::memset(&j, 0, sizeof j);
  j.v_LLCFrameAdr = hw_dsp_bind(pp_Frame, vp_FrameBytes);
  j.v_NbFrameBytes = vp_FrameBytes;
  j.v_NbFCSBytes = vp_FcsBytes;
  j.v_Direction = vp_Direction;
  // S and U frames, or a missing key, leave the cipher fields zero, so the job handles the FCS
  // alone even when ciphering was asked for.
  if (!vp_Cipher || pp_Kc == nullptr || (vp_FrameClass != LL_JOB_I && vp_FrameClass != LL_JOB_UI)) return;
  j.v_CipherAlgo = 1;
  j.v_CipherStartOffset = vp_CipherOffset;
  j.v_Input = vp_FrameClass == LL_JOB_I ? ll_CipherInputI(vp_Iov, vp_SeqNb, vp_OC)
                                        : ll_CipherInputUI(vp_Iov, vp_Sapi, vp_SeqNb, vp_OC);
  // The DSP takes the key as four words, each holding two key octets in order, octets 0-1 first.
  for (unsigned i = 0; i < 4; ++i) j.a_Kc[i] = static_cast<u16>((pp_Kc[2 * i] << 8) | pp_Kc[2 * i + 1]);
}

void ll_RunFrameJob(t_dsp_LLCParam* pp_Job) { DSP13_10CtrlLLCFrameRequest(pp_Job); }

// The verdict is read from the frame's last octet, where zero means the FCS matched. It is
// meaningful only after the downlink job has run on this frame.
bool llm02_16CheckFCS(const u8* pp_Frame, u16 vp_FrameBytes) {
  return vp_FrameBytes != 0 && pp_Frame[vp_FrameBytes - 1] == 0;
}
