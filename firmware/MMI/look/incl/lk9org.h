// The organiser's screens as the look draws them: the world clock (its 30
// cities with their offsets and daylight saving), and the unit converter's
// factors and arithmetic. The display records are the organiser's; until that
// application is built the look keeps them.
#pragma once

#include "basictypes.h"
#include "kre_text.h"
#include "lk6recs.h"
#include "lk9util.h"

// ---- World clock -------------------------------------------------------------------------------
inline constexpr u8 LK_WORLD_CITIES = 30;
// Each city's offset from UTC as hours x 100 + minutes, and the column of its meridian on the map.
extern const s32 WorldTimeDiff[LK_WORLD_CITIES];
extern const u8 WorldTimeMapX[LK_WORLD_CITIES];
inline constexpr u16 LK_TEXT_FIRST_CITY = 834;  // city i is label 834 + i

typedef struct st_WorldTimeSet {
  u8 DST[LK_WORLD_CITIES];  // 1: daylight saving on in that city
  u8 Local;                 // the home city
} WorldTimeSet_t;
typedef struct st_DspWorldTime {
  WorldTimeSet_t WTime;
  u8 Local;  // the city shown
  Time_t Worldtime_Time;
  Date_t Worldtime_Date;
  u8 state;  // 0: the map is still to be drawn
  t_Position_t CurCountryPos;
} DspWorldTime_t;
extern DspWorldTime_t DspWorldTime;

// Minutes the shown city is ahead of the home city, daylight saving included
// (a city beyond the table counts as UTC).
s32 lk_WorldTimeDifference(const WorldTimeSet_t* pp_Set, u8 vp_Shown);
// Moves a date and time by that many minutes (at most a day either way): the
// date goes back or on one day across month and year ends (before year 1 comes
// 9999, after 9999 comes 1); the weekday is recomputed.
void lk_WorldTimeShift(s32 vp_Minutes, Date_t* pp_Date, Time_t* pp_Time);

// Draws the world clock: the map (while state is 0), the shown city's meridian (the map under it kept
// in CapImage), its name, the daylight-saving mark and its date and time, which it stores back.
void DisplayWorldTime();

// ---- Alarm setting screen ---------------------------------------------------------------------------
typedef struct st_DspAlarm {
  u8 NumOfAlarm;   // 0 the morning call, 1 and 2 the alarms
  u8 FlagOfAlarm;  // 1 on
  Time_t TimeOfAlarm;
  u8 ModeOfAlarm;  // 2 one-time
  u8 DayOfAlarm;   // bit i weekday i, Sunday bit 0
  u8 AutoPowerOfAlarm, state, CurSelect, fNoday;
} DspAlarm_t;
extern DspAlarm_t DspAlarm;
void DisplayAlarm();

// ---- Ringing alarm ---------------------------------------------------------------------------------
typedef struct st_DspAlarmOut {
  u8 Type;  // 0 an alarm (Index: 0 the morning call, 1 and 2 the alarms), 1 the current time
  u8 Index;
  u8 IconNum;   // the blink phase
  u8 v_Passed;  // 1: the morning call may not be snoozed again
} DspAlarmOut_t;
extern DspAlarmOut_t DspAlarmOut;
extern u8 gv_AlarmSnoozeCount;  // snoozes already taken of the current-time alarm
// The ringing alarm's end on a handset started by the organiser's alarm or the charger: the keypad
// driver's debug mark of the ending (4 a key, 2 no key for a minute, 8 the folder closing) and the
// mark asking for the switch-off with the display off.
extern u8 v_KBS_debug, gv_DisplayPowerOffCharging;
// Draws the ringing-alarm screen's picture, band and time (another Type shows the current time).
void DisplayAlarmOut(const DspAlarmOut_t* pp_Alarm);

// ---- Calculator ------------------------------------------------------------------------------------
inline constexpr u16 LK_CALC_ANSWER_SIZE = 31;
typedef struct st_DspCalculator {
  u8 CurOp;      // the operator last typed (0 to 6)
  u8 fOperator;  // an operator was just typed
  u8 fPoint;     // a decimal point is in the current number
  char ResultString[LK_CALC_ANSWER_SIZE];
} DspCalculator_t;
extern DspCalculator_t DspCalculator;
// The answer of an expression (at most 30 characters): "Answer" (label 815) for an empty one,
// "Syntax error" (816) for a malformed one, "Out of range" (817) from 15 digits before the point
// on, "Can't divide by zero" (818), else the value with 6 decimals (fewer from 11 digits before the
// point on, so that 15 digits are shown; a value within a millionth of 0 is 0). Sets
// fCalculatorResult and CalculatorResultString for a value.
void lk_CalculatorAnswer(const char* pp_Expression, char* pp_Answer);
// A key the calculator editor passed on: Send, the left soft key and INT evaluate the edit
// buffer's first text into DspCalculator.ResultString and draw the screen (tone 62); another key
// moves the editor's cursor a line (tone 62, the answer back to "Answer") or is refused (tone 86).
void CalculatorKeyInput(u8 vp_Key);
// The calculator screen: the editor's input box (the expression), the background picture, the
// answer in (5, 61, 120, 16) (a wider one swings on TIMER_DISP; the "Answer" placeholder greyed),
// the point and operator marks.
void DisplayCalculator(const char* pp_Expression, const char* pp_Answer);
// The calculator editor's redraws: on its echo the operator and point marks from the editor
// process, the screen with the placeholder "Answer" and the answer back to it; opened, the marks
// cleared, the content band cleared and the screen with "Answer"; resumed, the screen with the
// kept answer when there is one, else "Answer".
void lk_CalculatorEditorEcho();
void lk_CalculatorEditorOpened(bool vp_Resumed);

// The organiser's pictures: 0 the calculator's background (0, 21, 128, 90), 1-7 the operator marks,
// 8 the decimal point mark, 9 the alarm screen's weekday band; drawn at their own places.
inline constexpr u8 LK_NB_ORG_PICTURE = 10, LK_ORG_PICTURE_ALARM_BAND = 9;
extern const IconTable_t CalculatorTable[LK_NB_ORG_PICTURE];
void CalculatorDisplayIcon(u8 vp_Index, u8 vp_Rop);

// ---- Unit converter --------------------------------------------------------------------------------
inline constexpr u8 LK_CONVERSION_TYPES = 6, LK_CONVERSION_TEMPERATURE = 5;
extern const u8 ConversionSpinNum[LK_CONVERSION_TYPES];
inline constexpr u16 LK_TEXT_FIRST_CONVERSION = 875, LK_TEXT_FIRST_UNIT = 883;
// The label of unit vp_Unit of a type (0 for none).
u16 lk_ConversionUnitText(u8 vp_Type, u8 vp_Unit);
// The amount in unit vp_From as an amount in unit vp_To: through the base unit
// (amount / factor(from) x factor(to)) for currency, length, weight, volume and
// area, by the Celsius and Fahrenheit formulas for temperature; a result
// within 0.000001 of 0 is 0. Units beyond the type give the amount unchanged.
double lk_ConvertAmount(u8 vp_Type, u8 vp_From, u8 vp_To, double vp_Amount);

typedef struct st_DspConversion {
  u8 ConversionType;      // 0 currency ... 5 temperature
  u8 SpinNum;             // units of the type
  u8 CurSpin1, CurSpin2;  // the units converted from and to
  u8 CurFocus;            // 0 the amount, 1 "From", 2 "To"
  char ResultString[LK_CALC_ANSWER_SIZE];
} DspConversion_t;
extern DspConversion_t DspConversion;
// The converted amount as text: 2 decimals for currencies, else up to 6 with at most 15 digits
// shown; "Out of range" (label 817) beyond them.
void lk_ConversionAnswer(u8 vp_Type, u8 vp_From, u8 vp_To, const char* pp_Amount, char* pp_Answer);
// A key the converter editor passed on: the arrows move the focus (up, down; announced to the
// organiser, the editor's cursor shown only on the amount) or the focused unit (left, right,
// wrapping; refused on the amount), each drawing the screen without a result; Send, the left soft
// key and INT convert the edit buffer's first text into DspConversion.ResultString and draw it;
// other keys are refused.
void ConversionKeyInput(u8 vp_Key);
// The converter screen: the type's title, the amount's input box, the "From" and "To" rows (the
// focused one in OrgColor8), with a result its box and the key band.
void DisplayConversion(const char* pp_Amount, const char* pp_Result);
// The converter editor opened or resumed: opened, the focus on the amount (announced) and the
// type's first pair of units, the answer "Answer"; resumed on a unit, the amount's cursor hidden;
// then the type's unit count, the type announced and the screen without a result.
void lk_ConversionEditorOpened(bool vp_Resumed);
