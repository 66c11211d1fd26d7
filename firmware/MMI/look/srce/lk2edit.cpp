// The editing side of the look: the editor kinds with their limits and
// input-box layouts, opening and stopping editors in the editor process, the
// keypad configurations the screens ask for, and the editing instructions of
// the scripts with their two waits (the editor being opened, the person
// typing), including the idle dialler's shortcuts on a long press.
#include "lk2edit.h"

#include <cstring>
#include <initializer_list>

#include "basictypes.h"
#include "lk1appvar.h"
#include "ed0if.h"
#include "edptypes.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1mcfn.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk2ibox.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk8wid.h"
#include "lk9dtext.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "mg4if.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "edp.h"

// The one current-editor record shared by the functions below. lk2_20_init_editor fills it and
// leaves v_Started at 0, lk2_21_stop_editor acts on it once v_Started is 1, and lk_destroy_editor
// clears its text, layout and spec but leaves v_Editor and v_EditorId in place.
t_editor gs_Editor;
u8 gv_Searchbyinitials, gv_InitialSecondBox;
u8 gv_accept_long_key;
// Last configuration put in force. lk2_set_keyboard compares against it to drop repeats, so it
// must change together with the messages sent to the editor process.
u8 gv_KbdConfig;
char EditString[LK_EDIT_STRING_SIZE];
u8 SavedPhoneNumLnegth;
char v_EditSaving[21];
t_T9 T9pos;
// IsStartDTMF is 1 between an accepted digit press and its release. DigitType keeps that key as
// 1-9, 10 for '0', 11 for '*' and 12 for '#', so the matching stop can be sent later.
u8 IsStartDTMF, DigitType;

// ---- The editor kinds -------------------------------------------------------------------------
namespace {
constexpr u16 NONE = ED_NO_MIN;
// Columns run: editor type, longest and shortest text, format, conversion, left and right events,
// PIN id. The format octet packs two values: 27 is 0x1B, so the low four bits give 11 and the high
// four, read by lk2_EditorDisplayFormat, give 1. A size may also be an ED_INTEGER marker, which
// SizeOf resolves when the editor opens.
#define ED_SPEC(name, type, max, min, fmt, conv, l, r, pin) \
  constexpr t_editor_spec name = {type, max, min, fmt, conv, l, r, pin};
ED_SPEC(s_Pin1, EDP_PASSWORD_EDIT, 8, NONE, 10, 1, 0, 0, 1)
ED_SPEC(s_Pin2, EDP_PASSWORD_EDIT, 8, NONE, 10, 1, 0, 0, 2)
ED_SPEC(s_Puk1, EDP_PASSWORD_EDIT, 8, NONE, 10, 1, 0, 0, 17)
ED_SPEC(s_Puk2, EDP_PASSWORD_EDIT, 8, NONE, 10, 1, 0, 0, 18)
ED_SPEC(s_PhoneLock, EDP_PASSWORD_EDIT, 8, NONE, 10, 1, 0, 0, 0)
ED_SPEC(s_SsPwd, EDP_PASSWORD_EDIT, 4, NONE, 10, 1, 0, 0, 0)
ED_SPEC(s_DialPrep, EDP_DIAL_PREP_EDIT, 128, NONE, 27, 1, 6, 7, 0)
ED_SPEC(s_Scratch, EDP_SCRATCH_PAD_EDIT, 128, NONE, 27, 1, 6, 7, 0)
ED_SPEC(s_SsIncall, EDP_SCRATCH_PAD_EDIT, 42, NONE, 11, 1, 6, 7, 0)
ED_SPEC(s_Puct, EDP_PUCT_EDIT, 11, 1, 0, 1, 6, 7, 0)
ED_SPEC(s_Currency, EDP_T9_ONLYABC_MODE, 3, NONE, 2, 4, 0, 0, 0)
ED_SPEC(s_SetLimit, EDP_NUMERIC_EDIT, 8, 1, 0, 1, 6, 7, 0)
ED_SPEC(s_Date, EDP_DATE_EDIT, 10, 10, 2, 1, 6, 7, 0)
ED_SPEC(s_ManualTime, EDP_TIME_EDIT, 5, 5, 0, 1, 6, 7, 0)
ED_SPEC(s_TextSms, EDP_ALPHANUMERIC_EDIT, 492, NONE, 1, 1, 0, 0, 0)
ED_SPEC(s_Name, EDP_ALPHANUMERIC_EDIT, 51, NONE, 0, 1, 0, 0, 0)
ED_SPEC(s_T9, EDP_T9_MODE, 51, NONE, 0, 1, 0, 0, 0)
ED_SPEC(s_PbName, EDP_T9_ABC_MODE, ED_INTEGER1, NONE, 0, 2, 0, 0, 0)
ED_SPEC(s_PbSearch, EDP_T9_ABC_MODE, 20, NONE, 0, 1, 4, 5, 0)
ED_SPEC(s_PbEmail, EDP_T9_ABC_MODE, 50, NONE, 3, 1, 0, 0, 0)
ED_SPEC(s_PbNote, EDP_T9_ABC_MODE, 50, NONE, 0, 1, 0, 0, 0)
ED_SPEC(s_AddWord, EDP_T9_ONLYABC_MODE, 50, NONE, 2, 1, 0, 0, 0)
ED_SPEC(s_PhoneNumber, EDP_PHONE_NUMBER_EDIT, 40, NONE, 11, 1, 6, 7, 0)
ED_SPEC(s_PbLocation, EDP_PHONE_NUMBER_EDIT, 3, NONE, 11, 1, 0, 0, 0)
ED_SPEC(s_SmsNumber, EDP_PHONE_NUMBER_EDIT, 20, NONE, 11, 1, 6, 7, 0)
ED_SPEC(s_MccNumber, EDP_NUMERIC_EDIT, 3, 3, 0, 1, 0, 0, 0)
ED_SPEC(s_MncNumber, EDP_NUMERIC_EDIT, 3, 2, 0, 1, 0, 0, 0)
ED_SPEC(s_StkNumber, EDP_T9_PHONENUM_MODE, ED_INTEGER1, ED_INTEGER2, 0, 1, 4, 5, 0)
ED_SPEC(s_StkPassword, EDP_PASSWORD_STK_EDIT, ED_INTEGER1, ED_INTEGER2, 10, 1, 4, 5, 0)
ED_SPEC(s_StkAlpha, EDP_T9_ABC_MODE, ED_INTEGER1, ED_INTEGER2, 0, 1, 4, 5, 0)
ED_SPEC(s_StkAlpha2, EDP_T9_ABC_MODE, ED_INTEGER1, ED_INTEGER2, 0, 0, 4, 5, 0)
ED_SPEC(s_DialSos, EDP_DIAL_PREP_EDIT, 3, NONE, 11, 1, 0, 0, 0)
ED_SPEC(s_CbFilter, EDP_T9_DIGIT_MODE, 3, 0, 0, 1, 0, 0, 0)
ED_SPEC(s_CbTitle, EDP_T9_ABC_MODE, 15, 0, 0, 1, 0, 0, 0)
ED_SPEC(s_NewMemo, EDP_T9_MODE, 100, NONE, 1, 1, 0, 0, 0)
ED_SPEC(s_Calculator, EDP_CALCULATOR, 50, NONE, 0, 1, 6, 7, 0)
ED_SPEC(s_Conversion, EDP_CONVERSION, 16, NONE, 0, 1, 6, 7, 0)
ED_SPEC(s_OrgNumber, EDP_PHONE_NUMBER_EDIT, 44, NONE, 11, 1, 0, 0, 0)
ED_SPEC(s_Url, EDP_T9_ABC_MODE, 140, NONE, 3, 1, 0, 0, 0)
ED_SPEC(s_DialUp, EDP_DIAL_PREP_EDIT, 40, NONE, 11, 1, 6, 7, 0)
ED_SPEC(s_IpAddress, EDP_IP_ADDRESS_EDIT, 15, NONE, 0, 1, 6, 7, 0)
ED_SPEC(s_IpPort, EDP_PHONE_NUMBER_EDIT, 5, NONE, 11, 1, 6, 7, 0)
ED_SPEC(s_Apn, EDP_T9_ABC_MODE, 100, NONE, 3, 1, 0, 0, 0)
ED_SPEC(s_UserName, EDP_T9_ABC_MODE, 20, NONE, 1, 1, 0, 0, 0)
ED_SPEC(s_UserPassword, EDP_T9_ONLYABC_MODE, 20, NONE, 10, 1, 0, 0, 0)
ED_SPEC(s_Mg4, EDP_T9_MAGIC4, 50, NONE, 0, 1, 0, 0, 0)
ED_SPEC(s_UssdInput, EDP_T9_MMS_NUM_MODE, 182, NONE, 1, 1, 0, 0, 0)
ED_SPEC(s_OrgTimer, EDP_TIME_EDIT, 5, 5, 2, 1, 6, 7, 0)
ED_SPEC(s_GreetMsg, EDP_T9_ABC_MODE, 32, NONE, 1, 1, 0, 0, 0)
ED_SPEC(s_MboxName, EDP_T9_MODE, 24, NONE, 1, 1, 0, 0, 0)
ED_SPEC(s_PresetMsg, EDP_T9_MODE, 70, NONE, 1, 1, 0, 0, 0)
ED_SPEC(s_WapUa, EDP_T9_ABC_MODE, 199, NONE, 2, 1, 0, 0, 0)
ED_SPEC(s_WapUaProfile, EDP_T9_ABC_MODE, 128, NONE, 3, 1, 0, 0, 0)
ED_SPEC(s_Freq, EDP_FREQ_EDIT, 6, 5, 0, 1, 6, 7, 0)
ED_SPEC(s_FmName, EDP_T9_MODE, 30, 0, 1, 1, 0, 0, 0)
ED_SPEC(s_EmoticonName, EDP_T9_MODE, 20, 0, 1, 1, 0, 0, 0)
ED_SPEC(s_TrackerSender, EDP_T9_ABC_MODE, 15, NONE, 1, 1, 6, 7, 0)
#undef ED_SPEC

// Layouts: clear and total rectangles, frame / scroll / cursor type, text style.
constexpr t_editor_ext_info Ext(u16 cx, u16 cy, u16 cw, u16 ch, u16 tx, u16 ty, u16 tw, u16 th, u8 frame, u8 scroll,
                                u8 cursor, u16 size, u16 align, u16 wrap, u16 weight) {
  // The clear rectangle is given apart from the total rectangle, so a box can blank more of the
  // screen than it uses for text. Being constexpr, the layouts can feed the compile-time default
  // set.
  t_editor_ext_info e{};
  e.ClearPos.x = cx, e.ClearPos.y = cy, e.ClearPos.w = cw, e.ClearPos.h = ch;
  e.TotalPos.x = tx, e.TotalPos.y = ty, e.TotalPos.w = tw, e.TotalPos.h = th;
  e.FrameStyle = frame, e.ScrollType = scroll, e.CursorType = cursor;
  e.TextStyle.fontsize = size, e.TextStyle.align = align, e.TextStyle.wrap = wrap, e.TextStyle.Weight = weight;
  return e;
}
constexpr t_editor_ext_info x_Pwd = Ext(11, 71, 106, 20, 11, 71, 106, 20, 0, 0, 1, 3, 513, 0, 0);
constexpr t_editor_ext_info x_Dial = Ext(0, 21, 128, 90, 0, 21, 128, 90, 0, 0, 1, 13, 256, 1, 256);
constexpr t_editor_ext_info x_SsIncall = Ext(0, 75, 128, 36, 0, 75, 128, 36, 0, 0, 1, 9, 513, 0, 0);
// Clears all 128 columns but starts the text area at column 2 with a width of 124, which leaves 2
// columns free on either side.
constexpr t_editor_ext_info x_Body3 = Ext(0, 21, 128, 90, 2, 21, 124, 90, 0, 0, 1, 3, 256, 1, 0);
constexpr t_editor_ext_info x_Clock = Ext(16, 46, 96, 26, 16, 46, 96, 26, 0, 0, 5, 3, 513, 0, 0);
constexpr t_editor_ext_info x_Time = Ext(16, 46, 96, 26, 16, 46, 96, 26, 0, 0, 5, 6, 513, 0, 0);
constexpr t_editor_ext_info x_Name = Ext(0, 21, 128, 120, 0, 21, 128, 120, 0, 0, 1, 6, 256, 1, 0);
constexpr t_editor_ext_info x_PbName = Ext(0, 21, 128, 90, 2, 21, 124, 90, 1, 0, 1, 5, 256, 1, 0);
constexpr t_editor_ext_info x_PbSearch = Ext(2, 94, 124, 16, 2, 94, 124, 16, 0, 0, 1, 2, 512, 0, 256);
constexpr t_editor_ext_info x_AddWord = Ext(12, 50, 104, 51, 14, 50, 100, 51, 0, 0, 1, 3, 256, 1, 0);
// Clears rows 21 to 110 while the text area covers rows 32 to 107, so 11 rows above it and 3 below
// are blanked but hold no text.
constexpr t_editor_ext_info x_Number2 = Ext(0, 21, 128, 90, 0, 32, 128, 76, 0, 0, 1, 9, 256, 1, 0);
constexpr t_editor_ext_info x_PbLocation = Ext(40, 47, 48, 20, 41, 47, 46, 20, 1, 0, 1, 3, 256, 1, 0);
constexpr t_editor_ext_info x_SmsNumber = Ext(0, 21, 128, 90, 0, 21, 128, 90, 0, 0, 1, 5, 256, 1, 0);
constexpr t_editor_ext_info x_CallNumber = Ext(0, 21, 128, 90, 0, 21, 128, 90, 0, 0, 1, 9, 256, 1, 0);
// This box and the next two share a lower edge: 120 + 20, 122 + 18 and 70 + 70 all give row 140.
// Only their top edges differ.
constexpr t_editor_ext_info x_StkNumber = Ext(0, 120, 128, 20, 0, 120, 128, 20, 1, 1, 1, 3, 256, 1, 0);
constexpr t_editor_ext_info x_StkPassword = Ext(0, 122, 128, 18, 0, 122, 128, 18, 1, 1, 1, 3, 256, 1, 0);
constexpr t_editor_ext_info x_StkAlpha = Ext(0, 70, 128, 70, 0, 70, 128, 70, 1, 1, 1, 3, 256, 1, 0);
constexpr t_editor_ext_info x_NewMemo = Ext(0, 21, 128, 120, 2, 21, 126, 120, 0, 1, 1, 3, 256, 2, 0);
constexpr t_editor_ext_info x_Calculator = Ext(3, 24, 122, 34, 5, 24, 118, 34, 0, 0, 1, 3, 256, 1, 0);
constexpr t_editor_ext_info x_Conversion = Ext(0, 21, 128, 16, 5, 22, 118, 14, 0, 0, 5, 2, 258, 0, 0);
constexpr t_editor_ext_info x_OrgNumber = Ext(0, 21, 128, 120, 0, 21, 128, 120, 0, 0, 1, 9, 256, 1, 0);
constexpr t_editor_ext_info x_Wide5 = Ext(0, 21, 128, 90, 1, 21, 127, 90, 0, 0, 1, 5, 256, 1, 0);
constexpr t_editor_ext_info x_DialUp = Ext(0, 21, 128, 90, 2, 21, 126, 90, 0, 0, 1, 5, 256, 1, 0);
constexpr t_editor_ext_info x_Ussd = Ext(0, 21, 128, 120, 2, 21, 124, 120, 0, 0, 1, 5, 256, 1, 0);
constexpr t_editor_ext_info x_GreetMsg = Ext(0, 21, 128, 90, 2, 21, 124, 90, 0, 0, 1, 3, 513, 2, 0);
constexpr t_editor_ext_info x_WapUa = Ext(0, 21, 128, 90, 2, 21, 126, 90, 0, 0, 1, 5, 256, 1, 0);
constexpr t_editor_ext_info x_Freq = Ext(16, 60, 96, 32, 16, 60, 96, 32, 0, 0, 5, 3, 513, 0, 0);
constexpr t_editor_ext_info x_Tracker = Ext(0, 21, 128, 90, 2, 21, 124, 90, 0, 0, 1, 5, 768, 2, 0);
}  // namespace

// Indexed by editor kind, so the order must match the kind numbers and the two layout tables.
// Kinds 4 to 8 and 10 have no editor; their null entry makes lk2_20_init_editor return 0. Kinds
// may share limits: 28, 29, 33 and 34 all use s_PhoneNumber, though their layouts are not all the
// same.
const t_editor_spec* const ga_EditorSpecTable[ED_NB_KINDS] = {
    &s_Pin1,        &s_Pin2,        &s_Puk1,         &s_Puk2,          nullptr,       nullptr,         nullptr,
    nullptr,        nullptr,        &s_PhoneLock,    nullptr,          &s_SsPwd,      &s_DialPrep,     &s_Scratch,
    &s_SsIncall,    &s_Puct,        &s_Currency,     &s_SetLimit,      &s_Date,       &s_ManualTime,   &s_TextSms,
    &s_Name,        &s_T9,          &s_PbName,       &s_PbSearch,      &s_PbEmail,    &s_PbNote,       &s_AddWord,
    &s_PhoneNumber, &s_PhoneNumber, &s_PbLocation,   &s_SmsNumber,     &s_SmsNumber,  &s_PhoneNumber,  &s_PhoneNumber,
    &s_MccNumber,   &s_MncNumber,   &s_StkNumber,    &s_StkPassword,   &s_StkAlpha,   &s_StkAlpha2,    &s_DialSos,
    &s_CbFilter,    &s_CbTitle,     &s_NewMemo,      &s_Calculator,    &s_Conversion, &s_OrgNumber,    &s_Url,
    &s_DialUp,      &s_IpAddress,   &s_IpPort,       &s_Apn,           &s_UserName,   &s_UserPassword, &s_Mg4,
    &s_UssdInput,   &s_OrgTimer,    &s_GreetMsg,     &s_MboxName,      &s_PresetMsg,  &s_WapUa,        &s_WapUaProfile,
    &s_Freq,        &s_FmName,      &s_EmoticonName, &s_TrackerSender,
};
namespace {
// The unchanging defaults, in the same kind order. Many kinds point at one constant such as
// x_Body3; since DefaultExtInfo copies the values, resizing one kind does not disturb the others.
constexpr const t_editor_ext_info* k_DefaultExtInfo[ED_NB_KINDS] = {

    &x_Pwd,       &x_Pwd,     &x_Pwd,        &x_Pwd,     nullptr,    nullptr,       nullptr,        nullptr,
    nullptr,      &x_Pwd,     nullptr,       &x_Pwd,     &x_Dial,    &x_Dial,       &x_SsIncall,    &x_Body3,
    &x_Body3,     &x_Body3,   &x_Clock,      &x_Time,    &x_Body3,   &x_Name,       &x_Body3,       &x_PbName,
    &x_PbSearch,  &x_Body3,   &x_Body3,      &x_AddWord, &x_Body3,   &x_Number2,    &x_PbLocation,  &x_SmsNumber,
    &x_SmsNumber, &x_Number2, &x_CallNumber, &x_Body3,   &x_Body3,   &x_StkNumber,  &x_StkPassword, &x_StkAlpha,
    &x_StkAlpha,  &x_Body3,   &x_Body3,      &x_Body3,   &x_NewMemo, &x_Calculator, &x_Conversion,  &x_OrgNumber,
    &x_Wide5,     &x_DialUp,  &x_Wide5,      &x_Wide5,   &x_Wide5,   &x_Wide5,      &x_Wide5,       &x_Body3,
    &x_Ussd,      &x_Time,    &x_GreetMsg,   &x_Body3,   &x_Body3,   &x_WapUa,      &x_Wide5,       &x_Freq,
    &x_Body3,     &x_Body3,   &x_Tracker,
};
// The layouts in use, by kind: the SIM toolkit resizes its input boxes (lk2_ChangeEditWindowHeight);
// a fresh start gives every kind its own layout again.
struct ExtInfoSet {
  // Wrapping the array in a struct lets the whole set be returned from a function and assigned in
  // one step, which a plain array does not allow.
  t_editor_ext_info a[ED_NB_KINDS];
};
// Kinds without a default keep the zeroed layout from the initialiser.
constexpr ExtInfoSet DefaultExtInfo() {
  ExtInfoSet s{};
  for (u8 k = 0; k < ED_NB_KINDS; ++k)
    if (k_DefaultExtInfo[k] != nullptr) s.a[k] = *k_DefaultExtInfo[k];
  return s;
}
// The writable set. ga_EditorExtInfoTable points into it, so it must be reset by assigning over it
// in place, as lk2_InitEditing does, for those pointers to stay valid.
ExtInfoSet s_ExtInfo = DefaultExtInfo();
}  // namespace

// Null in the same places as ga_EditorSpecTable, so callers test the entry before using it. A
// change made through a pointer here lasts until lk2_InitEditing restores the defaults.
t_editor_ext_info* const ga_EditorExtInfoTable[ED_NB_KINDS] = {
    &s_ExtInfo.a[0],  &s_ExtInfo.a[1],  &s_ExtInfo.a[2],  &s_ExtInfo.a[3],  nullptr,          nullptr,
    nullptr,          nullptr,          nullptr,          &s_ExtInfo.a[9],  nullptr,          &s_ExtInfo.a[11],
    &s_ExtInfo.a[12], &s_ExtInfo.a[13], &s_ExtInfo.a[14], &s_ExtInfo.a[15], &s_ExtInfo.a[16], &s_ExtInfo.a[17],
    &s_ExtInfo.a[18], &s_ExtInfo.a[19], &s_ExtInfo.a[20], &s_ExtInfo.a[21], &s_ExtInfo.a[22], &s_ExtInfo.a[23],
    &s_ExtInfo.a[24], &s_ExtInfo.a[25], &s_ExtInfo.a[26], &s_ExtInfo.a[27], &s_ExtInfo.a[28], &s_ExtInfo.a[29],
    &s_ExtInfo.a[30], &s_ExtInfo.a[31], &s_ExtInfo.a[32], &s_ExtInfo.a[33], &s_ExtInfo.a[34], &s_ExtInfo.a[35],
    &s_ExtInfo.a[36], &s_ExtInfo.a[37], &s_ExtInfo.a[38], &s_ExtInfo.a[39], &s_ExtInfo.a[40], &s_ExtInfo.a[41],
    &s_ExtInfo.a[42], &s_ExtInfo.a[43], &s_ExtInfo.a[44], &s_ExtInfo.a[45], &s_ExtInfo.a[46], &s_ExtInfo.a[47],
    &s_ExtInfo.a[48], &s_ExtInfo.a[49], &s_ExtInfo.a[50], &s_ExtInfo.a[51], &s_ExtInfo.a[52], &s_ExtInfo.a[53],
    &s_ExtInfo.a[54], &s_ExtInfo.a[55], &s_ExtInfo.a[56], &s_ExtInfo.a[57], &s_ExtInfo.a[58], &s_ExtInfo.a[59],
    &s_ExtInfo.a[60], &s_ExtInfo.a[61], &s_ExtInfo.a[62], &s_ExtInfo.a[63], &s_ExtInfo.a[64], &s_ExtInfo.a[65],
    &s_ExtInfo.a[66],
};

// ---- Messages to the editor process -----------------------------------------------------------
namespace {
// An application-interface body to the editor process (the 4 octets after the kernel header first).
void ToEditor(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Length) {
  // The body is copied in from offset 4 and the four octets before it stay zero. There is room for
  // 504 body octets.
  u8 m[4 + 504] = {};
  // A longer body is cut to what the buffer holds instead of being refused, and the sender is not
  // told.
  if (vp_Length > sizeof m - 4) vp_Length = sizeof m - 4;
  if (vp_Length != 0) std::memcpy(m + 4, pp_Body, vp_Length);
  lk4_SendToProcess(PROCESS_EDP, vp_Op, m, static_cast<u16>(4 + vp_Length));
}
// Limits are either plain numbers, such as 8 for s_Pin1, or one of the ED_INTEGER markers, which
// stand for a number read at the moment of opening. s_StkNumber takes both its limits that way, so
// those integers must be set before lk2_20_init_editor runs.
u16 SizeOf(u16 vp_Size) {
  if (vp_Size >= ED_INTEGER1 && vp_Size <= ED_INTEGER3) return static_cast<u16>(lk3_6ReadInteger(vp_Size));
  return vp_Size;
}
// Only the low four bits of the format decide this; the high four are the display format. A kind
// out of range or without a spec counts as not a password.
bool IsPasswordKind(u8 vp_Kind) {
  const t_editor_spec* s = vp_Kind < ED_NB_KINDS ? ga_EditorSpecTable[vp_Kind] : nullptr;
  return s != nullptr && (s->v_Format & 0x0F) == ED_MASK_PASSWORD;
}
// Password text is wiped from the look's copies (the record and the edit-buffer entry) when the entry ends.
void WipeSecret() {
  // Goes by v_Editor, so that field must still name the editor being ended when this runs.
  if (!IsPasswordKind(gs_Editor.v_Editor)) return;
  // Writing through volatile pointers keeps the compiler from dropping these stores as having no
  // later reader.
  volatile char* p = gs_Editor.v_EditedString;
  for (u16 i = 0; i < ED_TEXT_SIZE; ++i) p[i] = 0;
  volatile char* t = ga_EditedString;
  for (u16 i = 0; i < LK_EDITED_STRING_SIZE; ++i) t[i] = 0;
}
}  // namespace

// Overwriting gs_Editor forgets the pointers it owns without releasing them. That fits only a
// start with fresh pools; called in the middle of a run it would leak the kept strings.
void lk2_InitEditing() {
  // A fresh start: whatever an earlier run held belonged to pools that are gone.
  gs_Editor = t_editor{};
  gs_SymInput = InputSym_t{};
  s_ExtInfo = DefaultExtInfo();
  gv_Searchbyinitials = gv_CurT9Mode = gv_InitialSecondBox = 0;
  gv_USSD_Check = 0;
  // No real configuration equals KBD_NONE, so the next one asked for is sent and not taken for a
  // repeat.
  gv_KbdConfig = KBD_NONE;
  gv_accept_long_key = 0;
  SavedPhoneNumLnegth = 0;
  std::memset(EditString, 0, sizeof EditString);
  std::memset(v_EditSaving, 0, sizeof v_EditSaving);
  T9pos = t_T9{};
  IsStartDTMF = DigitType = 0;
}

// Moves the top edge of one kind's box while its lower edge stays at LK_INPUT_AREA_BOTTOM: a
// height of 20 puts the top 20 rows above it. An editor already open holds its own copy of the
// layout and follows only after lk2_PutEditorParam is called again.
void lk2_ChangeEditWindowHeight(u8 vp_Kind, u16 vp_Height) {
  if (vp_Kind >= ED_NB_KINDS || ga_EditorExtInfoTable[vp_Kind] == nullptr) return;
  // The prompt and the input box share the rows between the title and the soft keys.
  const u16 h = vp_Height < LK_INPUT_AREA_BOTTOM ? vp_Height : LK_INPUT_AREA_BOTTOM;
  // The limit on h above keeps this unsigned subtraction from wrapping; the greatest height gives
  // a top of 0.
  const u16 top = static_cast<u16>(LK_INPUT_AREA_BOTTOM - h);
  t_editor_ext_info& x = *ga_EditorExtInfoTable[vp_Kind];
  x.ClearPos.y = x.TotalPos.y = top;
  x.ClearPos.h = x.TotalPos.h = h;
  // The prompt gets the height that the box leaves, so each row added to the box is taken from the
  // prompt.
  ga_DspTextExtInfoTable[DT_EXTINFO_SAT_INPUT_TXT].TotalPos.h = top;
}

// Derives spec and layout from v_Editor, which must be set first. The layout is copied by value;
// an unknown kind gives a null spec and an all-zero layout.
void lk2_PutEditorParam(t_editor* e) {
  e->p_EditorSpec = e->v_Editor < ED_NB_KINDS ? ga_EditorSpecTable[e->v_Editor] : nullptr;
  const t_editor_ext_info* x = e->v_Editor < ED_NB_KINDS ? ga_EditorExtInfoTable[e->v_Editor] : nullptr;
  e->v_ExtInfo = x != nullptr ? *x : t_editor_ext_info{};
}

// Builds the open request from the kind's spec and the text in the edit buffer, fills gs_Editor to
// match and sends the request. The result 1 means the request went out, not that the editor is
// running: v_Started stays 0. For a kind without a spec it returns 0 before touching any state.
u8 lk2_20_init_editor(u8 vp_Kind, u8 vp_Mode) {
  const t_editor_spec* s = vp_Kind < ED_NB_KINDS ? ga_EditorSpecTable[vp_Kind] : nullptr;
  if (s == nullptr) return 0;
  // Must come before the copying below, which appends from v_Restore_Num; the release puts that
  // count back to 0.
  lk2_ReleaseRestoreStrings();
  if (vp_Mode == 1) {
    // Multi-entry: the first entry is the initial text; up to five entries behind it are kept.
    lk3_1SetEditBufferPosition(LK3_FIRST);
    const t_EditBuffer& eb = gs_InterfaceLookSg.s_EditBuffer;
    // Reads the entries directly instead of moving the buffer position, so the later read still
    // finds the first entry. With eight entries, 0 becomes the initial text, 1 to 5 are kept, and
    // 6 and 7 are not. A missing entry ends the loop, so the kept strings have no gaps.
    for (u16 i = 1; i < eb.v_NumEntries && gs_Editor.v_Restore_Num < 5; ++i) {
      const t_EBEntry* e = eb.a_Entry != nullptr ? eb.a_Entry[i] : nullptr;
      if (e == nullptr || e->a_Buffer == nullptr) break;
      const std::size_t k = strnlen(e->a_Buffer, ED_TEXT_SIZE - 1);
      // gs_Editor owns this copy until lk2_ReleaseRestoreStrings. The extra octet is for the
      // terminator.
      auto* copy = static_cast<char*>(RtkGetMemory(static_cast<u16>(k + 1)));
      std::memcpy(copy, e->a_Buffer, k);
      copy[k] = '\0';
      gs_Editor.v_Restore_str[gs_Editor.v_Restore_Num++] = copy;
    }
  }
  const u16 max = SizeOf(s->v_MaxSize), min = SizeOf(s->v_MinSize);
  // Message layout: 0 type, 1 format, 2-3 longest size, 4-5 shortest size, 6 and 7 events, 8-9
  // left at zero, 10 PIN id, 11 conversion, text from 12 on.
  u8 b[12 + ED_TEXT_SIZE] = {};
  b[0] = s->v_EditorType;
  b[1] = s->v_Format;
  std::memcpy(b + 2, &max, 2);
  std::memcpy(b + 4, &min, 2);
  b[6] = s->v_LeftEvt;
  b[7] = s->v_RightEvt;
  b[10] = s->v_PinID;
  b[11] = s->v_ConvType;
  const char* text = lk3_3ReadEditBuffer();
  // A null buffer gives an empty initial text. Stopping at ED_TEXT_SIZE - 1 leaves room for the
  // terminator both in the message and in v_EditedString.
  const std::size_t n = text != nullptr ? strnlen(text, ED_TEXT_SIZE - 1) : 0;
  if (n != 0) std::memcpy(b + 12, text, n);
  gs_Editor.v_Editor = vp_Kind;
  lk2_PutEditorParam(&gs_Editor);
  gs_Editor.v_EditorMode = s->v_EditorType;
  gs_Editor.v_MinSize = min;
  gs_Editor.v_MaxSize = max;
  gs_Editor.v_Started = 0;
  gs_Editor.v_EdMode = 1;
  std::memset(gs_Editor.v_EditedString, 0, ED_TEXT_SIZE);
  if (n != 0) std::memcpy(gs_Editor.v_EditedString, text, n);
  gs_Editor.s_Softkey = gs_Softkey;
  // The extra 1 sends the terminating zero, already present because b starts zeroed: a text of 5
  // characters makes a body of 18 octets.
  ToEditor(APPI_EDP_INIT_EDITOR_REQ, b, static_cast<u16>(12 + n + 1));
  return 1;
}

// Only asks the editor process to stop and sets bit 24 of the look's flags; gs_Editor is
// untouched, so callers follow with lk_destroy_editor. vp_Id is one editor's id or EDP_END_ALL.
void lk2_send_stop_editor(u8 vp_Id) {
  ToEditor(APPI_EDP_END_EDITOR_REQ, &vp_Id, 1);
  gs_look.v_flag |= 1u << 24;
}

void lk2_ReleaseRestoreStrings() {
  // Visits every slot, not just the counted ones, and takes it by reference so the slot itself
  // becomes null. A second call then finds nothing to release.
  for (char*& p : gs_Editor.v_Restore_str) {
    if (p != nullptr) RtkReleaseMemory(p);
    p = nullptr;
  }
  gs_Editor.v_Restore_Num = 0;
}

// Rebuilds a multi-entry buffer after editing: with two kept strings, pp_Text goes to entry 0 and
// the strings to entries 1 and 2. It has to run before lk_destroy_editor, which releases them, and
// it leaves the position on the first entry.
void lk2_PutBackRestoreStrings(const char* pp_Text) {
  lk3_1SetEditBufferPosition(LK3_FIRST);
  lk3_2WriteEditBuffer(pp_Text);
  for (u8 i = 0; i < gs_Editor.v_Restore_Num; ++i) {
    lk3_1SetEditBufferPosition(LK3_NEXT);
    lk3_2WriteEditBuffer(gs_Editor.v_Restore_str[i]);
  }
  lk3_1SetEditBufferPosition(LK3_FIRST);
  lk2_ReleaseRestoreStrings();
}

// Clears the look's side only and sends no stop request. v_Editor and v_EditorId survive on
// purpose of use: DestroyKeptEditor still compares v_Editor afterwards.
void lk_destroy_editor() {
  lk2_ReleaseRestoreStrings();
  WipeSecret();
  gs_Editor.v_Started = 0;
  lk_StopTimer(TIMER_TITLE_SLIDING);
  InputBox_Destroy(&gs_Editor.s_InputBox);
  InputSym_Destroy(&gs_SymInput);
  gs_Editor.v_ExtInfo = t_editor_ext_info{};
  std::memset(gs_Editor.v_EditedString, 0, ED_TEXT_SIZE);
  // With a null spec, lk_GetInpuFormat, lk2_EditorDisplayFormat and lk_Check_Search_by_initial_On
  // all answer 0.
  gs_Editor.p_EditorSpec = nullptr;
}

void lk2_21_stop_editor() {
  // An editor that is still being opened has v_Started at 0 and is left alone here, whereas
  // lk_stop_all_editor sends its request whatever the state.
  if (gs_Editor.v_Started != 1) return;
  // A digit held down in a call may have a tone running. It is ended here, because the release
  // would no longer find a started editor in lk2_102IsCurrentState_EDIT_X_S.
  if ((gs_Editor.v_Editor == ED_SCRATCHPAD_1 || gs_Editor.v_Editor == ED_SS_INCALL) &&
      (gs_look.v_flag & FL_INCALL) != 0)
    lk2_ChaeckStartDTMF();
  lk2_send_stop_editor(gs_Editor.v_EditorId);
  lk_destroy_editor();
  gs_Editor.s_Softkey = t_Softkey{};
}

void lk_stop_all_editor() {
  lk2_send_stop_editor(EDP_END_ALL);
  Magic4_Client_Abort();
  lk_destroy_editor();
}

namespace {
// The message or memo editor kept aside: a stored screen that holds it is thrown away (its editor
// element stops it); one kept alone is stopped here.
void DestroyKeptEditor(u8 vp_Entry, u8 vp_Kind) {
  t_UdbEditor& kept = gs_StoreInputBuf[vp_Entry];
  if (!kept.v_Started) return;
  if (kept.v_InCtx != 0) {
    lk6_ClearOneContext(LK_CTX_NOCALL, kept.v_InCtx);
    return;
  }
  // lk2_21_stop_editor works on gs_Editor alone, so the kept editor's kind and id are moved into
  // it and v_Started is set to pass its check. Whatever kind and id the record held before are
  // lost.
  gs_Editor.v_Editor = kept.v_Editor;
  gs_Editor.v_EditorId = kept.v_EditorId;
  gs_Editor.v_Started = 1;
  lk_StopTimer(TIMER_TITLE_SLIDING);
  lk2_21_stop_editor();
  // v_Editor still holds the kept kind after the stop. If it is the expected one the whole store
  // entry is cleared; otherwise only its started mark is.
  if (gs_Editor.v_Editor == vp_Kind) kept = t_UdbEditor{};
  kept.v_Started = false;
}
}  // namespace

void lk_DestroyMG4Editor() { DestroyKeptEditor(INPUT_STORE_MG4, ED_MG4); }
void lk_DestroyNewMemoEditor() { DestroyKeptEditor(INPUT_STORE_MEMO, ED_NEWMEMO); }
u8 lk_GetTypeMg4Context() { return gs_StoreInputBuf[INPUT_STORE_MG4].v_InCtx; }

void lk2_23_ed_change_state(u8 vp_Id, u8 vp_State) {
  const u8 b[2] = {vp_Id, vp_State};
  ToEditor(APPI_EDP_CHANGE_EDITOR_STATE_REQ, b, sizeof b);
}

void lk2_20_t9menu_rsp(u8 vp_Menu, u8 vp_Select) {
  const u8 b[2] = {vp_Menu, vp_Select};
  ToEditor(APPI_EDP_T9_ENTERMENU_RSP, b, sizeof b);
}

// ---- Keypad configurations ----------------------------------------------------------------
namespace {
// One configuration message: the key mode and its keys.
void KbdMode(u8 vp_Mode, std::initializer_list<u8> vp_Keys) {
  // The body is mode, key count, then the keys: KbdMode(3, {K_CLR}) sends 3, 1, 2. There is room
  // for 16 keys, and the longest list used below has nine.
  u8 b[2 + 16] = {vp_Mode, static_cast<u8>(vp_Keys.size())};
  u8 i = 2;
  for (u8 k : vp_Keys) b[i++] = k;
  ToEditor(APPI_EDP_CHANGE_KBD_CONFIG_REQ, b, i);
}
enum : u8 { K_SK1 = 14, K_SK2 = 15, K_L = 6, K_R = 7, K_U = 4, K_D = 5, K_DIG = 3, K_STAR = 11, K_HASH = 12 };
enum : u8 { K_CLR = 2, K_SEND = 8, K_VUP = 16, K_VDN = 19 };
}  // namespace

void lk2_set_keyboard(u8 vp_Config) {
  // Repeats are dropped, so calling this on each screen change costs no message when nothing
  // differs.
  if (vp_Config == gv_KbdConfig) return;
  // During a call, a request for the normal keys does not displace the in-call ones.
  if (vp_Config == KBD_NORMAL && gv_KbdConfig == KBD_GETKEY_INCALL && (gs_look.v_flag & FL_INCALL) != 0) return;
  // The message viewer keeps its keys while the messaging client's session lasts.
  if (vp_Config == KBD_NORMAL && gv_KbdConfig == KBD_MG4_VIEW && Magic4_Client_Active()) return;
  if (vp_Config == KBD_INPUT) {
    // Letter and number editors get their keys from the editor process itself.
    if (gs_Editor.v_Editor != ED_SCRATCHPAD_1 && gs_Editor.v_Editor != ED_SS_INCALL) return;
    // Stored as KBD_GETKEY_INCALL, not KBD_INPUT, so the in-call guard above protects this
    // configuration too.
    gv_KbdConfig = gs_look.s_me.v_KbdConfig = KBD_GETKEY_INCALL;
    KbdMode(1, {K_DIG, K_STAR, K_HASH});
    return;
  }
  // KBD_DSP_TEXT and values outside the range fall back to KBD_NORMAL, which is also what gets
  // recorded.
  const bool known = vp_Config >= KBD_NORMAL && vp_Config <= KBD_FM_MAIN_TUNING && vp_Config != KBD_DSP_TEXT;
  const u8 type = known ? vp_Config : static_cast<u8>(KBD_NORMAL);
  gv_KbdConfig = gs_look.s_me.v_KbdConfig = type;
  switch (type) {
    case KBD_NORMAL_MENU:
      KbdMode(0, {K_SK1, K_SK2, K_L, K_R, K_DIG, K_STAR, K_HASH});
      KbdMode(2, {K_U, K_D});
      KbdMode(3, {K_CLR});
      break;
    case KBD_MAIN_MENU:
      KbdMode(0, {K_SK1, K_SK2, K_DIG, K_STAR, K_HASH});
      KbdMode(2, {K_U, K_D, K_L, K_R});
      KbdMode(3, {K_CLR});
      break;
    case KBD_GETKEY_INCALL:
      KbdMode(1, {K_DIG, K_STAR, K_HASH});
      KbdMode(0, {K_VUP, K_VDN});
      break;
    case KBD_GETKEY_ACCEPT_REJECT:
      KbdMode(1, {K_DIG, K_STAR, K_HASH});
      KbdMode(3, {K_VUP, K_VDN});
      break;
    case KBD_PB_SEARCH:
      KbdMode(2, {K_U, K_D});
      break;
    case KBD_MG4_VIEW:
      KbdMode(0, {K_SK1, K_SK2, K_L, K_R, K_DIG, K_STAR, K_HASH, K_SEND});
      KbdMode(2, {K_U, K_D, K_VUP, K_VDN});
      KbdMode(3, {K_CLR});
      break;
    case KBD_LR_REPEAT:
      KbdMode(0, {K_SK1, K_SK2, K_U, K_D, K_DIG, K_STAR, K_HASH});
      KbdMode(2, {K_L, K_R});
      KbdMode(3, {K_CLR});
      break;
    case KBD_CALENDAR:
      KbdMode(0, {K_SK1, K_SK2, K_DIG, K_STAR, K_HASH});
      KbdMode(3, {K_U, K_D, K_L, K_R, K_CLR});
      break;
    case KBD_FM_MAIN_TUNING:
      KbdMode(0, {K_SK1, K_SK2, K_VUP, K_VDN, K_DIG, K_STAR, K_HASH});
      KbdMode(2, {K_U, K_D});
      KbdMode(3, {K_L, K_R, K_CLR});
      break;
    // Takes KBD_NORMAL and any accepted type without a case of its own: one message with nine keys
    // in mode 0.
    default:
      KbdMode(0, {K_SK1, K_SK2, K_L, K_R, K_U, K_D, K_DIG, K_STAR, K_HASH});
      break;
  }
}

// ---- Small accessors ------------------------------------------------------------------------
char* lk2_40DigitToString(u8 vp_Digit) {
  // The position is the digit code, so 1 gives '1', 10 gives '0' and 16 gives '?'. The leading
  // space only fills position 0; code 0 and codes above 16 give an empty string.
  static constexpr char k_Chars[] = " 1234567890*#pw+?";
  // One shared buffer: the next call overwrites the text, so a caller needing two digits must copy
  // the first.
  static char s_Text[2];
  s_Text[0] = vp_Digit >= 1 && vp_Digit < sizeof k_Chars - 1 ? k_Chars[vp_Digit] : '\0';
  s_Text[1] = '\0';
  return s_Text;
}

// Ends the tone of the last recorded press, if there is one, and forgets the press so that a
// second call sends nothing. The result is false on every path.
bool lk2_ChaeckStartDTMF() {
  if (IsStartDTMF != 0) {
    // The stop operations of the call module's DTMF table: 12 '0', 13-21 '1'-'9', 22 '*', 23 '#'.
    u8 op = 0xFF;
    // Digit 5 gives 12 + 5 = 17, inside the 13-21 range; '0' has code 10 and so needs its own
    // case. Codes above 12 leave op at 0xFF and send no request.
    if (DigitType >= 1 && DigitType <= 9)
      op = static_cast<u8>(12 + DigitType);
    else if (DigitType == 10)
      op = 12;
    else if (DigitType == 11)
      op = 22;
    else if (DigitType == 12)
      op = 23;
    if (op != 0xFF) lka_cal1_22DtmfReq(op);
  }
  IsStartDTMF = 0;
  return false;
}

// Decides whether a digit key event counts as an in-call key. The two get-key states accept press
// and release alike and clear the mark; in the edit state a press sets the mark and a release
// counts only if the mark is set.
bool lk2_102IsCurrentState_EDIT_X_S(const t_me* pp_Me, u8 vp_Pressed) {
  if (gv_KeyInfo != KBD_KEY_DIGIT) return false;
  if (pp_Me->v_State == MCC_GETKEY_INCALL_S ||
      (pp_Me->v_State == MCC_GETKEY_ACCEPT_REJECT_S && lka_cal4_28IsSpeechCallInState(LK_CALL_WAITING_STATE))) {
    IsStartDTMF = 0;
    return true;
  }
  if (pp_Me->v_State != MCC_EDIT_S || gs_Editor.v_Started != 1 ||
      (gs_Editor.v_Editor != ED_SCRATCHPAD_1 && gs_Editor.v_Editor != ED_SS_INCALL))
    return false;
  if (vp_Pressed == 1) {
    // A full editor takes no more digits. With a limit of 42, a press at length 42 is refused, and
    // clearing the mark makes its release refused as well.
    if (gs_Editor.v_MaxSize <= gs_Editor.v_InputLength) {
      IsStartDTMF = 0;
      return false;
    }
    IsStartDTMF = 1;
    DigitType = gv_DigitValue;
    return true;
  }
  if (IsStartDTMF == 0) return false;
  IsStartDTMF = 0;
  return true;
}

namespace {
// Null until lk2_SetEditorModuleCall runs, so both users below test it before calling.
s32 (*p_EditorT9Module)() = nullptr;  // installed by the editor process at its start
}  // namespace
void lk2_SetEditorModuleCall(s32 (*pp_T9Module)()) { p_EditorT9Module = pp_T9Module; }
bool lk2_ThaiTextInput() {
  constexpr u8 kInputModeThree = 3;  // the input mode in which the italic item stays
  return p_EditorT9Module != nullptr && p_EditorT9Module() == LK_THAI_T9_MODULE && gv_CurT9Mode != kInputModeThree;
}

// Answers one question about the search text, chosen by check; 3 asks just whether the initial
// search is on. The others compare Pb_search_len and need fewer than 5 in v_InputLength. With a
// search length of 2, checks 1 and 2 hold while 0, 4, 5 and 6 do not.
u8 lk_Check_Search_by_initial_On(s32 check) {
  if (!gs_Editor.p_EditorSpec || gv_CurT9Mode == LK_T9MODE_SYMBOLS || gs_Editor.v_Editor != ED_PBSEARCH) return 0;
  if (p_EditorT9Module != nullptr && p_EditorT9Module() == LK_THAI_T9_MODULE) return 0;
  if (check == 3) return gv_Searchbyinitials == 1;
  if (gv_Searchbyinitials != 1 || gs_Editor.v_InputLength >= 5) return 0;
  const u16 n = gs_Editor.s_InputBox.Pb_search_len;
  switch (check) {
    case 0:
      return n == 3;
    case 1:
      return n < 3;
    case 2:
      return n == 2;
    case 4:
      return n <= 1;
    case 5:
      return n == 1;
    case 6:
      return n == 0;
    default:
      return 0;
  }
}

const char* lk2_100TraceState(u8 vp_State) { return vp_State < NB_MCC_CMD ? mcc_proc[vp_State].mcc_name : nullptr; }

// Counts UTF-8 characters, not bytes, by skipping continuation bytes of the form 10xxxxxx: the
// three bytes E0 B8 81 count as 1. A null text gives 0.
u16 lk_Search_by_Initial_strlen(const char* pp_Text) {
  u16 n = 0;
  for (const char* c = pp_Text; c != nullptr && *c != '\0'; ++c)
    if ((static_cast<u8>(*c) & 0xC0) != 0x80) ++n;  // a byte that starts a character
  return n;
}

u8 lk_GetInputStartState() { return gs_Editor.v_Started == 1 ? 1 : 0; }
void lk_SetInputState(u8 vp_State) { gs_Editor.v_EditorState = vp_State; }
u8 lk_GetInputState() { return gs_Editor.v_EditorState; }
u8 lk_GetInpuFormat() { return gs_Editor.p_EditorSpec ? gs_Editor.p_EditorSpec->v_Format : 0; }
u8 lk_GetEditorTypeIndex() { return gs_Editor.v_Editor; }
u8 lk_Count_Inputed_Str_len() { return static_cast<u8>(gs_Editor.s_InputBox.Pb_search_len); }

// The high four bits of the format octet: 27 (0x1B) gives 1 and 10 (0x0A) gives 0, as does having
// no spec.
u8 lk2_EditorDisplayFormat() {
  return gs_Editor.p_EditorSpec ? static_cast<u8>(gs_Editor.p_EditorSpec->v_Format >> 4) : 0;
}
