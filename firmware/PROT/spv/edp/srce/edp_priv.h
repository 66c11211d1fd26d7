// What the editor process's files share: the instance data and the senders.
#pragma once

#include "edp.h"
#include "rtkgener.h"

// The codes of a multi-step password entry (old, new, new again), each at most 8 characters.
inline constexpr u8 EDP_CODE_SIZE = 10;
typedef struct st_edp_ParserDef {
  char v_OldPin[EDP_CODE_SIZE];
  char v_New1Pin[EDP_CODE_SIZE];
  char v_New2Pin[EDP_CODE_SIZE];
} t_edp_ParserDef;

typedef struct st_edp_InstanceUserData {
  t_edp_EditorDef s_edp_Editor[EDP_NB_EDITORS];
  t_edp_ParserDef* p_ParserData;  // while a password entry is under way
  u8 v_edp_DiffRequired;          // bit 0 the look, bit 1 another requester asked for key diffusion
  s8 v_CurrentEditorInd;          // -1: none
  u8 v_access_level;
} t_edp_InstanceUserData;

// The process's data (one instance); null before edp0_0Init.
extern t_edp_InstanceUserData* gp_edp_Data;

// Overwrites n octets (the compiler may not drop it): codes never stay behind in released blocks.
void edp_Wipe(void* pp_Area, std::size_t vp_Size);
// A password editor's text is a secret: it is traced by its length only.
bool edp_IsPassword(const t_edp_EditorDef* pp_Editor);

// The service-string parser: APPI_EDP_ACTIVATION_EXT_IND.
t_RtkState edp2_1StartActivationExterne(t_RtkObject* pp_ReceivedMsg);
// Releases (wiped) the saved codes of a password entry.
void edp2_50FreeSavePasswordPoolMem();

// ---- What the engines and the code detection use of the process --------------------------------
// The echo of the current editor to the requester (cursor 0xFFFF while a multi-tap character is
// pending), and an answer by the sending rule.
void edp1_104SendEchoIndication(const t_RtkObject* pp_Obj);
void edp_Answer(const t_RtkObject* pp_Obj, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
// The text length of a slot (bounded by its buffer).
u16 edp_TextLength(const t_edp_EditorDef* pp_Editor);
// Ends the multi-tap pending state of a slot: key, index, pending flag and the timer.
void edp_ResetMultiTap(t_edp_EditorDef* pp_Editor);
// The identity of the multi-tap timer for the transmitter of the message being handled.
t_TimerID edp_AlphaNumTimer(const t_RtkObject* pp_Obj);
// Switches the last letter of a multi-tap editor to upper (0) or lower (0x80) case.
u8 edp1_111ChangeUpperLowercase(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor, u8 vp_Case);
// The phone-number state of a slot (pause, international, wildcard marks).
void edp1_114InitPhoneEditData(t_edp_EditorDef* pp_Editor);

// ---- Code detection in dialling editors ----------------------------------------------------------
// After every change of a phone editor's text: ends with exactly one echo (sent by the check that
// recognised a code, or at the end).
void edp1_123SearchGSMIdentifier(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor);
// Password strings: mode 0 from the dialling editors, 1 at a phone editor's start (the result
// only), 2 from a password editor (the unblock strings only). 1 when it acted.
inline constexpr u8 EDP_PWD_DIAL = 0, EDP_PWD_INIT = 1, EDP_PWD_EDITOR = 2;
u8 edp1_116SearchPassword(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor, u8 vp_Mode);
bool edp1_117SearchDirectAccessPhonebook(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor);
bool edp1_118SearchKelvoraIdentifier(t_RtkObject* pp_Obj, t_edp_EditorDef* pp_Editor);
// The change or unblock request of a password string to the security supervisor.
void edp2_200SendChangePasswordReq(u8 vp_Action, const char* pp_1st, const char* pp_2nd, const char* pp_3rd);
