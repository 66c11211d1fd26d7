// Layer-2/3 interface library: the CSN.1 bit codec shared by RR, the MAC and
// the RLC, the mobile station's GPRS capability elements for GMM, the GPRS
// multislot class, the last serving cell and the SIM's operation mode.
// Every function runs in its caller's task and keeps no state of its own
// beyond the multislot-class cache and the SIM mode.
#pragma once

#include "basictypes.h"

// ---- CSN.1 bit codec ---------------------------------------------------------
// Bit position p addresses bit 7 - (p mod 8) of octet p div 8: bit 0 of a
// buffer is the most significant bit of its first octet. Fields are MSB first.

// Leading bits kept for a bit offset k: {0x00, 0x80, ..., 0xFE}.
extern const u8 a_lint_LeftMask[8];
// Bits from offset k to the end of the octet: {0xFF, 0x7F, ..., 0x01}.
extern const u8 a_lint_RightMask[8];

// The spare padding octet of CSN.1 messages (0010 1011).
inline constexpr u8 LINT_SPARE_PADDING = 0x2B;

// Reads vp_NbBits (1 to 32) bits at *pp_Cursor, right-aligned, and advances the
// cursor by vp_NbBits. The buffer holds vp_BufferBits bits: a bit at or past
// that end is never read from memory; the padding bit of its position stands
// in for it and *pp_Overrun is set to true (it is never cleared here, so a
// decoder tests it once after a whole message). A width outside 1 to 32 sets
// the flag and reads nothing (result 0, cursor unchanged).
u32 lint03_01Get1to32Bits(const u8* pp_Buffer, u32* pp_Cursor, u32 vp_NbBits, u32 vp_BufferBits, bool* pp_Overrun);

// Reads one bit as a CSN.1 L/H value: H (true) when it differs from the
// padding bit of its position, L (false) when it equals it. Past the end
// (vp_BufferBits) it reads L and sets *pp_Overrun. Advances the cursor by 1.
bool lint03_02InterperateLHvalue(const u8* pp_Buffer, u32* pp_Cursor, u32 vp_BufferBits, bool* pp_Overrun);

// Writes the low vp_NbBits (1 to 32) bits of vp_Value at vp_Position: the first
// octet is ORed, the following octets up to four are stored as far as the
// buffer reaches (bits behind the field become 0), so messages are written
// field after field into a zeroed buffer. Returns vp_Position + vp_NbBits; -1,
// with nothing written, when the field would pass vp_MaxOctets octets or the
// position or width is out of range.
s32 lint03_04Put1to32Bits(u8* pp_Buffer, s32 vp_Position, u32 vp_Value, u32 vp_NbBits, u32 vp_MaxOctets);

// Fills every bit from vp_Position to the end of the buffer (vp_LengthOctets
// octets) with the spare padding; the bits before the position are kept. A
// position at or past the end, or negative (a refused write), changes nothing.
void lint03_05PadRemainingBits(s32 vp_Position, u8* pp_Buffer, u32 vp_LengthOctets);

// The TBF Starting Time of GSM 04.60 12.21 at *pp_Cursor as a frame number
// modulo 42432. Absolute form (0, T1' 5, T3 6, T2 5 bits): 51 x ((T3 - T2) mod
// 26, taken non-negative) + T3 + 1326 x T1'. Relative form (1, k 13 bits) from
// the frame vp_ReferenceFn of the block that carried it: with q = k div 3,
// k mod 3 of 2 gives N + 4k + q + 5, otherwise N + 4k + q + 4 and one more when
// that frame mod 13 is 12 (an idle frame); an unknown reference (0xFFFF) gives
// 0xFFFF. Reads through lint03_01Get1to32Bits (same bounds and overrun flag).
inline constexpr u16 LINT_FN_MODULO = 42432;
// The absolute form's frame from its three fields (also the 16-bit starting
// time of the GSM 04.08 IEs, which carry no choice bit).
u16 lint03_07AbsoluteFrame(u32 vp_T1, u32 vp_T3, u32 vp_T2);
u16 lint03_06GetStartingTime(const u8* pp_Buffer, u32* pp_Cursor, u32 vp_BufferBits, bool* pp_Overrun,
                             u16 vp_ReferenceFn);

// ---- GPRS capability elements (values of the GMM information elements) ------

// MS network capability (3GPP TS 24.008 10.5.5.12): two octets. GEA/1 is not
// offered; GEA/3 is announced in the extended GEA bits of the second octet.
inline constexpr u8 LINT_MS_NET_CAPA_LENGTH = 2;
void lint01_01MsNeCapa(u8* pp_Value, u8* pp_LengthOctets, u8* pp_LengthBits);

// MS radio access capability (TS 24.008 10.5.5.12a) for the bands of the
// set-up word, written into a 15-octet buffer; lengths in octets (rounded up)
// and in bits. No supported band writes nothing (both lengths 0, reported).
inline constexpr u8 LINT_MS_RA_CAPA_SIZE = 15;
void lint01_02MsRaCapa(u8* pp_Out, u8* pp_LengthOctets, u8* pp_LengthBits);

// DRX parameter (TS 24.008 10.5.5.6): SPLIT PG CYCLE CODE 8, second octet 0.
void lint01_03MsDRXParameter(u8* pp_Value, u8* pp_LengthOctets, u8* pp_LengthBits);

// Whether the GPRS protocol processes write their protocol traces: as the
// switch says, on from the start (a test may turn it off).
extern bool v_lint_Trace;
bool lint01_04Trace();

// Access technology types of the radio access capability.
inline constexpr u8 LINT_ATT_PGSM = 0;
inline constexpr u8 LINT_ATT_EGSM = 1;
inline constexpr u8 LINT_ATT_DCS1800 = 3;
inline constexpr u8 LINT_ATT_PCS1900 = 4;
inline constexpr u8 LINT_ATT_GSM850 = 7;

// Appends one access-technology entry at *pp_Cursor of a zeroed buffer of
// LINT_MS_RA_CAPA_SIZE octets: a full one (A5 bits, multislot capability) or a
// short one; advances the cursor. False (cursor unchanged) when it does not fit.
bool lint01_07AddATTInMsRaCapa(u8* pp_Buffer, s32* pp_Cursor, bool vp_Full, u8 vp_AccessTechnologyType,
                               u8 vp_PowerClass);

// ---- Multislot class, last serving cell, routing-area update at switch-off ---

// The cached multislot class; 0xFF until read from the set-up block.
extern u8 v_lint_MultiSlotClass;

// The GPRS multislot class (bits 13-9 of word 5 of the set-up block), read once.
u8 lint02_01GetMultislotClass();
// Stores a class (1 to 29, TS 45.002 Annex B) into the set-up block, the other
// bits of its word kept, saves the block and updates the cache; another class
// is refused (non-blocking error) and nothing changes.
void lint02_02SetMultislotClass(u8 vp_Class);
// Steps the class 4 -> 8 -> 9 -> 10 -> 4 (any other class to 4), stores it
// and returns it (factory test tool).
u8 lint02_03PermutMultislotClass();
// Writes (and saves) or reads the last serving cell's ARFCN in the GPRS
// configuration block (RR's form: bit 15 marks PCS 1900).
void lint02_04SetLastServingCell(u16 vp_Arfcn);
u16 lint02_05ReadLastServingCell();
// The routing-area-update-at-switch-off option (bit 2 of the GPRS user features).
bool lint02_06ReadRauAtSwitchOff();

// ---- SIM operation mode --------------------------------------------------------
inline constexpr u8 LINT_SIM_NORMAL = 1;
inline constexpr u8 LINT_SIM_TEST = 2;         // type approval test SIM
inline constexpr u8 LINT_SIM_OPERATION_2 = 4;  // administrative operation mode 2
inline constexpr u8 LINT_SIM_MAINTENANCE = 8;  // administrative operation mode 4
extern u8 vl_lint04_SimConfig;
// Records the SIM's administrative operation mode: 0, 1 normal; 2; 4; 128, 129
// test SIM; any other code leaves the mode unchanged.
void lint04_01SetSimMode(u8 vp_Code);
// Whether the recorded mode has one of the given bits.
bool lint04_02IsSimMode(u8 vp_Mask);

// Error codes (layer-3 utilities module octet 0x2C, library 0x10).
inline constexpr u32 LINT_ERR_NO_BAND = 0x2C100201;          // no band in the set-up word
inline constexpr u32 LINT_ERR_MULTISLOT_CLASS = 0x2C100202;  // class outside 1 to 29
inline constexpr u32 LINT_ERR_NO_BLOCK = 0x2C100203;         // parameter block not readable
