// Organiser application: what the drivers call.
#pragma once

#include "basictypes.h"

// Weekday of a date, 0 Sunday to 6 Saturday: the Julian calendar up to 1752,
// the Gregorian after it; 0 for a year outside 1..9999 or a month outside 1..12.
u8 org_GetWhatDay(u16 vp_Year, u8 vp_Month, u8 vp_Day);
// Reprograms the organiser's alarms after a change of the date or time; the clock calls it once
// the organiser's start (org0_0Start, in the user interface's task) installed it.
void Org_ReloadAlarm();
void org0_0Start();
// The stopwatch: running, and its stop count (the look's global tick runs on while it is in use).
extern bool fTimerOn;
extern u8 nbStop;
// Set while an alarm rings; the look clears it when it switches the display light on.
extern u8 gv_alarming;
// Days of a month by the Gregorian rules; 0 for a month outside 1..12.
u8 org_GetDaysOneMonth(u16 vp_Year, u8 vp_Month);

// ---- The calculator ------------------------------------------------------------------------------
inline constexpr unsigned ORG_CALC_INPUT_SIZE = 61, ORG_CALC_EXPR_SIZE = 200, ORG_CALC_NUMBERS = 60,
                          ORG_CALC_RESULT_SIZE = 30;
// The error of the last evaluation (1 syntax, 2 and 3 out of range, 4 division by zero), the
// answer kept (fCalculatorResult 1), and the evaluation's buffers: the expression, its postfix
// order ('n' a number of complet_cal, the operators, '~' a sign change) and its numbers.
extern u8 Err, fCalculatorResult;
extern char CalculatorResultString[ORG_CALC_RESULT_SIZE];
extern char insert_string[ORG_CALC_INPUT_SIZE];
extern char expr[ORG_CALC_EXPR_SIZE];
extern double complet_cal[ORG_CALC_NUMBERS];
// True when the expression (digits, '.', + - * / and parentheses) cannot be evaluated: it must start
// with a digit, '.', a sign or '('; operators need operands; parentheses must balance.
bool Calculator_CheckString(const u8* pp_Expr);
// insert_string to postfix order, and its value (errors left in Err).
void postfix();
double result_string();
// A number as its parts: the sign (1 negative), the integer part and its digits, the decimals
// read as a whole number, the zeros after the point before them, and the count of decimals.
typedef struct st_cal_num_def {
  int sign;
  double num;
  int nbNum;
  double num_pos;
  int nbNum_pos;
  int position;
} cal_num_def;
// The value with vp_Decimals decimals (rounded; trailing zeros dropped), and its text (30 bytes).
cal_num_def double_to_struct(cal_num_def* pp_Out, double vp_Value, u16 vp_Decimals);
void double_to_string(cal_num_def vp_Num, char* ptr);
// A decimal text (an optional '-', one '.') as a record, and a record's value.
cal_num_def string_to_struct(cal_num_def* pp_Out, const char* s_point);
double struct_to_double(cal_num_def vp_Num);
