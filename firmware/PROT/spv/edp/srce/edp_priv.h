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
