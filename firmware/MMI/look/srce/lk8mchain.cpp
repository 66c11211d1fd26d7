// The engine's main-menu chain: the 3 x 3 grid the idle screen's left soft key opens,
// with the levels under its items. The tree follows the SIM service-profile checks
// of the main menu (lk2_menu_CSPcheck): main item 1 the phonebook's settings, item 2
// the call services (divert, barring, call waiting, network selection, caller
// identity), item 5 the messages (text messages, voice mail, cell broadcast, message
// settings with the message type's list and the writing style), item 6 the push inbox
// and the browser settings, item 9 the settings (its third item the phone settings,
// whose first item is the language).
#include "basictypes.h"
#include "lk1mcc.h"
#include "lk8menu.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

namespace {
constexpr u16 kNineItems = 9;
constexpr u8 kOneLevel = 1;
// The items' applications, in grid order (left to right, top to bottom).
constexpr u8 kApps[kNineItems] = {SG_DIR, SG_SS, SG_DIR, SG_ORG, SG_SMS, SG_WAP, SG_MMS, SG_FM, SG_SET};
constexpr u16 Label(u16 i) { return static_cast<u16>(LK_LABEL_MAIN_MENU + i); }
constexpr t_mcc Item(u8 op, u16 i, const t_mcc* pp_Level = nullptr) {
  return {op, kApps[i], i, 0, 0, pp_Level, Label(i)};
}
constexpr t_mcc Back() { return {MCC_RETMENU, kOneLevel, 0, 0, 0, nullptr, 0}; }
constexpr t_mcc Menu(u8 vp_App, u16 vp_Label, u16 vp_Count, u16 vp_Level) {
  return {MCC_MENU, vp_App, vp_Label, vp_Count, vp_Level, nullptr, 0};
}
// Item i of n of a level labelled from vp_Label (case code i), opening pp_Level.
constexpr t_mcc Sub(u8 vp_App, u16 vp_Label, u16 i, u16 n, const t_mcc* pp_Level = nullptr) {
  const u8 op = i == 0 ? MCC_NAVIGSA : i + 1 == n ? MCC_NAVIGEA : MCC_NAVIGA;
  return {op, vp_App, i, 0, 0, pp_Level, static_cast<u16>(vp_Label + i)};
}

// ---- Main item 1: the phonebook's settings (own number, speed dial, caller groups' melodies,
// service numbers, search by initials) ----
constexpr u16 kPhonebookLabel = 1975;
const t_mcc kPhonebook[] = {
    Menu(SG_DIR, kPhonebookLabel, 5, 1),
    Sub(SG_DIR, kPhonebookLabel, 0, 5),
    Sub(SG_DIR, kPhonebookLabel, 1, 5),
    Sub(SG_DIR, kPhonebookLabel, 2, 5),
    Sub(SG_DIR, kPhonebookLabel, 3, 5),
    Sub(SG_DIR, kPhonebookLabel, 4, 5),
    Back(),
};

// ---- Main item 2: the call services ----
constexpr u16 kCallServicesLabel = 1920, kDivertLabel = 1925, kBarringLabel = 1929, kCallerIdLabel = 1934;
const t_mcc kDivert[] = {
    Menu(SG_SS, kDivertLabel, 4, 2), Sub(SG_SS, kDivertLabel, 0, 4), Sub(SG_SS, kDivertLabel, 1, 4),
    Sub(SG_SS, kDivertLabel, 2, 4),  Sub(SG_SS, kDivertLabel, 3, 4), Back(),
};
const t_mcc kBarring[] = {
    Menu(SG_SS, kBarringLabel, 5, 2),
    Sub(SG_SS, kBarringLabel, 0, 5),
    Sub(SG_SS, kBarringLabel, 1, 5),
    Sub(SG_SS, kBarringLabel, 2, 5),
    Sub(SG_SS, kBarringLabel, 3, 5),
    Sub(SG_SS, kBarringLabel, 4, 5),
    Back(),
};
const t_mcc kCallerId[] = {
    Menu(SG_SS, kCallerIdLabel, 3, 2),
    Sub(SG_SS, kCallerIdLabel, 0, 3),
    Sub(SG_SS, kCallerIdLabel, 1, 3),
    Sub(SG_SS, kCallerIdLabel, 2, 3),
    Back(),
};
const t_mcc kCallServices[] = {
    Menu(SG_SS, kCallServicesLabel, 5, 1),
    Sub(SG_SS, kCallServicesLabel, 0, 5, kDivert),
    Sub(SG_SS, kCallServicesLabel, 1, 5, kBarring),
    Sub(SG_SS, kCallServicesLabel, 2, 5),
    Sub(SG_SS, kCallServicesLabel, 3, 5),
    Sub(SG_SS, kCallServicesLabel, 4, 5, kCallerId),
    Back(),
};

// ---- Main item 3: the call log, with the call times and the call costs (the cost limit only
// while the call-cost application offers it) ----
constexpr u16 kCallLogLabel = 1937, kCallTimesLabel = 1972;
const t_mcc kCallTimes[] = {
    Menu(SG_AOC, kCallTimesLabel, 3, 2),
    Sub(SG_AOC, kCallTimesLabel, 0, 3),
    Sub(SG_AOC, kCallTimesLabel, 1, 3),
    Sub(SG_AOC, kCallTimesLabel, 2, 3),
    Back(),
};
const t_mcc kCallCosts[] = {
    Menu(SG_AOC, LK_LABEL_CALL_COSTS, 2, 2),
    Sub(SG_AOC, LK_LABEL_CALL_COSTS, 0, 2),
    Sub(SG_AOC, LK_LABEL_CALL_COSTS, 1, 2),
    Back(),
};
const t_mcc kCallLog[] = {
    Menu(SG_DIR, kCallLogLabel, 5, 1),
    Sub(SG_DIR, kCallLogLabel, 0, 5),
    Sub(SG_DIR, kCallLogLabel, 1, 5),
    Sub(SG_DIR, kCallLogLabel, 2, 5),
    Sub(SG_DIR, kCallLogLabel, 3, 5, kCallTimes),
    Sub(SG_DIR, kCallLogLabel, 4, 5, kCallCosts),
    Back(),
};

// ---- Main item 5: the messages ----
constexpr u16 kMessagesLabel = 1942, kTextMessagesLabel = 1948, kCbLabel = 1951, kMessageSettingsLabel = 1953,
              kTextSettingsLabel = 1913, kMessageTypeLabel = 1456;
// A box: the messaging application takes the box (its list type: 0 the inbox, 1 the outbox) and
// puts its list (the box-list task) under its soft keys, the engine shows it; the back keys come
// back to the level. A row chosen opens its message (the reading task) as a scrolled text under
// the view's soft keys; Left and Right open the previous and the next message (the stepping task),
// the view's back keys return to the list at the row chosen.
constexpr u16 kSetListType = 0, kCreateMenu = 21, kScrollMenuIdx = 22,
              kReadMsg = 29;  // TASK_SMS_SET_LIST_TYPE, _CREATE_MENU, _SCROLL_MENUIDX, _READ_MSG
constexpr u16 kSoftOptions = 5, kSoftExit = 11, kSoftBack = 14;
// End, Clear, Cancel, Left, Right, the right soft key.
constexpr u16 kViewKeys = 1u << 1 | 1u << 2 | 1u << 3 | 1u << 6 | 1u << 7 | 1u << 9;
constexpr u16 kEdKeyInfo = 3, kEdKeyIs = 1, kKeyLeft = 6, kKeyRight = 7;  // the idle dialler's key conditions
constexpr u8 kViewLayout = 0;                                             // the display text over the list area
// The steps of the box's chain the others go to: the view, the previous message, the next.
constexpr u16 kBoxView = 4, kBoxPrevious = 11, kBoxNext = 13;
const t_mcc kBox[] = {
    {MCC_SKDISPLAY, SG_SMS, 0, kSoftOptions, kSoftExit, nullptr, 0},
    {MCC_TASK, SG_SMS, kCreateMenu, 0, 0, nullptr, 0},
    {MCC_LONG_LIST, 0, 0, 0, 0, kBox + kBoxView, 0},
    {MCC_RETMENU, kOneLevel, 0, 0, 0, nullptr, 0},
    {MCC_TASK, SG_SMS, kReadMsg, 0, 0, nullptr, 0},
    {MCC_SKDISPLAY, SG_SMS, 0, kSoftOptions, kSoftBack, nullptr, 0},
    {MCC_SCROLL_TEXT, kViewLayout, kViewKeys, 0, 0, nullptr, 0},
    {MCC_IP, SG_ED, kEdKeyInfo, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, kEdKeyIs, kKeyLeft, 0, kBox + kBoxPrevious, 0},
    {MCC_ELSEIF, SG_ED, kEdKeyIs, kKeyRight, 0, kBox + kBoxNext, 0},
    {MCC_TRANSF, 0, 0, 0, 0, kBox, 0},
    {MCC_TASK, SG_SMS, kScrollMenuIdx, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, kBox + kBoxView, 0},
    {MCC_TASK, SG_SMS, kScrollMenuIdx, 1, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, kBox + kBoxView, 0},
};
const t_mcc kInbox[] = {{MCC_TASK, SG_SMS, kSetListType, 0, 0, nullptr, 0}, {MCC_TRANSF, 0, 0, 0, 0, kBox, 0}};
const t_mcc kOutbox[] = {{MCC_TASK, SG_SMS, kSetListType, 1, 0, nullptr, 0}, {MCC_TRANSF, 0, 0, 0, 0, kBox, 0}};
const t_mcc kTextMessages[] = {
    Menu(SG_SMS, kTextMessagesLabel, 3, 2),
    Sub(SG_SMS, kTextMessagesLabel, 0, 3),
    Sub(SG_SMS, kTextMessagesLabel, 1, 3, kInbox),
    Sub(SG_SMS, kTextMessagesLabel, 2, 3, kOutbox),
    Back(),
};
const t_mcc kCellBroadcast[] = {
    Menu(SG_CB, kCbLabel, 2, 2),
    Sub(SG_CB, kCbLabel, 0, 2),
    Sub(SG_CB, kCbLabel, 1, 2),
    Back(),
};
// The message types the centre converts to (text, fax, voice, ERMES, paging, e-mail).
const t_mcc kMessageTypes[] = {
    Menu(SG_SMS, kMessageTypeLabel, 6, 4), Sub(SG_SMS, kMessageTypeLabel, 0, 6),
    Sub(SG_SMS, kMessageTypeLabel, 1, 6),  Sub(SG_SMS, kMessageTypeLabel, 2, 6),
    Sub(SG_SMS, kMessageTypeLabel, 3, 6),  Sub(SG_SMS, kMessageTypeLabel, 4, 6),
    Sub(SG_SMS, kMessageTypeLabel, 5, 6),  Back(),
};
// The writing style of a new message: size, mode, bold, italic, alignment.
constexpr u16 kWritingStyleLabel = 1980;
const t_mcc kWritingStyle[] = {
    Menu(SG_SMS, kWritingStyleLabel, 5, 4),
    Sub(SG_SMS, kWritingStyleLabel, 0, 5),
    Sub(SG_SMS, kWritingStyleLabel, 1, 5),
    Sub(SG_SMS, kWritingStyleLabel, 2, 5),
    Sub(SG_SMS, kWritingStyleLabel, 3, 5),
    Sub(SG_SMS, kWritingStyleLabel, 4, 5),
    Back(),
};
// The text messages' settings: their values in the bubble (service centre, validity period,
// message type, reply path, delivery report), then the writing style.
const t_mcc kTextSettings[] = {
    Menu(SG_SMS, kTextSettingsLabel, 6, 3),
    Sub(SG_SMS, kTextSettingsLabel, 0, 6),
    Sub(SG_SMS, kTextSettingsLabel, 1, 6),
    Sub(SG_SMS, kTextSettingsLabel, 2, 6, kMessageTypes),
    Sub(SG_SMS, kTextSettingsLabel, 3, 6),
    Sub(SG_SMS, kTextSettingsLabel, 4, 6),
    Sub(SG_SMS, kTextSettingsLabel, 5, 6, kWritingStyle),
    Back(),
};
const t_mcc kMessageSettings[] = {
    Menu(SG_SMS, kMessageSettingsLabel, 2, 2),
    Sub(SG_SMS, kMessageSettingsLabel, 0, 2, kTextSettings),
    Sub(SG_SMS, kMessageSettingsLabel, 1, 2),
    Back(),
};
const t_mcc kMessages[] = {
    Menu(SG_SMS, kMessagesLabel, 6, 1),
    Sub(SG_SMS, kMessagesLabel, 0, 6, kTextMessages),
    Sub(SG_SMS, kMessagesLabel, 1, 6),
    Sub(SG_SMS, kMessagesLabel, 2, 6),
    Sub(SG_SMS, kMessagesLabel, 3, 6),
    Sub(SG_SMS, kMessagesLabel, 4, 6, kCellBroadcast),
    Sub(SG_SMS, kMessagesLabel, 5, 6, kMessageSettings),
    Back(),
};

// ---- Main item 6: the browser's push inbox and its settings ----
// The browser settings as the browser numbers them (2 bookmarks, 5 proxy settings, 6 the current
// profile, 7 push messages with the push inbox first).
constexpr u16 kInternetLabel = 1955, kBrowserSettingsLabel = 1985, kPushLabel = 1992;
const t_mcc kPushMessages[] = {
    Menu(SG_WAP, kPushLabel, 2, 3),
    Sub(SG_WAP, kPushLabel, 0, 2),
    Sub(SG_WAP, kPushLabel, 1, 2),
    Back(),
};
const t_mcc kBrowserSettings[] = {
    Menu(SG_WAP, kBrowserSettingsLabel, 7, 2),
    Sub(SG_WAP, kBrowserSettingsLabel, 0, 7),
    Sub(SG_WAP, kBrowserSettingsLabel, 1, 7),
    Sub(SG_WAP, kBrowserSettingsLabel, 2, 7),
    Sub(SG_WAP, kBrowserSettingsLabel, 3, 7),
    Sub(SG_WAP, kBrowserSettingsLabel, 4, 7),
    Sub(SG_WAP, kBrowserSettingsLabel, 5, 7),
    Sub(SG_WAP, kBrowserSettingsLabel, 6, 7, kPushMessages),
    Back(),
};
const t_mcc kInternet[] = {
    Menu(SG_WAP, kInternetLabel, 2, 1),
    Sub(SG_WAP, kInternetLabel, 0, 2),
    Sub(SG_WAP, kInternetLabel, 1, 2, kBrowserSettings),
    Back(),
};

// ---- Main item 9: the settings ----
constexpr u16 kSettingsLabel = 1957, kSoundLabel = 1961, kDisplayLabel = 1965, kPhoneLabel = 1967,
              kSecurityLabel = 1969;
const t_mcc kSound[] = {
    Menu(SG_SET, kSoundLabel, 4, 2), Sub(SG_SET, kSoundLabel, 0, 4), Sub(SG_SET, kSoundLabel, 1, 4),
    Sub(SG_SET, kSoundLabel, 2, 4),  Sub(SG_SET, kSoundLabel, 3, 4), Back(),
};
const t_mcc kDisplay[] = {
    Menu(SG_SET, kDisplayLabel, 2, 2),
    Sub(SG_SET, kDisplayLabel, 0, 2),
    Sub(SG_SET, kDisplayLabel, 1, 2),
    Back(),
};
const t_mcc kPhone[] = {
    Menu(SG_SET, kPhoneLabel, 2, 2),
    Sub(SG_SET, kPhoneLabel, 0, 2),
    Sub(SG_SET, kPhoneLabel, 1, 2),
    Back(),
};
const t_mcc kSecurity[] = {
    Menu(SG_SEC, kSecurityLabel, 3, 2),
    Sub(SG_SEC, kSecurityLabel, 0, 3),
    Sub(SG_SEC, kSecurityLabel, 1, 3),
    Sub(SG_SEC, kSecurityLabel, 2, 3),
    Back(),
};
const t_mcc kSettings[] = {
    Menu(SG_SET, kSettingsLabel, 4, 1),           Sub(SG_SET, kSettingsLabel, 0, 4, kSound),
    Sub(SG_SET, kSettingsLabel, 1, 4, kDisplay),  Sub(SG_SET, kSettingsLabel, 2, 4, kPhone),
    Sub(SG_SEC, kSettingsLabel, 3, 4, kSecurity), Back(),
};
}  // namespace

// Level 0 of the main menu: nine items labelled from LK_LABEL_MAIN_MENU (their
// case codes 0 to 8 for the applications' hooks), the centre item highlighted
// on a fresh entry; the items whose applications keep no levels here
// (organiser, multimedia, FM radio) change nothing when chosen. The
// back keys go past the last item to MCC_RETMENU, which with nothing stacked
// ends the chain: the idle screen comes back.
const t_mcc mcc_lk_main_menu[LK_MAIN_MENU_CHAIN_LENGTH] = {
    {MCC_MENU, SG_LOOK, Label(0), kNineItems, 0, nullptr, 0},
    Item(MCC_NAVIGSA, 0, kPhonebook),
    Item(MCC_NAVIGA, 1, kCallServices),
    Item(MCC_NAVIGA, 2, kCallLog),
    Item(MCC_NAVIGA, 3),
    Item(MCC_NAVIGA, 4, kMessages),
    Item(MCC_NAVIGA, 5, kInternet),
    Item(MCC_NAVIGA, 6),
    Item(MCC_NAVIGA, 7),
    Item(MCC_NAVIGEA, 8, kSettings),
    Back(),
};
