// Cell broadcast supervisor SPB (process 40): the message identifiers the handset listens to
// (EF CBMI or the handset's local code, the active filter), the data-download identifiers of
// EF CBMID, the listen requests to RR and the pages (GSM 03.41) to the applications, the SIM
// toolkit or the access process (zone messages).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_spo_Idle[];      // process 46: no service of its own (reports)
extern const t_OperationDescriptor a_spb_InitIdle[];  // initial state of the cell broadcast supervisor (40)
void spb0_0InitProcess();                             // creates the process instance

// The messaging application's cell broadcast identifier list (the subjects its user chose, kept
// in its own parameter block). The application registers how the list is emptied and saved
// (`pp_Reset`) and how it is loaded from the parameter store (`pp_Reload`); the start of EF CBMI
// runs the first on a new card (the directory supervisor's gv_FlagNewSIM, then cleared), else
// the second. Either may be null; without a registration nothing is called.
struct t_spb_AppCbList {
  void (*p_Reset)();
  void (*p_Reload)();
};
void spb0_1RegisterAppCbList(const t_spb_AppCbList* pp_List);

// ---- APPI_CB family (interface 0x28) ---------------------------------------------------------
inline constexpr u16 APPI_CB_ACTIVE_FILTER_REQ = 0x2800, APPI_CB_ACTIVE_FILTER_CNF = 0x2801,
                     APPI_CB_ACTIVE_FILTER_ERR = 0x2802, APPI_CB_READ_FILTER_REQ = 0x2808,
                     APPI_CB_READ_FILTER_CNF = 0x2809, APPI_CB_READ_FILTER_ERR = 0x280A,
                     APPI_CB_RECEIVE_MSG_IND = 0x2813, APPI_CB_RECEIVE_MSG_PDU_IND = 0x281B,
                     APPI_CB_SAVE_FILTER_REQ = 0x2820, APPI_CB_SAVE_FILTER_CNF = 0x2821,
                     APPI_CB_SAVE_FILTER_ERR = 0x2822, APPI_CB_SERVICES_REQ = 0x2828, APPI_CB_SERVICES_CNF = 0x2829,
                     APPI_CB_SERVICES_IND = 0x282B, APPI_CB_STATUS_REQ = 0x2830, APPI_CB_STATUS_CNF = 0x2831,
                     APPI_CB_STATUS_IND = 0x2833, APPI_CB_DOWNLOAD_IND = 0x283B;
inline constexpr u16 SPV_CB_START_INIT_CBMI_REQ = 0x5EE0, SPV_CB_START_INIT_CBMID_REQ = 0x5EE8;
inline constexpr u8 SPB_INIT_CBMI = 28, SPB_INIT_CBMID = 29;
inline constexpr u8 SPB_FILTER_NONE = 0, SPB_FILTER_CBMI = 1, SPB_FILTER_LOCAL = 4, SPB_FILTER_ALL = 255;
inline constexpr u8 SPB_CAUSE_SELECT = 16, SPB_ERR_NOT_READY = 202, SPB_ERR_VALUE = 6;
inline constexpr u8 SPB_MAX_MSG_ID = 15, SPB_MAX_DOWNLOAD_ID = 10, SPB_PAGE = 88, SPB_TEXT = 94;
inline constexpr u16 SPB_LOCAL_CODE_BLOCK = 0x0F21, SPB_ACTIVE_FILTER_BLOCK = 0x0F37;
inline constexpr t_OperationType SPB_ZONE_TIMER = 0x2806;
inline constexpr u32 SPB_ZONE_TICKS = 6501;

typedef struct st_spb_MsgIdList {
  u8 v_NbMsgId;
  u8 v_Gap;
  u16 a_MsgId[SPB_MAX_MSG_ID];  // unused 0xFFFF
} t_spb_MsgIdList;
typedef struct st_spb_MsgIdRangeList {
  u8 v_NbMsgIdRange;
  u8 v_Gap;
  u16 a_MsgIdRange[2];
} t_spb_MsgIdRangeList;
// The read-filter answer and the save-filter request.
typedef struct st_spb_AppiFilter {
  t_spb_MsgIdList s_MsgIdList;
  t_spb_MsgIdRangeList s_MsgIdRangeList;
  u16 v_LocalCode;  // 0xFFFF none
  u8 v_FilterList;  // 1 EF CBMI, 4 local code
  u8 v_NbMaxMsgId;  // answer only
} t_spb_AppiFilter;
typedef struct st_spb_AppiFilterErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_FilterList;
} t_spb_AppiFilterErr;
typedef struct st_spb_AppiStatusInfo {
  u8 v_ActiveList;
  u8 v_FilterList;
  u8 v_NbMsgId;
  u8 v_NbMaxMsgId;
  u8 v_NbMsgIdRange;
  u8 v_NbMaxMsgIdRange;
} t_spb_AppiStatusInfo;

// A decoded page (APPI_CB_RECEIVE_MSG_IND).
typedef struct st_spb_SerialNumber {
  u8 v_GeoScope;
  u8 v_UpdateNumber;
  u16 v_MsgCode;
} t_spb_SerialNumber;
typedef struct st_spb_Page {
  u8 v_MaxPages;
  u8 v_PageNumber;
} t_spb_Page;
typedef struct st_spb_DecodedSmsCb {
  t_spb_SerialNumber s_SerialNumber;
  u8 v_Alphabet;  // the coding scheme as decoded: alphabet, class, language
  u8 v_Class;
  u8 v_Language;
  u8 v_Gap;
  t_spb_Page s_Page;
  u16 v_MsgId;
  char a_Data[SPB_TEXT];  // 7-bit: text; 8-bit: {0, length, octets}; UCS-2: the application's form
} t_spb_DecodedSmsCb;

// spb2_7DecodeSmsCb: an 88-octet page (GSM 03.41 9.4.1.2) decoded; pp_Page holds vp_Len octets
// (the rest reads as padding).
void spb2_7DecodeSmsCb(const u8* pp_Page, u16 vp_Len, t_spb_DecodedSmsCb* pp_Out);
// spb2_32ExtractElementInEncodedSmsCb: 0 serial number, 1 coding scheme, 2 page number, 3 pages,
// 4 the length octet of a page given with its length octet.
void spb2_32ExtractElementInEncodedSmsCb(const u8* pp_LengthAndPage, u16* pp_Out, u8 vp_Element);
// EF CBMI / EF CBMID contents to identifiers (two octets each, big-endian, up to 0xFFFF or the
// maximum); the count.
u8 spb2_ReadIdentifiers(const u8* pp_Data, u16 vp_Len, u16* pp_Ids, u8 vp_Max);
