// Phone parameters supervisor SPP (process 41): battery, charger, field strength, ciphering,
// accessories and switch-off towards the user interface, the radio's measurements, and the
// card's service profile (CPHS CSP), language preference (EF LP) and price per unit (EF PUCT).
// What other modules call and send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_spp_Init[];  // initial state
void spp0_0InitProcess();                         // creates the process instance

// ---- The APPI PAP family (operation types 0x29xx; body after the 12-octet APPI header) ---------
inline constexpr u16 APPI_PAP_ACTIVATION_REQ = 0x2900, APPI_PAP_ACTIVATION_ERR = 0x2902,
                     APPI_PAP_BAT_FIELD_STATUS_REQ = 0x2908, APPI_PAP_BAT_FIELD_STATUS_CNF = 0x2909,
                     APPI_PAP_BAT_FIELD_STATUS_IND = 0x290B, APPI_PAP_CONNECTION_STATUS_REQ = 0x2910,
                     APPI_PAP_CONNECTION_STATUS_CNF = 0x2911, APPI_PAP_CONNECTION_STATUS_IND = 0x2913,
                     APPI_PAP_READ_CSP_REQ = 0x2918, APPI_PAP_READ_CSP_CNF = 0x2919, APPI_PAP_READ_CSP_ERR = 0x291A,
                     APPI_PAP_READ_ORGE_PARAM_REQ = 0x2920, APPI_PAP_READ_ORGE_PARAM_CNF = 0x2921,
                     APPI_PAP_READ_ORGE_PARAM_ERR = 0x2922, APPI_PAP_NET_MEASURE_INF_REQ = 0x2928,
                     APPI_PAP_NET_MEASURE_INF_CNF = 0x2929, APPI_PAP_READ_LANGUAGE_REQ = 0x2930,
                     APPI_PAP_READ_LANGUAGE_CNF = 0x2931, APPI_PAP_READ_LANGUAGE_IND = 0x2933,
                     APPI_PAP_SAVE_LANGUAGE_REQ = 0x2938, APPI_PAP_SAVE_LANGUAGE_CNF = 0x2939,
                     APPI_PAP_SAVE_LANGUAGE_ERR = 0x293A, APPI_PAP_SAVE_LANGUAGE_IND = 0x293B,
                     APPI_PAP_SERVICES_REQ = 0x2940, APPI_PAP_SERVICES_CNF = 0x2941, APPI_PAP_SERVICES_IND = 0x2943,
                     APPI_PAP_READ_PUCT_REQ = 0x2948, APPI_PAP_READ_PUCT_CNF = 0x2949, APPI_PAP_READ_PUCT_ERR = 0x294A,
                     APPI_PAP_SAVE_PUCT_REQ = 0x2950, APPI_PAP_SAVE_PUCT_CNF = 0x2951, APPI_PAP_SAVE_PUCT_ERR = 0x2952,
                     APPI_PAP_SAVE_PUCT_IND = 0x2953, APPI_PAP_SWITCH_OFF_IND = 0x295B,
                     APPI_PAP_TIMING_ADVANCE_REQ = 0x2960, APPI_PAP_TIMING_ADVANCE_CNF = 0x2961;
// The access process's start-inits (init ids 18 LP, 19 PUCT, 20 CSP, 22 field level; 21 the
// parameters, saved and not served).
inline constexpr u16 SPV_PAP_START_INIT_LP_REQ = 0x5E90, SPV_PAP_START_INIT_PUCT_REQ = 0x5E98,
                     SPV_PAP_START_INIT_CSP_REQ = 0x5EA0, SPV_PAP_START_INIT_PARAM_REQ = 0x5EA8,
                     SPV_PAP_START_INIT_FIELDLEV_REQ = 0x5EB0;
inline constexpr u8 SPP_INIT_LP = 18, SPP_INIT_PUCT = 19, SPP_INIT_CSP = 20, SPP_INIT_FIELDLEV = 22;
// The radio resource process's interface (kernel header, body at octet 8): field strength {level},
// ciphering {cipher}, the measurement and timing-advance requests (no body) and their answers
// (CAPI parameter lists: measurement {result L, BCCH list L}, timing advance {ME status, TA}).
inline constexpr u16 RR_SPP_FIELD_STRENGTH_IND = 0x0303, RR_SPP_CIPHERING_IND = 0x0333, RR_SPP_MEASURE_REQ = 0x0320,
                     RR_SPP_MEASURE_CNF = 0x0321, RR_SPP_TIMING_ADVANCE_REQ = 0x0328,
                     RR_SPP_TIMING_ADVANCE_CNF = 0x0329;
inline constexpr u8 SPP_CAUSE_SELECT_SPV = 16;

typedef struct st_spp_StatusInd {
  u8 v_BatLevel, v_InCharge, v_LowBattery, v_FieldStrength, v_Cipher, v_BatType, v_FullCharge, v_Plugged_PowerOn;
} t_spp_StatusInd;
typedef t_spp_StatusInd t_spp_StatusCnf;
typedef struct st_spp_ConnectionStatusInd {
  u8 v_ConnectionEvent;  // 0 plugged, 255 unplugged
  u32 v_Peripherals;
} t_spp_ConnectionStatusInd;
typedef struct st_spp_ConnectionStatusCnf {
  u32 v_Peripherals;
} t_spp_ConnectionStatusCnf;
// Six access verdicts (low nibble 2 allowed): PUCT read, PUCT update, LP read, LP update, CSP
// read, and 1.
typedef struct st_spp_ServicesCnf {
  u8 v_ServiceBloc;  // 5 for this process
  u8 a_AccConditions[20];
} t_spp_ServicesCnf;
typedef struct st_spp_NetworkMeasurementInfosCnf {
  struct {
    u8 v_Length;
    u8 a_Contents[16];
  } s_NetworkMeasurementResult;
  struct {
    u8 v_Length;
    u8 a_Contents[40];
  } s_BcchChannelList;
} t_spp_NetworkMeasurementInfosCnf;
typedef struct st_spp_TimingAdvanceCnf {
  u8 v_MeStatus;
  u16 v_TimingAdvance;
} t_spp_TimingAdvanceCnf;
typedef struct st_spp_SwitchOffInd {
  u8 v_SwitchOffCause;
} t_spp_SwitchOffInd;
typedef struct st_spp_ActivationErr {
  u8 v_Activation_ID, v_CauseSelect, v_Cause;
} t_spp_ActivationErr;
typedef struct st_spp_Err {
  u8 v_CauseSelect, v_Cause;
} t_spp_Err;

// Customer service profile: the group count and each group's service bits at its place.
typedef struct st_spp_ReadCustomerServiceProfileCnf {
  u8 v_NumberOfServiceGroupeCode;
  u8 v_CallOffering, v_CallRestriction, v_OtherSuppServices, v_CallCompletion, v_Teleservices, v_CPHSTeleservices,
      v_CPHSFeatures, v_NumberIdentif, v_Phase2PlusServices, v_ValueAddedServices, v_InformationNumbers;
} t_spp_ReadCustomerServiceProfileCnf;

// Language preference (codes of GSM 03.38, German 0, English 1 ...).
inline constexpr u8 SPP_MAX_LANGUAGES = 30;
typedef struct st_spp_ReadLanguageCnf {
  u8 v_NumberOfLanguages;
  u8 a_ListOfPreferedLanguages[SPP_MAX_LANGUAGES];
  u32 v_SupportedLanguages;
  u8 v_LanguageMode;
} t_spp_ReadLanguageCnf;
typedef struct st_spp_SaveLanguageReq {
  u8 v_NumberOfLanguages;
  u8 a_ListOfPreferedLanguages[SPP_MAX_LANGUAGES];
} t_spp_SaveLanguageReq;
typedef t_spp_SaveLanguageReq t_spp_SaveLanguageCnf;

// Price per unit and currency (EF PUCT, GSM 11.11 10.3.x): the currency in ASCII, the two coded
// price octets (octet 4 the 8 high bits of the 12-bit EPPU, octet 5 its 4 low bits, the
// exponent's sign in bit 4 and the exponent in bits 7-5) and their value.
typedef struct st_spp_ReadPuctCnf {
  char v_CurrencyCodeValue[4];
  u8 a_PricePerUnitValue[2];
  double v_PricePerUnitValue;
} t_spp_ReadPuctCnf;
// A save: a currency whose first octet is 255 and a price whose value has all its bits set are
// left as the card holds them.
typedef struct st_spp_SavePuctReq {
  char v_CurrencyCodeValue[4];
  u8 a_PricePerUnitValue[2];
  float v_PricePerUnitValue;
} t_spp_SavePuctReq;

// ---- The card's files as SPP reads them (outside input; each within its length) --------------
// The value of EF PUCT's price octets: EPPU × 10^EX, or EPPU / 10^EX with the sign bit.
double spp7_104GSMtofloat(const u8* pp_Price);
// The language order after a save: each requested code, in request order, moved to the place of
// its rank in the file's list of vp_Len codes (a code not in the list is put there and the last
// one drops out; ranks beyond the file are ignored).
void spp6_102UpdLanguagePriority(u8 vp_Len, u8* pp_List, u8 vp_Code, u8 vp_Position);
// A language code's entry in the table of 30 (bit 31 - entry of the allowed-language word), 255
// when not listed.
u8 spp6_103LanguageEntry(u8 vp_Code);
// The service groups of a CSP file of vp_Len octets into the read record.
void spp3_100CspToRecord(const u8* pp_File, u16 vp_Len, t_spp_ReadCustomerServiceProfileCnf* pp_Out);
