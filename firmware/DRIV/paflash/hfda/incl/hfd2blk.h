// The parameter block catalogue by name: every block of every section with
// its identity (section in the high byte, index in the low byte), its offset
// in the section record and its length, and a typed accessor. Modules name
// their settings through these types instead of numbers:
//
//   hee_SettingParam::v_hee_TotalIcomTimerL1::get()      u32 from the RAM image
//   hee_SettingParam::a_hee_SmsPresetMsg_1::ram()        the block's bytes
//   hee_HotKeyParam::a_hee_SpeedDial::name(3)            block 0x0907
//
// One- two- and four-byte blocks read and save as big-endian numbers (the RAM
// image is the stored image); longer ones as bytes. Reads and saves go through
// the store's library calls (hfd2_30ReadBlockNameInRamImage,
// hfd2_31SaveBlockNameInRamImage) and so only for sections in the RAM image.
#pragma once

#include "basictypes.h"
#include <type_traits>

#include "hfd2pro.h"

// Each block becomes a type that needs no object and holds no state: its numbers are compile-time
// constants and its calls are thin static wrappers. An access hands only the 16-bit block name to
// the store's library, so the offsets and lengths given here describe the layout but do not steer
// the lookup. Numeric reads and writes are built on the byte-level calls and convert one byte at a
// time. The catalogue repeats the same layout as plain data, and the compiler does not tie the two
// together. A moved, resized or added block therefore needs its type and its catalogue row changed
// together.
template <u16 Name, u16 Offset, u16 Length>
struct t_hee_Block {
  // The one number both library calls receive, and so the block's real identity. A wrong value
  // here still compiles and silently reads or saves some other block. Index 0 names the section as
  // a whole, as in 0x0F00, and the fields follow from index 1. In t_hee_BlockArray the same word
  // is a function taking an index, so code written for one template does not fit the other
  // unchanged.
  static constexpr u16 name = Name;
  // Dropping the low byte leaves the section number, and as Name has 16 bits the result fits a u8.
  // For 0x0F0D the shift gives 0x0F, section 15; for 0x1905 it gives 0x19, section 25. Because it
  // is derived from the name, it cannot disagree with it.
  static constexpr u8 section = Name >> 8;
  // Counted in bytes from the start of the section record, so the record's leading bytes are
  // included: a first field that directly follows them has offset 8, as a_hee_UserMelody does.
  // Neither ram() nor save() uses this value, so changing it alone does not move the data. Offsets
  // need not rise with the block index: 0x0F8A lies at 5468 while 0x0F8B lies at 4776.
  static constexpr u16 offset = Offset;
  // Besides describing the block, this number selects value_type and decides whether get() and
  // set() can be called. Zero occurs, as in no_bytes_0704, and such a type offers only the byte
  // calls. For a length of 3, or one above 4, value_type still comes out as u32, but that has no
  // effect because the numeric calls are ruled out for it.
  static constexpr u16 length = Length;
  using value_type = std::conditional_t<Length == 1, u8, std::conditional_t<Length == 2, u16, u32>>;

  // The result can be null, which is why get() tests it, and direct callers need the same test.
  // The pointer carries no length, so the caller must stay within the type's length constant.
  // Numbers are stored high byte first: reading a two-byte block through a u16 pointer would swap
  // its bytes on a little-endian machine, which get() avoids. Anything written through this
  // pointer bypasses save().
  static u8* ram() { return hfd2_30ReadBlockNameInRamImage(Name); }
  // No byte count goes along with the data, only the block name, so pp_Data has to supply the full
  // length of the block: 142 bytes for a_hee_SmsPresetMsg_1, for example, even when the text in it
  // is shorter. Multi-byte numbers must already be in stored order, high byte first; set() does
  // that conversion for the short blocks. The library's pointer result is passed back unchanged.
  static u8* save(const u8* pp_Data) { return hfd2_31SaveBlockNameInRamImage(Name, pp_Data); }
  // The requires clause turns numeric access to any other length into a compile error at the call,
  // while the type itself stays usable for bytes. So v_hee_Clock_Save with 8 bytes and
  // a_atp_Storage with 3 can only be read through ram(). The result is always unsigned; a caller
  // that stores signed values has to convert them itself. An array element has no get() of its
  // own, but its name, offset and length can serve as arguments of a t_hee_Block.
  static value_type get() requires(Length == 1 || Length == 2 || Length == 4) {
    // The pointer is fetched once and kept for both the null test and the loop, so each read costs
    // a single library lookup and the tested pointer is the one that is read.
    const u8* p = ram();
    // The accumulator is 32 bits wide for every length, enough for the longest numeric block.
    // Starting from zero matters twice: the first shift then brings in no stray bits, and zero is
    // also what the caller gets when there is no pointer to read from.
    u32 v = 0;
    // Without a pointer the loop is skipped and get() returns 0, which looks the same as a stored
    // 0; a caller that must tell the two apart checks ram() first. Otherwise the first byte ends
    // up highest: the four bytes 00 01 51 80 give 0x00, 0x0001, 0x000151 and finally 0x00015180,
    // which is 86400. Building the number this way makes it independent of the processor's byte
    // order and of the pointer's alignment.
    if (p != nullptr)
      for (u16 i = 0; i < Length; ++i) v = (v << 8) | p[i];
    // The cast drops no data: the loop has shifted in exactly Length bytes, so a one-byte block
    // leaves at most 0xFF in v and a two-byte block at most 0xFFFF. It only brings the 32-bit
    // accumulator to the narrower return type explicitly.
    return static_cast<value_type>(v);
  }
  // The mirror image of get(), with the same limit on lengths. The argument is converted to
  // value_type before the body runs, so a number too large for the block loses its high bits: 300
  // passed to a one-byte block arrives as 44. Callers check the range beforehand. The pointer that
  // save() returns is not handed on, so a caller interested in it has to build the bytes and call
  // save() directly.
  static void set(value_type vp_Value) requires(Length == 1 || Length == 2 || Length == 4) {
    // The array starts out uninitialised, which is sound because the loop below writes each of its
    // Length bytes before it is used. The constraint on set() keeps Length at 1, 2 or 4, so an
    // array of zero elements cannot arise. It lives on the stack and ends with this call.
    u8 b[Length];
    // Takes the highest byte first, which yields the stored big-endian order on any processor. For
    // a two-byte block and 0x1234 the shifts are 8 and 0, giving 0x12 and then 0x34; for four
    // bytes they are 24, 16, 8 and 0. The largest shift stays below the 32 bits of the value, and
    // the cast keeps only the low eight bits of each shifted result. get() reverses exactly this
    // order.
    for (u16 i = 0; i < Length; ++i) b[i] = static_cast<u8>(vp_Value >> (8 * (Length - 1 - i)));
    // Goes through the same byte-level call that longer blocks use, so numbers and byte strings
    // reach the store by one route. The buffer is complete and in stored order by now, and it has
    // exactly the block's length.
    save(b);
  }
};

// A run of like blocks over an array: element i is block First + i.
template <u16 First, u16 Count, u16 From, u16 Length>
struct t_hee_BlockArray {
  // Element 0 carries this name and the others follow without gaps, so the elements of a run must
  // have consecutive block names. a_hee_SpeedDial starts at 0x0904, and its twelve elements end at
  // 0x090F. The low byte must not overflow within a run, since a carry would move the name into
  // the next section.
  static constexpr u16 first = First;
  // The exclusive upper limit for an index, and the limit that ram() and save() enforce. It has to
  // agree with what follows the run: twelve speed-dial elements end right before 0x0910, the first
  // a_hee_CallerGroup block, so a count of 13 would claim that name as well. Names may also stay
  // unassigned after a run: a_hee_WapProfile ends at 0x1406 and the next block is 0x140C.
  static constexpr u16 count = Count;
  // The byte offset of element 0 within the section record, not within the array. Like the offset
  // of a single block it serves description and checks only, because the access calls pass nothing
  // but a name to the store.
  static constexpr u16 from = From;
  // Both the size of one element and the distance to the next, so the elements lie back to back
  // and any padding must be part of the element. The thirty FM radio channel names show it: 3360 +
  // 30 x 30 = 4260, exactly where s_hee_sos_msg_val begins. A changed element size therefore
  // shifts every later element and whatever follows the run.
  static constexpr u16 length = Length;
  // The block name of element i (i below count).
  static constexpr u16 name(unsigned i) { return static_cast<u16>(First + i); }
  // For a_hee_SpeedDial and i = 3 this gives 84 + 3 x 96 = 372, the offset in the catalogue row of
  // 0x0907. The index is not checked: i = 12 gives 1236, which already belongs to
  // a_hee_CallerGroup. The multiplication is done in unsigned and then narrowed to 16 bits, which
  // is ample for valid indices here; the largest record in the catalogue has 8,008 bytes. Being
  // constexpr, the result can be used in a static_assert.
  static constexpr u16 offset(unsigned i) { return static_cast<u16>(From + i * Length); }
  // An index at or past Count gives null without asking the store. The test is needed because
  // name(i) would happily produce a neighbour's name: index 12 of a_hee_SpeedDial is 0x0910, the
  // first caller group. A negative int passed in converts to a very large unsigned value and is
  // refused too. A null result can therefore mean a bad index or a null from the library, and the
  // caller has to test for it either way.
  static u8* ram(unsigned i) { return i < Count ? hfd2_30ReadBlockNameInRamImage(name(i)) : nullptr; }
  // pp_Data must hold one whole element, not the whole array; each call covers a single block.
  // There is no numeric form here, so even for the two-byte elements of a_hee_ConvSectionTable the
  // caller puts the high byte first: 0x1234 is passed as 12 34.
  static u8* save(unsigned i, const u8* pp_Data) {
    // The range test has to come before the name is formed, since a bad index here would overwrite
    // other data instead of merely reading it. Index 20 of a_hee_MCL would give 0x1C01 + 20 =
    // 0x1C15, the first a_hee_LNR record. For such an index nothing is saved and null is returned,
    // so the caller can notice the refusal.
    return i < Count ? hfd2_31SaveBlockNameInRamImage(name(i), pp_Data) : nullptr;
  }
};

// One catalogue row. The rows fill the members by position, and the first three have the same
// type, so reordering the members would still compile while giving every row a wrong meaning. The
// rows stand in ascending order of block name, with each array written out element by element.
// That order has gaps, such as section 8, so a row's position cannot be calculated from its name;
// a lookup has to search.
typedef struct st_hee_CatalogueEntry {
  // The key of the row and the only member that identifies a block on its own, since field names
  // recur between sections. The high byte gives the section, so the rows of one section stand
  // together and start with its index 0 row. A check can compare it directly with the name
  // constant of a block type or with name(i) of an array.
  u16 v_BlockName;
  // Bytes from the start of the section record. Rows for a whole section and rows without bytes
  // have 0 here; every other row starts at 8 or later. Neighbouring rows need not touch: 0x0F09
  // ends at 136 + 78 = 214, while 0x0F0A starts at 216. A check must therefore accept holes, and
  // it must not expect offsets to rise along with the names.
  u16 v_Offset;
  // Zero marks a block name that exists but has no bytes, as 0x0704 does, so code that walks the
  // rows must cope with an empty block. For the index 0 row this is the size of the entire record,
  // which bounds the others: offset plus length stays within it. The last block of section 15 by
  // position, 0x0F8A, ends at 5468 + 264 = 5732, exactly the record size.
  u16 v_Length;
  // A label for people, such as the text of a failed check. It points to a string literal, so it
  // stays valid for the whole run and is not to be freed or modified. It is not unique:
  // s_hee_UserFeatures appears in sections 19, 21 and 22. Array elements carry their zero-based
  // index in brackets, and index 0 rows show the record type instead of a field.
  const char* p_Field;
} t_hee_CatalogueEntry;

// Section 0, record t_hee_AddrParam of 68 bytes.
namespace hee_AddrParam {
using whole = t_hee_Block<0x0000, 0, 68>;
using a_hee_ConvSectionTable = t_hee_BlockArray<0x0001, 29, 8, 2>;
using dummy = t_hee_Block<0x001E, 66, 2>;
}  // namespace hee_AddrParam

// Section 1, record t_hee_ImeiParam of 24 bytes.
namespace hee_ImeiParam {
using whole = t_hee_Block<0x0100, 0, 24>;
}  // namespace hee_ImeiParam

// Section 2, record t_hee_EepromBaseBand of 4528 bytes.
namespace hee_EepromBaseBand {
using whole = t_hee_Block<0x0200, 0, 4528>;
}  // namespace hee_EepromBaseBand

// Section 3, record t_hee_CharBatParam of 320 bytes.
namespace hee_CharBatParam {
using whole = t_hee_Block<0x0300, 0, 320>;
}  // namespace hee_CharBatParam

// Section 4, record t_hee_AudioParam of 568 bytes.
namespace hee_AudioParam {
using whole = t_hee_Block<0x0400, 0, 568>;
}  // namespace hee_AudioParam

// Section 5, record t_hee_OamParam of 120 bytes.
namespace hee_OamParam {
using whole = t_hee_Block<0x0500, 0, 120>;
using v_hee_PA_Type = t_hee_Block<0x0501, 86, 1>;
}  // namespace hee_OamParam

// Section 6, record t_hee_SavParam of 120 bytes.
namespace hee_SavParam {
using whole = t_hee_Block<0x0600, 0, 120>;
}  // namespace hee_SavParam

// Section 7, record t_hee_SetupParam of 56 bytes.
namespace hee_SetupParam {
using whole = t_hee_Block<0x0700, 0, 56>;
using s_hee_Features = t_hee_Block<0x0701, 12, 4>;
using a_hee_TATSimStringAD = t_hee_Block<0x0702, 28, 12>;
using s_hee_Features2 = t_hee_Block<0x0703, 40, 8>;
using no_bytes_0704 = t_hee_Block<0x0704, 0, 0>;
using no_bytes_0705 = t_hee_Block<0x0705, 0, 0>;
}  // namespace hee_SetupParam

// Section 9, record t_hee_HotKeyParam of 4856 bytes.
namespace hee_HotKeyParam {
using whole = t_hee_Block<0x0900, 0, 4856>;
using s_hee_UCS2Bitfield = t_hee_Block<0x0901, 12, 4>;
using a_hee_HotKeysIMSINumber = t_hee_Block<0x0902, 28, 8>;
using a_hee_QuickDialTable = t_hee_Block<0x0903, 36, 48>;
using a_hee_SpeedDial = t_hee_BlockArray<0x0904, 12, 84, 96>;
using a_hee_CallerGroup = t_hee_BlockArray<0x0910, 10, 1236, 152>;
using a_hee_CallLog = t_hee_BlockArray<0x091A, 20, 2756, 100>;
using a_hee_OwnNumber = t_hee_Block<0x092E, 4756, 96>;
using s_hee_Searchbyinitial = t_hee_Block<0x092F, 4852, 4>;
}  // namespace hee_HotKeyParam

// Section 10, record t_hee_MelodyParam of 544 bytes.
namespace hee_MelodyParam {
using whole = t_hee_Block<0x0A00, 0, 544>;
using a_hee_UserMelody = t_hee_Block<0x0A01, 8, 100>;
using a_hee_OperatorMelody = t_hee_Block<0x0A02, 108, 132>;
using a_hee_OperatorName = t_hee_Block<0x0A03, 240, 13>;
using v_hee_UserMelody = t_hee_Block<0x0A04, 253, 1>;
using v_hee_OperatorMelody = t_hee_Block<0x0A05, 254, 1>;
using v_hee_MelodyIndex = t_hee_Block<0x0A06, 255, 1>;
using v_hee_SmDspGainLowVolume = t_hee_Block<0x0A07, 256, 2>;
using v_hee_SmDspGainMedVolume = t_hee_Block<0x0A08, 258, 2>;
using v_hee_SmDspGainHighVolume = t_hee_Block<0x0A09, 260, 2>;
using v_hee_SmDspGainHeadsetVolume = t_hee_Block<0x0A0A, 262, 2>;
using v_hee_SmDspGainMelodyVolume = t_hee_Block<0x0A0B, 264, 2>;
using a_hee_IndexVoiceKey = t_hee_Block<0x0A0C, 496, 40>;
using a_hee_SpeechIMSINumber = t_hee_Block<0x0A0D, 536, 8>;
}  // namespace hee_MelodyParam

// Section 11, record t_hee_CBParam of 7848 bytes.
namespace hee_CBParam {
using whole = t_hee_Block<0x0B00, 0, 7848>;
using s_hee_CBSec = t_hee_Block<0x0B01, 8, 7840>;
}  // namespace hee_CBParam

// Section 12, record t_hee_CALLListParam of 2648 bytes.
namespace hee_CALLListParam {
using whole = t_hee_Block<0x0C00, 0, 2648>;
using a_ScheduleTable = t_hee_Block<0x0C01, 8, 240>;
using a_hee_NumberList = t_hee_BlockArray<0x0C02, 60, 248, 40>;
}  // namespace hee_CALLListParam

// Section 13, record t_hee_Trace of 104 bytes.
namespace hee_Trace {
using whole = t_hee_Block<0x0D00, 0, 104>;
}  // namespace hee_Trace

// Section 14, record t_hee_SysErrorRecord of 180 bytes.
namespace hee_SysErrorRecord {
using whole = t_hee_Block<0x0E00, 0, 180>;
using s_hee_ErrorInfo = t_hee_Block<0x0E01, 8, 4>;
using a_hee_Errors = t_hee_BlockArray<0x0E02, 15, 12, 8>;
using v_hee_ChargeDuration = t_hee_Block<0x0E11, 132, 4>;
using v_hee_Miscellaneous = t_hee_Block<0x0E12, 136, 4>;
using s_hee_GSMstring = t_hee_Block<0x0E13, 140, 40>;
}  // namespace hee_SysErrorRecord

// Section 15, record t_hee_SettingParam of 5732 bytes.
namespace hee_SettingParam {
using whole = t_hee_Block<0x0F00, 0, 5732>;
using s_hee_SoundSettings_BitFields = t_hee_Block<0x0F01, 8, 92>;
using s_hee_MelodyLevel_BitFields = t_hee_Block<0x0F02, 100, 4>;
using s_hee_PowerMelodyLevel_BitFields = t_hee_Block<0x0F03, 104, 4>;
using s_hee_MelodyEarVol_BitFields = t_hee_Block<0x0F04, 108, 4>;
using s_hee_SettingsBitFields = t_hee_Block<0x0F05, 112, 12>;
using s_hee_SettingsBitFields1 = t_hee_Block<0x0F06, 124, 4>;
using s_hee_SettingsBitFields2 = t_hee_Block<0x0F07, 128, 4>;
using s_hee_SettingsBitFields5 = t_hee_Block<0x0F08, 132, 4>;
using s_hee_PhoneSettings = t_hee_Block<0x0F09, 136, 78>;
using s_hee_QuickSettingsBitFields = t_hee_Block<0x0F0A, 216, 4>;
using s_hee_AccesoriesBitFields = t_hee_Block<0x0F0B, 220, 4>;
using s_hee_DriverBitFields = t_hee_Block<0x0F0C, 224, 4>;
using v_hee_TotalIcomTimerL1 = t_hee_Block<0x0F0D, 228, 4>;
using v_hee_TotalIcomTimerL2 = t_hee_Block<0x0F0E, 232, 4>;
using v_hee_TotalOutgTimerL1 = t_hee_Block<0x0F0F, 236, 4>;
using v_hee_TotalOutgTimerL2 = t_hee_Block<0x0F10, 240, 4>;
using v_hee_TotalCallTimerL1 = t_hee_Block<0x0F11, 244, 4>;
using v_hee_TotalCallTimerL2 = t_hee_Block<0x0F12, 248, 4>;
using v_hee_LastCallTimeL1 = t_hee_Block<0x0F13, 252, 4>;
using v_hee_LastCallTimeL2 = t_hee_Block<0x0F14, 256, 4>;
using v_hee_LastCallCostL1 = t_hee_Block<0x0F15, 260, 4>;
using v_hee_LastCallCostL2 = t_hee_Block<0x0F16, 264, 4>;
using v_hee_RecentSentVolume = t_hee_Block<0x0F17, 268, 4>;
using v_hee_RecentReceivedVolume = t_hee_Block<0x0F18, 272, 4>;
using v_hee_TotalSentVolume = t_hee_Block<0x0F19, 276, 4>;
using v_hee_TotalReceivedVolume = t_hee_Block<0x0F1A, 280, 4>;
using v_hee_RecentTime = t_hee_Block<0x0F1B, 284, 4>;
using v_hee_TotalTime = t_hee_Block<0x0F1C, 288, 4>;
using v_hee_EuroConversionCurrency = t_hee_Block<0x0F1D, 292, 4>;
using v_hee_Clock_Save = t_hee_Block<0x0F1E, 296, 8>;
using s_hee_CBMIR = t_hee_Block<0x0F1F, 304, 20>;
using s_hee_CBMI = t_hee_Block<0x0F20, 324, 32>;
using v_hee_CBMILC = t_hee_Block<0x0F21, 356, 2>;
using v_hee_CBMILC_PAD = t_hee_Block<0x0F22, 358, 2>;
using s_hee_CcpE_a_hee_Record1 = t_hee_Block<0x0F23, 360, 14>;
using s_hee_CcpE_a_hee_Record2 = t_hee_Block<0x0F24, 374, 14>;
using s_hee_CcpE_a_hee_Record3 = t_hee_Block<0x0F25, 388, 14>;
using s_hee_CcpE_a_hee_Record4 = t_hee_Block<0x0F26, 402, 14>;
using s_hee_CcpE_a_hee_Record5 = t_hee_Block<0x0F27, 416, 14>;
using s_hee_CcpE_a_hee_Record6 = t_hee_Block<0x0F28, 430, 14>;
using s_hee_CcpE_a_hee_Record7 = t_hee_Block<0x0F29, 444, 14>;
using s_hee_CcpE_a_hee_Record8 = t_hee_Block<0x0F2A, 458, 14>;
using s_hee_ExtE_a_hee_Record1 = t_hee_Block<0x0F2B, 472, 13>;
using s_hee_ExtE_a_hee_Record2 = t_hee_Block<0x0F2C, 485, 13>;
using s_hee_ExtE_a_hee_Record3 = t_hee_Block<0x0F2D, 498, 13>;
using s_hee_ExtE_a_hee_Record4 = t_hee_Block<0x0F2E, 511, 13>;
using s_hee_ExtE_a_hee_Record5 = t_hee_Block<0x0F2F, 524, 13>;
using s_hee_ExtE_a_hee_Record6 = t_hee_Block<0x0F30, 537, 13>;
using s_hee_ExtE_a_hee_Record7 = t_hee_Block<0x0F31, 550, 13>;
using s_hee_ExtE_a_hee_Record8 = t_hee_Block<0x0F32, 563, 13>;
using a_hee_Smsp = t_hee_BlockArray<0x0F33, 2, 576, 28>;
using s_hee_Smscb_v_NbDcsInDcsList = t_hee_Block<0x0F35, 632, 1>;
using s_hee_Smscb_a_DcsList = t_hee_Block<0x0F36, 633, 1>;
using s_hee_Smscb_v_SmscbActiveList = t_hee_Block<0x0F37, 634, 1>;
using s_hee_Smscb_v_SmscbReserved = t_hee_Block<0x0F38, 635, 1>;
using a_hee_FilterSMSCB = t_hee_Block<0x0F39, 636, 192>;
using v_hee_CugCurrentIndex = t_hee_Block<0x0F3A, 860, 2>;
using a_hee_CugIndex = t_hee_Block<0x0F3B, 862, 40>;
using v_hee_MCC = t_hee_Block<0x0F3C, 902, 2>;
using v_hee_MNC = t_hee_Block<0x0F3D, 904, 2>;
using v_hee_District = t_hee_Block<0x0F3E, 906, 2>;
using v_hee_CFU = t_hee_Block<0x0F3F, 908, 2>;
using v_hee_VMWI = t_hee_Block<0x0F40, 910, 2>;
using v_hee_MaxCountEscalatingTimer = t_hee_Block<0x0F41, 912, 2>;
using v_hee_ConcatMsgReference = t_hee_Block<0x0F42, 914, 2>;
using v_hee_FirstDayOfWeek = t_hee_Block<0x0F43, 916, 1>;
using v_hee_FirstWeekOfYear = t_hee_Block<0x0F44, 917, 1>;
using v_hee_ValidityPeriodeUnit = t_hee_Block<0x0F45, 918, 1>;
using v_hee_ValidityPeriodeValue = t_hee_Block<0x0F46, 919, 1>;
using v_hee_SubmitMsgType = t_hee_Block<0x0F47, 920, 1>;
using v_hee_QuickSettingsIndex = t_hee_Block<0x0F48, 921, 1>;
using v_hee_CugNbOfIndex = t_hee_Block<0x0F49, 922, 1>;
using a_hee_Signature = t_hee_Block<0x0F4A, 923, 73>;
using v_hee_SmartTimeOutValue = t_hee_Block<0x0F4B, 996, 1>;
using a_hee_IMSI = t_hee_Block<0x0F4C, 997, 8>;
using a_hee_EmergencyNumber = t_hee_Block<0x0F4D, 1005, 3>;
using v_hee_MessageReference = t_hee_Block<0x0F4E, 1008, 1>;
using v_hee_ImsiLength = t_hee_Block<0x0F4F, 1009, 1>;
using v_hee_DefaultLanguage = t_hee_Block<0x0F50, 1010, 1>;
using a_hee_VoiceMailNb = t_hee_Block<0x0F51, 1011, 24>;
using v_hee_CRTP_SleepMode = t_hee_Block<0x0F52, 1035, 1>;
using v_hee_MaxMcPerMi = t_hee_Block<0x0F53, 1036, 1>;
using v_hee_DefaultPollingSTK = t_hee_Block<0x0F54, 1037, 1>;
using v_hee_CFU_VMI = t_hee_Block<0x0F55, 1038, 1>;
using v_hee_TimeZone = t_hee_Block<0x0F56, 1039, 1>;
using v_hee_Equalizer = t_hee_Block<0x0F57, 1040, 1>;
using a_hee_WelcomeMessage = t_hee_Block<0x0F58, 1041, 23>;
using a_hee_GoodbyeMessage = t_hee_Block<0x0F59, 1064, 23>;
using v_hee_CountEscalatingTimer = t_hee_Block<0x0F5A, 1087, 1>;
using v_hee_BackupBatChargeCounter = t_hee_Block<0x0F5B, 1088, 1>;
using v_hee_GprsFdnChk = t_hee_Block<0x0F5C, 1089, 1>;
using s_hee_OrganizerFormat = t_hee_Block<0x0F5D, 1092, 4>;
using s_hee_SmsAlert_t = t_hee_Block<0x0F5E, 1096, 4>;
using a_hee_SmsPresetMsg_1 = t_hee_Block<0x0F5F, 1100, 142>;
using a_hee_SmsPresetMsg_2 = t_hee_Block<0x0F60, 1242, 142>;
using a_hee_SmsPresetMsg_3 = t_hee_Block<0x0F61, 1384, 142>;
using a_hee_SmsPresetMsg_4 = t_hee_Block<0x0F62, 1526, 142>;
using a_hee_SmsPresetMsg_5 = t_hee_Block<0x0F63, 1668, 142>;
using a_hee_SmsPresetMsg_6 = t_hee_Block<0x0F64, 1810, 142>;
using a_hee_SmsPresetMsg_7 = t_hee_Block<0x0F65, 1952, 142>;
using a_hee_SmsPresetMsg_8 = t_hee_Block<0x0F66, 2094, 142>;
using a_hee_SmsPresetMsg_9 = t_hee_Block<0x0F67, 2236, 142>;
using a_hee_SmsPresetMsg_10 = t_hee_Block<0x0F68, 2378, 142>;
using v_hee_LcdSettings = t_hee_Block<0x0F69, 2520, 12>;
using s_hee_settings_smscb_flags = t_hee_Block<0x0F6A, 2532, 4>;
using s_hee_settings_smscb_msgid = t_hee_Block<0x0F6B, 2536, 300>;
using s_hee_Mbn = t_hee_Block<0x0F6C, 2836, 68>;
using s_hee_MbnDefault = t_hee_Block<0x0F6D, 2904, 68>;
using v_hee_game_store_1 = t_hee_Block<0x0F6E, 2972, 82>;
using v_hee_game_store_2 = t_hee_Block<0x0F6F, 3054, 82>;
using v_hee_game_store_3 = t_hee_Block<0x0F70, 3136, 82>;
using v_hee_uart1_tx_setting = t_hee_Block<0x0F71, 3218, 1>;
using v_hee_SmsSector = t_hee_Block<0x0F72, 3219, 1>;
using v_hee_RamDumpOn = t_hee_Block<0x0F73, 3220, 4>;
using v_hee_wallpaper_file_name = t_hee_Block<0x0F74, 3224, 45>;
using v_hee_wallpaper_dir_name = t_hee_Block<0x0F75, 3269, 1>;
using s_hee_sos_msg_val = t_hee_Block<0x0F76, 4260, 4>;
using a_hee_sos_msg_recipient = t_hee_BlockArray<0x0F77, 5, 4264, 68>;
using s_hee_mobile_tracker_val = t_hee_Block<0x0F7C, 4604, 4>;
using a_hee_mobile_tracker_sender = t_hee_Block<0x0F7D, 4608, 16>;
using a_hee_mobile_tracker_phonenum1 = t_hee_Block<0x0F7E, 4624, 24>;
using a_hee_mobile_tracker_phonenum2 = t_hee_Block<0x0F7F, 4648, 24>;
using a_hee_mobile_tracker_name1 = t_hee_Block<0x0F80, 4672, 48>;
using a_hee_mobile_tracker_name2 = t_hee_Block<0x0F81, 4720, 48>;
using a_hee_mobile_tracker_imsi = t_hee_Block<0x0F82, 4768, 8>;
using a_hee_BTAddress = t_hee_Block<0x0F83, 5188, 6>;
using v_hee_RxTune = t_hee_Block<0x0F84, 5194, 1>;
using v_hee_ModulationGain = t_hee_Block<0x0F85, 5195, 1>;
using v_hee_OutputPwrFine = t_hee_Block<0x0F86, 5196, 1>;
using v_hee_OutputPwrCoarse = t_hee_Block<0x0F87, 5197, 1>;
using v_hee_RSSI = t_hee_Block<0x0F88, 5200, 4>;
using a_hee_FactorySettingsBGB203 = t_hee_Block<0x0F89, 5204, 264>;
using a_hee_FactorySettingsBGB204 = t_hee_Block<0x0F8A, 5468, 264>;
using a_hee_MyEmoticon = t_hee_BlockArray<0x0F8B, 20, 4776, 20>;
using s_hee_FMRadioSetting = t_hee_Block<0x0F9F, 3272, 88>;
using a_hee_FMRadioChannelName = t_hee_BlockArray<0x0FA0, 30, 3360, 30>;
using s_hee_lm4946_gain = t_hee_Block<0x0FBE, 5176, 10>;
using v_hee_shipment_national = t_hee_Block<0x0FBF, 5186, 1>;
}  // namespace hee_SettingParam

// Section 16, record t_hee_KbdParam of 40 bytes.
namespace hee_KbdParam {
using whole = t_hee_Block<0x1000, 0, 40>;
}  // namespace hee_KbdParam

// Section 17, record t_hee_DataParam of 400 bytes.
namespace hee_DataParam {
using whole = t_hee_Block<0x1100, 0, 400>;
using s_hee_DataBitFields = t_hee_Block<0x1101, 8, 4>;
using s_hee_DataBitFields2 = t_hee_Block<0x1102, 12, 6>;
using s_hee_DataBitFields3 = t_hee_Block<0x1103, 18, 4>;
using v_CrlpVer = t_hee_Block<0x1104, 22, 1>;
using v_CrlpT4 = t_hee_Block<0x1105, 23, 1>;
using v_CrlpIws = t_hee_Block<0x1106, 24, 1>;
using v_CrlpMws = t_hee_Block<0x1107, 25, 1>;
using v_CrlpT1 = t_hee_Block<0x1108, 26, 1>;
using v_CrlpN2 = t_hee_Block<0x1109, 27, 1>;
using v_CauseSelect = t_hee_Block<0x110A, 28, 1>;
using v_Cause = t_hee_Block<0x110B, 29, 1>;
using a_atp_Storage = t_hee_Block<0x110C, 30, 3>;
using s_hee_DataBitFields1 = t_hee_Block<0x110D, 36, 4>;
using v_S0 = t_hee_Block<0x110E, 40, 1>;
using v_S1 = t_hee_Block<0x110F, 41, 1>;
using v_S3 = t_hee_Block<0x1110, 42, 1>;
using v_S4 = t_hee_Block<0x1111, 43, 1>;
using v_S5 = t_hee_Block<0x1112, 44, 1>;
using v_S7 = t_hee_Block<0x1113, 45, 1>;
using v_S8 = t_hee_Block<0x1114, 46, 1>;
using v_S10 = t_hee_Block<0x1115, 47, 1>;
using s_atp_Profile0 = t_hee_Block<0x1116, 48, 12>;
using s_atp_Profile1 = t_hee_Block<0x1117, 60, 12>;
using a_atp_ScAddress = t_hee_Block<0x1118, 72, 12>;
using s_atp_CSMPCmd = t_hee_Block<0x1119, 84, 28>;
using s_atp_SmsSettingsProfile0 = t_hee_Block<0x111A, 112, 40>;
using s_atp_SmsSettingsProfile1 = t_hee_Block<0x111B, 152, 40>;
using s_hee_atp_PDPContexts = t_hee_Block<0x111C, 192, 208>;
}  // namespace hee_DataParam

// Section 18, record t_hee_RadioPattern of 124 bytes.
namespace hee_RadioPattern {
using whole = t_hee_Block<0x1200, 0, 124>;
}  // namespace hee_RadioPattern

// Section 19, record t_hee_WapDataParam of 2316 bytes.
namespace hee_WapDataParam {
using whole = t_hee_Block<0x1300, 0, 2316>;
using s_hee_UserFeatures = t_hee_Block<0x1301, 8, 4>;
using v_hee_CharacterSet = t_hee_Block<0x1302, 12, 2>;
using v_hee_CardTitleTimeout = t_hee_Block<0x1303, 14, 2>;
using v_hee_ScrollDelay = t_hee_Block<0x1304, 16, 2>;
using v_hee_EntryTimeout = t_hee_Block<0x1305, 18, 2>;
using v_hee_InactivityTimeout = t_hee_Block<0x1306, 20, 2>;
using a_hee_WapOperatorPrompt = t_hee_Block<0x1307, 22, 15>;
using a_hee_BrowserStatusSection = t_hee_Block<0x1308, 37, 120>;
using v_hee_QosMeanReq = t_hee_Block<0x1309, 157, 1>;
using v_hee_QosMinMeanReq = t_hee_Block<0x130A, 158, 1>;
using a_hee_Favourite = t_hee_Block<0x130B, 160, 1800>;
using a_hee_SMS_OTA = t_hee_BlockArray<0x130C, 2, 1960, 164>;
using v_hee_SMS_OTA_Number = t_hee_Block<0x130E, 2288, 2>;
using v_hee_SMS_OTA_Pointeur = t_hee_Block<0x130F, 2290, 2>;
using v_hee_CacheSizeInFlash = t_hee_Block<0x1310, 2292, 1>;
using v_hee_wap_push_message = t_hee_Block<0x1311, 2293, 1>;
using a_hee_wap_push_message_optional = t_hee_Block<0x1312, 2294, 21>;
using a_hee_WapCurrentProfileSetted = t_hee_Block<0x1313, 2315, 1>;
using no_bytes_1314 = t_hee_Block<0x1314, 0, 0>;
}  // namespace hee_WapDataParam

// Section 20, record t_hee_WapEncryptedDataParam of 4156 bytes.
namespace hee_WapEncryptedDataParam {
using whole = t_hee_Block<0x1400, 0, 4156>;
using s_hee_OperatorFeatures = t_hee_Block<0x1401, 8, 4>;
using a_hee_WapProfile = t_hee_BlockArray<0x1402, 5, 12, 800>;
using v_hee_SelectedProfile = t_hee_Block<0x140C, 4012, 1>;
using a_hee_UnlockCode = t_hee_Block<0x140D, 4013, 8>;
using a_hee_UAProfURL = t_hee_Block<0x140E, 4024, 129>;
}  // namespace hee_WapEncryptedDataParam

// Section 21, record t_hee_GprsAppliParam of 36 bytes.
namespace hee_GprsAppliParam {
using whole = t_hee_Block<0x1500, 0, 36>;
using s_hee_UserFeatures = t_hee_Block<0x1501, 8, 4>;
using a_hee_GprsIPAddress = t_hee_Block<0x1502, 12, 4>;
using v_hee_MobileSessionCounter = t_hee_Block<0x1503, 16, 4>;
using v_hee_PcSessionCounter = t_hee_Block<0x1504, 20, 4>;
using v_hee_DetachTimer = t_hee_Block<0x1505, 24, 4>;
using v_hee_DeactivatePdpTimer = t_hee_Block<0x1506, 28, 4>;
using v_hee_DataTime = t_hee_Block<0x1507, 32, 2>;
}  // namespace hee_GprsAppliParam

// Section 22, record t_hee_GprsStackParam of 48 bytes.
namespace hee_GprsStackParam {
using whole = t_hee_Block<0x1600, 0, 48>;
using s_hee_UserFeatures = t_hee_Block<0x1601, 8, 4>;
using v_hee_PtrFctInit = t_hee_Block<0x1602, 12, 4>;
using v_hee_ParamFctInit = t_hee_Block<0x1603, 16, 2>;
using a_hee_GKC = t_hee_Block<0x1604, 18, 9>;
using a_hee_Gloci = t_hee_Block<0x1605, 27, 14>;
using v_hee_MaxUsed = t_hee_Block<0x1606, 41, 1>;
using v_hee_HighLimit = t_hee_Block<0x1607, 42, 1>;
using v_hee_LowLimit = t_hee_Block<0x1608, 43, 1>;
using v_hee_LatestServingCell = t_hee_Block<0x1609, 44, 2>;
}  // namespace hee_GprsStackParam

// Section 23, record t_hee_ProductionParam of 248 bytes.
namespace hee_ProductionParam {
using whole = t_hee_Block<0x1700, 0, 248>;
using v_hee_phone_BdAddr = t_hee_Block<0x1701, 240, 8>;
}  // namespace hee_ProductionParam

// Section 24, record t_hee_BaRange of 188 bytes.
namespace hee_BaRange {
using whole = t_hee_Block<0x1800, 0, 188>;
using v_hee_PlmnBandIndList = t_hee_Block<0x1801, 84, 104>;
}  // namespace hee_BaRange

// Section 25, record t_hee_OrganizerAlarmEtcParam of 4228 bytes.
namespace hee_OrganizerAlarmEtcParam {
using whole = t_hee_Block<0x1900, 0, 4228>;
using s_hee_OrganizerWorldTime = t_hee_Block<0x1901, 8, 28>;
using s_hee_OrganizerMorningCall = t_hee_Block<0x1902, 36, 14>;
using s_hee_OrganizerAlarm1 = t_hee_Block<0x1903, 50, 14>;
using s_hee_OrganizerAlarm2 = t_hee_Block<0x1904, 64, 14>;
using a_hee_OrganizerAlarmList = t_hee_BlockArray<0x1905, 105, 78, 24>;
using v_hee_AlarmSnoozeCount = t_hee_Block<0x196E, 2600, 4>;
using s_hee_Sms_head_table = t_hee_Block<0x196F, 2604, 200>;
using s_hee_Sms_slot_table = t_hee_Block<0x1970, 2804, 200>;
using a_hee_Sms_stat_table = t_hee_Block<0x1971, 3004, 200>;
using a_hee_t9user_database = t_hee_Block<0x1972, 3204, 1024>;
}  // namespace hee_OrganizerAlarmEtcParam

// Section 26, record t_hee_OrganizerCallParam of 8008 bytes.
namespace hee_OrganizerCallParam {
using whole = t_hee_Block<0x1A00, 0, 8008>;
using a_hee_OrganizerCall = t_hee_BlockArray<0x1A01, 25, 8, 320>;
}  // namespace hee_OrganizerCallParam

// Section 27, record t_hee_CallNameParam of 3128 bytes.
namespace hee_CallNameParam {
using whole = t_hee_Block<0x1B00, 0, 3128>;
using a_hee_MCL_name = t_hee_BlockArray<0x1B01, 20, 8, 52>;
using a_hee_LNR_name = t_hee_BlockArray<0x1B15, 20, 1048, 52>;
using a_hee_LND_name = t_hee_BlockArray<0x1B29, 20, 2088, 52>;
}  // namespace hee_CallNameParam

// Section 28, record t_hee_CallRecordParam of 3248 bytes.
namespace hee_CallRecordParam {
using whole = t_hee_Block<0x1C00, 0, 3248>;
using a_hee_MCL = t_hee_BlockArray<0x1C01, 20, 8, 54>;
using a_hee_LNR = t_hee_BlockArray<0x1C15, 20, 1088, 54>;
using a_hee_LND = t_hee_BlockArray<0x1C29, 20, 2168, 54>;
}  // namespace hee_CallRecordParam

// Every block by name, for checks against the block tables.
inline constexpr t_hee_CatalogueEntry a_hee_BlockCatalogue[] = {
    {0x0000, 0, 68, "t_hee_AddrParam (whole section)"},
    {0x0001, 8, 2, "a_hee_ConvSectionTable[0]"},
    {0x0002, 10, 2, "a_hee_ConvSectionTable[1]"},
    {0x0003, 12, 2, "a_hee_ConvSectionTable[2]"},
    {0x0004, 14, 2, "a_hee_ConvSectionTable[3]"},
    {0x0005, 16, 2, "a_hee_ConvSectionTable[4]"},
    {0x0006, 18, 2, "a_hee_ConvSectionTable[5]"},
    {0x0007, 20, 2, "a_hee_ConvSectionTable[6]"},
    {0x0008, 22, 2, "a_hee_ConvSectionTable[7]"},
    {0x0009, 24, 2, "a_hee_ConvSectionTable[8]"},
    {0x000A, 26, 2, "a_hee_ConvSectionTable[9]"},
    {0x000B, 28, 2, "a_hee_ConvSectionTable[10]"},
    {0x000C, 30, 2, "a_hee_ConvSectionTable[11]"},
    {0x000D, 32, 2, "a_hee_ConvSectionTable[12]"},
    {0x000E, 34, 2, "a_hee_ConvSectionTable[13]"},
    {0x000F, 36, 2, "a_hee_ConvSectionTable[14]"},
    {0x0010, 38, 2, "a_hee_ConvSectionTable[15]"},
    {0x0011, 40, 2, "a_hee_ConvSectionTable[16]"},
    {0x0012, 42, 2, "a_hee_ConvSectionTable[17]"},
    {0x0013, 44, 2, "a_hee_ConvSectionTable[18]"},
    {0x0014, 46, 2, "a_hee_ConvSectionTable[19]"},
    {0x0015, 48, 2, "a_hee_ConvSectionTable[20]"},
    {0x0016, 50, 2, "a_hee_ConvSectionTable[21]"},
    {0x0017, 52, 2, "a_hee_ConvSectionTable[22]"},
    {0x0018, 54, 2, "a_hee_ConvSectionTable[23]"},
    {0x0019, 56, 2, "a_hee_ConvSectionTable[24]"},
    {0x001A, 58, 2, "a_hee_ConvSectionTable[25]"},
    {0x001B, 60, 2, "a_hee_ConvSectionTable[26]"},
    {0x001C, 62, 2, "a_hee_ConvSectionTable[27]"},
    {0x001D, 64, 2, "a_hee_ConvSectionTable[28]"},
    {0x001E, 66, 2, "dummy"},
    {0x0100, 0, 24, "t_hee_ImeiParam (whole section)"},
    {0x0200, 0, 4528, "t_hee_EepromBaseBand (whole section)"},
    {0x0300, 0, 320, "t_hee_CharBatParam (whole section)"},
    {0x0400, 0, 568, "t_hee_AudioParam (whole section)"},
    {0x0500, 0, 120, "t_hee_OamParam (whole section)"},
    {0x0501, 86, 1, "v_hee_PA_Type"},
    {0x0600, 0, 120, "t_hee_SavParam (whole section)"},
    {0x0700, 0, 56, "t_hee_SetupParam (whole section)"},
    {0x0701, 12, 4, "s_hee_Features"},
    {0x0702, 28, 12, "a_hee_TATSimStringAD"},
    {0x0703, 40, 8, "s_hee_Features2"},
    {0x0704, 0, 0, "no bytes"},
    {0x0705, 0, 0, "no bytes"},
    {0x0900, 0, 4856, "t_hee_HotKeyParam (whole section)"},
    {0x0901, 12, 4, "s_hee_UCS2Bitfield"},
    {0x0902, 28, 8, "a_hee_HotKeysIMSINumber"},
    {0x0903, 36, 48, "a_hee_QuickDialTable"},
    {0x0904, 84, 96, "a_hee_SpeedDial[0]"},
    {0x0905, 180, 96, "a_hee_SpeedDial[1]"},
    {0x0906, 276, 96, "a_hee_SpeedDial[2]"},
    {0x0907, 372, 96, "a_hee_SpeedDial[3]"},
    {0x0908, 468, 96, "a_hee_SpeedDial[4]"},
    {0x0909, 564, 96, "a_hee_SpeedDial[5]"},
    {0x090A, 660, 96, "a_hee_SpeedDial[6]"},
    {0x090B, 756, 96, "a_hee_SpeedDial[7]"},
    {0x090C, 852, 96, "a_hee_SpeedDial[8]"},
    {0x090D, 948, 96, "a_hee_SpeedDial[9]"},
    {0x090E, 1044, 96, "a_hee_SpeedDial[10]"},
    {0x090F, 1140, 96, "a_hee_SpeedDial[11]"},
    {0x0910, 1236, 152, "a_hee_CallerGroup[0]"},
    {0x0911, 1388, 152, "a_hee_CallerGroup[1]"},
    {0x0912, 1540, 152, "a_hee_CallerGroup[2]"},
    {0x0913, 1692, 152, "a_hee_CallerGroup[3]"},
    {0x0914, 1844, 152, "a_hee_CallerGroup[4]"},
    {0x0915, 1996, 152, "a_hee_CallerGroup[5]"},
    {0x0916, 2148, 152, "a_hee_CallerGroup[6]"},
    {0x0917, 2300, 152, "a_hee_CallerGroup[7]"},
    {0x0918, 2452, 152, "a_hee_CallerGroup[8]"},
    {0x0919, 2604, 152, "a_hee_CallerGroup[9]"},
    {0x091A, 2756, 100, "a_hee_CallLog[0]"},
    {0x091B, 2856, 100, "a_hee_CallLog[1]"},
    {0x091C, 2956, 100, "a_hee_CallLog[2]"},
    {0x091D, 3056, 100, "a_hee_CallLog[3]"},
    {0x091E, 3156, 100, "a_hee_CallLog[4]"},
    {0x091F, 3256, 100, "a_hee_CallLog[5]"},
    {0x0920, 3356, 100, "a_hee_CallLog[6]"},
    {0x0921, 3456, 100, "a_hee_CallLog[7]"},
    {0x0922, 3556, 100, "a_hee_CallLog[8]"},
    {0x0923, 3656, 100, "a_hee_CallLog[9]"},
    {0x0924, 3756, 100, "a_hee_CallLog[10]"},
    {0x0925, 3856, 100, "a_hee_CallLog[11]"},
    {0x0926, 3956, 100, "a_hee_CallLog[12]"},
    {0x0927, 4056, 100, "a_hee_CallLog[13]"},
    {0x0928, 4156, 100, "a_hee_CallLog[14]"},
    {0x0929, 4256, 100, "a_hee_CallLog[15]"},
    {0x092A, 4356, 100, "a_hee_CallLog[16]"},
    {0x092B, 4456, 100, "a_hee_CallLog[17]"},
    {0x092C, 4556, 100, "a_hee_CallLog[18]"},
    {0x092D, 4656, 100, "a_hee_CallLog[19]"},
    {0x092E, 4756, 96, "a_hee_OwnNumber"},
    {0x092F, 4852, 4, "s_hee_Searchbyinitial"},
    {0x0A00, 0, 544, "t_hee_MelodyParam (whole section)"},
    {0x0A01, 8, 100, "a_hee_UserMelody"},
    {0x0A02, 108, 132, "a_hee_OperatorMelody"},
    {0x0A03, 240, 13, "a_hee_OperatorName"},
    {0x0A04, 253, 1, "v_hee_UserMelody"},
    {0x0A05, 254, 1, "v_hee_OperatorMelody"},
    {0x0A06, 255, 1, "v_hee_MelodyIndex"},
    {0x0A07, 256, 2, "v_hee_SmDspGainLowVolume"},
    {0x0A08, 258, 2, "v_hee_SmDspGainMedVolume"},
    {0x0A09, 260, 2, "v_hee_SmDspGainHighVolume"},
    {0x0A0A, 262, 2, "v_hee_SmDspGainHeadsetVolume"},
    {0x0A0B, 264, 2, "v_hee_SmDspGainMelodyVolume"},
    {0x0A0C, 496, 40, "a_hee_IndexVoiceKey"},
    {0x0A0D, 536, 8, "a_hee_SpeechIMSINumber"},
    {0x0B00, 0, 7848, "t_hee_CBParam (whole section)"},
    {0x0B01, 8, 7840, "s_hee_CBSec"},
    {0x0C00, 0, 2648, "t_hee_CALLListParam (whole section)"},
    {0x0C01, 8, 240, "a_ScheduleTable"},
    {0x0C02, 248, 40, "a_hee_NumberList[0]"},
    {0x0C03, 288, 40, "a_hee_NumberList[1]"},
    {0x0C04, 328, 40, "a_hee_NumberList[2]"},
    {0x0C05, 368, 40, "a_hee_NumberList[3]"},
    {0x0C06, 408, 40, "a_hee_NumberList[4]"},
    {0x0C07, 448, 40, "a_hee_NumberList[5]"},
    {0x0C08, 488, 40, "a_hee_NumberList[6]"},
    {0x0C09, 528, 40, "a_hee_NumberList[7]"},
    {0x0C0A, 568, 40, "a_hee_NumberList[8]"},
    {0x0C0B, 608, 40, "a_hee_NumberList[9]"},
    {0x0C0C, 648, 40, "a_hee_NumberList[10]"},
    {0x0C0D, 688, 40, "a_hee_NumberList[11]"},
    {0x0C0E, 728, 40, "a_hee_NumberList[12]"},
    {0x0C0F, 768, 40, "a_hee_NumberList[13]"},
    {0x0C10, 808, 40, "a_hee_NumberList[14]"},
    {0x0C11, 848, 40, "a_hee_NumberList[15]"},
    {0x0C12, 888, 40, "a_hee_NumberList[16]"},
    {0x0C13, 928, 40, "a_hee_NumberList[17]"},
    {0x0C14, 968, 40, "a_hee_NumberList[18]"},
    {0x0C15, 1008, 40, "a_hee_NumberList[19]"},
    {0x0C16, 1048, 40, "a_hee_NumberList[20]"},
    {0x0C17, 1088, 40, "a_hee_NumberList[21]"},
    {0x0C18, 1128, 40, "a_hee_NumberList[22]"},
    {0x0C19, 1168, 40, "a_hee_NumberList[23]"},
    {0x0C1A, 1208, 40, "a_hee_NumberList[24]"},
    {0x0C1B, 1248, 40, "a_hee_NumberList[25]"},
    {0x0C1C, 1288, 40, "a_hee_NumberList[26]"},
    {0x0C1D, 1328, 40, "a_hee_NumberList[27]"},
    {0x0C1E, 1368, 40, "a_hee_NumberList[28]"},
    {0x0C1F, 1408, 40, "a_hee_NumberList[29]"},
    {0x0C20, 1448, 40, "a_hee_NumberList[30]"},
    {0x0C21, 1488, 40, "a_hee_NumberList[31]"},
    {0x0C22, 1528, 40, "a_hee_NumberList[32]"},
    {0x0C23, 1568, 40, "a_hee_NumberList[33]"},
    {0x0C24, 1608, 40, "a_hee_NumberList[34]"},
    {0x0C25, 1648, 40, "a_hee_NumberList[35]"},
    {0x0C26, 1688, 40, "a_hee_NumberList[36]"},
    {0x0C27, 1728, 40, "a_hee_NumberList[37]"},
    {0x0C28, 1768, 40, "a_hee_NumberList[38]"},
    {0x0C29, 1808, 40, "a_hee_NumberList[39]"},
    {0x0C2A, 1848, 40, "a_hee_NumberList[40]"},
    {0x0C2B, 1888, 40, "a_hee_NumberList[41]"},
    {0x0C2C, 1928, 40, "a_hee_NumberList[42]"},
    {0x0C2D, 1968, 40, "a_hee_NumberList[43]"},
    {0x0C2E, 2008, 40, "a_hee_NumberList[44]"},
    {0x0C2F, 2048, 40, "a_hee_NumberList[45]"},
    {0x0C30, 2088, 40, "a_hee_NumberList[46]"},
    {0x0C31, 2128, 40, "a_hee_NumberList[47]"},
    {0x0C32, 2168, 40, "a_hee_NumberList[48]"},
    {0x0C33, 2208, 40, "a_hee_NumberList[49]"},
    {0x0C34, 2248, 40, "a_hee_NumberList[50]"},
    {0x0C35, 2288, 40, "a_hee_NumberList[51]"},
    {0x0C36, 2328, 40, "a_hee_NumberList[52]"},
    {0x0C37, 2368, 40, "a_hee_NumberList[53]"},
    {0x0C38, 2408, 40, "a_hee_NumberList[54]"},
    {0x0C39, 2448, 40, "a_hee_NumberList[55]"},
    {0x0C3A, 2488, 40, "a_hee_NumberList[56]"},
    {0x0C3B, 2528, 40, "a_hee_NumberList[57]"},
    {0x0C3C, 2568, 40, "a_hee_NumberList[58]"},
    {0x0C3D, 2608, 40, "a_hee_NumberList[59]"},
    {0x0D00, 0, 104, "t_hee_Trace (whole section)"},
    {0x0E00, 0, 180, "t_hee_SysErrorRecord (whole section)"},
    {0x0E01, 8, 4, "s_hee_ErrorInfo"},
    {0x0E02, 12, 8, "a_hee_Errors[0]"},
    {0x0E03, 20, 8, "a_hee_Errors[1]"},
    {0x0E04, 28, 8, "a_hee_Errors[2]"},
    {0x0E05, 36, 8, "a_hee_Errors[3]"},
    {0x0E06, 44, 8, "a_hee_Errors[4]"},
    {0x0E07, 52, 8, "a_hee_Errors[5]"},
    {0x0E08, 60, 8, "a_hee_Errors[6]"},
    {0x0E09, 68, 8, "a_hee_Errors[7]"},
    {0x0E0A, 76, 8, "a_hee_Errors[8]"},
    {0x0E0B, 84, 8, "a_hee_Errors[9]"},
    {0x0E0C, 92, 8, "a_hee_Errors[10]"},
    {0x0E0D, 100, 8, "a_hee_Errors[11]"},
    {0x0E0E, 108, 8, "a_hee_Errors[12]"},
    {0x0E0F, 116, 8, "a_hee_Errors[13]"},
    {0x0E10, 124, 8, "a_hee_Errors[14]"},
    {0x0E11, 132, 4, "v_hee_ChargeDuration"},
    {0x0E12, 136, 4, "v_hee_Miscellaneous"},
    {0x0E13, 140, 40, "s_hee_GSMstring"},
    {0x0F00, 0, 5732, "t_hee_SettingParam (whole section)"},
    {0x0F01, 8, 92, "s_hee_SoundSettings_BitFields"},
    {0x0F02, 100, 4, "s_hee_MelodyLevel_BitFields"},
    {0x0F03, 104, 4, "s_hee_PowerMelodyLevel_BitFields"},
    {0x0F04, 108, 4, "s_hee_MelodyEarVol_BitFields"},
    {0x0F05, 112, 12, "s_hee_SettingsBitFields"},
    {0x0F06, 124, 4, "s_hee_SettingsBitFields1"},
    {0x0F07, 128, 4, "s_hee_SettingsBitFields2"},
    {0x0F08, 132, 4, "s_hee_SettingsBitFields5"},
    {0x0F09, 136, 78, "s_hee_PhoneSettings"},
    {0x0F0A, 216, 4, "s_hee_QuickSettingsBitFields"},
    {0x0F0B, 220, 4, "s_hee_AccesoriesBitFields"},
    {0x0F0C, 224, 4, "s_hee_DriverBitFields"},
    {0x0F0D, 228, 4, "v_hee_TotalIcomTimerL1"},
    {0x0F0E, 232, 4, "v_hee_TotalIcomTimerL2"},
    {0x0F0F, 236, 4, "v_hee_TotalOutgTimerL1"},
    {0x0F10, 240, 4, "v_hee_TotalOutgTimerL2"},
    {0x0F11, 244, 4, "v_hee_TotalCallTimerL1"},
    {0x0F12, 248, 4, "v_hee_TotalCallTimerL2"},
    {0x0F13, 252, 4, "v_hee_LastCallTimeL1"},
    {0x0F14, 256, 4, "v_hee_LastCallTimeL2"},
    {0x0F15, 260, 4, "v_hee_LastCallCostL1"},
    {0x0F16, 264, 4, "v_hee_LastCallCostL2"},
    {0x0F17, 268, 4, "v_hee_RecentSentVolume"},
    {0x0F18, 272, 4, "v_hee_RecentReceivedVolume"},
    {0x0F19, 276, 4, "v_hee_TotalSentVolume"},
    {0x0F1A, 280, 4, "v_hee_TotalReceivedVolume"},
    {0x0F1B, 284, 4, "v_hee_RecentTime"},
    {0x0F1C, 288, 4, "v_hee_TotalTime"},
    {0x0F1D, 292, 4, "v_hee_EuroConversionCurrency"},
    {0x0F1E, 296, 8, "v_hee_Clock_Save"},
    {0x0F1F, 304, 20, "s_hee_CBMIR"},
    {0x0F20, 324, 32, "s_hee_CBMI"},
    {0x0F21, 356, 2, "v_hee_CBMILC"},
    {0x0F22, 358, 2, "v_hee_CBMILC_PAD"},
    {0x0F23, 360, 14, "s_hee_CcpE_a_hee_Record1"},
    {0x0F24, 374, 14, "s_hee_CcpE_a_hee_Record2"},
    {0x0F25, 388, 14, "s_hee_CcpE_a_hee_Record3"},
    {0x0F26, 402, 14, "s_hee_CcpE_a_hee_Record4"},
    {0x0F27, 416, 14, "s_hee_CcpE_a_hee_Record5"},
    {0x0F28, 430, 14, "s_hee_CcpE_a_hee_Record6"},
    {0x0F29, 444, 14, "s_hee_CcpE_a_hee_Record7"},
    {0x0F2A, 458, 14, "s_hee_CcpE_a_hee_Record8"},
    {0x0F2B, 472, 13, "s_hee_ExtE_a_hee_Record1"},
    {0x0F2C, 485, 13, "s_hee_ExtE_a_hee_Record2"},
    {0x0F2D, 498, 13, "s_hee_ExtE_a_hee_Record3"},
    {0x0F2E, 511, 13, "s_hee_ExtE_a_hee_Record4"},
    {0x0F2F, 524, 13, "s_hee_ExtE_a_hee_Record5"},
    {0x0F30, 537, 13, "s_hee_ExtE_a_hee_Record6"},
    {0x0F31, 550, 13, "s_hee_ExtE_a_hee_Record7"},
    {0x0F32, 563, 13, "s_hee_ExtE_a_hee_Record8"},
    {0x0F33, 576, 28, "a_hee_Smsp[0]"},
    {0x0F34, 604, 28, "a_hee_Smsp[1]"},
    {0x0F35, 632, 1, "s_hee_Smscb_v_NbDcsInDcsList"},
    {0x0F36, 633, 1, "s_hee_Smscb_a_DcsList"},
    {0x0F37, 634, 1, "s_hee_Smscb_v_SmscbActiveList"},
    {0x0F38, 635, 1, "s_hee_Smscb_v_SmscbReserved"},
    {0x0F39, 636, 192, "a_hee_FilterSMSCB"},
    {0x0F3A, 860, 2, "v_hee_CugCurrentIndex"},
    {0x0F3B, 862, 40, "a_hee_CugIndex"},
    {0x0F3C, 902, 2, "v_hee_MCC"},
    {0x0F3D, 904, 2, "v_hee_MNC"},
    {0x0F3E, 906, 2, "v_hee_District"},
    {0x0F3F, 908, 2, "v_hee_CFU"},
    {0x0F40, 910, 2, "v_hee_VMWI"},
    {0x0F41, 912, 2, "v_hee_MaxCountEscalatingTimer"},
    {0x0F42, 914, 2, "v_hee_ConcatMsgReference"},
    {0x0F43, 916, 1, "v_hee_FirstDayOfWeek"},
    {0x0F44, 917, 1, "v_hee_FirstWeekOfYear"},
    {0x0F45, 918, 1, "v_hee_ValidityPeriodeUnit"},
    {0x0F46, 919, 1, "v_hee_ValidityPeriodeValue"},
    {0x0F47, 920, 1, "v_hee_SubmitMsgType"},
    {0x0F48, 921, 1, "v_hee_QuickSettingsIndex"},
    {0x0F49, 922, 1, "v_hee_CugNbOfIndex"},
    {0x0F4A, 923, 73, "a_hee_Signature"},
    {0x0F4B, 996, 1, "v_hee_SmartTimeOutValue"},
    {0x0F4C, 997, 8, "a_hee_IMSI"},
    {0x0F4D, 1005, 3, "a_hee_EmergencyNumber"},
    {0x0F4E, 1008, 1, "v_hee_MessageReference"},
    {0x0F4F, 1009, 1, "v_hee_ImsiLength"},
    {0x0F50, 1010, 1, "v_hee_DefaultLanguage"},
    {0x0F51, 1011, 24, "a_hee_VoiceMailNb"},
    {0x0F52, 1035, 1, "v_hee_CRTP_SleepMode"},
    {0x0F53, 1036, 1, "v_hee_MaxMcPerMi"},
    {0x0F54, 1037, 1, "v_hee_DefaultPollingSTK"},
    {0x0F55, 1038, 1, "v_hee_CFU_VMI"},
    {0x0F56, 1039, 1, "v_hee_TimeZone"},
    {0x0F57, 1040, 1, "v_hee_Equalizer"},
    {0x0F58, 1041, 23, "a_hee_WelcomeMessage"},
    {0x0F59, 1064, 23, "a_hee_GoodbyeMessage"},
    {0x0F5A, 1087, 1, "v_hee_CountEscalatingTimer"},
    {0x0F5B, 1088, 1, "v_hee_BackupBatChargeCounter"},
    {0x0F5C, 1089, 1, "v_hee_GprsFdnChk"},
    {0x0F5D, 1092, 4, "s_hee_OrganizerFormat"},
    {0x0F5E, 1096, 4, "s_hee_SmsAlert_t"},
    {0x0F5F, 1100, 142, "a_hee_SmsPresetMsg_1"},
    {0x0F60, 1242, 142, "a_hee_SmsPresetMsg_2"},
    {0x0F61, 1384, 142, "a_hee_SmsPresetMsg_3"},
    {0x0F62, 1526, 142, "a_hee_SmsPresetMsg_4"},
    {0x0F63, 1668, 142, "a_hee_SmsPresetMsg_5"},
    {0x0F64, 1810, 142, "a_hee_SmsPresetMsg_6"},
    {0x0F65, 1952, 142, "a_hee_SmsPresetMsg_7"},
    {0x0F66, 2094, 142, "a_hee_SmsPresetMsg_8"},
    {0x0F67, 2236, 142, "a_hee_SmsPresetMsg_9"},
    {0x0F68, 2378, 142, "a_hee_SmsPresetMsg_10"},
    {0x0F69, 2520, 12, "v_hee_LcdSettings"},
    {0x0F6A, 2532, 4, "s_hee_settings_smscb_flags"},
    {0x0F6B, 2536, 300, "s_hee_settings_smscb_msgid"},
    {0x0F6C, 2836, 68, "s_hee_Mbn"},
    {0x0F6D, 2904, 68, "s_hee_MbnDefault"},
    {0x0F6E, 2972, 82, "v_hee_game_store_1"},
    {0x0F6F, 3054, 82, "v_hee_game_store_2"},
    {0x0F70, 3136, 82, "v_hee_game_store_3"},
    {0x0F71, 3218, 1, "v_hee_uart1_tx_setting"},
    {0x0F72, 3219, 1, "v_hee_SmsSector"},
    {0x0F73, 3220, 4, "v_hee_RamDumpOn"},
    {0x0F74, 3224, 45, "v_hee_wallpaper_file_name"},
    {0x0F75, 3269, 1, "v_hee_wallpaper_dir_name"},
    {0x0F76, 4260, 4, "s_hee_sos_msg_val"},
    {0x0F77, 4264, 68, "a_hee_sos_msg_recipient[0]"},
    {0x0F78, 4332, 68, "a_hee_sos_msg_recipient[1]"},
    {0x0F79, 4400, 68, "a_hee_sos_msg_recipient[2]"},
    {0x0F7A, 4468, 68, "a_hee_sos_msg_recipient[3]"},
    {0x0F7B, 4536, 68, "a_hee_sos_msg_recipient[4]"},
    {0x0F7C, 4604, 4, "s_hee_mobile_tracker_val"},
    {0x0F7D, 4608, 16, "a_hee_mobile_tracker_sender"},
    {0x0F7E, 4624, 24, "a_hee_mobile_tracker_phonenum1"},
    {0x0F7F, 4648, 24, "a_hee_mobile_tracker_phonenum2"},
    {0x0F80, 4672, 48, "a_hee_mobile_tracker_name1"},
    {0x0F81, 4720, 48, "a_hee_mobile_tracker_name2"},
    {0x0F82, 4768, 8, "a_hee_mobile_tracker_imsi"},
    {0x0F83, 5188, 6, "a_hee_BTAddress"},
    {0x0F84, 5194, 1, "v_hee_RxTune"},
    {0x0F85, 5195, 1, "v_hee_ModulationGain"},
    {0x0F86, 5196, 1, "v_hee_OutputPwrFine"},
    {0x0F87, 5197, 1, "v_hee_OutputPwrCoarse"},
    {0x0F88, 5200, 4, "v_hee_RSSI"},
    {0x0F89, 5204, 264, "a_hee_FactorySettingsBGB203"},
    {0x0F8A, 5468, 264, "a_hee_FactorySettingsBGB204"},
    {0x0F8B, 4776, 20, "a_hee_MyEmoticon[0]"},
    {0x0F8C, 4796, 20, "a_hee_MyEmoticon[1]"},
    {0x0F8D, 4816, 20, "a_hee_MyEmoticon[2]"},
    {0x0F8E, 4836, 20, "a_hee_MyEmoticon[3]"},
    {0x0F8F, 4856, 20, "a_hee_MyEmoticon[4]"},
    {0x0F90, 4876, 20, "a_hee_MyEmoticon[5]"},
    {0x0F91, 4896, 20, "a_hee_MyEmoticon[6]"},
    {0x0F92, 4916, 20, "a_hee_MyEmoticon[7]"},
    {0x0F93, 4936, 20, "a_hee_MyEmoticon[8]"},
    {0x0F94, 4956, 20, "a_hee_MyEmoticon[9]"},
    {0x0F95, 4976, 20, "a_hee_MyEmoticon[10]"},
    {0x0F96, 4996, 20, "a_hee_MyEmoticon[11]"},
    {0x0F97, 5016, 20, "a_hee_MyEmoticon[12]"},
    {0x0F98, 5036, 20, "a_hee_MyEmoticon[13]"},
    {0x0F99, 5056, 20, "a_hee_MyEmoticon[14]"},
    {0x0F9A, 5076, 20, "a_hee_MyEmoticon[15]"},
    {0x0F9B, 5096, 20, "a_hee_MyEmoticon[16]"},
    {0x0F9C, 5116, 20, "a_hee_MyEmoticon[17]"},
    {0x0F9D, 5136, 20, "a_hee_MyEmoticon[18]"},
    {0x0F9E, 5156, 20, "a_hee_MyEmoticon[19]"},
    {0x0F9F, 3272, 88, "s_hee_FMRadioSetting"},
    {0x0FA0, 3360, 30, "a_hee_FMRadioChannelName[0]"},
    {0x0FA1, 3390, 30, "a_hee_FMRadioChannelName[1]"},
    {0x0FA2, 3420, 30, "a_hee_FMRadioChannelName[2]"},
    {0x0FA3, 3450, 30, "a_hee_FMRadioChannelName[3]"},
    {0x0FA4, 3480, 30, "a_hee_FMRadioChannelName[4]"},
    {0x0FA5, 3510, 30, "a_hee_FMRadioChannelName[5]"},
    {0x0FA6, 3540, 30, "a_hee_FMRadioChannelName[6]"},
    {0x0FA7, 3570, 30, "a_hee_FMRadioChannelName[7]"},
    {0x0FA8, 3600, 30, "a_hee_FMRadioChannelName[8]"},
    {0x0FA9, 3630, 30, "a_hee_FMRadioChannelName[9]"},
    {0x0FAA, 3660, 30, "a_hee_FMRadioChannelName[10]"},
    {0x0FAB, 3690, 30, "a_hee_FMRadioChannelName[11]"},
    {0x0FAC, 3720, 30, "a_hee_FMRadioChannelName[12]"},
    {0x0FAD, 3750, 30, "a_hee_FMRadioChannelName[13]"},
    {0x0FAE, 3780, 30, "a_hee_FMRadioChannelName[14]"},
    {0x0FAF, 3810, 30, "a_hee_FMRadioChannelName[15]"},
    {0x0FB0, 3840, 30, "a_hee_FMRadioChannelName[16]"},
    {0x0FB1, 3870, 30, "a_hee_FMRadioChannelName[17]"},
    {0x0FB2, 3900, 30, "a_hee_FMRadioChannelName[18]"},
    {0x0FB3, 3930, 30, "a_hee_FMRadioChannelName[19]"},
    {0x0FB4, 3960, 30, "a_hee_FMRadioChannelName[20]"},
    {0x0FB5, 3990, 30, "a_hee_FMRadioChannelName[21]"},
    {0x0FB6, 4020, 30, "a_hee_FMRadioChannelName[22]"},
    {0x0FB7, 4050, 30, "a_hee_FMRadioChannelName[23]"},
    {0x0FB8, 4080, 30, "a_hee_FMRadioChannelName[24]"},
    {0x0FB9, 4110, 30, "a_hee_FMRadioChannelName[25]"},
    {0x0FBA, 4140, 30, "a_hee_FMRadioChannelName[26]"},
    {0x0FBB, 4170, 30, "a_hee_FMRadioChannelName[27]"},
    {0x0FBC, 4200, 30, "a_hee_FMRadioChannelName[28]"},
    {0x0FBD, 4230, 30, "a_hee_FMRadioChannelName[29]"},
    {0x0FBE, 5176, 10, "s_hee_lm4946_gain"},
    {0x0FBF, 5186, 1, "v_hee_shipment_national"},
    {0x1000, 0, 40, "t_hee_KbdParam (whole section)"},
    {0x1100, 0, 400, "t_hee_DataParam (whole section)"},
    {0x1101, 8, 4, "s_hee_DataBitFields"},
    {0x1102, 12, 6, "s_hee_DataBitFields2"},
    {0x1103, 18, 4, "s_hee_DataBitFields3"},
    {0x1104, 22, 1, "v_CrlpVer"},
    {0x1105, 23, 1, "v_CrlpT4"},
    {0x1106, 24, 1, "v_CrlpIws"},
    {0x1107, 25, 1, "v_CrlpMws"},
    {0x1108, 26, 1, "v_CrlpT1"},
    {0x1109, 27, 1, "v_CrlpN2"},
    {0x110A, 28, 1, "v_CauseSelect"},
    {0x110B, 29, 1, "v_Cause"},
    {0x110C, 30, 3, "a_atp_Storage"},
    {0x110D, 36, 4, "s_hee_DataBitFields1"},
    {0x110E, 40, 1, "v_S0"},
    {0x110F, 41, 1, "v_S1"},
    {0x1110, 42, 1, "v_S3"},
    {0x1111, 43, 1, "v_S4"},
    {0x1112, 44, 1, "v_S5"},
    {0x1113, 45, 1, "v_S7"},
    {0x1114, 46, 1, "v_S8"},
    {0x1115, 47, 1, "v_S10"},
    {0x1116, 48, 12, "s_atp_Profile0"},
    {0x1117, 60, 12, "s_atp_Profile1"},
    {0x1118, 72, 12, "a_atp_ScAddress"},
    {0x1119, 84, 28, "s_atp_CSMPCmd"},
    {0x111A, 112, 40, "s_atp_SmsSettingsProfile0"},
    {0x111B, 152, 40, "s_atp_SmsSettingsProfile1"},
    {0x111C, 192, 208, "s_hee_atp_PDPContexts"},
    {0x1200, 0, 124, "t_hee_RadioPattern (whole section)"},
    {0x1300, 0, 2316, "t_hee_WapDataParam (whole section)"},
    {0x1301, 8, 4, "s_hee_UserFeatures"},
    {0x1302, 12, 2, "v_hee_CharacterSet"},
    {0x1303, 14, 2, "v_hee_CardTitleTimeout"},
    {0x1304, 16, 2, "v_hee_ScrollDelay"},
    {0x1305, 18, 2, "v_hee_EntryTimeout"},
    {0x1306, 20, 2, "v_hee_InactivityTimeout"},
    {0x1307, 22, 15, "a_hee_WapOperatorPrompt"},
    {0x1308, 37, 120, "a_hee_BrowserStatusSection"},
    {0x1309, 157, 1, "v_hee_QosMeanReq"},
    {0x130A, 158, 1, "v_hee_QosMinMeanReq"},
    {0x130B, 160, 1800, "a_hee_Favourite"},
    {0x130C, 1960, 164, "a_hee_SMS_OTA[0]"},
    {0x130D, 2124, 164, "a_hee_SMS_OTA[1]"},
    {0x130E, 2288, 2, "v_hee_SMS_OTA_Number"},
    {0x130F, 2290, 2, "v_hee_SMS_OTA_Pointeur"},
    {0x1310, 2292, 1, "v_hee_CacheSizeInFlash"},
    {0x1311, 2293, 1, "v_hee_wap_push_message"},
    {0x1312, 2294, 21, "a_hee_wap_push_message_optional"},
    {0x1313, 2315, 1, "a_hee_WapCurrentProfileSetted"},
    {0x1314, 0, 0, "no bytes"},
    {0x1400, 0, 4156, "t_hee_WapEncryptedDataParam (whole section)"},
    {0x1401, 8, 4, "s_hee_OperatorFeatures"},
    {0x1402, 12, 800, "a_hee_WapProfile[0]"},
    {0x1403, 812, 800, "a_hee_WapProfile[1]"},
    {0x1404, 1612, 800, "a_hee_WapProfile[2]"},
    {0x1405, 2412, 800, "a_hee_WapProfile[3]"},
    {0x1406, 3212, 800, "a_hee_WapProfile[4]"},
    {0x140C, 4012, 1, "v_hee_SelectedProfile"},
    {0x140D, 4013, 8, "a_hee_UnlockCode"},
    {0x140E, 4024, 129, "a_hee_UAProfURL"},
    {0x1500, 0, 36, "t_hee_GprsAppliParam (whole section)"},
    {0x1501, 8, 4, "s_hee_UserFeatures"},
    {0x1502, 12, 4, "a_hee_GprsIPAddress"},
    {0x1503, 16, 4, "v_hee_MobileSessionCounter"},
    {0x1504, 20, 4, "v_hee_PcSessionCounter"},
    {0x1505, 24, 4, "v_hee_DetachTimer"},
    {0x1506, 28, 4, "v_hee_DeactivatePdpTimer"},
    {0x1507, 32, 2, "v_hee_DataTime"},
    {0x1600, 0, 48, "t_hee_GprsStackParam (whole section)"},
    {0x1601, 8, 4, "s_hee_UserFeatures"},
    {0x1602, 12, 4, "v_hee_PtrFctInit"},
    {0x1603, 16, 2, "v_hee_ParamFctInit"},
    {0x1604, 18, 9, "a_hee_GKC"},
    {0x1605, 27, 14, "a_hee_Gloci"},
    {0x1606, 41, 1, "v_hee_MaxUsed"},
    {0x1607, 42, 1, "v_hee_HighLimit"},
    {0x1608, 43, 1, "v_hee_LowLimit"},
    {0x1609, 44, 2, "v_hee_LatestServingCell"},
    {0x1700, 0, 248, "t_hee_ProductionParam (whole section)"},
    {0x1701, 240, 8, "v_hee_phone_BdAddr"},
    {0x1800, 0, 188, "t_hee_BaRange (whole section)"},
    {0x1801, 84, 104, "v_hee_PlmnBandIndList"},
    {0x1900, 0, 4228, "t_hee_OrganizerAlarmEtcParam (whole section)"},
    {0x1901, 8, 28, "s_hee_OrganizerWorldTime"},
    {0x1902, 36, 14, "s_hee_OrganizerMorningCall"},
    {0x1903, 50, 14, "s_hee_OrganizerAlarm1"},
    {0x1904, 64, 14, "s_hee_OrganizerAlarm2"},
    {0x1905, 78, 24, "a_hee_OrganizerAlarmList[0]"},
    {0x1906, 102, 24, "a_hee_OrganizerAlarmList[1]"},
    {0x1907, 126, 24, "a_hee_OrganizerAlarmList[2]"},
    {0x1908, 150, 24, "a_hee_OrganizerAlarmList[3]"},
    {0x1909, 174, 24, "a_hee_OrganizerAlarmList[4]"},
    {0x190A, 198, 24, "a_hee_OrganizerAlarmList[5]"},
    {0x190B, 222, 24, "a_hee_OrganizerAlarmList[6]"},
    {0x190C, 246, 24, "a_hee_OrganizerAlarmList[7]"},
    {0x190D, 270, 24, "a_hee_OrganizerAlarmList[8]"},
    {0x190E, 294, 24, "a_hee_OrganizerAlarmList[9]"},
    {0x190F, 318, 24, "a_hee_OrganizerAlarmList[10]"},
    {0x1910, 342, 24, "a_hee_OrganizerAlarmList[11]"},
    {0x1911, 366, 24, "a_hee_OrganizerAlarmList[12]"},
    {0x1912, 390, 24, "a_hee_OrganizerAlarmList[13]"},
    {0x1913, 414, 24, "a_hee_OrganizerAlarmList[14]"},
    {0x1914, 438, 24, "a_hee_OrganizerAlarmList[15]"},
    {0x1915, 462, 24, "a_hee_OrganizerAlarmList[16]"},
    {0x1916, 486, 24, "a_hee_OrganizerAlarmList[17]"},
    {0x1917, 510, 24, "a_hee_OrganizerAlarmList[18]"},
    {0x1918, 534, 24, "a_hee_OrganizerAlarmList[19]"},
    {0x1919, 558, 24, "a_hee_OrganizerAlarmList[20]"},
    {0x191A, 582, 24, "a_hee_OrganizerAlarmList[21]"},
    {0x191B, 606, 24, "a_hee_OrganizerAlarmList[22]"},
    {0x191C, 630, 24, "a_hee_OrganizerAlarmList[23]"},
    {0x191D, 654, 24, "a_hee_OrganizerAlarmList[24]"},
    {0x191E, 678, 24, "a_hee_OrganizerAlarmList[25]"},
    {0x191F, 702, 24, "a_hee_OrganizerAlarmList[26]"},
    {0x1920, 726, 24, "a_hee_OrganizerAlarmList[27]"},
    {0x1921, 750, 24, "a_hee_OrganizerAlarmList[28]"},
    {0x1922, 774, 24, "a_hee_OrganizerAlarmList[29]"},
    {0x1923, 798, 24, "a_hee_OrganizerAlarmList[30]"},
    {0x1924, 822, 24, "a_hee_OrganizerAlarmList[31]"},
    {0x1925, 846, 24, "a_hee_OrganizerAlarmList[32]"},
    {0x1926, 870, 24, "a_hee_OrganizerAlarmList[33]"},
    {0x1927, 894, 24, "a_hee_OrganizerAlarmList[34]"},
    {0x1928, 918, 24, "a_hee_OrganizerAlarmList[35]"},
    {0x1929, 942, 24, "a_hee_OrganizerAlarmList[36]"},
    {0x192A, 966, 24, "a_hee_OrganizerAlarmList[37]"},
    {0x192B, 990, 24, "a_hee_OrganizerAlarmList[38]"},
    {0x192C, 1014, 24, "a_hee_OrganizerAlarmList[39]"},
    {0x192D, 1038, 24, "a_hee_OrganizerAlarmList[40]"},
    {0x192E, 1062, 24, "a_hee_OrganizerAlarmList[41]"},
    {0x192F, 1086, 24, "a_hee_OrganizerAlarmList[42]"},
    {0x1930, 1110, 24, "a_hee_OrganizerAlarmList[43]"},
    {0x1931, 1134, 24, "a_hee_OrganizerAlarmList[44]"},
    {0x1932, 1158, 24, "a_hee_OrganizerAlarmList[45]"},
    {0x1933, 1182, 24, "a_hee_OrganizerAlarmList[46]"},
    {0x1934, 1206, 24, "a_hee_OrganizerAlarmList[47]"},
    {0x1935, 1230, 24, "a_hee_OrganizerAlarmList[48]"},
    {0x1936, 1254, 24, "a_hee_OrganizerAlarmList[49]"},
    {0x1937, 1278, 24, "a_hee_OrganizerAlarmList[50]"},
    {0x1938, 1302, 24, "a_hee_OrganizerAlarmList[51]"},
    {0x1939, 1326, 24, "a_hee_OrganizerAlarmList[52]"},
    {0x193A, 1350, 24, "a_hee_OrganizerAlarmList[53]"},
    {0x193B, 1374, 24, "a_hee_OrganizerAlarmList[54]"},
    {0x193C, 1398, 24, "a_hee_OrganizerAlarmList[55]"},
    {0x193D, 1422, 24, "a_hee_OrganizerAlarmList[56]"},
    {0x193E, 1446, 24, "a_hee_OrganizerAlarmList[57]"},
    {0x193F, 1470, 24, "a_hee_OrganizerAlarmList[58]"},
    {0x1940, 1494, 24, "a_hee_OrganizerAlarmList[59]"},
    {0x1941, 1518, 24, "a_hee_OrganizerAlarmList[60]"},
    {0x1942, 1542, 24, "a_hee_OrganizerAlarmList[61]"},
    {0x1943, 1566, 24, "a_hee_OrganizerAlarmList[62]"},
    {0x1944, 1590, 24, "a_hee_OrganizerAlarmList[63]"},
    {0x1945, 1614, 24, "a_hee_OrganizerAlarmList[64]"},
    {0x1946, 1638, 24, "a_hee_OrganizerAlarmList[65]"},
    {0x1947, 1662, 24, "a_hee_OrganizerAlarmList[66]"},
    {0x1948, 1686, 24, "a_hee_OrganizerAlarmList[67]"},
    {0x1949, 1710, 24, "a_hee_OrganizerAlarmList[68]"},
    {0x194A, 1734, 24, "a_hee_OrganizerAlarmList[69]"},
    {0x194B, 1758, 24, "a_hee_OrganizerAlarmList[70]"},
    {0x194C, 1782, 24, "a_hee_OrganizerAlarmList[71]"},
    {0x194D, 1806, 24, "a_hee_OrganizerAlarmList[72]"},
    {0x194E, 1830, 24, "a_hee_OrganizerAlarmList[73]"},
    {0x194F, 1854, 24, "a_hee_OrganizerAlarmList[74]"},
    {0x1950, 1878, 24, "a_hee_OrganizerAlarmList[75]"},
    {0x1951, 1902, 24, "a_hee_OrganizerAlarmList[76]"},
    {0x1952, 1926, 24, "a_hee_OrganizerAlarmList[77]"},
    {0x1953, 1950, 24, "a_hee_OrganizerAlarmList[78]"},
    {0x1954, 1974, 24, "a_hee_OrganizerAlarmList[79]"},
    {0x1955, 1998, 24, "a_hee_OrganizerAlarmList[80]"},
    {0x1956, 2022, 24, "a_hee_OrganizerAlarmList[81]"},
    {0x1957, 2046, 24, "a_hee_OrganizerAlarmList[82]"},
    {0x1958, 2070, 24, "a_hee_OrganizerAlarmList[83]"},
    {0x1959, 2094, 24, "a_hee_OrganizerAlarmList[84]"},
    {0x195A, 2118, 24, "a_hee_OrganizerAlarmList[85]"},
    {0x195B, 2142, 24, "a_hee_OrganizerAlarmList[86]"},
    {0x195C, 2166, 24, "a_hee_OrganizerAlarmList[87]"},
    {0x195D, 2190, 24, "a_hee_OrganizerAlarmList[88]"},
    {0x195E, 2214, 24, "a_hee_OrganizerAlarmList[89]"},
    {0x195F, 2238, 24, "a_hee_OrganizerAlarmList[90]"},
    {0x1960, 2262, 24, "a_hee_OrganizerAlarmList[91]"},
    {0x1961, 2286, 24, "a_hee_OrganizerAlarmList[92]"},
    {0x1962, 2310, 24, "a_hee_OrganizerAlarmList[93]"},
    {0x1963, 2334, 24, "a_hee_OrganizerAlarmList[94]"},
    {0x1964, 2358, 24, "a_hee_OrganizerAlarmList[95]"},
    {0x1965, 2382, 24, "a_hee_OrganizerAlarmList[96]"},
    {0x1966, 2406, 24, "a_hee_OrganizerAlarmList[97]"},
    {0x1967, 2430, 24, "a_hee_OrganizerAlarmList[98]"},
    {0x1968, 2454, 24, "a_hee_OrganizerAlarmList[99]"},
    {0x1969, 2478, 24, "a_hee_OrganizerAlarmList[100]"},
    {0x196A, 2502, 24, "a_hee_OrganizerAlarmList[101]"},
    {0x196B, 2526, 24, "a_hee_OrganizerAlarmList[102]"},
    {0x196C, 2550, 24, "a_hee_OrganizerAlarmList[103]"},
    {0x196D, 2574, 24, "a_hee_OrganizerAlarmList[104]"},
    {0x196E, 2600, 4, "v_hee_AlarmSnoozeCount"},
    {0x196F, 2604, 200, "s_hee_Sms_head_table"},
    {0x1970, 2804, 200, "s_hee_Sms_slot_table"},
    {0x1971, 3004, 200, "a_hee_Sms_stat_table"},
    {0x1972, 3204, 1024, "a_hee_t9user_database"},
    {0x1A00, 0, 8008, "t_hee_OrganizerCallParam (whole section)"},
    {0x1A01, 8, 320, "a_hee_OrganizerCall[0]"},
    {0x1A02, 328, 320, "a_hee_OrganizerCall[1]"},
    {0x1A03, 648, 320, "a_hee_OrganizerCall[2]"},
    {0x1A04, 968, 320, "a_hee_OrganizerCall[3]"},
    {0x1A05, 1288, 320, "a_hee_OrganizerCall[4]"},
    {0x1A06, 1608, 320, "a_hee_OrganizerCall[5]"},
    {0x1A07, 1928, 320, "a_hee_OrganizerCall[6]"},
    {0x1A08, 2248, 320, "a_hee_OrganizerCall[7]"},
    {0x1A09, 2568, 320, "a_hee_OrganizerCall[8]"},
    {0x1A0A, 2888, 320, "a_hee_OrganizerCall[9]"},
    {0x1A0B, 3208, 320, "a_hee_OrganizerCall[10]"},
    {0x1A0C, 3528, 320, "a_hee_OrganizerCall[11]"},
    {0x1A0D, 3848, 320, "a_hee_OrganizerCall[12]"},
    {0x1A0E, 4168, 320, "a_hee_OrganizerCall[13]"},
    {0x1A0F, 4488, 320, "a_hee_OrganizerCall[14]"},
    {0x1A10, 4808, 320, "a_hee_OrganizerCall[15]"},
    {0x1A11, 5128, 320, "a_hee_OrganizerCall[16]"},
    {0x1A12, 5448, 320, "a_hee_OrganizerCall[17]"},
    {0x1A13, 5768, 320, "a_hee_OrganizerCall[18]"},
    {0x1A14, 6088, 320, "a_hee_OrganizerCall[19]"},
    {0x1A15, 6408, 320, "a_hee_OrganizerCall[20]"},
    {0x1A16, 6728, 320, "a_hee_OrganizerCall[21]"},
    {0x1A17, 7048, 320, "a_hee_OrganizerCall[22]"},
    {0x1A18, 7368, 320, "a_hee_OrganizerCall[23]"},
    {0x1A19, 7688, 320, "a_hee_OrganizerCall[24]"},
    {0x1B00, 0, 3128, "t_hee_CallNameParam (whole section)"},
    {0x1B01, 8, 52, "a_hee_MCL_name[0]"},
    {0x1B02, 60, 52, "a_hee_MCL_name[1]"},
    {0x1B03, 112, 52, "a_hee_MCL_name[2]"},
    {0x1B04, 164, 52, "a_hee_MCL_name[3]"},
    {0x1B05, 216, 52, "a_hee_MCL_name[4]"},
    {0x1B06, 268, 52, "a_hee_MCL_name[5]"},
    {0x1B07, 320, 52, "a_hee_MCL_name[6]"},
    {0x1B08, 372, 52, "a_hee_MCL_name[7]"},
    {0x1B09, 424, 52, "a_hee_MCL_name[8]"},
    {0x1B0A, 476, 52, "a_hee_MCL_name[9]"},
    {0x1B0B, 528, 52, "a_hee_MCL_name[10]"},
    {0x1B0C, 580, 52, "a_hee_MCL_name[11]"},
    {0x1B0D, 632, 52, "a_hee_MCL_name[12]"},
    {0x1B0E, 684, 52, "a_hee_MCL_name[13]"},
    {0x1B0F, 736, 52, "a_hee_MCL_name[14]"},
    {0x1B10, 788, 52, "a_hee_MCL_name[15]"},
    {0x1B11, 840, 52, "a_hee_MCL_name[16]"},
    {0x1B12, 892, 52, "a_hee_MCL_name[17]"},
    {0x1B13, 944, 52, "a_hee_MCL_name[18]"},
    {0x1B14, 996, 52, "a_hee_MCL_name[19]"},
    {0x1B15, 1048, 52, "a_hee_LNR_name[0]"},
    {0x1B16, 1100, 52, "a_hee_LNR_name[1]"},
    {0x1B17, 1152, 52, "a_hee_LNR_name[2]"},
    {0x1B18, 1204, 52, "a_hee_LNR_name[3]"},
    {0x1B19, 1256, 52, "a_hee_LNR_name[4]"},
    {0x1B1A, 1308, 52, "a_hee_LNR_name[5]"},
    {0x1B1B, 1360, 52, "a_hee_LNR_name[6]"},
    {0x1B1C, 1412, 52, "a_hee_LNR_name[7]"},
    {0x1B1D, 1464, 52, "a_hee_LNR_name[8]"},
    {0x1B1E, 1516, 52, "a_hee_LNR_name[9]"},
    {0x1B1F, 1568, 52, "a_hee_LNR_name[10]"},
    {0x1B20, 1620, 52, "a_hee_LNR_name[11]"},
    {0x1B21, 1672, 52, "a_hee_LNR_name[12]"},
    {0x1B22, 1724, 52, "a_hee_LNR_name[13]"},
    {0x1B23, 1776, 52, "a_hee_LNR_name[14]"},
    {0x1B24, 1828, 52, "a_hee_LNR_name[15]"},
    {0x1B25, 1880, 52, "a_hee_LNR_name[16]"},
    {0x1B26, 1932, 52, "a_hee_LNR_name[17]"},
    {0x1B27, 1984, 52, "a_hee_LNR_name[18]"},
    {0x1B28, 2036, 52, "a_hee_LNR_name[19]"},
    {0x1B29, 2088, 52, "a_hee_LND_name[0]"},
    {0x1B2A, 2140, 52, "a_hee_LND_name[1]"},
    {0x1B2B, 2192, 52, "a_hee_LND_name[2]"},
    {0x1B2C, 2244, 52, "a_hee_LND_name[3]"},
    {0x1B2D, 2296, 52, "a_hee_LND_name[4]"},
    {0x1B2E, 2348, 52, "a_hee_LND_name[5]"},
    {0x1B2F, 2400, 52, "a_hee_LND_name[6]"},
    {0x1B30, 2452, 52, "a_hee_LND_name[7]"},
    {0x1B31, 2504, 52, "a_hee_LND_name[8]"},
    {0x1B32, 2556, 52, "a_hee_LND_name[9]"},
    {0x1B33, 2608, 52, "a_hee_LND_name[10]"},
    {0x1B34, 2660, 52, "a_hee_LND_name[11]"},
    {0x1B35, 2712, 52, "a_hee_LND_name[12]"},
    {0x1B36, 2764, 52, "a_hee_LND_name[13]"},
    {0x1B37, 2816, 52, "a_hee_LND_name[14]"},
    {0x1B38, 2868, 52, "a_hee_LND_name[15]"},
    {0x1B39, 2920, 52, "a_hee_LND_name[16]"},
    {0x1B3A, 2972, 52, "a_hee_LND_name[17]"},
    {0x1B3B, 3024, 52, "a_hee_LND_name[18]"},
    {0x1B3C, 3076, 52, "a_hee_LND_name[19]"},
    {0x1C00, 0, 3248, "t_hee_CallRecordParam (whole section)"},
    {0x1C01, 8, 54, "a_hee_MCL[0]"},
    {0x1C02, 62, 54, "a_hee_MCL[1]"},
    {0x1C03, 116, 54, "a_hee_MCL[2]"},
    {0x1C04, 170, 54, "a_hee_MCL[3]"},
    {0x1C05, 224, 54, "a_hee_MCL[4]"},
    {0x1C06, 278, 54, "a_hee_MCL[5]"},
    {0x1C07, 332, 54, "a_hee_MCL[6]"},
    {0x1C08, 386, 54, "a_hee_MCL[7]"},
    {0x1C09, 440, 54, "a_hee_MCL[8]"},
    {0x1C0A, 494, 54, "a_hee_MCL[9]"},
    {0x1C0B, 548, 54, "a_hee_MCL[10]"},
    {0x1C0C, 602, 54, "a_hee_MCL[11]"},
    {0x1C0D, 656, 54, "a_hee_MCL[12]"},
    {0x1C0E, 710, 54, "a_hee_MCL[13]"},
    {0x1C0F, 764, 54, "a_hee_MCL[14]"},
    {0x1C10, 818, 54, "a_hee_MCL[15]"},
    {0x1C11, 872, 54, "a_hee_MCL[16]"},
    {0x1C12, 926, 54, "a_hee_MCL[17]"},
    {0x1C13, 980, 54, "a_hee_MCL[18]"},
    {0x1C14, 1034, 54, "a_hee_MCL[19]"},
    {0x1C15, 1088, 54, "a_hee_LNR[0]"},
    {0x1C16, 1142, 54, "a_hee_LNR[1]"},
    {0x1C17, 1196, 54, "a_hee_LNR[2]"},
    {0x1C18, 1250, 54, "a_hee_LNR[3]"},
    {0x1C19, 1304, 54, "a_hee_LNR[4]"},
    {0x1C1A, 1358, 54, "a_hee_LNR[5]"},
    {0x1C1B, 1412, 54, "a_hee_LNR[6]"},
    {0x1C1C, 1466, 54, "a_hee_LNR[7]"},
    {0x1C1D, 1520, 54, "a_hee_LNR[8]"},
    {0x1C1E, 1574, 54, "a_hee_LNR[9]"},
    {0x1C1F, 1628, 54, "a_hee_LNR[10]"},
    {0x1C20, 1682, 54, "a_hee_LNR[11]"},
    {0x1C21, 1736, 54, "a_hee_LNR[12]"},
    {0x1C22, 1790, 54, "a_hee_LNR[13]"},
    {0x1C23, 1844, 54, "a_hee_LNR[14]"},
    {0x1C24, 1898, 54, "a_hee_LNR[15]"},
    {0x1C25, 1952, 54, "a_hee_LNR[16]"},
    {0x1C26, 2006, 54, "a_hee_LNR[17]"},
    {0x1C27, 2060, 54, "a_hee_LNR[18]"},
    {0x1C28, 2114, 54, "a_hee_LNR[19]"},
    {0x1C29, 2168, 54, "a_hee_LND[0]"},
    {0x1C2A, 2222, 54, "a_hee_LND[1]"},
    {0x1C2B, 2276, 54, "a_hee_LND[2]"},
    {0x1C2C, 2330, 54, "a_hee_LND[3]"},
    {0x1C2D, 2384, 54, "a_hee_LND[4]"},
    {0x1C2E, 2438, 54, "a_hee_LND[5]"},
    {0x1C2F, 2492, 54, "a_hee_LND[6]"},
    {0x1C30, 2546, 54, "a_hee_LND[7]"},
    {0x1C31, 2600, 54, "a_hee_LND[8]"},
    {0x1C32, 2654, 54, "a_hee_LND[9]"},
    {0x1C33, 2708, 54, "a_hee_LND[10]"},
    {0x1C34, 2762, 54, "a_hee_LND[11]"},
    {0x1C35, 2816, 54, "a_hee_LND[12]"},
    {0x1C36, 2870, 54, "a_hee_LND[13]"},
    {0x1C37, 2924, 54, "a_hee_LND[14]"},
    {0x1C38, 2978, 54, "a_hee_LND[15]"},
    {0x1C39, 3032, 54, "a_hee_LND[16]"},
    {0x1C3A, 3086, 54, "a_hee_LND[17]"},
    {0x1C3B, 3140, 54, "a_hee_LND[18]"},
    {0x1C3C, 3194, 54, "a_hee_LND[19]"},
};

// Named block constants of the call-list (section 12) and debug (section 14) records.
enum : u16 {
  // The block name of the whole record, equal to hee_CALLListParam::whole::name, and not the
  // section number: that is 12, the high byte. Code that needs the number has to shift the name
  // right by eight. Saving under this name concerns all 2,648 bytes of the record, the leading
  // bytes before the first field included.
  HEE_CALLLIST_SECTION = 0x0C00,
  // The 240 bytes ahead of the records, at offset 8. Its value is also the base used by
  // HEE_CALLLIST_RECORD, whose numbering starts at 1, so record number 0 would yield this block
  // instead of a record. Should the schedule table ever get another name, that function has to
  // change as well.
  HEE_CALLLIST_SCHEDULE_TABLE = 0x0C01,
  // Record numbers here count from 1, whereas a_hee_NumberList counts from 0:
  // HEE_CALLLIST_RECORD(1) and a_hee_NumberList::name(0) are both 0x0C02. Code that mixes the two
  // forms has to subtract one, or it lands on the following record.
  HEE_CALLLIST_RECORD_1 = 0x0C02,
  // Follows from the first record: 0x0C02 + 59 = 0x0C3D. Its 40 bytes begin at 248 + 59 x 40 =
  // 2608 and end at 2648, which is the end of the section record, so another record would also
  // enlarge the section. HEE_CALLLIST_RECORD does not check its argument; 60 is the highest valid
  // number.
  HEE_CALLLIST_RECORD_60 = 0x0C3D,
  // Meant as an exclusive limit, not as a block to read or save; the catalogue has no row for it.
  // The names from HEE_CALLLIST_SECTION up to here run without gaps, 62 in all: the whole section,
  // the schedule table and 60 records. A loop over single fields starts at the schedule table,
  // because the section name would cover the same bytes again. The value must move when the number
  // of records changes.
  HEE_CALLLIST_END = 0x0C3E,  // one past the last block
};
// HEE_CALLLIST_RECORD_n = HEE_CALLLIST_RECORD_1 + n - 1 (n = 1 to 60).
inline constexpr u16 HEE_CALLLIST_RECORD(unsigned n) { return static_cast<u16>(0x0C01 + n); }
// These constants repeat the names of the hee_SysErrorRecord types as plain numbers, for code that
// computes or compares block names at run time. The enum has no name and is unscoped, so its
// constants are visible directly and convert to u16 wherever a block name is expected. The values
// are written out rather than derived, so a renumbered section 14 needs this list, the types and
// the catalogue rows changed alike.
enum : u16 {
  // Covers the whole 180-byte record. The parts add up as 8 leading bytes, 4 for the error info,
  // 15 x 8 for the errors, 4 and 4 for the next two values and 40 for the string. Changing any of
  // these sizes changes the record size and the offset of everything behind it.
  HEE_DEBUG_SECTION = 0x0E00,
  // Four bytes at offset 8, directly ahead of the errors, so s_hee_ErrorInfo::get() can read it as
  // one big-endian number. HEE_DEBUG_ERROR counts from 1 on this base, which means an error number
  // of 0 would address this block and a save would overwrite it.
  HEE_DEBUG_ERROR_INFO = 0x0E01,
  // The first of the 8-byte error blocks, at offset 12. It is number 1 in HEE_DEBUG_ERROR but
  // index 0 in a_hee_Errors. At eight bytes it is too long for get() and set(), so errors are read
  // and saved as bytes.
  HEE_DEBUG_ERROR_1 = 0x0E02,
  // The last error block: 0x0E02 + 14 = 0x0E10, at offset 12 + 14 x 8 = 124. It ends at 132, where
  // the next value starts, so there is no room for a sixteenth. HEE_DEBUG_ERROR accepts any
  // number, and 16 would give 0x0E11, the charge duration; code that cycles through the errors has
  // to wrap from 15 back to 1 itself.
  HEE_DEBUG_ERROR_15 = 0x0E10,
  // A four-byte number at offset 132, right behind the last error. Both its name and its offset
  // depend on there being 15 errors, so a longer error list would push this block and the two
  // after it along.
  HEE_DEBUG_CHARGEDURATION = 0x0E11,
  // Four bytes at offset 136, readable as one number through v_hee_Miscellaneous::get(). A save
  // replaces all four bytes, so code that changes only a part of them reads the present value
  // first and writes the combined result back.
  HEE_DEBUG_MISCELLANEOUS = 0x0E12,
  // Forty bytes at offset 140, the last block of the record: 140 + 40 = 180. It is handled as
  // bytes only, and a save needs a buffer of all 40, so a shorter text has to be padded by the
  // caller. The block is delimited by its length, so a reader should stop after 40 bytes and not
  // rely on a terminator.
  HEE_DEBUG_GSM_STRING = 0x0E13,
  // An exclusive limit like HEE_CALLLIST_END, with no block and no catalogue row behind it. The 20
  // names from 0x0E00 to 0x0E13 are consecutive, so a plain counting loop reaches each of them;
  // starting at HEE_DEBUG_ERROR_INFO leaves out the whole-section name and visits the 19 single
  // fields. A block added at the end of the section takes over this value, and the limit moves up
  // by one.
  HEE_DEBUG_END = 0x0E14,  // one past the last block
};
// HEE_DEBUG_ERROR_n = HEE_DEBUG_ERROR_1 + n - 1 (n = 1 to 15).
inline constexpr u16 HEE_DEBUG_ERROR(unsigned n) { return static_cast<u16>(0x0E01 + n); }
