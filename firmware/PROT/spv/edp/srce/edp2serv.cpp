// Service procedures on the current editor's text (APPI_EDP_ACTIVATION_EXT_IND
// from the user interface): PIN verification, enabling and disabling, the
// saved codes of a change or unblock entry, the barring password and the call
// barring activations and deactivations, as requests to the security
// supervisor (38) and the supplementary-services supervisor (43).
//
// The codes are secrets: no trace holds them, and every copy the process made
// (request bodies on its stack, the saved-code block) is wiped once used.
#include <cstring>

#include "edp_priv.h"
#include "rtkconf.h"
#include "spvseci.h"
#include "spvssi.h"
#include "upv0fct.h"
#include "upv2tra.h"

bool gv_PinMismatch = false;

namespace {

constexpr u8 k_PinField = 9, k_PinChars = 8, k_BarField = 5, k_BarChars = 4;
constexpr u8 k_RestrictionCmd = 3, k_AllBarring = 0x90, k_NoBasicService = 255;

// Copies at most vp_Chars characters of the text into a zeroed field.
void PutCode(u8* pp_Field, const char* pp_Text, u8 vp_Chars) {
  if (pp_Text == nullptr) return;
  const std::size_t n = strnlen(pp_Text, vp_Chars);
  std::memcpy(pp_Field, pp_Text, n);
}
// A request to a supervisor, instance 0, straight (not through the router); the body is wiped after.
void Send(u8 vp_To, t_OperationType vp_Op, u8* pp_Body, u16 vp_Len) {
  upv_SendSpv(PROCESS_EDP, vp_To, vp_Op, pp_Body, vp_Len);
  edp_Wipe(pp_Body, vp_Len);
}

// The password-change table.
struct t_edp_PwdChange {
  u8 v_Action;
  u8 v_PinId;
  t_OperationType v_Op;
};
const t_edp_PwdChange ar_edp_PwdChange[] = {
    {EDP_CHANGE_PIN_1, SPE_CHV1, APPI_SEC_PIN_CHANGE_REQ},
    {EDP_CHANGE_PIN_2, SPE_CHV2, APPI_SEC_PIN_CHANGE_REQ},
    {EDP_UNBLOCK_PUK_1, SPE_UNBLOCK_CHV1, APPI_SEC_PIN_UNBLOCK_REQ},
    {EDP_UNBLOCK_PUK_2, SPE_UNBLOCK_CHV2, APPI_SEC_PIN_UNBLOCK_REQ},
    {EDP_MAX_ACTION, 0, 0},
};

// The barring table: five rows per barring kind, which differ in the basic service only
// (GSM 09.02 SS codes; basic service 0 is sent as "none").
struct t_edp_Barring {
  u8 v_Action;
  u8 v_SsCode;
  u16 v_BasicService;
};
constexpr u8 k_Services[5] = {0, 11, 20, 13, 89};  // all, voice, data, fax, line 2
constexpr u8 k_Kinds[] = {0x92, 0x93, 0x94, 0x91, 0x93, 0x94, 0x9A, 0x9B, 0x99, 0x9B};
struct t_edp_BarringTable {
  t_edp_Barring a_Rows[53];
};
constexpr t_edp_BarringTable MakeBarring() {
  t_edp_BarringTable t{};
  u8 n = 0;
  for (u8 k = 0; k < sizeof k_Kinds; ++k)
    for (u8 s = 0; s < 5; ++s, ++n) t.a_Rows[n] = {static_cast<u8>(EDP_BAOC_ALL + n), k_Kinds[k], k_Services[s]};
  t.a_Rows[n++] = {EDP_CANCEL_BAR_ALL, k_AllBarring, k_NoBasicService};
  t.a_Rows[n++] = {EDP_CANCEL_BAR_ALL_LINE2, k_AllBarring, 89};
  t.a_Rows[n] = {EDP_MAX_ACTION, 0, 0};
  return t;
}
constexpr t_edp_BarringTable ar_edp_Barring = MakeBarring();
bool IsDeactivation(u8 vp_Action) {
  return (vp_Action >= EDP_CANCEL_BAOC_ALL && vp_Action <= 55) || (vp_Action >= 66 && vp_Action <= 77);
}

const char* Text() { return edp1_200GetEditedResult(); }
t_edp_ParserDef* Saved() { return gp_edp_Data->p_ParserData; }

void SaveCode(char* pp_Field) {
  std::memset(pp_Field, 0, EDP_CODE_SIZE);
  PutCode(reinterpret_cast<u8*>(pp_Field), Text(), k_PinChars);
}

}  // namespace

void edp2_201SendVerifyPasswordReq(t_OperationType vp_Op, u8 vp_PinID, const char* pp_Password) {
  u8 b[1 + k_PinField] = {vp_PinID};
  PutCode(b + 1, pp_Password, k_PinChars);
  Send(PROCESS_SPE, vp_Op, b, sizeof b);
}

void edp2_200SendChangePasswordReq(u8 vp_Action, const char* pp_1st, const char* pp_2nd, const char* pp_3rd) {
  for (const t_edp_PwdChange* r = ar_edp_PwdChange; r->v_Action != EDP_MAX_ACTION; ++r) {
    if (r->v_Action != vp_Action) continue;
    u8 b[1 + 3 * k_PinField] = {r->v_PinId};
    PutCode(b + 1, pp_1st, k_PinChars);
    PutCode(b + 1 + k_PinField, pp_2nd, k_PinChars);
    PutCode(b + 1 + 2 * k_PinField, pp_3rd, k_PinChars);
    Send(PROCESS_SPE, r->v_Op, b, sizeof b);
    return;
  }
}

void edp2_202SendCallBarringReq(u8 vp_Action, const char* pp_Password) {
  for (const t_edp_Barring* r = ar_edp_Barring.a_Rows; r->v_Action != EDP_MAX_ACTION; ++r) {
    if (r->v_Action != vp_Action) continue;
    u8 b[3 + k_BarField] = {k_RestrictionCmd, r->v_SsCode,
                            static_cast<u8>(r->v_BasicService == 0 ? k_NoBasicService : r->v_BasicService)};
    PutCode(b + 3, pp_Password, k_BarChars);
    Send(PROCESS_SPS, IsDeactivation(vp_Action) ? APPI_SS_DEACTIVATION_REQ : APPI_SS_ACTIVATION_REQ, b, sizeof b);
    return;
  }
}

void edp2_50FreeSavePasswordPoolMem() {
  void* p = gp_edp_Data->p_ParserData;
  if (p == nullptr) return;
  edp_Wipe(p, sizeof(t_edp_ParserDef));
  RtkReleaseMemory(p);
  gp_edp_Data->p_ParserData = nullptr;
}

t_RtkState edp2_1StartActivationExterne(t_RtkObject* pp_ReceivedMsg) {
  const t_MsgHeader* m = pp_ReceivedMsg->u_ReceivedObj.p_Message;
  if (upv_BodyLen(m) < 1) return nullptr;
  const u8 action = upv_Body(m)[0];
  upv2_1SpvTrace2(PROCESS_EDP, "EDP - service procedure %u", action);
  switch (action) {
    case EDP_VERIFY_PASSWD:
    case EDP_VERIFY_PIN1:
    case EDP_VERIFY_PIN2:
      edp2_201SendVerifyPasswordReq(APPI_SEC_PIN_VERIFY_REQ, action == EDP_VERIFY_PASSWD ? SPE_LOCK : action, Text());
      break;
    case EDP_ENABLE_PIN1:
    case EDP_DISABLE_PIN1:
      edp2_201SendVerifyPasswordReq(action == EDP_ENABLE_PIN1 ? APPI_SEC_PIN_ENABLE_REQ : APPI_SEC_PIN_DISABLE_REQ,
                                    SPE_CHV1, Text());
      break;
    case EDP_SAVE_OLD: {
      // At most one block: a block still held from an entry never finished is released first.
      edp2_50FreeSavePasswordPoolMem();
      auto* p = static_cast<t_edp_ParserDef*>(RtkGetMemory(sizeof(t_edp_ParserDef)));
      std::memset(p, 0, sizeof *p);
      gp_edp_Data->p_ParserData = p;
      SaveCode(p->v_OldPin);
      break;
    }
    case EDP_SAVE_NEW1:
      if (Saved() != nullptr) SaveCode(Saved()->v_New1Pin);
      break;
    case EDP_SAVE_NEW2: {
      if (Saved() == nullptr) break;
      SaveCode(Saved()->v_New2Pin);
      gv_PinMismatch = std::strcmp(Saved()->v_New1Pin, Saved()->v_New2Pin) != 0;
      auto* cnf = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
      Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_EDP), Rtk_Identity(0, PROCESS_MMI), APPI_EDP_ACTIVATION_EXT_CNF,
                              cnf);
      break;
    }
    case EDP_UNBLOCK_PUK_1:
    case EDP_UNBLOCK_PUK_2:
    case EDP_CHANGE_PIN_1:
    case EDP_CHANGE_PIN_2:
      if (Saved() != nullptr)
        edp2_200SendChangePasswordReq(action, Saved()->v_OldPin, Saved()->v_New1Pin, Saved()->v_New2Pin);
      edp2_50FreeSavePasswordPoolMem();
      break;
    case EDP_REGISTER_BARRING_CODE:
      if (Saved() != nullptr) {
        u8 b[2 + 3 * k_BarField] = {k_RestrictionCmd, k_AllBarring};
        PutCode(b + 2, Saved()->v_OldPin, k_BarChars);
        PutCode(b + 2 + k_BarField, Saved()->v_New1Pin, k_BarChars);
        PutCode(b + 2 + 2 * k_BarField, Saved()->v_New2Pin, k_BarChars);
        Send(PROCESS_SPS, APPI_SS_REGISTER_PASSWORD_REQ, b, sizeof b);
      }
      edp2_50FreeSavePasswordPoolMem();
      break;
    case EDP_ABORT_PIN:
      edp2_50FreeSavePasswordPoolMem();
      break;
    case EDP_SEND_SS_PASSWORD: {
      u8 b[k_BarField] = {};
      PutCode(b, Text(), k_BarChars);
      Send(PROCESS_SPS, APPI_SS_GET_PASSWORD_RSP, b, sizeof b);
      break;
    }
    default:
      if (action >= EDP_BAOC_ALL && action <= EDP_CANCEL_BAR_ALL_LINE2) edp2_202SendCallBarringReq(action, Text());
      break;
  }
  return nullptr;
}
