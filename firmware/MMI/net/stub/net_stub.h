// Steering of the network application's stand-in (tests only): the rows of the network-name
// table its language look-ups answer from (none by default: no country matches).
#pragma once

#include "basictypes.h"

struct NetStubLanguageRow {
  u16 v_CountryCode;  // GSM 04.08 layout (MCC 262 is 0x62F2)
  u16 v_IntDialCode;  // 0xFFFF none
  u8 v_LP;            // first language code, 255 none
  u8 v_DefaultType;   // second language code
};
// Adds a row (in table order: the first row of a country answers).
void net_stub_AddLanguageRow(const NetStubLanguageRow& vp_Row);
void net_stub_ClearLanguageRows();
