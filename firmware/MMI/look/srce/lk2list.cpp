// The one-line list of MCC_LIST: the selected item of an application's list
// written alone in the label window, Up and Down changing it, a choice key
// handing its index to the script.
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "lk1look.h"
#include "lk2key.h"
#include "lk2wstate.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk8menu.h"

using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::Next;
using lk2w::ResetStoring;

namespace {
constexpr u8 LK_LIST_WINDOW = 39;
constexpr u16 LK_LIST_KEYS = 829, LK_LIST_REPLAY = 4, LK_LIST_FORMAT = 2;

t_LookList* List(const t_me* pp_Me) { return pp_Me->p_List; }
u16 Count(const t_LookList* l) { return l != nullptr && l->v_ListItems != nullptr ? l->v_NumberOfItems : 0; }
// The selected item, the first when the list names one past its end.
u16 Selected(t_LookList* l) {
  if (l->v_SelectedItem >= Count(l)) l->v_SelectedItem = 0;
  return l->v_SelectedItem;
}
}  // namespace

u16 MCFN_MCC_LIST(t_me* pp_Me) {
  pp_Me->p_List = static_cast<t_LookList*>(lk3_8ReadPointer());
  t_LookList* l = List(pp_Me);
  char text[LK_MENU_TEXT_SIZE + 2] = "";
  if (Count(l) != 0) {
    const t_LookListItem& it = l->v_ListItems[Selected(l)];
    std::snprintf(text, sizeof text, "%s%s", it.v_Marked == 1 ? "*" : "",
                  it.v_ItemName != nullptr ? it.v_ItemName : "");
  }
  lk4_7WriteWindow(LK_LIST_WINDOW, reinterpret_cast<const u8*>(text), static_cast<int>(std::strlen(text)),
                   LK_LIST_FORMAT, 1, 0);
  pp_Me->v_KeyFilter = LK_LIST_KEYS;
  pp_Me->v_LongKeyFlag = 0;
  pp_Me->v_MsgToBeRestored = LK_LIST_REPLAY;
  pp_Me->v_State = MCC_LIST_S;
  return LK_CONSUMED;
}

u16 MCFN_MCC_LIST_S(t_me* pp_Me) {
  if (IsKey()) {
    const u8 key = s_mes.v_KeyInfo;
    if (!lk2_33key_in_filter(key, s_mes.v_DigitValue, pp_Me->v_KeyFilter, pp_Me->v_LongKeyFlag, s_mes.v_TypeOfPress)) {
      generate_key_tone(LK_TONE_REJECT);
      return LK_CONSUMED;
    }
    generate_key_tone(LK_TONE_ACCEPT);
    t_LookList* l = List(pp_Me);
    const u16 n = Count(l);
    u16 answer = LK_GO_ON;
    if (key == KBD_KEY_UP || key == KBD_KEY_DOWN) {
      // The instruction runs again and writes the new item.
      if (n != 0) {
        const u16 s = Selected(l);
        l->v_SelectedItem =
            key == KBD_KEY_UP ? static_cast<u16>(s == 0 ? n - 1 : s - 1) : static_cast<u16>(s + 1 >= n ? 0 : s + 1);
      }
    } else if (key == KBD_KEY_SEND || key == KBD_KEY_SOFTKEY1 || key == KBD_KEY_INT) {
      if (pp_Me->p_mcc->v_attrib1 == 1) lk2_PushMenuLevel(pp_Me, pp_Me->p_mcc, MCC_LIST_S, l);
      lk3_7WriteVariable(n != 0 ? Selected(l) : 0);
      answer = Next(pp_Me);
    } else {
      answer = Next(pp_Me);
    }
    gv_CheckKeypadLock = 0;
    return answer;
  }
  if (IsInd()) return ResetStoring();
  return LK_CONSUMED;
}
