// What the call module's files share among themselves.
#pragma once

#include <cstddef>
#include <cstring>

#include "basictypes.h"
#include "call.h"
#include "rtkgener.h"
#include "upv0fct.h"

// The code of a non-blocking error: the module (0x82), the file, the function and the place.
constexpr u32 CAL_ERR(u32 vp_File, u32 vp_Function, u32 vp_Place) {
  return 0x82000000u | (vp_File << 16) | (vp_Function << 8) | vp_Place;
}
// The drivers' marks of the calls, written after every change of the table.
void cal_PublishMarks();
// Copies a text into a record's field: at most size - 1 characters, always ended.
void cal_CopyText(char* pp_To, std::size_t vp_Size, const char* pp_From);
template <std::size_t N>
void cal_CopyText(char (&pp_To)[N], const char* pp_From) {
  cal_CopyText(pp_To, N, pp_From);
}
// The kind of call of a bearer classification and the first capability.
u8 cal_CallInfoOf(u8 vp_BcParse, const t_upv_Bc& sp_First);
// A text that fits a fixed field: the field's characters up to its end or its size.
template <std::size_t N>
void cal_CopyField(char (&pp_To)[CAL_TEXT_SIZE], const char (&pp_From)[N]) {
  const std::size_t n = strnlen(pp_From, N);
  const std::size_t k = n < CAL_TEXT_SIZE - 1 ? n : CAL_TEXT_SIZE - 1;
  std::memcpy(pp_To, pp_From, k);
  pp_To[k] = '\0';
}
// The body of a message as its record, zero-filled past what the message carries (a short or
// missing message gives a zero record: outside input never reaches memory unchecked).
template <typename T>
T cal_Record(const t_MsgHeader* pp_Msg) {
  T r = {};
  if (pp_Msg == nullptr) return r;
  const u16 n = upv_BodyLen(pp_Msg);
  if (n != 0) std::memcpy(&r, upv_Body(pp_Msg), n < sizeof r ? n : sizeof r);
  return r;
}
// Sends a request to the call supervisor from the user-interface process.
void cal_SendToSpc(u16 vp_Op, const void* pp_Body, u16 vp_Len);
// The edit buffer emptied and a text written at its first position; a text at position 2.
void cal_WriteText(const char* pp_Text);
void cal_WriteSecond(const char* pp_Text);
// The name of a record when it has one, else its number.
const char* cal_NameOrNumber(u8 vp_Id);
// The text "Unknown" of a withheld or absent number.
inline constexpr char CAL_UNKNOWN[] = "Unknown";
// The missed-call record of a ringing call that ended unanswered.
void cal_RecordMissedCall(u8 vp_Id);
// The settings words the requests read.
u8 cal_ActiveLine();
// The result of the last dial-string check (cal4_8MoCheckSetup).
u8 cal_LastDialCheck();
// The call screens' lines and menu (cal0text.cpp): the call whose lines scroll, the lines filled
// from it, the caller lines drawn, the in-call option menu built.
u8 cal_TextShiftCall();
void cal_BackupBuffers();
void cal_DisplayCli();
void cal_BuildOptionMenu(u16 vp_FirstLabel, u16 vp_Items);
// The marks, lines and exchange fields of the call screens as at the start (cal0task.cpp).
void cal_InitScreenState();
