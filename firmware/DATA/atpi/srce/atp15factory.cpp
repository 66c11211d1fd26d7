// AT parser: the factory commands of the production line and the service tools. Those that act
// on the handset run only in a test-tool start (`atp5_121FactoryCommand` gates them); the
// identification commands are open to every start.
//
// Every command checks all it is given before it sends anything: a refused one leaves the
// handset as it was.
#include <cstring>

#include "atppriv.h"
#include "din0init.h"
#include "din3def.h"
#include "hen.h"
#include "henif.h"
#include "hfd2pro.h"
#include "hbat.h"
#include "hfm.h"
#include "hkbd.h"
#include "hw.h"
#include "kidtra.h"
#include "lcd.h"
#include "rtkconf.h"
#include "settings.h"
#include "upv0fct.h"
#include "version.h"

namespace {

constexpr u32 k_KeypadRegister = 0xFFFF940A, k_VibratorRegister = 0xFFFF840A;
constexpr u16 k_VibratorBit = 1u << 3;
constexpr u16 k_BlkTrace = 0x0F71, k_BlkBlocking = 0x0F73, k_BlkRadioVolume = 0x0F9F, k_BlkGfsk = 0x0F85;
constexpr u16 APPI_SOS_CALL_IND = 0x780B;
constexpr u32 k_BlockingEvent = 0x7405F5FF;
// This build's production identification: a neutral tag of ten characters.
constexpr char k_InfoTag[] = "HANDSET-01";

// The key injected for each code of AT+KEY (type, value); type 0: no key.
struct t_atp_Key {
  u8 v_Type, v_Value;
};
constexpr t_atp_Key k_Keys[30] = {
    {0, 0},  {3, 1}, {3, 2},  {3, 3},  {3, 4},  {3, 5}, {3, 6}, {3, 7},  {3, 8},  {3, 9},
    {3, 10}, {8, 0}, {9, 0},  {12, 0}, {11, 0}, {2, 0}, {0, 0}, {0, 0},  {4, 0},  {0, 0},
    {5, 0},  {0, 0}, {16, 0}, {19, 0}, {6, 0},  {7, 0}, {0, 0}, {18, 0}, {14, 0}, {15, 0},
};

// The keypad driver's gv_IsKeyTraceOK (each key press echoed to the PC as its character) and
// gv_IsKeyTraceOnOff (each key event reported as a KEYPAD line); the settings' radio states.

const char* Name() { return s_atp_CurrentCommandInfo.a_Command; }
bool Is(const char* pp_Name) { return std::strcmp(Name(), pp_Name) == 0; }
u8 Form() { return s_atp_CurrentCommandInfo.v_CommandType; }
u8 Params() { return s_atp_CurrentCommandInfo.v_NumberOfParam; }

// A message with a kernel header from vp_From to vp_To (passed through process 53).
void SendAs(u8 vp_From, u8 vp_To, u16 vp_Op, const void* pp_Body, u16 vp_Len) {
  atp5_351SendOutgoingMsg(vp_From, 0, vp_To, 0, vp_Op, atp_NewMsg(sizeof(t_MsgHeader), pp_Body, vp_Len));
}

// ---- Keys ----------------------------------------------------------------------------------
u8 KeyCommand() {
  if (Form() != ATP_FORM_SET || Params() == 0) return ATP_ERROR;
  const char* s = atp_Param(static_cast<u8>(Params() - 1));
  const std::size_t n = std::strlen(s);
  if (n == 0 || n > 2) return ATP_ERROR;
  u8 v_Code = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return ATP_ERROR;
    v_Code = static_cast<u8>(v_Code * 10 + (s[i] - '0'));
  }
  if (v_Code >= sizeof k_Keys / sizeof k_Keys[0] || k_Keys[v_Code].v_Type == 0) return ATP_ERROR;
  hw_write16(k_KeypadRegister, 0x3FFF);
  // A consumer whose mailbox is full gets nothing more: the key is dropped, as a real press is.
  for (u8 i = 0; i < 3; ++i)
    if (v_hkb_Mailbox[i] >= a_hkbd_MaxMailbox[i]) return ATP_OK;
  const t_atp_Key k = k_Keys[v_Code];
  const t_hkbd_KeyPressedInd v_Pressed{k.v_Type, k.v_Value};
  const t_hkbd_KeyInfoInd v_Info{k.v_Type, 0, k.v_Value};
  SendAs(PROCESS_HKBD, PROCESS_EDP, MOBI_HKBD_KEY_PRESSED_IND, &v_Pressed, sizeof v_Pressed);
  SendAs(PROCESS_HKBD, PROCESS_EDP, MOBI_HKBD_KEY_INFO_IND, &v_Info, sizeof v_Info);
  return ATP_OK;
}

u8 KeyTraceCommand() {
  if (Form() != ATP_FORM_SET || Params() != 1) return ATP_ERROR;
  const char* s = atp_Param(0);
  if (std::strlen(s) < 2) return ATP_ERROR;
  if (s[1] == 'N' || s[1] == 'n') {
    gv_IsKeyTraceOnOff = 1;
    gv_IsKeyTraceOK = 0;
    return ATP_OK;
  }
  if (s[1] == 'F' || s[1] == 'f') {
    gv_IsKeyTraceOnOff = 0;
    return ATP_OK;
  }
  return ATP_ERROR;
}

// The key code of a traced event: its value, else by its type.
u8 TraceCode(u8 vp_Type, u8 vp_Value) {
  if (vp_Value != 0) return vp_Value;
  constexpr u8 k_ByType[20] = {0, 15, 15, 0, 18, 20, 24, 25, 11, 12, 0, 14, 13, 27, 28, 29, 22, 0, 27, 23};
  return vp_Type < sizeof k_ByType ? k_ByType[vp_Type] : 0;
}

// ---- Radio, sleep, lights ------------------------------------------------------------------
bool Number(u8 i, u32 vp_Default, u32 vp_Max, u32* pp_Value) {
  return atp_ParamNumber(i, vp_Default, pp_Value) && *pp_Value <= vp_Max;
}

u8 RadioCommand() {
  if (Form() != ATP_FORM_SET || Params() == 0 || Params() > 6) return ATP_ERROR;
  u32 v_On = 0, v_Freq = 0, v_Volume = 0, v_Mode = 0, v_P5 = 0, v_P6 = 0;
  // All checked before the radio hears anything.
  if (!Number(0, 0, 1, &v_On) || !Number(1, 999, 0xFFFF, &v_Freq) || !Number(2, 10, 0xFFFFFF, &v_Volume) ||
      !Number(3, 0, 0xFFFFFF, &v_Mode) || !Number(4, 0, 0xFF, &v_P5) || !Number(5, 0, 0xFF, &v_P6))
    return ATP_ERROR;
  if (v_On == 1 && (v_Volume > 10 || v_Mode > 1)) return ATP_ERROR;
  gv_AtRadioTest = 1;
  u8 b[5] = {static_cast<u8>(v_On), 0, 0, static_cast<u8>(v_P5), static_cast<u8>(v_P6)};
  const u16 v_Freq16 = static_cast<u16>(v_Freq);
  std::memcpy(&b[1], &v_Freq16, 2);
  if (v_On == 0) {
    gv_FmRadioStatus = 0;
    SendAs(PROCESS_MMI, PROCESS_HFM, HFM_CONTROL_REQ, b, sizeof b);
    return ATP_OK;
  }
  SendAs(PROCESS_MMI, PROCESS_HFM, HFM_CONTROL_REQ, b, sizeof b);
  const u8* v_Levels = hfd2_30ReadBlockNameInRamImage(k_BlkRadioVolume);
  const u8 s[3] = {v_Levels != nullptr ? v_Levels[v_Volume + 1] : static_cast<u8>(v_Volume), static_cast<u8>(v_Mode),
                   0};
  gv_FmRadioStatus = v_Mode == 1 ? 4 : 3;
  SendAs(PROCESS_MMI, PROCESS_HFM, HFM_SETTING_REQ, s, sizeof s);
  return ATP_OK;
}

u8 SleepCommand() {
  u32 v = 0;
  if (Form() != ATP_FORM_SET || Params() != 1 || !atp_ParamNumber(0, 0, &v) || (v != 0 && v != 2)) return ATP_ERROR;
  const u8 b = v == 0 ? 1 : 8;
  SendAs(PROCESS_DKBD, PROCESS_ENV, PART_TEST_IN_LINE_IND, &b, 1);
  return ATP_OK;
}

// The display light: on at the factory's contrast level 4 while the request goes to the cyclic
// driver, the user's level put back after it.
constexpr u8 k_FactoryContrastLevel = 4;
void MainLight(bool vp_On) {
  if (vp_On) {
    const u8 b[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1};
    const u8 v_UserLevel = gv_MainContrastLevel;
    gv_MainContrastLevel = k_FactoryContrastLevel;
    SendAs(PROCESS_ATP_PS, PROCESS_CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, b, sizeof b);
    gv_MainContrastLevel = v_UserLevel;
  } else {
    SendAs(PROCESS_ATP_PS, PROCESS_CYC, MOBI_CYC_DEACTIVE_MAINLIGHT_REQ, nullptr, 0);
  }
}
void KeyLight(bool vp_On) {
  const u8 b = vp_On ? 1 : 0;
  SendAs(PROCESS_ATP_PS, PROCESS_CYC, MOBI_CYC_KEY_BACKLIGHT_REQ, &b, 1);
}
void Vibrator(bool vp_On) {
  const u16 v = hw_read16(k_VibratorRegister);
  hw_write16(k_VibratorRegister, static_cast<u16>(vp_On ? v | k_VibratorBit : v & ~k_VibratorBit));
}

u8 SimpleTestCommand() {
  constexpr u16 k_Colours[] = {0xF800, 0x07E0, 0x001F};  // full red, green, blue (RGB 5-6-5)
  u32 v = 0;
  if (Form() != ATP_FORM_SET || Params() != 1 || !atp_ParamNumber(0, 0, &v) || v < 1 || v > 3) return ATP_ERROR;
  MainLight(true);
  MainLcdDisplayTest_DispColor(k_Colours[v - 1]);
  return ATP_OK;
}

// A store block of one value: its first octet vp_Value, the others cleared (the block's own
// length, whatever it is).
u8 Set8(u16 vp_Block, u8 vp_Value) {
  const t_hee_BlockName* v_Block = hee_Block(vp_Block);
  u8 b[16] = {};
  if (v_Block == nullptr || v_Block->v_BlockLength == 0 || v_Block->v_BlockLength > sizeof b ||
      hfd2_30ReadBlockNameInRamImage(vp_Block) == nullptr)
    return ATP_ERROR;
  b[0] = vp_Value;
  hfd2_31SaveBlockNameInRamImage(vp_Block, b);
  return ATP_OK;
}

// The GFSK setting octet of the radio test store: two hexadecimal digits to set it, the read
// form prints it in three decimal digits.
u8 GfskCommand() {
  if (Form() == ATP_FORM_READ) {
    const u8* p = hfd2_30ReadBlockNameInRamImage(k_BlkGfsk);
    if (p == nullptr) return ATP_ERROR;
    char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
    w = atp5_115FormatString(3, p[0], w);
    atp_SendUpTo(atp3_215AddCRLF(w));
    return ATP_OK;
  }
  if (Form() != ATP_FORM_SET || Params() != 1) return ATP_ERROR;
  const char* s = atp_Param(0);
  if (std::strlen(s) != 2) return ATP_ERROR;
  u8 v = 0;
  for (u8 i = 0; i < 2; ++i) {
    const char c = s[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return ATP_ERROR;
    v = static_cast<u8>(v * 16 + d);
  }
  return Set8(k_BlkGfsk, v);
}

// The commands without parameters.
u8 Plain() {
  if (Form() != ATP_FORM_SET || Params() != 0) return ATP_ERROR;
  if (Is("KEYCHKON") || Is("KEYCHKOFF")) {
    gv_IsKeyTraceOK = Is("KEYCHKON") ? 1 : 0;
  } else if (Is("SOS")) {
    atp_SendAppi(PROCESS_MMI, APPI_SOS_CALL_IND, nullptr, 0);
  } else if (Is("BLOCKING")) {
    if (Set8(k_BlkBlocking, 1) != ATP_OK) return ATP_ERROR;
    // Reported, never a stop: a line from the PC does not restart the handset.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, k_BlockingEvent);
  } else if (Is("BLTON") || Is("BLTOFF")) {
    MainLight(Is("BLTON"));
  } else if (Is("KYDON") || Is("KYDOFF")) {
    KeyLight(Is("KYDON"));
  } else if (Is("VIBON") || Is("VIBOFF")) {
    Vibrator(Is("VIBON"));
  } else if (Is("BATUPDATE")) {
    return atp15_BatteryCommand();
  } else if (Is("TSMDON")) {
    MainLight(true);
    hen3_22InitPartTestProgramInLine();
  } else if (Is("TSMDOFF")) {
    MainLight(false);
    hen3_23PartTestProgramEnd();
  } else {
    return atp5_98NotSupported();
  }
  return ATP_OK;
}

u8 TraceCommand() {
  if (Form() != ATP_FORM_SET) return ATP_ERROR;
  if (Set8(k_BlkTrace, 0) != ATP_OK) return ATP_ERROR;
  kidTraceEnable = 1;
  return ATP_OK;
}

}  // namespace

// The Bluetooth test row of the service tools: the handset has no Bluetooth part, so there is
// nothing to test or set and every form answers OK, in any start.
u8 atp5_714BlueToothTest() { return ATP_OK; }

// The factory commands that act on the handset, in a test-tool start only.
u8 atp5_121FactoryCommand() {
  if (v_din_KernelStartMode != DIN_KERNEL_START_TEST) {
    v_atp_ErrorType = ATP_RSP_CME;
    v_atp_AddInfo = 3;
    return ATP_ERROR;
  }
  if (Form() == ATP_FORM_TEST) return ATP_OK;
  if (Is("KEY")) return KeyCommand();
  if (Is("KEYTRACE")) return KeyTraceCommand();
  if (Is("RADIO")) return RadioCommand();
  if (Is("SLEEP")) return SleepCommand();
  if (Is("SIMPTST")) return SimpleTestCommand();
  if (Is("BTSGFSK")) return GfskCommand();
  if (Is("TRACE")) return TraceCommand();
  return Plain();
}

// The identification commands (every start).
u8 atp15_InfoCommand() {
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  atp_SendUpTo(atp3_215AddCRLF(atp_AddText(w, k_InfoTag)));
  return ATP_OK;
}
u8 atp15_SwverCommand() {
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  atp_SendUpTo(atp3_215AddCRLF(atp_AddText(w, GetBuildSoftwareVersion())));
  return ATP_OK;
}

// AT+TEST: the production line's identification, one line of fields each ended by "@": the
// production identification text, five version texts, the signal processor's firmware version,
// the IMEI record's type approval code, final assembly code and serial number digits, the
// blocking flag; then "$", no line end of its own. The identification text is the production
// record's (block 0x1700) from its octet 30, where +INFO's characters come from: printable
// characters up to the first other octet, at most nine (a blank record gives none).
u8 atp15_TestCommand() {
  constexpr u16 k_BlkProduction = 0x1700, k_BlkImei = 0x0100, k_IdentAt = 30, k_IdentMax = 9;
  constexpr u16 k_ImeiDigitsAt = 8, k_ImeiDigits = 7;
  char* w = a_atp_Result;
  *w++ = static_cast<char>(atp_S3());
  *w++ = static_cast<char>(atp_S4());
  *w++ = '@';
  if (const u8* p = hfd2_30ReadBlockNameInRamImage(k_BlkProduction))
    for (u16 i = 0; i < k_IdentMax && p[k_IdentAt + i] >= 0x20 && p[k_IdentAt + i] < 0x7F; ++i)
      *w++ = static_cast<char>(p[k_IdentAt + i]);
  *w++ = '@';
  for (unsigned i = 0; i < 5 && i < MAT_VERSION_ENTRIES; ++i) {
    w = atp_AddText(w, a_MAT_Version[i]);
    *w++ = '@';
  }
  w = atp3_201IntegerToAscii(GetDSPFWMVersion(), w);
  *w++ = '@';
  // "%.2x%.2x%.2x %.2x %.2x%.2x%.2x 0"
  constexpr char k_Hex[] = "0123456789abcdef";
  const u8* v_Imei = hfd2_30ReadBlockNameInRamImage(k_BlkImei);
  for (u16 i = 0; i < k_ImeiDigits; ++i) {
    if (i == 3 || i == 4) *w++ = ' ';
    const u8 v = v_Imei != nullptr ? v_Imei[k_ImeiDigitsAt + i] : 0;
    *w++ = k_Hex[v >> 4];
    *w++ = k_Hex[v & 0xF];
  }
  w = atp_AddText(w, " 0@");
  const u8* v_Blocking = hfd2_30ReadBlockNameInRamImage(k_BlkBlocking);
  w = atp3_201IntegerToAscii(v_Blocking != nullptr ? v_Blocking[0] : 0, w);
  w = atp_AddText(w, "@$");
  atp_SendUpTo(w);
  return ATP_OK;
}

// +IMEINUM: the handset's IMEI, the digits +CGSN gives.
u8 atp15_ImeiNumCommand() {
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  atp_SendUpTo(atp3_215AddCRLF(atp5_ImeiDigits(w)));
  return ATP_OK;
}

u8 atp15_BatteryCommand() {
  const u16 v_Op = Is("BATGETTABLE")   ? MOBI_HBAT_SEND_BATTABLE_TO_PC_REQ
                   : Is("BATGETLEVEL") ? MOBI_HBAT_SEND_BATLEVEL_TO_PC_REQ
                                       : MOBI_HBAT_SEND_BATUPDATE_REQ;
  const u8 r = atp6_AskDriver(PROCESS_HBAT, v_Op, nullptr, 0);
  atp6_WaitFor(MOBI_HBAT_SEND_AT_BATTERY_CNF, 19500);  // its confirmation ends the command
  // The line the driver's text comes on, at once.
  atp_SendUpTo(atp3_215AddCRLF(a_atp_Result));
  return r;
}

// A key event while the PC traces keys: its character, or a KEYPAD line.
t_RtkState atp15_KeyTrace(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (upv_BodyLen(m) < sizeof(t_hkbd_KeyPressedToATPInd) || v_atp_ManTransactionId == 0xFF) return nullptr;
  t_hkbd_KeyPressedToATPInd k;
  std::memcpy(&k, upv_Body(m), sizeof k);
  char* w = a_atp_Result;
  if (gv_IsKeyTraceOK == 1) {
    char c = 0;
    if (k.v_DigitValue >= 1 && k.v_DigitValue <= 9)
      c = static_cast<char>('0' + k.v_DigitValue);
    else if (k.v_DigitValue == 10)
      c = '0';
    else if (k.v_DigitValue == 0 && k.v_KeyInfo == 11)
      c = '*';
    else if (k.v_DigitValue == 0 && k.v_KeyInfo == 12)
      c = '#';
    if (c == 0) return nullptr;
    *w++ = c;
  } else if (gv_IsKeyTraceOnOff == 1) {
    const u8 v_Event = k.v_TypeOfPress == 1 ? 2 : (k.v_TypeOfPress == 3 ? 1 : 0);
    w = atp_AddText(w, "KEYPAD> ");
    w = atp5_115FormatString(2, v_Event, w);
    w = atp_AddText(w, ", ");
    w = atp5_115FormatString(3, TraceCode(k.v_KeyInfo, k.v_DigitValue), w);
  } else {
    return nullptr;
  }
  atp_SendUpTo(atp3_215AddCRLF(w));
  return nullptr;
}

// A new parser instance: the traces off.
void atp15_Forget() {
  gv_IsKeyTraceOK = gv_IsKeyTraceOnOff = 0;
  gv_AtRadioTest = gv_FmRadioStatus = 0;
}
