// The organiser's world clock and unit converter: tables and arithmetic.
#include "lk1appvar.h"
#include "lk9org.h"

#include <cstdio>
#include <cstring>

#include "lk1text.h"
#include "lk2edit.h"
#include "lk2ibox.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "edptypes.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "org.h"
#include "lk1chain.h"

const s32 WorldTimeDiff[LK_WORLD_CITIES] = {-100,  0,    100,  200,  300,  330,  400,  430,  500,  530,
                                            545,   600,  700,  800,  900,  930,  1000, 1100, 1200, -1100,
                                            -1000, -900, -800, -700, -600, -500, -400, -330, -300, -200};
const u8 WorldTimeMapX[LK_WORLD_CITIES] = {8,  10, 13, 21, 30, 31, 32, 33, 35, 46,  48,  51,  54,  57,  59,
                                           60, 62, 69, 71, 77, 82, 84, 90, 97, 102, 108, 110, 114, 116, 118};
DspWorldTime_t DspWorldTime{};

namespace {
// Hours x 100 + minutes as minutes; -330 is -3 h 30 min.
s32 OffsetMinutes(u8 vp_City) {
  if (vp_City >= LK_WORLD_CITIES) return 0;
  const s32 v = WorldTimeDiff[vp_City];
  return (v / 100) * 60 + v % 100;
}
}  // namespace

s32 lk_WorldTimeDifference(const WorldTimeSet_t* pp_Set, u8 vp_Shown) {
  if (pp_Set == nullptr) return 0;
  s32 d = OffsetMinutes(vp_Shown) - OffsetMinutes(pp_Set->Local);
  if (vp_Shown < LK_WORLD_CITIES && pp_Set->DST[vp_Shown] == 1) d += 60;
  if (pp_Set->Local < LK_WORLD_CITIES && pp_Set->DST[pp_Set->Local] == 1) d -= 60;
  return d;
}

void lk_WorldTimeShift(s32 vp_Minutes, Date_t* pp_Date, Time_t* pp_Time) {
  if (pp_Date == nullptr || pp_Time == nullptr) return;
  s32 t = pp_Time->hrs * 60 + pp_Time->mins + vp_Minutes;
  if (t < 0) {
    t += 1440;
    if (pp_Date->day > 1) {
      --pp_Date->day;
    } else if (pp_Date->month > 1) {
      --pp_Date->month;
      pp_Date->day = org_GetDaysOneMonth(pp_Date->year, pp_Date->month);
    } else {
      pp_Date->year = pp_Date->year <= 1 ? 9999 : static_cast<u16>(pp_Date->year - 1);
      pp_Date->month = 12;
      pp_Date->day = 31;
    }
  } else if (t >= 1440) {
    t -= 1440;
    if (pp_Date->day < org_GetDaysOneMonth(pp_Date->year, pp_Date->month)) {
      ++pp_Date->day;
    } else if (pp_Date->month < 12) {
      ++pp_Date->month;
      pp_Date->day = 1;
    } else {
      pp_Date->year = pp_Date->year >= 9999 ? 1 : static_cast<u16>(pp_Date->year + 1);
      pp_Date->month = 1;
      pp_Date->day = 1;
    }
  }
  if (t < 0 || t >= 1440) t = ((t % 1440) + 1440) % 1440;  // more than a day asked: the time alone wraps
  pp_Time->hrs = static_cast<u8>(t / 60);
  pp_Time->mins = static_cast<u8>(t % 60);
  pp_Date->weekday = org_GetWhatDay(pp_Date->year, pp_Date->month, pp_Date->day);
}

// ---- Calculator ------------------------------------------------------------------------------------
DspCalculator_t DspCalculator{};

namespace {
constexpr u16 kTextAnswer = 815, kTextSyntaxError = 816, kTextOutOfRange = 817, kTextDivideByZero = 818;
constexpr double kCalcLimit = 999999999999999.0, kCalcZero = 0.000001;
void Label(char* pp_Out, u16 vp_Label) {
  std::snprintf(pp_Out, LK_CALC_ANSWER_SIZE, "%s", reinterpret_cast<const char*>(lk_get_text(vp_Label)));
}
}  // namespace

void lk_CalculatorAnswer(const char* pp_Expression, char* pp_Answer) {
  if (pp_Answer == nullptr) return;
  const char* e = pp_Expression != nullptr ? pp_Expression : "";
  CalculatorResultString[0] = '\0';
  Err = 0;
  if (Calculator_CheckString(reinterpret_cast<const u8*>(e))) {
    Label(pp_Answer, e[0] == '\0' ? kTextAnswer : kTextSyntaxError);
    return;
  }
  std::memset(insert_string, 0, sizeof insert_string);
  std::memset(expr, 0, sizeof expr);
  for (double& d : complet_cal) d = 0;
  std::snprintf(insert_string, sizeof insert_string, "%s", e);
  if (std::strlen(e) >= sizeof insert_string) Err = 1;  // longer than the calculator's input
  postfix();
  double x = result_string();
  if (Err == 0 && (x >= kCalcLimit || x <= -kCalcLimit)) Err = 2;
  if (Err == 0 && x > -kCalcZero && x < kCalcZero) x = 0;
  cal_num_def r{};
  if (Err == 0) {
    double_to_struct(&r, x, 6);
    if (r.nbNum >= 11 && r.nbNum <= 15) double_to_struct(&r, x, static_cast<u16>(15 - r.nbNum));
    if (r.nbNum >= 16) Err = 2;
    if (x != 0 && r.num == 0 && r.nbNum_pos > 5) r = cal_num_def{0, 0, 1, 0, 0, 0};
  }
  switch (Err) {
    case 0:
      double_to_string(r, pp_Answer);
      fCalculatorResult = 1;
      std::snprintf(CalculatorResultString, sizeof CalculatorResultString, "%s", pp_Answer);
      break;
    case 1:
      Label(pp_Answer, kTextSyntaxError);
      break;
    case 4:
      Label(pp_Answer, kTextDivideByZero);
      break;
    default:
      Label(pp_Answer, kTextOutOfRange);
      break;
  }
  Err = 0;
}

void CalculatorKeyInput(u8 vp_Key) {
  DspCalculator_t& c = DspCalculator;
  if (vp_Key != KBD_KEY_SOFTKEY1 && vp_Key != KBD_KEY_SEND && vp_Key != KBD_KEY_INT) {
    // Up and down move the expression's cursor a line; the answer goes back to its placeholder.
    if (!lk_EditorCursorMove(&gs_Editor.s_InputBox, vp_Key)) {
      generate_key_tone(LK_TONE_REJECT);
      return;
    }
    c.CurOp = 0, c.fOperator = 0, c.fPoint = 0;
    Label(c.ResultString, kTextAnswer);
    CalculatorResultString[0] = '\0';
    fCalculatorResult = 0;
    DisplayCalculator(nullptr, c.ResultString);
    generate_key_tone(LK_TONE_ACCEPT);
    return;
  }
  lk3_1SetEditBufferPosition(LK3_FIRST);
  lk_CalculatorAnswer(lk3_3ReadEditBuffer(), c.ResultString);
  c.CurOp = 0, c.fOperator = 0, c.fPoint = 0;
  DisplayCalculator(nullptr, c.ResultString);
  generate_key_tone(LK_TONE_ACCEPT);
}

namespace {
u8 (*gp_CalculatorState)(u8) = nullptr;
u8 CalculatorState(u8 vp_Kind) { return gp_CalculatorState != nullptr ? gp_CalculatorState(vp_Kind) : 0; }
void ClearCalculatorMarks() { DspCalculator.CurOp = 0, DspCalculator.fOperator = 0, DspCalculator.fPoint = 0; }
}  // namespace

void lk2_SetEditorCalculatorCall(u8 (*pp_State)(u8 vp_Kind)) { gp_CalculatorState = pp_State; }

void lk_CalculatorEditorEcho() {
  DspCalculator_t& c = DspCalculator;
  c.fOperator = CalculatorState(LK_CALC_STATE_FOPERATOR);
  c.CurOp = CalculatorState(LK_CALC_STATE_CUROP);
  c.fPoint = CalculatorState(LK_CALC_STATE_FPOINT);
  Label(c.ResultString, kTextAnswer);
  DisplayCalculator(gs_Editor.v_EditedString, c.ResultString);
}

void lk_CalculatorEditorOpened(bool vp_Resumed) {
  DspCalculator_t& c = DspCalculator;
  if (!vp_Resumed) {
    ClearCalculatorMarks();
    Label(c.ResultString, kTextAnswer);
    t_Position_t body{};
    body.y = 21, body.w = 128, body.h = 90;
    ClearScreen(&body);
    DisplayCalculator(gs_Editor.v_EditedString, c.ResultString);
    return;
  }
  if (fCalculatorResult != 0)
    std::snprintf(c.ResultString, LK_CALC_ANSWER_SIZE, "%s", CalculatorResultString);
  else
    Label(c.ResultString, kTextAnswer);
  DisplayCalculator(gs_Editor.v_EditedString, c.ResultString);
}

// ---- Unit converter --------------------------------------------------------------------------------
const u8 ConversionSpinNum[LK_CONVERSION_TYPES] = {13, 8, 7, 7, 8, 2};

namespace {
// Amount of each unit per base unit (US dollar, metre, kilogram, cubic metre, square metre).
constexpr double k_FromEuroMul[13] = {1.0,   7.7482,  0.7566, 118.367, 990.001, 1.5259, 3.501,
                                      35.24, 9107.47, 1.2608, 16000.0, 48.65,   44.287};
constexpr double k_MetreMul[8] = {1000, 100, 1, 0.001, 39.37, 3.2808, 1.0936, 0.0006214};
constexpr double k_KilogramMul[7] = {35.273, 2.20459, 0.001, 15432, 1000000, 1000, 1};
constexpr double k_Metre3Mul[7] = {219.969, 61027, 35.3165, 1.3082, 1000, 1000000, 1};
constexpr double k_Metre2Mul[8] = {1550, 10.764, 1.196, 10000, 1, 0.000001, 0.0002471, 0.0001};
const double* const k_Factors[5] = {k_FromEuroMul, k_MetreMul, k_KilogramMul, k_Metre3Mul, k_Metre2Mul};
}  // namespace

u16 lk_ConversionUnitText(u8 vp_Type, u8 vp_Unit) {
  if (vp_Type >= LK_CONVERSION_TYPES || vp_Unit >= ConversionSpinNum[vp_Type]) return 0;
  u16 first = LK_TEXT_FIRST_UNIT;
  for (u8 i = 0; i < vp_Type; ++i) first = static_cast<u16>(first + ConversionSpinNum[i]);
  return static_cast<u16>(first + vp_Unit);
}

double lk_ConvertAmount(u8 vp_Type, u8 vp_From, u8 vp_To, double vp_Amount) {
  if (vp_Type >= LK_CONVERSION_TYPES || vp_From >= ConversionSpinNum[vp_Type] || vp_To >= ConversionSpinNum[vp_Type])
    return vp_Amount;
  double r = vp_Amount;
  if (vp_Type == LK_CONVERSION_TEMPERATURE) {
    // Unit 0 is Celsius, 1 Fahrenheit.
    if (vp_From == 0 && vp_To == 1) r = vp_Amount * 1.8 + 32;
    if (vp_From == 1 && vp_To == 0) r = (vp_Amount - 32) / 1.8;
  } else {
    r = vp_Amount / k_Factors[vp_Type][vp_From] * k_Factors[vp_Type][vp_To];
  }
  if (r > -0.000001 && r < 0.000001) r = 0;
  return r;
}

DspConversion_t DspConversion{};

namespace {
// 15 digits at most, and a value shown at all (not only zeros after the point).
bool Shown(const cal_num_def& r, bool vp_AcceptZeroDecimals) {
  return r.nbNum + r.position <= 15 && (r.num != 0 || r.nbNum_pos < 6 || (vp_AcceptZeroDecimals && r.num_pos == 0));
}
}  // namespace

void lk_ConversionAnswer(u8 vp_Type, u8 vp_From, u8 vp_To, const char* pp_Amount, char* pp_Answer) {
  if (pp_Answer == nullptr) return;
  cal_num_def a{};
  string_to_struct(&a, pp_Amount);
  const double r = lk_ConvertAmount(vp_Type, vp_From, vp_To, struct_to_double(a));
  cal_num_def n{};
  bool shown = false;
  if (vp_Type == 0) {
    double_to_struct(&n, r, 2);
    shown = Shown(n, false);
  } else {
    u16 decimals = 6;
    double_to_struct(&n, r, decimals);
    while (n.nbNum + n.position > 15 && decimals > 0) double_to_struct(&n, r, --decimals);
    shown = Shown(n, vp_Type == 1);
  }
  if (shown)
    double_to_string(n, pp_Answer);
  else
    Label(pp_Answer, kTextOutOfRange);
}

void ConversionKeyInput(u8 vp_Key) {
  DspConversion_t& c = DspConversion;
  const u8 units = c.ConversionType < LK_CONVERSION_TYPES ? ConversionSpinNum[c.ConversionType] : 1;
  if (vp_Key == KBD_KEY_LEFT || vp_Key == KBD_KEY_RIGHT) {
    if (c.CurFocus == 0) {
      generate_key_tone(LK_TONE_REJECT);
      return;
    }
    u8& u = c.CurFocus == 1 ? c.CurSpin1 : c.CurSpin2;
    if (u >= units) u = 0;
    u = vp_Key == KBD_KEY_RIGHT ? static_cast<u8>((u + 1) % units) : static_cast<u8>(u == 0 ? units - 1 : u - 1);
    Label(c.ResultString, kTextAnswer);
    DisplayConversion(nullptr, nullptr);
    generate_key_tone(LK_TONE_ACCEPT);
    return;
  }
  if (vp_Key == KBD_KEY_UP || vp_Key == KBD_KEY_DOWN) {
    c.CurFocus = static_cast<u8>(vp_Key == KBD_KEY_DOWN ? (c.CurFocus + 1) % 3 : (c.CurFocus + 2) % 3);
    lka_Org_SetConversionFocus(c.CurFocus);
    InputBox_t& box = gs_Editor.s_InputBox;
    if (c.CurFocus == 0) {
      lk_PlaceEditorCursor(&box);  // the cursor back on the amount
    } else {
      lk_StopTimer(TIMER_DISPLAY_CURSOR);
      box.cursor.Op = KDX_CURSOROP_HIDE;
      for (u8& o : box.stObj) o = 1;
    }
    DisplayConversion(nullptr, nullptr);
    generate_key_tone(LK_TONE_ACCEPT);
    return;
  }
  if (vp_Key == KBD_KEY_SEND || vp_Key == KBD_KEY_SOFTKEY1 || vp_Key == KBD_KEY_INT) {
    generate_key_tone(LK_TONE_ACCEPT);
    lk3_1SetEditBufferPosition(LK3_FIRST);
    lk_ConversionAnswer(c.ConversionType, c.CurSpin1, c.CurSpin2, lk3_3ReadEditBuffer(), c.ResultString);
    DisplayConversion(nullptr, c.ResultString);
    return;
  }
  generate_key_tone(LK_TONE_REJECT);
}

void lk_ConversionEditorOpened(bool vp_Resumed) {
  DspConversion_t& c = DspConversion;
  if (!vp_Resumed) {
    c.CurFocus = 0;
    lka_Org_SetConversionFocus(0);
    // The first pair of units each type offers (from, to); currencies keep the last pair.
    static constexpr u8 k_FirstUnits[LK_CONVERSION_TYPES][2] = {{0, 0}, {4, 5}, {0, 1}, {0, 4}, {0, 1}, {1, 0}};
    if (c.ConversionType != 0 && c.ConversionType < LK_CONVERSION_TYPES) {
      c.CurSpin1 = k_FirstUnits[c.ConversionType][0];
      c.CurSpin2 = k_FirstUnits[c.ConversionType][1];
    }
    Label(c.ResultString, kTextAnswer);
  } else if (c.CurFocus != 0) {
    // Back on a unit: the amount's cursor stays hidden.
    lk_StopTimer(TIMER_DISPLAY_CURSOR);
    gs_Editor.s_InputBox.cursor.Op = KDX_CURSOROP_HIDE;
  }
  c.SpinNum = c.ConversionType < LK_CONVERSION_TYPES ? ConversionSpinNum[c.ConversionType] : 1;
  lka_Org_SetConversionType(c.ConversionType);
  DisplayConversion(gs_Editor.v_EditedString, nullptr);
}
