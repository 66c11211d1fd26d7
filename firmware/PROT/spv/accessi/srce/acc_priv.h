// Access process: what its source files share.
#pragma once

#include "accessi.h"
#include "rtkgener.h"

// Progress of the start-up and of what follows it (v_acc_Step).
enum t_acc_Step : u8 {
  ACC_ST_FIRST,        // waiting for the start and a card
  ACC_ST_WAIT_CARD,    // started, waiting for the card
  ACC_ST_AUTOTEST,     // production test start: the card's result and the auto-hang-on awaited
  ACC_ST_EMERGENCY,    // rows 0-1 being enquired
  ACC_ST_CHV1_STATUS,  // waiting for SPE's status of codes 1, 17, 3
  ACC_ST_RECONF,       // waiting for SPE to present the kept CHV1 again
  ACC_ST_WAIT_CHV1,    // waiting for the user's CHV1
  ACC_ST_PHASE,        // EF phase read
  ACC_ST_PROFILE,      // terminal profile sent
  ACC_ST_PROFILE_OFF,  // the card deactivated for a second terminal profile download
  ACC_ST_PROFILE_ACT,  // the card activated again for it
  ACC_ST_PROFILE_UPD,  // EF 6FD2 written
  ACC_ST_AD,           // EF AD read
  ACC_ST_SST,          // service table read
  ACC_ST_ROWS,         // a row's files being enquired
  ACC_ST_REHAB,        // EF IMSI and LOCI being rehabilitated
  ACC_ST_IMSI,         // EF IMSI read
  ACC_ST_INIT,         // a start-init answer awaited
  ACC_ST_REG_START,    // the registration's start awaited
  ACC_ST_IDLE,         // started
  ACC_ST_BLOCKED,      // no card, or the start failed
  ACC_ST_OFF_CALLS,    // switch-off: calls being released
  ACC_ST_OFF_NET,      // switch-off: deregistration
  ACC_ST_OFF_STK,      // switch-off: the toolkit told
  ACC_ST_OFF_CARD,     // switch-off: the card being deactivated
  ACC_ST_OFF,          // switched off
  ACC_ST_RESET_CALLS,  // SIM reset: calls being released
  ACC_ST_RESET_NET,    // SIM reset: limited service asked
  ACC_ST_RESET_OFF,    // SIM reset: the card being deactivated
  ACC_ST_RESET_CARD,   // SIM reset: the card being activated again
};

extern t_acc_Step v_acc_Step;
extern u8 v_acc_StartupCause;
extern u8 v_acc_CurrRegState;

// The state tables (acc1main.cpp).
extern const t_OperationDescriptor ar_acc_Busy[];
extern const t_OperationDescriptor ar_acc_Idle[];
extern const t_OperationDescriptor ar_acc_FirstState[];

// The state table for the step reached: requests that wait for the start are served once
// it is over (started, blocked or switched off).
t_RtkState acc_Next();

// Message helpers: a message straight to a process (with the APPI header for the supervisor
// and APPI codes, interfaces 0x20 and above; else the 8-octet kernel header), an APPI message
// through the router (to the applications).
void acc_Send(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len);
void acc_SendAppi(u8 vp_To, t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len);
void acc_SendByte(u8 vp_To, t_OperationType vp_Op, u8 vp_Value);

// A parameter block's contents in the parameter store's RAM image; none when its section is
// kept in flash alone or the block does not exist (nothing is reported then).
const u8* acc_Block(u16 vp_BlockName);

// Network operations: the mode asked of the network supervisor (nothing when
// not allowed or already asked); whether a request was sent.
bool acc1_111NetworkOperations(u8 vp_Mode);

// The restriction checks, switch-off and refresh (acc4rest.cpp).
t_RtkState acc4_10CheckRestrictions(t_RtkObject* pp_Obj);
t_RtkState acc4_11DirCheckAnswer(t_RtkObject* pp_Obj);
t_RtkState acc4_12StkAnswer(t_RtkObject* pp_Obj);
t_RtkState acc4_56SwitchOff(t_RtkObject* pp_Obj);
t_RtkState acc4_57SwitchOffStep(t_RtkObject* pp_Obj);
t_RtkState acc5_1RefreshReq(t_RtkObject* pp_Obj);
// The toolkit's SIM reset (APPI_ACC_RESET_REQ) and the card activation's answer while it runs
// (true when the answer was the reset's).
t_RtkState acc4_70ResetReq(t_RtkObject* pp_Obj);
bool acc4_72ResetActivated(const t_MsgHeader* pp_Answer, bool vp_Ok);
// The card is out (or did not come back): limited service, blocked (acc1main.cpp).
void acc1_2SimCardOut();
// Tells the owners of the files protected by the codes of vp_Codes (bit 0 CHV1, bit 1 CHV2)
// that their access changed (SPV_NEW_STATUS_IND, once per process).
void acc4_120SvcSendingReq(u8 vp_Codes);
// Forgets the start-up's progress (rows, inits, files read), as a new card would.
void acc1_ResetProgress();
// Marks the files of a refresh for reading again; false when nothing is to be read.
void acc5_106MarkFiles(const u8* pp_Indexes, u8 vp_Count, bool vp_WholeStart);
void acc5_100EndRefreshCommand();
extern u8 v_acc_FlagRefresh;
// The guard timer of each switch-off step.
inline constexpr t_OperationType ACC_OFF_GUARD_TIMER = 0x22F0;
void acc1_ClearNewSimCard();

// Card contents (acc2card.cpp): the card type from EF AD's operation mode for a
// production test card; the IMSI check, new-card detection and announcements
// (false: the IMSI is not valid); the handling of blocking errors.
u8 acc1_TestCardType(const u8* pp_Ad, u16 vp_Length, u8 vp_Mode);
bool acc1_30ImsiReading(const u8* pp_Data, u16 vp_Length);
void acc2_5NetworkErrors();

// The inventory and init lists (acc1main.cpp), used by the refresh.
void acc1_ResetRowsOf(u8 vp_Index, bool vp_WithInit);
void acc1_ResetStartFiles();
void acc1_101Automa();
