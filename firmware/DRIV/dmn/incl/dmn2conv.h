// Table-driven string conversion of the data manager: GSM default alphabet
// (unpacked, no extension table), UCS-2 and ASCII IRV, by exact tables first
// and approximation tables second; a pair without its own table goes through
// GSM in two passes.
#pragma once

#include <cstdint>

#include "basictypes.h"

// Formats.
enum : u8 {
  DMN_FORMAT_ONE_BYTE = 0,
  DMN_FORMAT_UCS2 = 2,
  DMN_FORMAT_GSM = 4,
  DMN_FORMAT_ASCII_IRV = 6,
};

// Origins.
enum : u8 {
  DMN_ORIGIN_PLAIN = 1,
  DMN_ORIGIN_COUNTED = 2,  // UCS-2 carries a u16 count first, GSM a terminator last
};

// Statuses.
enum : u8 {
  DMN_STATUS_EXACT = 0,
  DMN_STATUS_APPROXIMATED = 1,
  DMN_STATUS_REPLACED = 2,
  DMN_STATUS_NO_CONVERSION = 255,
};

enum : u8 {
  DMN_READ_FIRST_TO_SECOND = 1,
  DMN_READ_SECOND_TO_FIRST = 2,
  DMN_FOUND = 1,
  DMN_NOT_FOUND = 255,
  DMN_NO_TABLE = 255,
};

typedef struct st_dmn_String {
  const u8* p_String;
  u16 v_Length;  // characters
  u8 v_Format;
} t_dmn_String;

typedef struct st_dmn_ConvertedString {
  u8* p_String;  // pool block, or null
  u16 v_Length;  // characters written
  u8 v_Format;
  u8 v_Status;
} t_dmn_ConvertedString;

typedef struct st_dmn_StatusTable {
  u8 v_Status;
  u8 v_Table1;
  u8 v_Table2;
} t_dmn_StatusTable;

typedef struct st_dmn_ElementaryTable {
  const u8* p_Table;
  u16 v_NumberOfElements;
  u8 v_FirstFormat;   // byte width of the first column
  u8 v_SecondFormat;  // byte width of the second column
} t_dmn_ElementaryTable;

typedef struct st_dmn_ConvertTable {
  const t_dmn_ElementaryTable* p_Table;
  u8 v_ReadAccess;
  u8 v_ConversionStatus;
} t_dmn_ConvertTable;

typedef struct st_dmn_ConversionTables {
  const t_dmn_ConvertTable* p_ConversionTables;
  u8 v_InputFormat;
  u8 v_OutputFormat;
  u8 v_NumberOfTables;
  u8 v_DefaultChar;
} t_dmn_ConversionTables;

constexpr u8 DMN_NB_CONVERSIONS = 4;
// Largest string block taken from the pools; a longer string (from a
// terminal) is refused with status 255 rather than stopping the handset.
constexpr u32 DMN_MAX_STRING_BYTES = 3100;
extern const t_dmn_ConversionTables ar_dmn_ConversionTable[DMN_NB_CONVERSIONS];
extern const t_dmn_ElementaryTable s_dmn_Ucs2GsmConversion;
extern const t_dmn_ElementaryTable s_dmn_AsciiIRVToGsmConversion;
extern const t_dmn_ElementaryTable s_dmn_AsciiIRVToApproximateGsmConversion;
extern const t_dmn_ElementaryTable s_dmn_GsmToApproximateAsciiIRVConversion;
extern const t_dmn_ElementaryTable s_dmn_UCS2ToApproximateGsmConversion;

// Converts a string; the result (and its string) are pool blocks released by
// dmn2_01DesallocConvertString. Null only when no pool block could be taken.
t_dmn_ConvertedString* dmn2_00ConvertString(const t_dmn_String* pp_Input, u8 vp_OutputFormat, u8 vp_Origin);
void dmn2_01DesallocConvertString(t_dmn_ConvertedString* pp_Result);

u8 dmn2_100SearchCharacter(const u8* pp_In, u8* pp_Out, u8 vp_InWidth, u8 vp_OutWidth,
                           const t_dmn_ElementaryTable* pp_Table, u8 vp_ReadAccess);
u8 dmn2_101CharacterConversion(const u8* pp_In, u8* pp_Out, u8 vp_Entry);
u8 dmn2_102CharacterLength(u8 vp_Format);
u8 dmn2_103StringConversion(const t_dmn_String* pp_Input, t_dmn_ConvertedString* pp_Result, u16 vp_OutMax, u8 vp_Entry1,
                            u8 vp_Entry2, u8 vp_Origin);
void dmn2_104ConversionTable(u8 vp_InputFormat, u8 vp_OutputFormat, t_dmn_StatusTable* pp_Status);
