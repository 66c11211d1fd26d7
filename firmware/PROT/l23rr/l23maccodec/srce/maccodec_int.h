// What the codec's source files share: field skipping, ARFCN marking and the end of an
// allocation's decoding.
#pragma once

#include "basictypes.h"
#include "maccodec.h"

// Error codes (MAC 0xD0, file, function, case).
inline constexpr u32 MAC_ERR_UNKNOWN_BAND = 0xD0051200;
inline constexpr u32 MAC_ERR_PSI2_INSTANCE = 0xD0080600;
inline constexpr u32 MAC_ERR_MA_EMPTY_SET = 0xD0081909;
inline constexpr u32 MAC_ERR_MA_INDEX_DROPPED = 0xD008190A;
inline constexpr u32 MAC_ERR_IA_REFUSED = 0xD0081400;

// Skips n bits (any count).
void mac08_42Skip(t_mac_CsnReader* sp_R, u32 vp_NbBits);
// An ARFCN as read, marked PCS 1900 when it is 512-810 and the cell or RR says PCS 1900.
u16 mac08_43MarkArfcn(u16 vp_Arfcn, const t_mac_CodecEnv* sp_Env);
// After the frequencies of an allocation are in: counts them; none gives 35, a first ARFCN in no
// known band 67, ARFCNs of two bands 35; otherwise takes the band and gives 0.
u8 mac08_44FinishAllocation(t_mac_MobileAllocation* sp_Ma);
// Fills an allocation as absent (0xFF octets, ARFCNs 0xFFFF).
void mac08_45ClearAllocation(t_mac_MobileAllocation* sp_Ma);
// Decodes a frequency list IE (value octets) with the caller's decoder into pp_Out (64 entries).
bool mac08_46FreqList(const u8* pp_Ie, u8 vp_Len, u16* pp_Out, const t_mac_CodecEnv* sp_Env);
// The stored allocation of a number, or null.
const t_mac_MobileAllocation* mac08_47StoredAllocation(const t_mac_CodecEnv* sp_Env, u8 vp_Number);
// Reads n bits one by one into pp_Out from its most significant bit (at most vp_Capacity octets;
// bits beyond it are read and dropped).
void mac08_48ReadBitmap(t_mac_CsnReader* sp_R, u32 vp_NbBits, u8* pp_Out, u32 vp_Capacity);
