// The network application's stand-in steps (stub/lknet_stub.cpp): the input-step cases of its
// chains for the network supervisor's registration and no-registration indications, and the
// registration indication's record as the stand-in reads it. The supervisor's own header is not
// the stand-in's to include (its module stands on the layers that stand on the look); the
// record's fields sit where the supervisor's APPI_NET_REGISTRATION_IND puts them (the look's
// tests compare both layouts).
#pragma once

#include "basictypes.h"

inline constexpr u16 NET_IP_REGISTRATION = 0, NET_IP_NO_REGISTRATION = 1;
// An idle name of this many characters or more takes two lines.
inline constexpr unsigned LK_NET_SPLIT_LENGTH = 17;

inline constexpr u8 LK_NET_NAME_SIZE = 26, LK_NET_ZONE_LABEL_SIZE = 13;
inline constexpr u16 LK_NET_NONE = 0xFFFF;  // no MCC
typedef struct st_lknet_Registration {
  u16 v_MccValue;  // BCD nibbles MCC2 MCC1 F MCC3
  u16 v_MncValue;  // two digits MNC2 MNC1 in the low octet; three in the MCC layout
  u16 v_CellIdentity;
  u16 v_LacIdentity;
  u8 v_RegState;
  u8 v_DisplayCondition;
  char a_SpName[LK_NET_NAME_SIZE];
  u8 v_AlphabetSpName;  // 4 GSM, 2 UCS-2, 255 none
  u8 v_AlphabetOperatorName;
  char a_OperatorName[LK_NET_NAME_SIZE];
  u8 v_RoamingValue;
  u8 v_BandIndication;
  u8 v_Line1ZonalIndicator;
  char a_Line1ZonalLabel[LK_NET_ZONE_LABEL_SIZE];
  u8 v_Line1Alphabet;
  u8 v_Line2ZonalIndicator;
  char a_Line2ZonalLabel[LK_NET_ZONE_LABEL_SIZE];
  u8 v_Line2Alphabet;
  char a_PnnName[LK_NET_NAME_SIZE];
  u8 v_PnnAlphabet;  // 0 GSM, 0x80 UCS-2, 255 none
  u8 v_AddCountryInitials;
} t_lknet_Registration;
