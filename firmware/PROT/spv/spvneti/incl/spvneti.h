// Network supervisor (process 44): what other modules call.
//
// SPN stands between the applications and mobility management: it turns the
// access process's registration modes and the user's network selection into
// CAPI_REG_* requests to MM (l23mm.h), follows MM's registration states and
// reports them with the names to display (EF SPN, the CPHS operator name,
// EF OPL/PNN, the acting HPLMN) and the home-zone indicator; it serves the
// network search, the PLMN selector and forbidden lists, GPRS class changes,
// radio on/off and the delayed GPRS detach.
//
// Every SPV_* and APPI_NET_* message has the 12-octet APPI header
// (t_upv_AppiMsgHeader); bodies below start at octet 12 and are host-native.
#pragma once

#include <cstddef>
#include <cstdint>

#include "accessi.h"
#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_spn_Init[];  // initial state
void spn0_0Init();                                // creates the process instance

// ---- Requests of the access process and their answers --------------------------------------
// SPV_NET_REGISTRATION_REQ {mode 0-5, card type, SIM phase, startup cause, refreshed-file flags}
//   mode: 0 off, 1 limited service, 2 GSM, 3 GPRS, 4 GSM and GPRS, 5 GSM and GPRS (class 2).
//   flags: 0 (or bit 0 / bit 7) a plain registration; bit 1 customer service profile and bit 2
//   HPLMN search period changed (a partial refresh of the selection data).
// SPV_NET_REGISTRATION_CNF {cause select, cause, mode or state}
// SPV_NET_REGISTRATION_START_IND: MM started the registration (no body).
// SPV_NET_DEREGISTRATION_REQ {mode, card type}; SPV_NET_DEREGISTRATION_CNF (no body).
// SPV_NET_LOCAL_INFO_IND t_spn_LocalInfo.
// SPV_NET_LISTEN_FILTER_REQ {serial number u16, message identifier u16, coding scheme, page}
//   (20 octets), passed on by the access process to the cell broadcast supervisor.
// SPV_NET_SMSCB_DATA_IND t_spn_SmscbPage: a cell broadcast page passed on by the access process.
// Those codes are the access process's (accessi.h); SPN adds its local-information indication.
inline constexpr u16 SPV_NET_LOCAL_INFO_IND = 0x2CAB;
// Start-init requests (body: init id, flag: 255 during start-up (an answer is expected), 0 none).
inline constexpr u16 SPV_NET_START_INIT_PLMNLIST_REQ = 0x5E10, SPV_NET_START_INIT_DATA_REQ = 0x5E18,
                     SPV_NET_START_INIT_SPN_REQ = 0x5E20, SPV_NET_START_INIT_ONSF_REQ = 0x5E28,
                     SPV_NET_START_INIT_ZONAL_REQ = 0x5E38, SPV_NET_START_INIT_APLMN_REQ = 0x5E40,
                     SPV_NET_START_INIT_OPL_REQ = 0x5E50, SPV_NET_START_INIT_PNN_REQ = 0x5E58;
inline constexpr u8 SPN_INIT_PLMNLIST = 34, SPN_INIT_DATA = 35, SPN_INIT_SPN = 36, SPN_INIT_ONSF = 37,
                    SPN_INIT_ZONAL = 39, SPN_INIT_APLMN = 40, SPN_INIT_OPL = 42, SPN_INIT_PNN = 43;

// ---- APPI network family (applications) -------------------------------------------------
inline constexpr u16 APPI_NET_SET_RADIO_MODE_REQ = 0x2C00, APPI_NET_SET_RADIO_MODE_CNF = 0x2C01,
                     APPI_NET_REGISTRATION_REQ = 0x2C08, APPI_NET_REGISTRATION_CNF = 0x2C09,
                     APPI_NET_REGISTRATION_ERR = 0x2C0A, APPI_NET_REGISTRATION_IND = 0x2C0B,
                     APPI_NET_NO_REGISTRATION_IND = 0x2C13, APPI_NET_REGISTRATION_START_IND = 0x2C1B,
                     APPI_NET_RESTART_REQ = 0x2C20, APPI_NET_RESTART_CNF = 0x2C21,
                     APPI_NET_CANCEL_MANUAL_SEARCH_REQ = 0x2C28, APPI_NET_CANCEL_MANUAL_REGISTER_REQ = 0x2C30,
                     APPI_NET_AVAILABLE_PLMN_REQ = 0x2C38, APPI_NET_AVAILABLE_PLMN_CNF = 0x2C39,
                     APPI_NET_AVAILABLE_PLMN_ERR = 0x2C3A, APPI_NET_GET_PLMN_LIST_REQ = 0x2C40,
                     APPI_NET_GET_PLMN_LIST_CNF = 0x2C41, APPI_NET_GET_PLMN_LIST_ERR = 0x2C42,
                     APPI_NET_SAVE_PLMN_LIST_REQ = 0x2C48, APPI_NET_SAVE_PLMN_LIST_CNF = 0x2C49,
                     APPI_NET_SAVE_PLMN_LIST_ERR = 0x2C4A, APPI_NET_LOCAL_INFO_IND = 0x2C53,
                     APPI_NET_GPRS_SWITCH_CLASS_REQ = 0x2C58, APPI_NET_GPRS_SWITCH_CLASS_CNF = 0x2C59,
                     APPI_NET_GPRS_SWITCH_CLASS_ERR = 0x2C5A, APPI_NET_GPRS_AVAILABILITY_IND = 0x2C63,
                     APPI_NET_SERVICES_REQ = 0x2C68, APPI_NET_SERVICES_CNF = 0x2C69, APPI_NET_SERVICES_IND = 0x2C6B,
                     APPI_NET_GET_PNN_LIST_REQ = 0x2C70, APPI_NET_GET_PNN_LIST_CNF = 0x2C71,
                     APPI_NET_GET_PNN_LIST_ERR = 0x2C72;
// The attach state the network supervisor broadcasts to its applications (class value, 2 attached).
inline constexpr u16 APPI_NET_GPRS_SWITCH_CLASS_IND = 0x2C5B;

// Cause selects and causes of SPN's own errors.
inline constexpr u8 SPN_CAUSE_SELECT_SPV = 16, SPN_CAUSE_SELECT_SIM = 71, SPN_CAUSE_SELECT_MM_OWN = 68;
inline constexpr u8 SPN_CAUSE_NOT_REGISTRABLE = 50, SPN_CAUSE_BUSY = 51, SPN_CAUSE_TOO_MANY = 30;
// The stack gave the class change no GPRS state within its time (SPN's own limit).
inline constexpr u8 SPN_CAUSE_NO_ANSWER = 52;

// Registration states in the indications: MM's 0-3 (2 full service, 3 registered but not
// updated), GPRS states from 4, 254 radio off, 255 failure.
inline constexpr u8 SPN_STATE_FULL_SERVICE = 2, SPN_STATE_RADIO_OFF = 254, SPN_STATE_FAILURE = 255;
// No value known.
inline constexpr u16 SPN_NONE = 0xFFFF, SPN_NO_LAC = 0xFFFE;
inline constexpr u8 SPN_NO_ALPHABET = 255;

inline constexpr u8 SPN_NAME_SIZE = 26, SPN_ZONE_LABEL_SIZE = 13;

// APPI_NET_REGISTRATION_CNF / _IND. PLMN words: MCC nibbles MCC2 MCC1 F MCC3 (262: 0x62F2),
// a 2-digit MNC the octet MNC2 MNC1 (07: 0x0070), a 3-digit one MNC2 MNC1 F MNC3.
typedef struct st_spn_AppiRegistrationCnf {
  u16 v_MccValue;
  u16 v_MncValue;
  u16 v_CellIdentity;
  u16 v_LacIdentity;
  u8 v_RegState;
  u8 v_DisplayCondition;  // bit 0: show the service provider name (255 none)
  char a_SpName[SPN_NAME_SIZE];
  u8 v_AlphabetSpName;  // 4 GSM, 2 UCS-2, 255 none
  u8 v_AlphabetOperatorName;
  char a_OperatorName[SPN_NAME_SIZE];
  u8 v_RoamingValue;
  u8 v_BandIndication;
  u8 v_Line1ZonalIndicator;  // zone << 4 | type (2 home, 3 city), 0 outside every zone, 255 not known
  char a_Line1ZonalLabel[SPN_ZONE_LABEL_SIZE];
  u8 v_Line1Alphabet;
  u8 v_Line2ZonalIndicator;
  char a_Line2ZonalLabel[SPN_ZONE_LABEL_SIZE];
  u8 v_Line2Alphabet;
  char a_PnnName[SPN_NAME_SIZE];
  u8 v_PnnAlphabet;  // 0 GSM, 0x80 UCS-2 (application form), 255 none
  u8 v_AddCountryInitials;
} t_spn_AppiRegistrationCnf;

// APPI_NET_REGISTRATION_START_IND.
typedef struct st_spn_AppiRegistrationStartInd {
  u16 v_MccValue;
  u16 v_MncValue;
  u8 v_RegState;
  u8 v_AlphabetSpName;
  char a_SpName[SPN_NAME_SIZE];
  u8 v_AlphabetOperatorName;
  char a_OperatorName[SPN_NAME_SIZE];
} t_spn_AppiRegistrationStartInd;

// APPI_NET_LOCAL_INFO_IND and SPV_NET_LOCAL_INFO_IND.
typedef struct st_spn_LocalInfo {
  u16 v_MccValue;
  u16 v_MncValue;
  u16 v_LacIdentity;
  u16 v_CellIdentity;
  u8 v_RegState;
  u8 v_NotGprs;  // 1 when the state is below 4
} t_spn_LocalInfo;

// APPI_NET_SERVICES_IND / _CNF.
typedef struct st_spn_AppiServicesCnf {
  u8 v_ServiceBloc;       // 7
  u8 a_AccConditions[1];  // the PLMN-selector verdict
  char a_SpName[SPN_NAME_SIZE];
  u8 v_AlphabetSpName;
  u8 v_AlphabetOperatorName;
  char a_OperatorName[SPN_NAME_SIZE];
} t_spn_AppiServicesCnf;

// APPI_NET_AVAILABLE_PLMN_CNF.
inline constexpr u8 SPN_MAX_AVAILABLE_PLMN = 8;
typedef struct st_spn_AvailPlmn {
  u16 v_Mcc;
  u16 v_Mnc;
  u16 v_Lac;
  u8 v_Status;  // 1 allowed, 0 forbidden
} t_spn_AvailPlmn;
typedef struct st_spn_AppiAvailablePlmnCnf {
  u8 v_NbPlmn;
  t_spn_AvailPlmn a_Plmn[SPN_MAX_AVAILABLE_PLMN];
} t_spn_AppiAvailablePlmnCnf;

// APPI_NET_GET_PLMN_LIST_CNF and APPI_NET_SAVE_PLMN_LIST_REQ.
inline constexpr u8 SPN_MAX_PLMNSEL = 85;
typedef struct st_spn_PlmnEntry {
  u16 v_Mcc;
  u16 v_Mnc;
  u8 v_Allowed;  // 255 allowed, 0 forbidden
} t_spn_PlmnEntry;
typedef struct st_spn_AppiGetPlmnListCnf {
  u8 v_MaxNbPlmn;
  u8 v_NbPlmn;
  t_spn_PlmnEntry a_Plmn[SPN_MAX_PLMNSEL];
} t_spn_AppiGetPlmnListCnf;
typedef struct st_spn_AppiSavePlmnListReq {
  u8 v_NbPlmn;
  struct {
    u16 v_Mcc;
    u16 v_Mnc;
  } a_Plmn[SPN_MAX_PLMNSEL];
} t_spn_AppiSavePlmnListReq;

// A network name (EF PNN full name) and the list of APPI_NET_GET_PNN_LIST_CNF.
typedef struct st_spn_PnnName {
  char a_Text[SPN_NAME_SIZE];
  u8 v_PnnNameAlphabet;
  u8 v_AddCountryInitials;  // 255 none
} t_spn_PnnName;
inline constexpr u8 SPN_MAX_PNN = 20, SPN_MAX_OPL = 50;
typedef struct st_spn_AppiGetPnnListCnf {
  u8 v_Count;
  t_spn_PnnName a_Names[SPN_MAX_PNN];
} t_spn_AppiGetPnnListCnf;

// A cell broadcast page (SPV_NET_SMSCB_DATA_IND): the header fields, then the text
// already decoded to characters (at most 93).
typedef struct st_spn_SmscbPage {
  u16 v_SerialNumber;
  u16 v_MessageId;
  u8 v_Dcs;
  u8 v_Page;
  u8 v_Length;
  char a_Text[93];
} t_spn_SmscbPage;

// ---- Parsers of the SIM's files (outside input: each reads only the octets given) ------------
// EF SPN: display condition octet and the name.
typedef struct st_spn_SpnInfo {
  char a_SpName[SPN_NAME_SIZE];
  u8 v_Coding;  // 2 UCS-2, 4 GSM, 255 none
  u8 v_DispCondition;
  u8 v_FirstOctet;
} t_spn_SpnInfo;
void spn1_130DecodeSpnFile(const u8* pp_Data, u16 vp_Length, t_spn_SpnInfo* pp_Out);
// A CPHS operator name (long or short form): GSM text padded with 0xFF; returns the
// alphabet (4) or SPN_NO_ALPHABET for an empty name.
u8 spn1_131DecodeOperatorName(const u8* pp_Data, u16 vp_Length, char* pp_Out);
// An EF OPL record: false when it ends the list (0xFF in its first three octets) or is short.
typedef struct st_spn_OplRecord {
  u8 a_MccMnc[3];  // as on the SIM, nibble 0xD = any digit
  u8 v_PnnRecordPointer;
  u16 v_LacIdentity1;
  u16 v_LacIdentity2;
} t_spn_OplRecord;
bool spn1_132DecodeOplRecord(const u8* pp_Data, u16 vp_Length, t_spn_OplRecord* pp_Out);
// The PNN full-name TLV (tag 0x43, length, coding octet, text) of an EF PNN record.
void spn1_133DecodePnnRecord(const u8* pp_Data, u16 vp_Length, t_spn_PnnName* pp_Out);
// A network name's value (coding octet, text; GSM 04.08 network name) of vp_Length octets.
void spn1_151DecodeNitzNetworkName(const u8* pp_Value, u16 vp_Length, t_spn_PnnName* pp_Out);
// The PNN record (1-based) for a network and area among vp_Count OPL records, 0 none;
// vp_PnnCount the records of EF PNN.
u8 spn1_134MatchOpl(const t_spn_OplRecord* pp_Opl, u8 vp_Count, u16 vp_Mcc, u16 vp_Mnc, u16 vp_Lac, u8 vp_PnnCount);
// EF PLMNsel (3 octets per entry) into entries (FF FF FF skipped, each allowed); returns the count.
u8 spn1_135DecodePlmnSel(const u8* pp_Data, u16 vp_Length, t_spn_PlmnEntry* pp_Out, u8 vp_Max);
// Marks the entries that EF FPLMN names forbidden.
void spn1_136MarkForbidden(const u8* pp_Fplmn, u16 vp_Length, t_spn_PlmnEntry* pp_List, u8 vp_Count);
// The home-zone description file (7F43/6F60): the active zones' list, labels and coordinates;
// returns the number of active zones.
u8 spn1_137DecodeZoneFile(const u8* pp_Data, u16 vp_Length);
// The home PLMN of an IMSI (EF IMSI's 8 octets after its length).
// The visited network's country code (digit 2, digit 1, 0xF, digit 3 from the most significant
// nibble; 0xFFFF none).
u16 spn1_141GetVisitedMcc();
void spn1_138HomePlmnOfImsi(const u8* pp_Imsi, u16* pp_Mcc, u16* pp_Mnc);
// The ticks of the delayed GPRS detach for a delay in seconds (0 for none).
u32 spn1_139DetachTicks(u32 vp_Seconds);
// A home-zone page's coordinates: true for exactly 12 decimal characters.
bool spn1_140PageCoordinates(const char* pp_Text, u8 vp_Length, u32* pp_X, u32* pp_Y);

// ---- Error codes (non-blocking) ------------------------------------------------------------
inline constexpr u32 SPN_ERR_UNEXPECTED = 0x6A000000;     // | (state position | 0x80) << 16 | operation
inline constexpr u32 SPN_ERR_REFRESH_FLAGS = 0x6A011500;  // unknown refreshed-file flags
inline constexpr u32 SPN_ERR_SMSCB_PAGE = 0x6A012A00;     // not the home-zone page
inline constexpr u32 SPN_ERR_CLASS = 0x6A013800;          // unknown class or too many requesters
inline constexpr u32 SPN_ERR_NAME_CODING = 0x6A019700;    // network name of an unknown coding

// Whether the line-1 zone indicator is known (the cell broadcast supervisor then listens for
// the zone message when no cell broadcast is shown).
bool spn_Line1ZonalIndicatorSet();
