// Supervisor library: dialling numbers between the application form (text,
// '+' for international numbers) and the BCD form of GSM 04.08 10.5.4.7 /
// GSM 11.11 10.5.1 (length octet, type-of-number octet, packed digits), number
// comparison, sub-addresses, bearer capabilities and PLMN words.
#pragma once

#include "basictypes.h"

inline constexpr u8 UPV_PHONE_NUMBER_SIZE = 42;
inline constexpr u8 UPV_DTMF_SIZE = 45;
inline constexpr u8 UPV_SS_STRING_SIZE = 162;
inline constexpr u8 UPV_SUBADDRESS_SIZE = 20;
inline constexpr u8 UPV_BC_SIZE = 13;
inline constexpr u8 UPV_TON_UNKNOWN = 255;
inline constexpr u8 UPV_TON_INTERNATIONAL = 145;     // 0x91: international, ISDN plan
inline constexpr u8 UPV_TON_NATIONAL_UNKNOWN = 129;  // 0x81: unknown type, ISDN plan
inline constexpr u8 UPV_EXACT_MATCH = 255;           // flag of upv3_30CmpPhoneNumber

// v_Config 0: the type of number is derived from the text.
typedef struct st_upv_PhoneNumber {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumber[UPV_PHONE_NUMBER_SIZE];
} t_upv_PhoneNumber;
// The same for numbers of at most 39 digits (a transferred call's party).
inline constexpr u8 UPV_LONG_PHONE_NUMBER_SIZE = 40;
typedef struct st_upv_LongPhoneNumber {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumber[UPV_LONG_PHONE_NUMBER_SIZE];
} t_upv_LongPhoneNumber;
typedef struct st_upv_PhoneNumberAndDtmf {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumAndDtmf[UPV_DTMF_SIZE];
} t_upv_PhoneNumberAndDtmf;
typedef struct st_upv_SsString {
  u8 v_TonNpi;
  u8 v_Config;
  char a_SsString[UPV_SS_STRING_SIZE];
} t_upv_SsString;

// Type 0x80 NSAP or 0x88 user specified, AFI 0x50; 255/255/empty when absent.
typedef struct st_upv_SubAddress {
  u8 v_Type;
  u8 v_AFI;
  char a_Data[UPV_SUBADDRESS_SIZE];
} t_upv_SubAddress;

// A bearer capability information element's contents.
typedef struct st_upv_Bc {
  u8 v_Length;
  u8 a_Contents[UPV_BC_SIZE];
} t_upv_Bc;
typedef struct st_upv_BcList {
  u8 v_RepeatIndicator;
  u8 v_Spare;
  t_upv_Bc s_BcList1;
  t_upv_Bc s_BcList2;
} t_upv_BcList;

extern const char a_upv_BcdToAscii[];  // "0123456789*#P?"
// Installed by the supplementary-services supervisor: sets the type of number
// of a text that is a supplementary-service code (called on every conversion).
extern void (*p_upv_CheckGsmString)(u8* pp_TonNpi, u8* pp_Config, const char* pp_Text);
extern u8 (*p_upv_GetBsNetCode)(u8 vp_BsCode);
// Installed by the supplementary-services supervisor: whether a dialled string is allowed by a
// stored one (fixed dialling; vp_Digits 255: the stored text begins the dialled one), 1 or 0.
extern u8 (*p_upv_CmpGsmString)(const t_upv_SsString* pp_Stored, const t_upv_PhoneNumber* pp_Dialled, u8 vp_Digits);

// ---- BCD digits ------------------------------------------------------------------------------
// '0'-'9' 0-9, '*' 10, '#' 11, 'P'/'W' 12, '?' 13, else 255.
u8 upv3_1AsciiToBcdArray(char vp_Char);
// Packs the valid characters two per octet (first in the low nibble) into
// vp_Max octets filled with 0xFF first; returns the octets used.
u8 upv3_3StrToBcd(const char* pp_Text, u8* pp_Out, u8 vp_Max);
// Unpacks vp_Octets octets (low nibble first) into a zero-ended text of at
// most vp_Max - 1 characters; 15 ends it, 14 is skipped with the nibble after
// it. Returns the text length.
u8 upv3_4BcdToStrWithDtmf(const u8* pp_Bcd, u8 vp_Octets, char* pp_Out, u8 vp_Max, u8 vp_Flag);
u8 upv3_2BcdToStr(const u8* pp_Bcd, u8 vp_Octets, char* pp_Out, u8 vp_Max);

// ---- Numbers ---------------------------------------------------------------------------------
void upv3_10StdTonNpi(t_upv_PhoneNumber* pp_Number);
void upv3_11GsmStringType(t_upv_PhoneNumber* pp_Number);
void upv3_12AddInterCharacter(char* pp_Text, u8 vp_Size);
void upv3_13RemoveInterCharacter(char* pp_Text);
// BCD number (length octet, type octet, digits) of at most vp_Max octets to
// the application form; returns the text length.
u8 upv3_20BcdToPhoneNum(const u8* pp_Bcd, t_upv_PhoneNumber* pp_Number, u8 vp_Max);
u8 upv3_25BcdToPhoneNumAndDtmf(const u8* pp_Bcd, t_upv_PhoneNumberAndDtmf* pp_Number, u8 vp_Max);
u8 upv3_28BcdToSsString(const u8* pp_Bcd, t_upv_SsString* pp_String, u8 vp_Max);
// The application form to a BCD number in vp_Max octets (filled with 0xFF);
// returns the octets written (length octet included), 0 for an empty text.
u8 upv3_21PhoneNumToBcd(const t_upv_PhoneNumber* pp_Number, u8* pp_Out, u8 vp_Max);
u8 upv3_22PhoneNumberAndDtmfToBcd(const t_upv_PhoneNumberAndDtmf* pp_Number, u8* pp_Out, u8 vp_Max);
u8 upv3_24SsStringToBcd(const t_upv_SsString* pp_String, u8* pp_Out, u8 vp_Max);
void upv3_40CopyPhoneNumber(const t_upv_PhoneNumber* pp_In, t_upv_PhoneNumber* pp_Out);
void upv3_44CopyPhoneNumAndDtmf(const t_upv_PhoneNumberAndDtmf* pp_In, t_upv_PhoneNumberAndDtmf* pp_Out);
void upv3_45CopySsString(const t_upv_SsString* pp_In, t_upv_SsString* pp_Out);
void upv3_70ResetPhoneNumber(t_upv_PhoneNumber* pp_Number);
void upv3_23RemoveDtmf(const t_upv_PhoneNumberAndDtmf* pp_In, t_upv_PhoneNumber* pp_Out);
// The number of matching digits, 0 for no match; vp_Flag UPV_EXACT_MATCH
// compares whole texts ('?' any), any other value the trailing digits.
u8 upv3_30CmpPhoneNumber(const t_upv_PhoneNumber* pp_Number1, const t_upv_PhoneNumber* pp_Number2, u8 vp_Flag);

// ---- Sub-addresses ---------------------------------------------------------------------------
// Coded sub-address (length octet, type, AFI, data) of at most vp_Max octets.
void upv3_26SubAdrToStr(const u8* pp_Coded, u8 vp_Max, t_upv_SubAddress* pp_Out);
u8 upv3_27StrToSubAdr(const t_upv_SubAddress* pp_SubAddress, u8* pp_Out, u8 vp_Max);
u8 upv3_32CmpSubAddress(const t_upv_SubAddress* pp_A, const t_upv_SubAddress* pp_B);
void upv3_41CopySubAddress(const t_upv_SubAddress* pp_In, t_upv_SubAddress* pp_Out);
void upv3_71ResetSubAddress(t_upv_SubAddress* pp_SubAddress);

// ---- Bearer capabilities ---------------------------------------------------------------------
// Copies a capability (null: length 0); the contents past its length are cleared.
void upv3_42BearerCapability(const t_upv_Bc* pp_In, t_upv_Bc* pp_Out);
void upv3_43CopyBcList(const t_upv_BcList* pp_In, t_upv_BcList* pp_Out);
void upv3_72ResetBearer(t_upv_Bc* pp_Bc);
u8 upv3_60GetTransInfoElement(const t_upv_Bc* pp_Bc);
u8 upv3_62GetBcListType(const t_upv_BcList* pp_List);
u8 upv3_63GetUserRate(const t_upv_Bc* pp_Bc);
void upv3_61SetBearerCapability(u8 vp_TransferCapability, t_upv_Bc* pp_Bc);

// ---- PLMN words ------------------------------------------------------------------------------
// MCC nibbles MCC2 MCC1 F MCC3 (262: 0x62F2); a 2-digit MNC as the octet MNC2
// MNC1 (07: 0x0070), a 3-digit one as MNC2 MNC1 F MNC3; 0xFFFF none.
void upv3_50GetPlmnElements(u8 vp_Length, const u8* pp_Plmn, u16* pp_Mcc, u16* pp_Mnc);
void upv3_51SavePlmnElements(u16 vp_Mcc, u16 vp_Mnc, u8* pp_Length, u8* pp_Plmn);
// Whether the PLMN is the home PLMN of the IMSI kept in block 0x0F4C.
bool upv3_52IsHomePlmn(u16 vp_Mcc, u16 vp_Mnc);
inline constexpr u16 UPV_IMSI_BLOCK = 0x0F4C;
