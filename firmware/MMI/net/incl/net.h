// Network application: state that other modules read.
#pragma once

#include "basictypes.h"

// The registration state (0 while the handset is not registered to a network) is the display
// driver's, which shows it in the signal icon (dsc0low.h): the application writes it there.
#include "dsc0low.h"
// 1 after a no-registration indication (the count of consecutive ones).
extern u8 gv_Count_NoRegi_IND;
// 2 while GPRS is available in the cell.
extern u8 gv_GprsAvailability;
// The operator line, a second operator line (empty when unused), the service-provider
// name and the operator name of the SIM's operator-name file (UTF-8, 100 bytes each).
inline constexpr unsigned NET_NAME_SIZE = 100;
extern char ga_PLMNString[NET_NAME_SIZE], ga_PLMNString2[NET_NAME_SIZE], ga_SpName[NET_NAME_SIZE],
    ga_OnsName[NET_NAME_SIZE];
// The automatic network selection's state, roaming and the SIM's display condition for the names.
extern u8 gv_AutomaticSelectStatus, gv_RoamingValue, gv_DispCondition;
// Which names the idle screen shows: 1 the service-provider name alone, 2 the
// operator name alone (no service-provider name, or not registered), 3 both.
u8 net1_12CheckSpnDisplayCondition();
// True when a service-provider name is there to show.
bool net1_11SpnAvailable();

// The language hints of the network-name table for the settings' language reset. By the country
// code in the two-octet layout of GSM 04.08 location areas (octet 1 digit 2 << 4 | digit 1,
// octet 2 0xF0 | digit 3: MCC 262 is 0x62F2): 1 no row, 2 a row with a first language below
// 255, 3 a row without one; the row's first and second language codes in the two outputs.
u8 net1_11AutoLangMatch(u16 vp_CountryCode, u8* pp_FirstLanguage, u8* pp_SecondLanguage);
// The same by the country's international dialling code (49 for Germany); 4 when no row has it.
u8 net1_12ManualIntDialCodeMatch(u16 vp_IntDialCode, u8* pp_FirstLanguage, u8* pp_SecondLanguage);
inline constexpr u8 NET_LANG_NO_MATCH = 1, NET_LANG_MATCH = 2, NET_LANG_MATCH_SECOND = 3, NET_DIAL_CODE_NO_MATCH = 4;
