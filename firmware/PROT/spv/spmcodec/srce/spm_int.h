// Short-message codec: helpers shared by its sources.
#pragma once

#include "spmcodec.h"

// The octets of a TP-UD of vp_Udl (septets for 7-bit, else octets).
inline u16 spm_UdOctets(u8 vp_Alphabet, u16 vp_Udl) {
  return vp_Alphabet == SPM_ALPHABET_7_BIT ? static_cast<u16>((vp_Udl * 7 + 7) / 8) : vp_Udl;
}
void spm_Report(u32 vp_Code);
// The 7 octets of an absolute time (GSM 03.40 9.2.3.11).
void spm_DecodeAbsolute(const u8* pp_In, t_spm_AsoluteTime* pp_Out);
void spm_EncodeAbsolute(const t_spm_AsoluteTime* pp_In, u8* pp_Out);
