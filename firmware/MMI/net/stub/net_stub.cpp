// Stand-in for the network application until it is built: not registered, no
// no-registration indication counted, no operator or service-provider names until
// the registration step of the application's stand-in (lookapps) writes them.
#include "basictypes.h"
#include "net.h"
#include "net_stub.h"

u8 gv_Count_NoRegi_IND = 0;
u8 gv_GprsAvailability = 0;
char ga_PLMNString[NET_NAME_SIZE] = "", ga_PLMNString2[NET_NAME_SIZE] = "", ga_SpName[NET_NAME_SIZE] = "",
     ga_OnsName[NET_NAME_SIZE] = "";
u8 gv_AutomaticSelectStatus = 0, gv_RoamingValue = 0, gv_DispCondition = 0;

u8 net1_12CheckSpnDisplayCondition() {
  if (ga_SpName[0] == '\0' || gv_RegState != 2) return 2;
  // Roaming: the operator is asked for by bit 1; at home the service provider alone unless bit 0.
  if (gv_RoamingValue != 0) return (gv_DispCondition & 2) != 0 ? 2 : 3;
  return (gv_DispCondition & 1) == 0 ? 1 : 3;
}
bool net1_11SpnAvailable() { return ga_SpName[0] != '\0'; }

// The network-name table's language hints: no rows until a test gives some, so every country
// answers "no row" and the settings take English.
namespace {
constexpr unsigned kMaxRows = 16;
NetStubLanguageRow a_Rows[kMaxRows];
unsigned v_NbRows = 0;
const NetStubLanguageRow* FindRow(bool vp_ByDialCode, u16 vp_Key) {
  for (unsigned i = 0; i < v_NbRows; ++i)
    if ((vp_ByDialCode ? a_Rows[i].v_IntDialCode : a_Rows[i].v_CountryCode) == vp_Key) return &a_Rows[i];
  return nullptr;
}
u8 Answer(const NetStubLanguageRow* pp_Row, u8* pp_First, u8* pp_Second) {
  *pp_First = pp_Row->v_LP;
  *pp_Second = pp_Row->v_DefaultType;
  return pp_Row->v_LP < 255 ? NET_LANG_MATCH : NET_LANG_MATCH_SECOND;
}
}  // namespace
void net_stub_AddLanguageRow(const NetStubLanguageRow& vp_Row) {
  if (v_NbRows < kMaxRows) a_Rows[v_NbRows++] = vp_Row;
}
void net_stub_ClearLanguageRows() { v_NbRows = 0; }
u8 net1_11AutoLangMatch(u16 vp_CountryCode, u8* pp_FirstLanguage, u8* pp_SecondLanguage) {
  const NetStubLanguageRow* r = FindRow(false, vp_CountryCode);
  return r == nullptr ? NET_LANG_NO_MATCH : Answer(r, pp_FirstLanguage, pp_SecondLanguage);
}
u8 net1_12ManualIntDialCodeMatch(u16 vp_IntDialCode, u8* pp_FirstLanguage, u8* pp_SecondLanguage) {
  const NetStubLanguageRow* r = FindRow(true, vp_IntDialCode);
  return r == nullptr ? NET_DIAL_CODE_NO_MATCH : Answer(r, pp_FirstLanguage, pp_SecondLanguage);
}
