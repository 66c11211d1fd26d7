// The text that names a failed request, chosen by the operation type of the
// error or by its cause selection and cause.
#pragma once

#include "basictypes.h"

typedef struct st_DefaultError {
  u16 v_OperationType;
  u16 v_TextId;  // 0 ends the list
} t_DefaultError;
typedef struct st_CauseText {
  u8 v_Cause;
  u16 v_TextId;  // 0 ends the list
} t_CauseText;
typedef struct st_CauseSelect {
  u8 v_CauseSelect;
  const t_CauseText* p_Causes;  // the selection's cause list; null ends the list
} t_CauseSelect;
extern const t_DefaultError ga_DefaultErrorList[];
extern const t_CauseSelect ga_CauseSelectList[];

// Cause selection 0: the default text of the operation type; any other: the
// text of the cause in the first group of that selection; "Unknown error"
// (label 686) when nothing matches. The text is in the current language.
const u8* lk2_13ErrorText(u16 vp_OperationType, u8 vp_CauseSelect, u8 vp_Cause);
