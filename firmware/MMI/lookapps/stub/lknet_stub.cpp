// The network application's registration step, a stand-in until the module is built: the
// network supervisor's registration indication keeps the registration state, roaming, the SIM's
// display condition and the service-provider name, and makes the idle screen's operator line;
// the no-registration indication clears them.
#include <cstddef>
#include <cstring>

#include "basictypes.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "lknet.h"
#include "net.h"
#include "upv0fct.h"

namespace {

// The SIM's names in the GSM default alphabet (3GPP TS 23.038) keep the letters, digits and
// the common signs where they stand in ASCII; any other octet is shown as a space. A name in
// UCS-2 or of no alphabet is not shown by this stand-in.
void CopyName(char* pp_Dst, std::size_t vp_Size, const char* pp_Src, std::size_t vp_SrcLen, bool vp_Gsm) {
  std::size_t n = 0;
  if (vp_Gsm) {
    for (; n + 1 < vp_Size && n < vp_SrcLen && pp_Src[n] != '\0' && static_cast<u8>(pp_Src[n]) != 0xFF; ++n) {
      const u8 c = static_cast<u8>(pp_Src[n]);
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         (c >= ' ' && c <= '/' && c != '$') || (c >= ':' && c <= '?');
      pp_Dst[n] = plain ? static_cast<char>(c) : ' ';
    }
  }
  pp_Dst[n] = '\0';
}

// The digits of an MCC or a three-digit MNC word (digit 2, digit 1, 0xF, digit 3 from the most
// significant nibble) or of a two-digit MNC octet (digit 2, digit 1).
char Digit(unsigned vp_Nibble) { return static_cast<char>('0' + (vp_Nibble <= 9 ? vp_Nibble : 0)); }

// The network's digits as the idle screen shows a network the name table does not hold: "MCC MNC".
void NetworkDigits(char* pp_Dst, u16 vp_Mcc, u16 vp_Mnc) {
  std::size_t n = 0;
  pp_Dst[n++] = Digit((vp_Mcc >> 8) & 0xF);
  pp_Dst[n++] = Digit((vp_Mcc >> 12) & 0xF);
  pp_Dst[n++] = Digit(vp_Mcc & 0xF);
  pp_Dst[n++] = ' ';
  if ((vp_Mnc & 0xF0) == 0xF0 && vp_Mnc > 0xFF) {  // three digits in the MCC layout
    pp_Dst[n++] = Digit((vp_Mnc >> 8) & 0xF);
    pp_Dst[n++] = Digit((vp_Mnc >> 12) & 0xF);
    pp_Dst[n++] = Digit(vp_Mnc & 0xF);
  } else {
    pp_Dst[n++] = Digit(vp_Mnc & 0xF);
    pp_Dst[n++] = Digit((vp_Mnc >> 4) & 0xF);
  }
  pp_Dst[n] = '\0';
}

// A name of 17 characters or more takes two lines: split at the last space at positions 8 to
// 15, otherwise after its first half; the second line takes the rest.
void SplitName(const char* pp_Name) {
  const std::size_t len = std::strlen(pp_Name);
  ga_PLMNString2[0] = '\0';
  if (len < LK_NET_SPLIT_LENGTH) {
    std::memcpy(ga_PLMNString, pp_Name, len + 1);
    return;
  }
  std::size_t cut = len / 2, rest = len / 2;
  for (std::size_t i = 15; i >= 8; --i) {
    if (pp_Name[i] == ' ') {
      cut = i;
      rest = i + 1;
      break;
    }
  }
  std::memcpy(ga_PLMNString, pp_Name, cut);
  ga_PLMNString[cut] = '\0';
  std::memcpy(ga_PLMNString2, pp_Name + rest, len - rest + 1);
}

void Registered(const void* pp_In) {
  const auto* m = static_cast<const t_MsgHeader*>(pp_In);
  if (m == nullptr) return;
  const u16 len = upv_BodyLen(m);
  if (len < offsetof(t_lknet_Registration, v_DisplayCondition)) return;  // no state in it
  t_lknet_Registration r;
  std::memset(&r, 0xFF, sizeof r);  // what the body does not reach counts as "none"
  std::memcpy(&r, upv_Body(m), len < sizeof r ? len : sizeof r);
  gv_Count_NoRegi_IND = 0;
  gv_RegState = r.v_RegState;
  gv_RoamingValue = r.v_RoamingValue == 0xFF ? 0 : r.v_RoamingValue;
  gv_DispCondition = r.v_DisplayCondition;
  CopyName(ga_SpName, sizeof ga_SpName, r.a_SpName, sizeof r.a_SpName, r.v_AlphabetSpName == 4);
  CopyName(ga_OnsName, sizeof ga_OnsName, r.a_OperatorName, sizeof r.a_OperatorName,
           r.v_AlphabetOperatorName == 4 || r.v_AlphabetOperatorName == 0);
  // The idle name: a single space without a network; the SIM's name of the network (PNN); at
  // home the operator name string; otherwise the network's digits.
  char name[NET_NAME_SIZE];
  if (r.v_MccValue == LK_NET_NONE) {
    name[0] = ' ';
    name[1] = '\0';
  } else {
    CopyName(name, LK_NET_NAME_SIZE, r.a_PnnName, sizeof r.a_PnnName, r.v_PnnAlphabet == 0);
    if (name[0] == '\0' && gv_RoamingValue == 0) std::memcpy(name, ga_OnsName, std::strlen(ga_OnsName) + 1);
    if (name[0] == '\0') NetworkDigits(name, r.v_MccValue, r.v_MncValue);
  }
  SplitName(name);
}

void NotRegistered(const void* pp_In) {
  const auto* m = static_cast<const t_MsgHeader*>(pp_In);
  if (m == nullptr || upv_BodyLen(m) < 3) return;
  gv_RegState = upv_Body(m)[2];
  gv_RoamingValue = 0;
  ga_PLMNString[0] = ga_PLMNString2[0] = ga_SpName[0] = ga_OnsName[0] = '\0';
}

}  // namespace

// Nothing is known before the supervisor's first indication.
void net0_0init() {}

void net0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case NET_IP_REGISTRATION:
      Registered(v_inparam);
      break;
    case NET_IP_NO_REGISTRATION:
      NotRegistered(v_inparam);
      break;
    default:
      break;
  }
}

// The chains of the two indications: the step, then exit.
const t_mcc lkapp_net_registration_ind[] = {{MCC_IP, SG_NET, NET_IP_REGISTRATION, 0, 0, nullptr, 0},
                                            {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc lkapp_net_no_registration_ind[] = {{MCC_IP, SG_NET, NET_IP_NO_REGISTRATION, 0, 0, nullptr, 0},
                                               {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
