// AT parser: the V.250 basic commands, the S-registers, the stored profiles,
// the identification commands and +CMEE / +CSCS.
#include <cstdio>
#include <cstring>

#include "atppriv.h"
#include "din0init.h"
#include "hee.h"
#include "hfd2pro.h"
#include "plh.h"
#include "rtkconf.h"
#include "version.h"

namespace {

// The command handlers below share one pattern: read the parsed parameters of the current command,
// refuse what is out of range, then either change a setting in the RAM image or build a text in
// a_atp_Result and send it. The returned code tells the caller which final result is due. &W, Z
// and &V are tied together by one 12-byte image, whose layout the three must agree on. Answers are
// written from the start of the same result buffer, so a handler finishes and sends one text
// before another is begun.
constexpr u16 k_ImeiBlock = 0x0100, k_ImsiBlock = 0x0F4C;

// The 0x110D field of a basic command: value (absent = 0) within 0..vp_Max.
u8 SetBits(u8 vp_High, u8 vp_Width, u32 vp_Max) {
  u32 v;
  // The range is checked before anything is written, so a refused value leaves the field as it
  // was.
  if (!atp_ParamNumber(0, 0, &v) || v > vp_Max) return ATP_ERROR;
  atp_SetField(ATP_BLK_BITFIELDS1, vp_High, vp_Width, v);
  return ATP_OK;
}

// The profile image: the 0x110D word, then S0 S1 S3 S4 S5 S7 S8 S10.
constexpr u16 k_ProfileRegs[8] = {ATP_BLK_S0, ATP_BLK_S1, ATP_BLK_S3, ATP_BLK_S4,
                                  ATP_BLK_S5, ATP_BLK_S7, ATP_BLK_S8, ATP_BLK_S10};

// atp5_116SetRegistersValueProfile.
void atp5_116SetRegistersValueProfile(u8 vp_Profile) {
  // Any number other than 1 selects profile 0; the callers limit the range.
  const u8* p = hfd2_30ReadBlockNameInRamImage(vp_Profile == 1 ? ATP_BLK_PROFILE1 : ATP_BLK_PROFILE0);
  // Without a stored image the active settings stay unchanged, and since nothing is returned, Z
  // still answers OK.
  if (p == nullptr) return;
  u8 b[12];
  // Working from a local copy keeps the profile bytes independent of the writes to the image that
  // follow.
  std::memcpy(b, p, sizeof b);
  hfd2_31SaveBlockNameInRamImage(ATP_BLK_BITFIELDS1, b);
  for (u8 i = 0; i < 8; ++i) atp_Set8(k_ProfileRegs[i], b[4 + i]);
  // Called last, when the settings word and all eight registers are in place.
  atp5_350SendMapiAtpctmConfigAtpInd();
}

// The information text of the identification commands: S3 S4 text S3 S4, as V.250 frames
// information text in verbose form (the final result then brings its own S3 S4).
u8 Identity(const char* pp_Text) {
  // w is the write position: each helper returns the place after what it wrote, and the send call
  // takes the final one as the end of the text.
  char* w = atp3_215AddCRLF(a_atp_Result);
  w = atp_AddText(w, pp_Text);
  w = atp3_215AddCRLF(w);
  atp_SendUpTo(w);
  return ATP_OK;
}

// The serial number as ATI9 shows it: octets 8-14 of block 0x0100.
char* SerialNumber(char* w) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_ImeiBlock);
  // Zeros stand in for a missing block, so the text is then "000000 00 000000 0".
  u8 o[7] = {};
  if (p != nullptr) std::memcpy(o, p + 8, sizeof o);
  char t[32];
  // The closing 0 is a fixed character, not read from the block.
  std::snprintf(t, sizeof t, "%.2x%.2x%.2x %.2x %.2x%.2x%.2x 0", o[0], o[1], o[2], o[3], o[4], o[5], o[6]);
  return atp_AddText(w, t);
}

// One &V profile: the settings line and the S-register line from a 0x110D word and eight registers.
char* ProfileLines(char* w, u32 vp_Word, const u8* pp_Regs) {
  // high is the topmost bit of the field, counted from 0 at the least significant end. For X,
  // bits(28, 3) shifts by 26 and masks with 7, so a word of 0x10000000 gives 4.
  auto bits = [vp_Word](u8 high, u8 width) { return (vp_Word >> (high + 1 - width)) & ((1u << width) - 1); };
  struct {
    const char* p_Name;
    u32 v_Value;
  } const f[] = {{"E", bits(31, 1)},  {"Q", bits(30, 1)},  {"V", bits(29, 1)},  {"X", bits(28, 3)},
                 {"&C", bits(23, 1)}, {"&D", bits(25, 2)}, {"&K", bits(20, 2)}, {"+FCLASS:", bits(15, 1)}};
  bool v_First = true;
  for (const auto& x : f) {
    if (!v_First) w = atp_AddText(w, " ");
    v_First = false;
    w = atp_AddText(w, x.p_Name);
    w = atp3_201IntegerToAscii(x.v_Value, w);
  }
  w = atp3_215AddCRLF(w);
  static const char* const k_Names[8] = {"S00:", "S01:", "S03:", "S04:", "S05:", "S07:", "S08:", "S10:"};
  v_First = true;
  for (u8 i = 0; i < 8; ++i) {
    if (i == 1) continue;  // S1 counts rings: not a setting
    if (!v_First) w = atp_AddText(w, " ");
    v_First = false;
    w = atp_AddText(w, k_Names[i]);
    w = atp5_115FormatString(3, pp_Regs[i], w);
  }
  return atp3_215AddCRLF(w);
}

}  // namespace

// A missing or empty parameter is a success and yields the default; false means that something was
// given but is not a plain decimal number within the limit. On false *pp_Value still holds the
// default, so callers must test the result.
bool atp_ParamNumber(u8 vp_Index, u32 vp_Default, u32* pp_Value) {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  *pp_Value = vp_Default;
  if (vp_Index >= c.v_NumberOfParam || c.a_ParamList[vp_Index].v_ParamLength == 0) return true;
  u32 v = 0;
  for (const char* p = c.a_ParamList[vp_Index].p_Param; *p != 0; ++p) {
    // Signs, spaces and letters are all refused here, wherever they stand.
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<u32>(*p - '0');
    // Testing after each digit keeps the next step from overflowing: at most 16777215 * 10 + 9 =
    // 167772159, which fits in 32 bits.
    if (v > 0xFFFFFF) return false;
  }
  *pp_Value = v;
  return true;
}

// Gives an empty string rather than null for an absent parameter, so the result can be read
// without a check.
const char* atp_Param(u8 i) {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  return i < c.v_NumberOfParam && c.a_ParamList[i].p_Param != nullptr ? c.a_ParamList[i].p_Param : "";
}
// Unlike the parameter count, this tells an empty place between commas from a value really given.
bool atp_Given(u8 i) {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  return i < c.v_NumberOfParam && c.a_ParamList[i].v_ParamLength > 0;
}
bool atp_Quoted(u8 i) {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  return i < c.v_NumberOfParam && c.a_ParamList[i].v_ParamType == ATP_PARAM_QUOTED;
}
// Returns ATP_OK in every case so that a handler can end with this call. Quotes that belong to the
// answer must be part of the text, as +CSCS? does it.
u8 atp_ExtendedAnswer(const char* pp_Text) {
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  w = atp_AddText(w, pp_Text);
  atp_SendUpTo(atp3_215AddCRLF(w));
  return ATP_OK;
}

// Compares without regard to the case of ASCII letters; neither pointer may be null.
bool atp5_106StringCmp(const char* pp_A, const char* pp_B) {
  for (; *pp_A != 0 && *pp_B != 0; ++pp_A, ++pp_B) {
    char a = *pp_A, b = *pp_B;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  // At least one string has ended here, so they are equal only if both have: "GSM" against "GSM7"
  // compares 0 with '7' and fails.
  return *pp_A == *pp_B;
}

u8 atp5_99IgnoredCommand() { return ATP_OK; }
u8 atp5_98NotSupported() {
  // The message rows report as 27.005 does (+CMS ERROR: 303), the others as 27.007.
  if (v_atp_ErrorType != ATP_RSP_CME && s_atp_CurrentCommandInfo.v_ExtendedCmd == 1) return atp5_119ReturnCMSError(303);
  // 4 is "operation not supported" in 27.007.
  return atp5_117ReturnCMEError(4);
}

// ---- Basic settings ---------------------------------------------------------------------------
u8 atp5_3ECommand() { return SetBits(31, 1, 1); }
u8 atp5_12QCommand() { return SetBits(30, 1, 1); }
u8 atp5_11VCommand() { return SetBits(29, 1, 1); }
// Values up to 4 need three bits, here 28 to 26.
u8 atp5_14XCommand() { return SetBits(28, 3, 4); }
u8 atp5_17zCCommand() { return SetBits(23, 1, 1); }
u8 atp5_18zDCommand() { return SetBits(25, 2, 2); }

u8 atp5_16zFCommand() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v != 0) return ATP_ERROR;
  atp1_101SetDefaultRegistersValue(0);
  return ATP_OK;
}

// Accepts W and W0 but stores nothing.
u8 atp5_56WCommand() {
  u32 v;
  return atp_ParamNumber(0, 0, &v) && v == 0 ? ATP_OK : ATP_ERROR;
}

// ---- S-registers --------------------------------------------------------------------------------
u8 atp5_19SetSParameter() {
  const u8 r = v_atp_SCurrentRegister;
  if (r >= 11) return ATP_ERROR;
  u32 v;
  // The count is tested too, because atp_ParamNumber alone would turn a missing value into 0 and
  // set the register. The limit of 255 makes the casts to u8 below lossless.
  if (!atp_ParamNumber(0, 0, &v) || s_atp_CurrentCommandInfo.v_NumberOfParam == 0 || v > 255) return ATP_ERROR;
  switch (r) {
    case 0:
      atp_Set8(ATP_BLK_S0, static_cast<u8>(v));
      return ATP_OK;
    case 2:
      // S2 to S5 are fixed: setting one to the value it already has is accepted without a write,
      // anything else is an error.
      return v == 43 ? ATP_OK : ATP_ERROR;
    case 3:
      return v == 13 ? ATP_OK : ATP_ERROR;
    case 4:
      return v == 10 ? ATP_OK : ATP_ERROR;
    case 5:
      return v == 8 ? ATP_OK : ATP_ERROR;
    case 7:
      if (v < 1) return ATP_ERROR;
      atp_Set8(ATP_BLK_S7, static_cast<u8>(v));
      return ATP_OK;
    case 8:
      atp_Set8(ATP_BLK_S8, static_cast<u8>(v));
      return ATP_OK;
    case 10:
      if (v < 1 || v > 254) return ATP_ERROR;
      atp_Set8(ATP_BLK_S10, static_cast<u8>(v));
      return ATP_OK;
    default:
      // S1 ends here as well, so it can be read but not set.
      return ATP_ERROR;
  }
}

u8 atp3_12SReadCmd() {
  const u8 r = v_atp_SCurrentRegister;
  u32 v = 0;
  switch (r) {
    case 0:
      v = atp_Get8(ATP_BLK_S0);
      break;
    case 1:
      v = atp_Get8(ATP_BLK_S1);
      break;
    case 2:
      v = 43;
      break;
    case 3:
      v = atp_Get8(ATP_BLK_S3);
      break;
    case 4:
      v = atp_Get8(ATP_BLK_S4);
      break;
    case 5:
      v = atp_Get8(ATP_BLK_S5);
      break;
    case 7:
      v = atp_Get8(ATP_BLK_S7);
      break;
    case 8:
      v = atp_Get8(ATP_BLK_S8);
      break;
    case 10:
      v = atp_Get8(ATP_BLK_S10);
      break;
    default:
      // Reading a register that is not held gives 0 and OK, whereas setting it is refused.
      v = 0;
      break;
  }
  char* w = a_atp_Result;
  // Only the leading line end depends on the verbose setting; the trailing one is sent in both
  // forms.
  if (atp_Verbose()) w = atp3_215AddCRLF(w);
  w = atp5_115FormatString(3, v, w);
  w = atp3_215AddCRLF(w);
  atp_SendUpTo(w);
  return ATP_OK;
}

// ---- Stored profiles ----------------------------------------------------------------------------
u8 atp5_35zWCommand() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 1) return ATP_ERROR;
  u8 b[12];
  const u32 w = atp_Get32(ATP_BLK_BITFIELDS1);
  // The most significant octet goes first. Z writes these four octets back as they are and &V
  // rebuilds the word from them, so the order must stay the same in all three.
  b[0] = static_cast<u8>(w >> 24);
  b[1] = static_cast<u8>(w >> 16);
  b[2] = static_cast<u8>(w >> 8);
  b[3] = static_cast<u8>(w);
  // b[4] is S0 and b[11] is S10; reordering k_ProfileRegs would load already stored profiles into
  // the wrong registers.
  for (u8 i = 0; i < 8; ++i) b[4 + i] = atp_Get8(k_ProfileRegs[i]);
  hfd2_31SaveBlockNameInRamImage(v == 1 ? ATP_BLK_PROFILE1 : ATP_BLK_PROFILE0, b);
  return ATP_OK;
}

u8 atp5_15ZCommand() {
  // This test precedes the parameter check, so in these states even an invalid profile number gets
  // the CME result.
  if (gv_atp_SIMCheckFlag == 1 || GetLookState() == 1) {
    v_atp_ErrorType = ATP_RSP_CME;
    v_atp_AddInfo = gv_atp_SIMCheckFlag == 1 ? 10 : 0;
    atp1_102SendResult(ATP_ERROR, ATP_RSP_CME);
    // The result has just been sent; this code keeps a second one from following it.
    return ATP_NOTHING_TO_PRINT;
  }
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 1) return ATP_ERROR;
  atp5_116SetRegistersValueProfile(static_cast<u8>(v));
  return ATP_OK;
}

u8 atp5_34zVCommand() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v != 0) return ATP_ERROR;
  char* w = atp3_215AddCRLF(a_atp_Result);
  w = atp_AddText(w, "ACTIVE PROFILE:");
  w = atp3_215AddCRLF(w);
  u8 r[8];
  for (u8 i = 0; i < 8; ++i) r[i] = atp_Get8(k_ProfileRegs[i]);
  w = ProfileLines(w, atp_Get32(ATP_BLK_BITFIELDS1), r);
  for (u8 p = 0; p < 2; ++p) {
    const u8* b = hfd2_30ReadBlockNameInRamImage(p == 0 ? ATP_BLK_PROFILE0 : ATP_BLK_PROFILE1);
    // A profile that was never stored is shown with all its values as 0.
    u8 img[12] = {};
    if (b != nullptr) std::memcpy(img, b, sizeof img);
    w = atp3_215AddCRLF(w);
    w = atp_AddText(w, p == 0 ? "STORED PROFILE 0:" : "STORED PROFILE 1:");
    w = atp3_215AddCRLF(w);
    const u32 word =
        static_cast<u32>(img[0]) << 24 | static_cast<u32>(img[1]) << 16 | static_cast<u32>(img[2]) << 8 | img[3];
    w = ProfileLines(w, word, img + 4);
  }
  // The active and both stored profiles are collected in the buffer and go out in one send, whose
  // length is the distance from the buffer's start.
  atp1_153MisDatatoSendReq(static_cast<u16>(w - a_atp_Result));
  return ATP_OK;
}

// ---- Identification -----------------------------------------------------------------------------
u8 atp5_39ICommand() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 9) return ATP_ERROR;
  char t[48];
  switch (v) {
    case 0:
      return Identity(GetATModelID());
    case 1:
      std::snprintf(t, sizeof t, "0x%x", static_cast<unsigned>(v_hm_FtaSoftwareVersion));
      return Identity(t);
    case 3: {
      std::snprintf(t, sizeof t, "%08X", static_cast<unsigned>(GetSoftwareVersion()));
      // Keeps the first six of the eight hex digits: 0x12345678 is shown as 123456.
      t[6] = 0;
      return Identity(t);
    }
    case 4:
      std::snprintf(t, sizeof t, "%s %s", GetManufacturerId(), GetTcdNumber());
      return Identity(t);
    case 5:
      return Identity(GetManufacturerId());
    case 9: {
      char* w = SerialNumber(atp3_215AddCRLF(a_atp_Result));
      atp_SendUpTo(atp3_215AddCRLF(w));
      return ATP_OK;
    }
    default:
      // Numbers up to 9 without a text of their own, such as 2 or 6, are answered with a bare OK.
      return ATP_OK;
  }
}

u8 atp5_30CGMICommand() { return Identity(GetManufacturerId()); }
u8 atp5_31CGMMCommand() {
  atp_SendAppi(PROCESS_ENV, 0x7813, nullptr, 0);  // APPI_ENV_EGSTO_SYNC_IND
  return Identity(GetATModelID());
}
u8 atp5_32CGMRCommand() { return Identity(GetRevisionId()); }
// The IMEI as 27.007 +CGSN gives it (3GPP TS 23.003 6.2.1): the 14 digits of TAC, FAC and SNR
// of the IMEI record (BCD, first digit in the high half of each octet), then their check digit
// by the Luhn formula, as *#06# shows it.
char* atp5_ImeiDigits(char* w) {
  return hee2_19ImeiDigits(w, false);  // a half octet above 9 (a spoilt record) as ATI9 shows it
}
u8 atp5_33CGSNCommand() {
  atp_SendUpTo(atp3_215AddCRLF(atp5_ImeiDigits(atp3_215AddCRLF(a_atp_Result))));
  return ATP_OK;
}

u8 atp5_81CIMICommand() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(k_ImsiBlock);
  if (p == nullptr) return ATP_ERROR;
  char* w = atp3_215AddCRLF(a_atp_Result);
  // Room for 15 digits and the terminator: one from the first octet and two from each of the other
  // seven.
  char t[16];
  u8 n = 0;
  // The first octet gives only its high half; in the later ones the low half comes first. Octets
  // 0x29 0x80 give 2, 0, 8. The remainder by 10 keeps a half octet above 9 a digit, so 0xF appears
  // as 5.
  t[n++] = static_cast<char>('0' + ((p[0] >> 4) % 10));
  for (u8 i = 1; i < 8; ++i) {
    t[n++] = static_cast<char>('0' + ((p[i] & 0x0F) % 10));
    t[n++] = static_cast<char>('0' + ((p[i] >> 4) % 10));
  }
  t[n] = 0;
  w = atp_AddText(w, t);
  w = atp3_215AddCRLF(w);
  atp_SendUpTo(w);
  return ATP_OK;
}

u8 atp5_67GCAPCommand() { return Identity("+GCAP:+FCLASS,+CGSM"); }

// ---- +CMEE, +CSCS -------------------------------------------------------------------------------
u8 atp5_27SetCMEEParameter() {
  u32 v;
  if (!atp_ParamNumber(0, 0, &v) || v > 2) return ATP_ERROR;
  atp_SetField(ATP_BLK_BITFIELDS, 8, 2, v);
  return ATP_OK;
}
u8 atp3_25CMEETestCmd() { return atp_ExtendedAnswer("(0-2)"); }
u8 atp3_26CMEEReadCmd() {
  // The level is a single digit, 0 to 2, so one character and a terminator are enough.
  const char v_Digit[2] = {static_cast<char>('0' + atp_Cmee()), 0};
  return atp_ExtendedAnswer(v_Digit);
}

u8 atp5_48SetCSCSParameter() {
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  // Without a parameter the command succeeds and leaves the setting alone.
  if (c.v_NumberOfParam == 0) return ATP_OK;
  if (!atp5_106StringCmp(c.a_ParamList[0].p_Param, "GSM")) return ATP_ERROR;
  atp_SetField(ATP_BLK_BITFIELDS2, 7, 2, 0);
  return ATP_OK;
}
u8 atp3_44CSCSTestCmd() { return atp_ExtendedAnswer("(\"GSM\")"); }
u8 atp3_45CSCSReadCmd() { return atp_ExtendedAnswer("\"GSM\""); }

// +CFUN: the handset runs with full functionality; asking for it again is accepted, the
// other levels (switching the radio off) are not offered here.
u8 atp5_70CFUNCommand() {
  u32 v;
  // The default is 1 here, so a bare +CFUN counts as asking for full functionality.
  if (!atp_ParamNumber(0, 1, &v)) return ATP_ERROR;
  return v == 1 ? ATP_OK : atp5_117ReturnCMEError(4);
}
u8 atp3_71CFUNTestCmd() { return atp_ExtendedAnswer("(1),(0)"); }
u8 atp3_72CFUNReadCmd() { return atp_ExtendedAnswer("1"); }
