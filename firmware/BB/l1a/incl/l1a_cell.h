// L1A's cell management: the cell records and their lists, the BA array, the
// neighbour sequencer and its orders, the sequencer control, the power
// campaign through its pseudo-cell, and the scheduler that places every
// neighbour order in a frame the serving channel leaves free.
#pragma once

#include "basictypes.h"

#include "l1a_mp.h"
#include "l1a_prim.h"

// ---- Records ----------------------------------------------------------------------------------
struct s_l1a_CtxCell;
struct t_l1a_CtxMainPacket;  // packet part of the main context (GPRS control)

typedef void (*t_l1a_FctSeq)(Msg_t* pp_Result, s_l1a_CtxCell* pp_Cell);

struct t_l1a_CtxTime {
  u16 fn_mod42432;  // frame offset against the serving reference time
  u16 fn_div42432;  // its 42432-wrap counter 0 to 63
  s16 Qb;           // quarter-bit offset 0 to 4999
  s16 CmptSleepTime1;
  s16 CmptSleepTime2;
};

struct t_l1a_Order {
  t_exec_time exec_time;
  u16 stop_time;
  u8 activity;
  u8 Prio;
  u8 MsgId;  // 255 = no order at L1S
  u8 result;
  u8 NbCnfMsg;
};

struct t_l1a_CtxSync {
  u8 State;
  u8 OldState;
};

struct t_l1a_SysInfoRead {
  u16 SysInfo;  // the BCCH bit of the block planned last
  u16 SysInfoMap;
  u16 CurSysInfoMap;  // BCCH bits still to read
  u8 SysInfoMode;
};

struct t_l1a_CtxNear {
  t_l1a_FctSeq FctSeq;
  t_l1a_CtxTime Time;
  t_l1a_Order OrderList;
  t_l1a_CtxSync Sync;
  t_l1a_SysInfoRead SIToDecode;
  s16 Agc;
  u8 BSIC;
  u8 BcchCollisions;  // collisions of the block read being planned (scheduler)
};

typedef struct s_l1a_CtxCell {
  u16 BcchFreq;  // 65534 = the power-campaign pseudo-cell
  u8 CellAction;
  t_l1a_CtxNear* Near;
  bool InUse;
} t_l1a_CtxCell;

typedef struct s_l1a_CtxMain {
  t_l1a_CtxMainPacket* p_Packet;
  u8 BsPaMfrms, BsAgBlkRes, NoMulti51PCH, Scn;
  u16 Tsc;
  u8 TimeSlotNumber, TxPower, TimingAdvance, ChanMode, ChanType;
  bool SD4Combined;
  u8 Maio, Hsn, FreqBand, NbAlloc;
  u16 Ma[L1_MA_MAX];
  s8 Rlt;
  u8 CipherKey[8];
  u8 CipheringFlag, CiphMode, CiphAlgo, HandoRef;
  s16 Agc;
  u16 StartTime;
  u8 ActMode, PagingMode, SysinfoToDecode, MapConf, MaioBefore, HsnBefore, FreqBandBefore, NbFreqBefore;
  u16 MaBefore[L1_MA_MAX];
  u8 GPRS_Access, NbSlotSmscb;
  u16 AMRConf[3];
  bool InUse;
} t_l1a_CtxMain;

// ---- Activities and states --------------------------------------------------------------------
inline constexpr u8 L1A_ACT_FCH = 0, L1A_ACT_FREQ_EST = 1, L1A_ACT_SCH = 2, L1A_ACT_POWER = 3, L1A_ACT_SCH_RECNF = 4,
                    L1A_ACT_BCCH = 5, L1A_ACT_AT_L1S = 6, L1A_ACT_INIT = 128, L1A_ACT_BSIC_DUE = 129,
                    L1A_ACT_RESYNC_DUE = 130, L1A_ACT_READ_BCCH = 131, L1A_ACT_OUT_OF_DATE = 132, L1A_ACT_NOTHING = 134,
                    L1A_ACT_SYNC_DONE = 135, L1A_ACT_SYNC_FAILED = 136, L1A_ACT_POWER_DONE = 137;
inline constexpr u8 L1A_ST_FCH = 0, L1A_ST_FCH_RETRY_MAX = 11, L1A_ST_FREQ_EST1 = 12, L1A_ST_FREQ_EST2 = 13,
                    L1A_ST_SCH = 14, L1A_ST_BCCH = 15, L1A_ST_BSIC_RECNF = 16, L1A_ST_RESYNC = 17, L1A_ST_SYNCED = 18;
inline constexpr u16 L1A_POWER_CELL_ARFCN = 65534;
inline constexpr u8 L1A_PRIO_SLOTS = 10;
inline constexpr u8 L1A_MAX_CELLS = 64;  // cell and near records

// Scheduler kinds.
inline constexpr u8 L1A_K_FCH = 0, L1A_K_NEXT_FCH = 1, L1A_K_SCH = 2, L1A_K_SCH_RECNF = 3, L1A_K_BCCH = 4,
                    L1A_K_FREQ_EST = 5, L1A_K_SCH_RETRY = 6, L1A_K_POWER_FIRST = 7, L1A_K_HPLMN_BCCH = 15;

// ---- Globals ----------------------------------------------------------------------------------
extern t_l1a_CtxMain* p_l1a_MainCtx;
extern t_l1a_CtxMain* p_l1a_NewMainCtx;
extern t_l1a_CtxCell* p_l1a_MainCell;
extern u16 a_l1a_MonCellArray[L1_BA_MAX];
extern bool v_l1a_NewBaList;
extern t_l1a_CtxCell* p_l1a_PrioArray[L1A_PRIO_SLOTS];
extern t_l1a_CtxCell* p_l1a_UserOfL1s;
extern u16 v_l1a_MinExecTime, v_l1a_OutOfDateExecTime;
extern u8 v_l1a_SacchIndCnt;
extern t_l1a_CtxCell *p_l1a_SyncFinished, *p_l1a_SyncFailed, *p_l1a_PowerReady;
extern s16 v_l1a_Agc;
extern u8 v_l1a_RandomInit;
struct t_l1a_Reestab {
  t_l1a_CtxCell* Cell;
  t_l1a_CtxMain* Ctx;
};
extern t_l1a_Reestab s_Reestab;
// The cell of a dedicated request until L1S confirms the channel.
extern t_l1a_CtxCell* p_l1a_NewMainCell;
// Mobile time difference of the last handover in timing-advance units (signed).
extern s32 vl_l1a_MobileTimeDiff;
// A main context from the pool (cleared), none when the pool is empty; and its release.
t_l1a_CtxMain* l1a_MainAlloc();
void l1a_MainFree(t_l1a_CtxMain* pp_Ctx);

// ---- Dedicated channels ---------------------------------------------------------------------------
void l1a2_2MainCtxSet(t_l1a_CtxMain* pp_New, const Ph_DedicatedReq_t& sp_Req);
void l1a2_3SetChannel(t_l1a_CtxMain* pp_Ctx, u8 vp_MapConf, u8 vp_Sub, const u16* pp_AmrConf);
// Posts MP_mode_SDCCH_req or MP_mode_TCH_req for the context on the cell,
// `vp_Delay` frames from the reference time; `vp_Code` is the requesting
// primitive (PH_DEDICATED_REQ, PH_REESTAB_REQ or PH_MOD_CHANNEL_REQ).
void l1a1_25CreateModeTchReq(t_l1a_CtxMain* pp_Ctx, t_l1a_CtxCell* pp_Cell, u16 vp_Delay, u16 vp_Code);
// The execution time (L1S's frame, the cell's quarter bit) and the cell's GSM
// time of that order; false (reported) for a starting time under 2 frames ahead.
bool l1a1_ModeTchTiming(const t_l1a_CtxMain* pp_Ctx, const t_l1a_CtxCell* pp_Cell, u16 vp_Delay, t_exec_time* pp_Exec,
                        t_gsm_time* pp_Gsm);
void l1a1_26CreateFreqRedefReq(t_l1a_CtxMain* pp_Ctx, t_l1a_CtxCell* pp_Cell, u16 vp_Start);
void l1a1_30CreateChanModeReq();
inline constexpr u32 L1A_ERR_START_TOO_CLOSE = 0x1B011900, L1A_ERR_REESTAB_NO_CONTEXT = 0x1B010900,
                     L1A_ERR_REDEF_NO_START = 0x1B010C00, L1A_ERR_TCHF_MODE = 0x1B020300,
                     L1A_ERR_TCHH_MODE = 0x1B020301, L1A_ERR_A5_2 = 0x1B010D00, L1A_ERR_DEDI_NO_CONTEXT = 0x1B010800;
// Forgets the dedicated re-establishment context (its main context goes back to the pool).
void l1a_ForgetReestab();
extern const u16 va_l1a_NcOffsetTable[52];

// A cell list (waiting, synchronised, deleted): cells in order of entry.
struct t_l1a_CellList {
  t_l1a_CtxCell* Cell[L1A_MAX_CELLS];
  u8 Count;
};
extern t_l1a_CellList s_l1a_WaitSyncCellList, s_l1a_SyncCellList, s_l1a_DeletedCellList;
bool l1a_ListHas(const t_l1a_CellList* pp_List, const t_l1a_CtxCell* pp_Cell);
void l1a_ListAppend(t_l1a_CellList* pp_List, t_l1a_CtxCell* pp_Cell);
bool l1a_ListRemove(t_l1a_CellList* pp_List, t_l1a_CtxCell* pp_Cell);

// ---- Cell management ----------------------------------------------------------------------------
t_l1a_CtxCell* l1a_CellAlloc(u16 vp_Arfcn, u8 vp_Kind);
t_l1a_CtxNear* l1a_NearAlloc();
void l1a_CellFree(t_l1a_CtxCell* pp_Cell);  // with its near record
// The deleted cells' sleep counters run down by vp_Step; a cell whose counter ran out (or without a
// near record) leaves the list and is freed.
void l1a_AgeDeletedCells(s16 vp_Step);
void l1a_NearRelease(t_l1a_CtxCell* pp_Cell);
u8 l1a2_34FindCellInBaArray(u16 vp_Arfcn);
bool l1a2_35InsertInBaArray(u16 vp_Arfcn);
t_l1a_CtxCell* l1a2_42FindCellNear(const t_l1a_CellList* pp_List, u16 vp_Arfcn);
void l1a2_5NearCreation(u16 vp_Arfcn, u8 vp_Kind);
void l1a2_36FarCreation(u16 vp_Arfcn);
void l1a2_6FarToNear(u16 vp_Arfcn, u8 vp_Kind);
void l1a2_7NearToFar(u16 vp_Arfcn);
void l1a2_8CellDeletion(u16 vp_Arfcn);
t_l1a_CtxCell* l1a2_9NextSynchro();
void l1a2_4DeleteNeighb();
void l1a1_29CreateNewBaReq();

// ---- Sequencer control ----------------------------------------------------------------------------
void l1a3_1GSMCtrl(Msg_t* pp_Msg);
void l1a3_2CtrlSync(t_l1a_CtxCell* pp_Cell);
void l1a3_5InitPrioArray();
void l1a3_6UpdPrioArray(t_l1a_CtxCell* pp_Cell);
t_l1a_CtxCell* l1a3_7EvalPrioArray();
void l1a3_8CellInitialize(t_l1a_CtxCell* pp_Cell);
t_l1a_CtxCell* l1a3_9CreatePowerCell();
void l1a3_10StopPlmnPowerReq();
void l1a3_11InitMainCellSeq();

// ---- Neighbour sequencer ---------------------------------------------------------------------------
void l1a4_0SeqNcell(Msg_t* pp_Result, t_l1a_CtxCell* pp_Cell);
void l1a4_1FchSearchOrder(t_l1a_CtxCell* pp_Cell);
void l1a4_2NextFchSearchOrder(t_l1a_CtxCell* pp_Cell);
void l1a4_3FreqEstOrder(t_l1a_CtxCell* pp_Cell);
void l1a4_4SchSearchOrder(t_l1a_CtxCell* pp_Cell);
void l1a4_5BcchSearchOrder(t_l1a_CtxCell* pp_Cell);
void l1a4_6SchReCnfOrder(t_l1a_CtxCell* pp_Cell, bool vp_Retry);
void l1a4_13HPLMNBcchSearchOrder(t_l1a_CtxCell* pp_Cell);
void l1a4_9ReSched(t_l1a_CtxCell* pp_Cell);
// PH_SYNC_ERROR_IND, PH_BSIC_IND and PH_CCCH_IND (BCCH, data null: a lost block) of a cell to RR.
void l1a4_10SendSyncErrorInd(const t_l1a_CtxCell* pp_Cell);
void l1a4_11SendBsicInd(const t_l1a_CtxCell* pp_Cell, u8 vp_Bfi);
void l1a4_12SendCcchInd(const t_l1a_CtxCell* pp_Cell, const u8* pp_Data, u8 vp_Scn);

// ---- Scheduler --------------------------------------------------------------------------------------
// Fills the order's execution time for the kind (and for BCCH reads the cell's
// SysInfo); pp_Prev is the previous execution time of the cell's order.
void l1a6_0Schedule(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);
void l1a6_1SchedIdle(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);
void l1a6_2SchedSdcch(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);
void l1a6_3SchedTch(t_exec_time* pp_Order, u8 vp_Kind, t_l1a_CtxCell* pp_Cell, const t_exec_time* pp_Prev);
void l1a6_4CalcOffset(const t_SCH_cnf* pp_Sch, t_l1a_CtxTime* pp_Time);
void l1a6_10DivTimeWraparound();
void l1a6_7UpdQbOffsets(s16 vp_D);
void l1a6_8UpdNcellOffsets(t_l1a_CtxCell* pp_Cell, s16 vp_D);
void l1a6_9UpdModOffsets(u16 vp_T);

inline constexpr u32 L1A_ERR_SCHED_MODE = 0x1B060000, L1A_ERR_SCHED_IDLE_KIND = 0x1B060100,
                     L1A_ERR_SCHED_WRAP = 0x1B060101, L1A_ERR_SCHED_SDCCH_KIND = 0x1B060200,
                     L1A_ERR_SCHED_TCH_KIND = 0x1B060300;
inline constexpr u32 L1A_ERR_BA_TOO_LONG = 0x1B011D00, L1A_ERR_NEAR_SYNCED = 0x1B020500,
                     L1A_ERR_NEAR_WAITING = 0x1B020501, L1A_ERR_NEAR_IN_BA = 0x1B020502,
                     L1A_ERR_FAR_TO_NEAR = 0x1B020600, L1A_ERR_NEAR_TO_FAR = 0x1B020700, L1A_ERR_DELETION = 0x1B020800,
                     L1A_ERR_BA_FULL = 0x1B022300, L1A_ERR_FAR_KNOWN = 0x1B022400, L1A_ERR_CTRL_MODE = 0x1B030000,
                     L1A_ERR_RESULT_ID = 0x1B030100, L1A_ERR_NULL_CNF_KEPT = 0x1B030101, L1A_ERR_PRIO = 0x1B030600,
                     L1A_ERR_SEQ_ACTIVITY = 0x1B040000, L1A_ERR_SEQ_NOT_L1S = 0x1B040001,
                     L1A_ERR_SEQ_RESULT = 0x1B040002;

// ---- Power campaign -----------------------------------------------------------------------------------
struct Ph_PowerInd_t;
struct power_campaign_t {
  Msg_t* PtrIndMsg;
  Ph_PowerInd_t* PtrPowerInd;
  t_agc_arfcn* TabAgcArfcn;
  s16* TabPower;
};
struct band_feature_t {
  u16 TabOffset;
  u16 NbFreqAllBand;
  u16 NbFreq;
  u8 FreqBand;
  u8 NbAgc;
  u8 Schedule;
  u8 MaxAgcAttempts;
  u16 NrPwrLastBand;
};
extern power_campaign_t s_l1a_PowCamp;
extern power_campaign_t* p_l1a_PowCamp;
extern band_feature_t s_band_feature;
// Room for both band groups of one request: the second group's carriers
// follow the first group's (NrPwrLastBand), each group at most 548.
inline constexpr u16 L1A_POW_TAB_SIZE = 2 * L1_POWER_IND_ENTRIES;
extern t_agc_arfcn s_l1a_TabAgcArfcn[L1A_POW_TAB_SIZE];
extern s16 a_l1a_TabPower[L1A_POW_TAB_SIZE];
extern u16 v_l1a_LockedCell;

void l1a5_0SeqPower(Msg_t* pp_Result, t_l1a_CtxCell* pp_Cell);
// Builds the carrier table of the next band group of the kept request; false
// when the requested bands total more than 548 carriers (reported).
bool l1a5_1InitSeqPow();
void l1a5_7CreateFreqTab(t_agc_arfcn* pp_Tab, s16* pp_Power, u16 vp_First, u16 vp_Last, const u16* pp_List);
void l1a5_11CreatePowerOrder(t_l1a_CtxCell* pp_Cell, u8 vp_Kind, u16 vp_Duration);
void l1a5_4ReSchedOrder(t_l1a_CtxCell* pp_Cell);
u8 l1a5_2SeqPowSend(t_l1a_CtxCell* pp_Cell);
u8 l1a5_3SeqPowTreat(Msg_t* pp_Result, t_l1a_CtxCell* pp_Cell);
bool l1a5_9AgcSearchCnf(const s16* pp_Levels);
bool l1a5_10PwrMeasCnf(const s16* pp_Levels);
void l1a5_6SendPowerInd();
void l1a5_8EndPowCamp();

inline constexpr u32 L1A_ERR_POW_ACTIVITY = 0x1B050002, L1A_ERR_POW_TOO_MANY = 0x1B050100,
                     L1A_ERR_POW_SEND_STATE = 0x1B050201, L1A_ERR_POW_RESULT = 0x1B050300,
                     L1A_ERR_POW_RESULT_STATE = 0x1B050303;
