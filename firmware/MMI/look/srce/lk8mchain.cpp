// The engine's main-menu chain: the 3 x 3 grid the idle screen's left soft key opens.
#include "basictypes.h"
#include "lk1mcc.h"
#include "lk8menu.h"
#include "lkapps.h"

namespace {
constexpr u8 kMainLevel = 0, kFirstLevel = 1, kSecondLevel = 2, kOneLevel = 1;
constexpr u16 kNineItems = 9;
// The items' applications, in grid order (left to right, top to bottom).
constexpr u8 kApps[kNineItems] = {SG_SMS, SG_SET, SG_DIR, SG_ORG, SG_DIR, SG_WAP, SG_MMS, SG_FM, SG_ST};
constexpr u16 Label(u16 i) { return static_cast<u16>(LK_LABEL_MAIN_MENU + i); }
constexpr t_mcc Item(u8 op, u16 i, const t_mcc* pp_Level = nullptr) {
  return {op, kApps[i], i, 0, 0, pp_Level, Label(i)};
}
constexpr t_mcc Back() { return {MCC_RETMENU, kOneLevel, 0, 0, 0, nullptr, 0}; }

// The messages' levels: the inbox and the outbox (their lists are the messaging
// application's, not linked yet) and the message settings, whose five items show
// the settings' values in the bubble (service centre, validity period, message
// type, reply path, delivery report); each level's back keys return one level.
constexpr u16 kMessagesLabel = 1910, kMessageSettingsLabel = 1913;
constexpr u16 kMessageSettingsItems = 5;
constexpr t_mcc SmsItem(u8 op, u16 i, u16 label, const t_mcc* pp_Level = nullptr) {
  return {op, SG_SMS, i, 0, 0, pp_Level, static_cast<u16>(label + i)};
}
const t_mcc kMessageSettings[] = {
    {MCC_MENU, SG_SMS, kMessageSettingsLabel, kMessageSettingsItems, kSecondLevel, nullptr, 0},
    SmsItem(MCC_NAVIGSA, 0, kMessageSettingsLabel),
    SmsItem(MCC_NAVIGA, 1, kMessageSettingsLabel),
    SmsItem(MCC_NAVIGA, 2, kMessageSettingsLabel),
    SmsItem(MCC_NAVIGA, 3, kMessageSettingsLabel),
    SmsItem(MCC_NAVIGEA, 4, kMessageSettingsLabel),
    Back(),
};
const t_mcc kMessages[] = {
    {MCC_MENU, SG_SMS, kMessagesLabel, 3, kFirstLevel, nullptr, 0},
    SmsItem(MCC_NAVIGSA, 0, kMessagesLabel),
    SmsItem(MCC_NAVIGA, 1, kMessagesLabel),
    SmsItem(MCC_NAVIGEA, 2, kMessagesLabel, kMessageSettings),
    Back(),
};
}  // namespace

// Level 0 of the main menu: nine items labelled from LK_LABEL_MAIN_MENU (their
// case codes 0 to 8 for the applications' hooks), the centre item highlighted
// on a fresh entry; the messages item opens the messages' levels, the other
// applications' levels are not linked yet (choosing them changes nothing). The
// back keys go past the last item to MCC_RETMENU, which with nothing stacked
// ends the chain: the idle screen comes back.
const t_mcc mcc_lk_main_menu[LK_MAIN_MENU_CHAIN_LENGTH] = {
    {MCC_MENU, SG_LOOK, Label(0), kNineItems, kMainLevel, nullptr, 0},
    Item(MCC_NAVIGSA, 0, kMessages),
    Item(MCC_NAVIGA, 1),
    Item(MCC_NAVIGA, 2),
    Item(MCC_NAVIGA, 3),
    Item(MCC_NAVIGA, 4),
    Item(MCC_NAVIGA, 5),
    Item(MCC_NAVIGA, 6),
    Item(MCC_NAVIGA, 7),
    Item(MCC_NAVIGEA, 8),
    Back(),
};
