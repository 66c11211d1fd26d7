// The organiser's calculator: the check of an expression, its conversion to
// postfix order and evaluation, and the number records the answers are
// written from.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "org.h"

// Error code of the calculation: 1 malformed or too long, 3 a result that is not finite, 4
// division by zero. Nothing in postfix or result_string clears it, and both do no work while it is
// set, so it must be 0 before postfix runs.
u8 Err = 0;
u8 fCalculatorResult = 0;
char CalculatorResultString[ORG_CALC_RESULT_SIZE];
char insert_string[ORG_CALC_INPUT_SIZE];
char expr[ORG_CALC_EXPR_SIZE];
// The operands, stored by postfix from left to right. Postfix order keeps operands in their
// written order, so result_string takes them by a plain running index.
double complet_cal[ORG_CALC_NUMBERS];

namespace {
bool IsOp(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
bool IsNumChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }
int Precedence(char c) { return c == '*' || c == '/' ? 2 : 1; }
}  // namespace

// Returns true when the expression is bad; a null or empty one counts as bad.
bool Calculator_CheckString(const u8* pp_Expr) {
  const char* s = reinterpret_cast<const char*>(pp_Expr);
  if (s == nullptr || s[0] == '\0') return true;
  if (!(IsNumChar(s[0]) || s[0] == '+' || s[0] == '-' || s[0] == '(')) return true;
  int depth = 0;
  char prev = '(';  // what came before: an opening counts as the start
  for (const char* p = s; *p != '\0'; ++p) {
    const char c = *p;
    if (IsNumChar(c)) {
      if (prev == ')') return true;
      // One point per number.
      if (c == '.') {
        // Goes back to the first character of this number, then looks for an earlier point: in
        // "1.2.3" the second point finds the first.
        const char* q = p;
        while (q > s && IsNumChar(q[-1])) --q;
        for (; q < p; ++q)
          if (*q == '.') return true;
      }
    } else if (IsOp(c)) {
      // A sign may follow the start or an opening; otherwise an operator needs an operand before it.
      if (IsOp(prev) || (prev == '(' && c != '+' && c != '-')) return true;
    } else if (c == '(') {
      // No implied multiplication: "2(3)" and "(2)(3)" are refused.
      if (IsNumChar(prev) || prev == ')') return true;
      ++depth;
    } else if (c == ')') {
      // Refuses "(2+)" and "()", and a closing with no opening before it.
      if (IsOp(prev) || prev == '(' || --depth < 0) return true;
    } else {
      return true;
    }
    prev = c;
  }
  return depth != 0 || IsOp(prev) || prev == '.';
}

// Postfix order in expr: 'n' for the next number of complet_cal, the operators, "~" for a sign
// change; the expression in insert_string. A malformed or too long expression sets Err 1.
void postfix() {
  // The zero fill also terminates expr, since emit never writes the last byte.
  std::memset(expr, 0, sizeof expr);
  char stack[ORG_CALC_EXPR_SIZE];
  u16 top = 0, out = 0, numbers = 0;
  bool operand_expected = true;
  auto emit = [&](char c) {
    if (out + 1u >= sizeof expr) {
      Err = 1;
      return;
    }
    expr[out++] = c;
  };
  for (const char* p = insert_string; *p != '\0' && Err == 0; ++p) {
    const char c = *p;
    if (IsNumChar(c)) {
      char num[ORG_CALC_INPUT_SIZE];
      u16 n = 0;
      while (IsNumChar(*p) && n + 1u < sizeof num) num[n++] = *p++;
      num[n] = '\0';
      // The loop above stopped one past the number; stepping back lets the for's own increment
      // land on that character.
      --p;
      if (numbers >= ORG_CALC_NUMBERS) {
        Err = 1;
        break;
      }
      complet_cal[numbers++] = std::strtod(num, nullptr);
      emit('n');
      operand_expected = false;
    } else if (c == '(') {
      stack[top++] = c;
      operand_expected = true;
    } else if (c == ')') {
      while (top > 0 && stack[top - 1] != '(') emit(stack[--top]);
      // The stack ran out before an opening was found, so this closing has no partner.
      if (top == 0) {
        Err = 1;
        break;
      }
      --top;
      operand_expected = false;
    } else if (IsOp(c)) {
      if (operand_expected) {
        if (c == '-') stack[top++] = '~';  // a sign: binds tighter than the operators
        continue;
      }
      // Popping on equal precedence makes operators group from the left: "8-3-2" becomes "nn-n-",
      // giving 3 and not 7. '~' is tested apart because Precedence would rank it with '+' and '-'.
      while (top > 0 && stack[top - 1] != '(' && (stack[top - 1] == '~' || Precedence(stack[top - 1]) >= Precedence(c)))
        emit(stack[--top]);
      stack[top++] = c;
      operand_expected = true;
    } else {
      Err = 1;
    }
    if (top + 1u >= sizeof stack) Err = 1;
  }
  while (top > 0 && Err == 0) {
    const char c = stack[--top];
    // An opening still on the stack was never closed.
    if (c == '(') Err = 1;
    emit(c);
  }
}

// Evaluates expr with a value stack. For "2*(3-1)" expr is "nnn-*": 2, 3 and 1 are pushed, '-'
// leaves 2 and 2, '*' leaves 4. Returns 0 with Err set on failure.
double result_string() {
  if (Err != 0) return 0;
  double st[ORG_CALC_NUMBERS];
  u16 top = 0, next = 0;
  for (const char* p = expr; *p != '\0'; ++p) {
    const char c = *p;
    if (c == 'n') {
      if (top >= ORG_CALC_NUMBERS || next >= ORG_CALC_NUMBERS) return Err = 1, 0;
      st[top++] = complet_cal[next++];
    } else if (c == '~') {
      if (top < 1) return Err = 1, 0;
      st[top - 1] = -st[top - 1];
    } else {
      if (top < 2) return Err = 1, 0;
      // The right operand is on top; the order matters for '-' and '/'.
      const double b = st[--top], a = st[top - 1];
      double r = 0;
      switch (c) {
        case '+':
          r = a + b;
          break;
        case '-':
          r = a - b;
          break;
        case '*':
          r = a * b;
          break;
        default:
          // Tested before dividing, otherwise the infinite quotient would be reported as 3.
          if (b == 0) return Err = 4, 0;
          r = a / b;
          break;
      }
      if (!std::isfinite(r)) return Err = 3, 0;
      st[top - 1] = r;
    }
  }
  // An empty expr leaves no value here, and operands without an operator leave several.
  if (top != 1) return Err = 1, 0;
  return st[0];
}

// Splits a value into sign, integer part and decimals held as an integer. 3.05 with 2 decimals
// gives num 3, num_pos 5, position 2 and nbNum_pos 1, the count of zeros that lead the decimals.
cal_num_def double_to_struct(cal_num_def* pp_Out, double vp_Value, u16 vp_Decimals) {
  cal_num_def r{};
  // Up to 10^15 a double still holds every integer exactly.
  if (vp_Decimals > 15) vp_Decimals = 15;
  r.sign = vp_Value < 0 ? 1 : 0;
  const double scale = std::pow(10.0, vp_Decimals);
  double whole = std::floor(std::fabs(vp_Value));
  double frac = std::round((std::fabs(vp_Value) - whole) * scale);
  // 1.999 with 2 decimals rounds to 100 hundredths, so it becomes 2 and 0.
  if (frac >= scale) whole += 1, frac -= scale;  // the rounding carried into the integer part
  r.num = whole;
  r.nbNum = whole < 1 ? 1 : static_cast<int>(std::floor(std::log10(whole))) + 1;
  // The decimals without their trailing zeros.
  int position = vp_Decimals;
  while (position > 0 && std::fmod(frac, 10.0) == 0) frac /= 10, --position;
  r.position = position;
  r.num_pos = position > 0 ? frac : 0;
  int digits = position > 0 ? static_cast<int>(std::floor(std::log10(frac))) + 1 : 0;
  r.nbNum_pos = position > 0 ? position - digits : 0;
  // A small negative value that rounds to zero must not print as "-0".
  if (r.num == 0 && r.num_pos == 0) r.sign = 0;
  if (pp_Out != nullptr) *pp_Out = r;
  return r;
}

void double_to_string(cal_num_def vp_Num, char* ptr) {
  if (ptr == nullptr) return;
  int n = std::snprintf(ptr, ORG_CALC_RESULT_SIZE, "%s%.0f", vp_Num.sign == 1 ? "-" : "", vp_Num.num);
  // snprintf returns the length it wanted, so a cut integer part gets no decimals. The width
  // restores leading zeros: 5 with position 2 prints ".05".
  if (vp_Num.position > 0 && n > 0 && static_cast<unsigned>(n) < ORG_CALC_RESULT_SIZE)
    std::snprintf(ptr + n, static_cast<size_t>(ORG_CALC_RESULT_SIZE - n), ".%0*.0f", vp_Num.position, vp_Num.num_pos);
}

cal_num_def string_to_struct(cal_num_def* pp_Out, const char* s_point) {
  // An optional '-', the digits and at most one '.'; reading stops at anything else.
  double value = 0, scale = 1;
  bool neg = false, point = false;
  const char* p = s_point != nullptr ? s_point : "";
  if (*p == '-') neg = true, ++p;
  for (; (*p >= '0' && *p <= '9') || (*p == '.' && !point); ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (point) {
      scale /= 10;
      value += (*p - '0') * scale;
    } else {
      value = value * 10 + (*p - '0');
    }
  }
  int decimals = 0;
  // Counts the decimals read from the scale: "3.05" leaves 0.01, which takes two steps to reach 1.
  for (double f = scale; f < 1 && decimals < 15; f *= 10) ++decimals;
  return double_to_struct(pp_Out, neg ? -value : value, static_cast<u16>(decimals));
}

double struct_to_double(cal_num_def vp_Num) {
  const double v = vp_Num.num + (vp_Num.position > 0 ? vp_Num.num_pos / std::pow(10.0, vp_Num.position) : 0);
  return vp_Num.sign == 1 ? -v : v;
}
