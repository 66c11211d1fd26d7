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

// MAC_MODE of a downlink assignment (dynamic, extended dynamic, fixed, fixed half duplex) as an
// allocation type.
extern const u8 ar_mac_MacMode[4];

// One bit, a field of up to 8 bits.
inline u8 mac08_50Bit(t_mac_CsnReader* sp_R) { return static_cast<u8>(mac08_41Get(sp_R, 1)); }
inline u8 mac08_51Get8(t_mac_CsnReader* sp_R, u32 vp_NbBits) { return static_cast<u8>(mac08_41Get(sp_R, vp_NbBits)); }
// The end of a top-level decoding: an overrun makes any result "not decodable".
inline u8 mac08_52Done(const t_mac_CsnReader* sp_R, u8 vp_Result) {
  return sp_R->v_Overrun ? MAC_DEC_NOT_DECODABLE : vp_Result;
}
// A dynamic allocation struct: EXTENDED_DYNAMIC_ALLOCATION, P0 and PR_MODE, USF_GRANULARITY,
// { UPLINK_TFI_ASSIGNMENT } when vp_WithTfi, { RLC_DATA_BLOCKS_GRANTED }, { TBF Starting Time }
// when pp_StartingTime is given, then the USFs with or without ALPHA and gammas (the timeslots that
// got a USF form the set). Returns the allocation type.
u8 mac08_53DynamicAllocation(t_mac_CsnReader* sp_R, t_mac_DynAlloc* sp_D, t_mac_BtsDownPowerControl* sp_Pc,
                             u8* pp_Alpha, u8* ap_Gamma, bool vp_WithTfi, u16* pp_StartingTime, u16 vp_ReceivedFn);
// The allocation bitmap of a fixed allocation after its escape bit: with its length, or the rest
// of the message (at most vp_MaxRest bits). False on a message escape.
bool mac08_54FixedBitmap(t_mac_CsnReader* sp_R, t_mac_FixedAlloc* sp_F, u32 vp_MaxRest);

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
