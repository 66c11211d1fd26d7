// Stand-in for the supplementary-services application until it is built: no divert.
#include "basictypes.h"
#include "ss.h"
#include "ss_stub.h"

char UssdNotify[SS_USSD_NOTIFY_MAX];

// No language-reset string was entered: no dialling code (0xFFFF), until a test sets one.
namespace {
u16 v_IntDialCodeForLangReset = 0xFFFF;
}  // namespace
void ss_stub_SetIntDialCodeForLangReset(u16 vp_Code) { v_IntDialCodeForLangReset = vp_Code; }
u16 ss1_35GetIntDialCodeForLangReset() { return v_IntDialCodeForLangReset; }
