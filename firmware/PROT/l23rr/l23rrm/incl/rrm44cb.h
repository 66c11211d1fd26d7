// Radio resource management: cell broadcast (GSM 04.12 CBCH, 03.41 pages). RR keeps the
// message identifiers the cell-broadcast supervisor (process 40) wants, asks layer 1 to read
// the CBCH continuously or in the slots the schedule message announces, assembles each
// 88-octet page from its four blocks, drops pages already received and hands complete pages
// to the supervisor. Everything runs in RR's task.
#pragma once

#include "basictypes.h"
#include "l1a_prim.h"
#include "rrm.h"
#include "rrm57sys.h"

inline constexpr u8 RRM_SMSCB_MAX_IDS = 26, RRM_SMSCB_MAX_STORE = 30, RRM_SMSCB_BLOCK = 22;

typedef struct {
  u16 type_list;         // message identifier
  u8 received_msg_list;  // 0 wanted again, 255 received
} t_list_smscb;
typedef struct {
  u8 type_number;  // count (searches use its low 7 bits)
  t_list_smscb list_smscb[RRM_SMSCB_MAX_IDS];
} t_request_smscb;
extern t_request_smscb v_rrm_RequestSmscb;
extern u8 v_rrm_SmscbListenAll;

typedef struct {
  u8 smscb_flags;  // bits 0-3 schedule blocks 1-4 held, bits 4-7 page blocks 1-4 held
  u8 smscb_mode;   // bits 1-0 schedule mode (0 none, 1 first schedule, 2 later), bit 4 page complete
  u8 schedule_slot_number;
  u8 data_slot_number;
  u8 slot_requested[6];  // slots asked from layer 1, bit 7 of octet 0 = slot 1
  u8 nb_smscb_store;
  T_radio_freq_no last_freq;
  u8 last_lai[5];
} t_control_smscb;
extern t_control_smscb s_rrm_SmscbControl;

extern u8 a_rrm_ScheduleMsg[4 * RRM_SMSCB_BLOCK];
extern u8 a_rrm_SmscbMsg[3 * RRM_SMSCB_BLOCK];

// A remembered page: its 6 header octets (serial number, message identifier, coding scheme,
// page parameter) and the page numbers received (bit n-1 for page n; 1 for a single page).
typedef struct {
  u8 header[6];
  u16 pages;
} t_smscb_info;
static_assert(sizeof(t_smscb_info) == 8);
extern t_smscb_info a_rrm_SmscbSent[RRM_SMSCB_MAX_STORE];
extern t_smscb_info* p_rrm_CurrentSmscb;
extern u8 v_rrm_SmscbNewPageParameter;

extern T_channel_desc s_rrm_CbchChDesc;
extern T_mobile_alloc s_rrm_CbchMa;

// Non-blocking reports.
inline constexpr u32 RRM_ERR_SMSCB_TOO_MANY_IDS = 0x0C3D0200, RRM_ERR_SMSCB_SCHEDULE_SEQ = 0x0C3D0B00,
                     RRM_ERR_SMSCB_PAGE_SEQ = 0x0C3D0B01;

bool rrm61_01SmscbReqToListen();
void rrm61_02StoreSmscbReq();
bool rrm61_16CbchChanged();
// Mode 2 schedule, 3 continuous, 4 repetition after a bad block; true when a request was sent.
bool rrm61_03CreSmscbReadReq(u8 vp_Mode);
// The request rrm61_03CreSmscbReadReq sends, built (slot bookkeeping included) without sending it.
bool rrm61_BuildSmscbReadReq(u8 vp_Mode, Ph_SmscbReadReq_t* pp_Req);
void rrm61_14CreSmscbStopReq();
void rrm61_15CreSmscbSkipReq(u8 vp_Kind);
bool rrm61_04BadFrameCbchInd();
bool rrm61_05ScheduleBlock();
bool rrm61_09SlotScheduleMsg();
bool rrm61_08SmscbValidBlock();
bool rrm61_06SmscbComplete(u8 vp_Kind);
bool rrm61_12SmscbBlockInteresting(u8 vp_Kind);
void rrm61_11StoreSmscbBlock(u8 vp_Kind);
void rrm61_13CreSmscbDataInd();
void rrm61_10ResetSmscbFlags(u8 vp_Kind);
void rrm61_17SetSmscbFlags();
void rrm61_24AddSmscbInfoInListStore();
void rrm61_23DeleteSmscbInfoInListStore(u8 vp_Index);
void rrm61_25UpdateSmscbInfoInListStore();
void rrm61_18SortSmscbTable(u8 vp_Count, u8* pp_Table);
u8 rrm61_19SearchMsgIdInList(u16 vp_Id);

// Starts cell-broadcast reading on the camped cell when camped normally (or in packet idle on
// the 51-multiframe), the supervisor wants it and the page mode is not paging reorganisation.
void rr02_10SmscbToListen();
