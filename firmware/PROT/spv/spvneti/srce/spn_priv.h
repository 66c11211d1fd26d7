// Network supervisor: the process's own data and functions shared by its sources.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"
#include "spvneti.h"
#include "upvi.h"

// RR's network mode of operation (octet 8: 255 no GPRS, 254 unknown, else the NMO); session
// management's last context released (l23smr.h); the detach timer.
inline constexpr u16 SPN_RR_NMO_IND = 0x033B, SPN_TIMER_DETACH = 0x2C06;
// The limit of a GPRS class change sent to MM: the attach's own supervision (T3310, 15 s, five
// times, 24.008 4.7.3.1.5) and one more period for MM's steps before it.
inline constexpr u16 SPN_TIMER_CLASS = 0x2C5E;
inline constexpr u32 SPN_CLASS_CHANGE_TICKS = Rtk_MsToTicks(90000);
// Files (indexes of the file table) SPN reads that the table names by number only.
inline constexpr u8 SPN_FILE_ONS_SHORT = 43, SPN_FILE_ONS = 45, SPN_FILE_ZONES = 63, SPN_FILE_ZONE_CACHE = 64;
inline constexpr u8 SPN_INIT_FLAG_ANSWER = 255;
inline constexpr u8 SPN_MODULE = 0x6A;

// ---- Status -------------------------------------------------------------------------------
typedef struct st_spn_Status {
  u8 v_MmiRegStart;  // an application's registration request runs: answers become confirmations
  u8 v_AccDeregStart;
  u8 v_AccRegStart;
  u8 v_PlmnMode;  // 0 automatic, 1 manual
  u8 v_RegMode;   // 1 radio off
  u8 v_InitErr;
  u8 v_RoamingValue;
  u8 v_SpnInitPassed;
  u8 v_OnsfInitPassed;
  u8 v_ZonalInitPassed;
  u8 v_OutOfAllZones;
  u8 v_EmergencyRegRequested;
  u8 v_GprsSwClassReq;
  u8 v_IsCellNmoOne;  // NMO + 1, 0 unknown
  u8 v_ClassTimerRunning;
  u8 v_StkRefresh;  // a registration request has been sent since the last plain one
  u8 v_RoamingNotAllowedInLA;
  u8 v_Error4133;
  u8 v_DetachTimerStatus;  // 1 running, 2 expired or handled
  u8 v_NetworkError;
  u8 v_GsmOnlycard;
} t_spn_Status;
extern t_spn_Status s_spn_Status;

extern u8 v_spn_CurrRegState, v_spn_CurrGprsState, v_spn_AccessPreviousRegState, v_spn_SimConfiguration, v_spn_SimPhase,
    v_spn_BandIndication, v_spn_LengthPlmnSel, Attach_Cause;
extern u16 v_spn_VisitedMcc, v_spn_VisitedMnc, v_spn_LacIdentity, v_spn_CellIdentity;
extern const u8 a_spn_RegStateTransform[6];

// Stored requests.
extern t_upv_RcvObject s_spn_CurrCtxt, s_spn_Registration, s_spn_AccRegistration, s_spn_GprsRegistration,
    s_spn_AvailPlmn, s_spn_RadioMode, s_spn_RestartRequest;
extern u8 v_spn_InitId, v_spn_InitFlag;  // the start-init being served

// ---- Names and the acting HPLMN -----------------------------------------------------------
typedef struct st_spn_OnsfInfo {
  char a_OnsfName[SPN_NAME_SIZE];
  u8 v_Alphabet;
} t_spn_OnsfInfo;
extern t_spn_SpnInfo s_spn_SpnInfo;
extern t_spn_OnsfInfo s_spn_OnsfInfo;
extern t_spn_PnnName s_spn_PnnName;
extern u16 v_spn_ActingHplmnMccValue, v_spn_ActingHplmnMncValue;
extern u8 v_spn_ActingHplmnReadOk;
extern t_spn_OplRecord a_spn_OplContents[SPN_MAX_OPL];
extern u8 v_spn_OplRecordsNum, v_spn_OplRecordsLength, v_spn_OplReadOk, v_spn_PnnRecordsNum, v_spn_PnnRecordsLength,
    v_spn_PnnReadOk, v_spn_PnnRecPtr;
extern u16 v_spn_LastMccSentInInd, v_spn_LastMncSentInInd, v_spn_LastLacIdSentInInd;

// ---- Home zone ----------------------------------------------------------------------------
inline constexpr u8 SPN_NB_ZONES = 4, SPN_DYNAMIC_CACHE = 5, SPN_CACHE_RECORDS = 21;
inline constexpr u8 SPN_ZONE_HOME = 2, SPN_ZONE_CITY = 3, SPN_ZONE_LIST_END = 255;
typedef struct st_spn_LineZonalLabel {
  char a_Line1ZonalLabel[SPN_ZONE_LABEL_SIZE];
  u8 v_Line1Alphabet;
} t_spn_LineZonalLabel;
typedef struct st_spn_SimHomeZoneCoordinates {
  u32 v_Xcoordinate, v_Ycoordinate, v_RaduisSquare;
} t_spn_SimHomeZoneCoordinates;
typedef struct st_spn_CachexSimInfos {
  u8 s_RecordData[SPN_CACHE_RECORDS][4];  // LAC, cell identity
  u8 v_NumberOfRecord;
  u8 v_LengthOfRecord;
} t_spn_CachexSimInfos;
typedef struct st_spn_DynamicCache {
  u16 v_LacIdentity, v_CellIdentity;
  u8 v_ZoneNb;
} t_spn_DynamicCache;
extern u8 a_spn_ActivatedZoneList[SPN_NB_ZONES];
extern t_spn_LineZonalLabel s_spn_LineZonalLabel[SPN_NB_ZONES];
extern t_spn_SimHomeZoneCoordinates s_spn_SimHomeZoneCoordinates[SPN_NB_ZONES];
extern t_spn_CachexSimInfos s_spn_CachexSimInfos[SPN_NB_ZONES];
extern t_spn_DynamicCache a_spn_DynamicCache[SPN_DYNAMIC_CACHE];
extern u8 v_spn_Line1ZonalIndicator, v_spn_Line2ZonalIndicator;
extern u32 v_spn_Xcoordinate, v_spn_Ycoordinate;

// ---- Configuration of this build ----------------------------------------------------------
// The home network whose subscribers have zones, and the operator-name corrections (each a
// name as read and its replacement; none in this build).
extern const u16 v_spn_ZonePlmnMcc, v_spn_ZonePlmnMnc;
typedef struct st_spn_NameCorrection {
  const char* p_From;  // a prefix of the name as read
  const char* p_To;
} t_spn_NameCorrection;
extern const t_spn_NameCorrection a_spn_SpnRegionCorrections[], a_spn_SpnBrandCorrections[], a_spn_OnsCorrections[];
extern const u8 v_spn_NbSpnRegionCorrections, v_spn_NbSpnBrandCorrections, v_spn_NbOnsCorrections;

// ---- States -------------------------------------------------------------------------------
extern const t_OperationDescriptor a_spn_Idle[], a_spn_WaitInitReadPlmn[], a_spn_WaitReadPlmn[], a_spn_WaitReadFplmn[],
    a_spn_WaitSavePlmn[], a_spn_WaitMMDereg[], a_spn_WaitMMDeregForRestart[], a_spn_WaitEnvRadio[], a_spn_InitSpn[],
    a_spn_WaitReadOpName[], a_spn_WaitReadOpNameShort[], a_spn_ActingHplmnInitSimWait[], a_spn_OplInitSimWait[],
    a_spn_PnnInitSimWait[], a_spn_HzInitSimWait[], a_spn_UpdateCacheSimFile[], a_spn_WaitCommon[], a_spn_Common[];

// ---- Shared helpers (spn0main.cpp) ----------------------------------------------------------
const t_MsgHeader* spn0_Msg(const t_RtkObject* pp_Obj);
const u8* spn0_Body(const t_MsgHeader* pp_Msg);        // APPI body (octet 12)
u16 spn0_BodyLen(const t_MsgHeader* pp_Msg);           // octets from 12
const u8* spn0_KernelBody(const t_MsgHeader* pp_Msg);  // octet 8
u16 spn0_KernelBodyLen(const t_MsgHeader* pp_Msg);
void spn0_Report(u32 vp_Code);
// An APPI message with the body given (copied; zeros up to vp_Size when larger) through the router.
void spn0_SendAppi(u8 vp_To, u8 vp_Inst, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void spn0_Answer(const t_upv_RcvObject* pp_Req, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
// Keeps the start-init request (init id, flag) being served.
void spn0_StoreInit(t_RtkObject* pp_Obj);
// The start-init being served ends: CNF (id, 255) when an answer is expected.
void spn0_EndOfInit(u8 vp_InitId);
// It failed on the SIM: the SIM error to the access process, the ERR when an answer is expected.
void spn0_InitSimError(u8 vp_InitId, const t_MsgHeader* pp_Err);
void spn0_ForwardSimError(const t_MsgHeader* pp_Err);
// Data of a SIM read confirmation: binary (index, length u16, data) or record (index, record,
// length, data), within the message; null when it carries none.
const u8* spn0_ReadData(const t_MsgHeader* pp_Msg, bool vp_Record, u16* pp_Len);
bool spn0_Readable(u8 vp_Index);
// The default PLMN: the acting HPLMN when read, else the IMSI's home PLMN.
void spn0_DefaultPlmn(u16* pp_Mcc, u16* pp_Mnc);
bool spn0_IsHomePlmn(u16 vp_Mcc, u16 vp_Mnc);
void spn0_SendServicesInd();

// ---- Names (spn1name.cpp) -------------------------------------------------------------------
void spn1_0ResetNames();
void spn1_108SendRegistrationInd();
void spn1_FillNames(char* pp_SpName, u8* pp_SpAlphabet, char* pp_OpName, u8* pp_OpAlphabet);
u8 spn1_190GetPnnRecord(u16 vp_Mcc, u16 vp_Mnc, u16 vp_Lac);
bool spn1_191OplMatches(const t_spn_OplRecord* pp_Rec, u16 vp_Mcc, u16 vp_Mnc);
void spn1_41ListInfoInd(const t_MsgHeader* pp_Msg);
t_RtkState spn1_12StartInitSpnReq(t_RtkObject* pp_Obj);
t_RtkState spn1_2StartInitOnsfReq(t_RtkObject* pp_Obj);
t_RtkState spn1_74StartInitActingHplmnReq(t_RtkObject* pp_Obj);
t_RtkState spn1_77StartInitOplReq(t_RtkObject* pp_Obj);
t_RtkState spn1_80StartInitPnnReq(t_RtkObject* pp_Obj);
t_RtkState spn1_83GetPnnListReq(t_RtkObject* pp_Obj);
t_RtkState spn1_50ServicesReq(t_RtkObject* pp_Obj);
t_RtkState spn1_9NewStatusInd(t_RtkObject* pp_Obj);

// ---- Home zone (spn2zone.cpp) --------------------------------------------------------------
void spn2_0ResetZones();
bool spn2_ZonesActive();
u8 spn2_121GetLine1ZonalIndicator();
void spn2_AskHomeZoneBroadcast();
t_RtkState spn2_38StartInitZonalReq(t_RtkObject* pp_Obj);
t_RtkState spn2_42SpvNetSmscbDataInd(t_RtkObject* pp_Obj);
