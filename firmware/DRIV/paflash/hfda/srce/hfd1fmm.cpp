// The parameter-store process FMM (process 35, task 12) and DFRG (process 78).
//
// FMM is the only writer of the parameter store: it collects saves in the
// working copies, writes them a save-timer period after the last one, polls the
// erases of compactions by timer, answers message reads and saves, serves the
// file system's flash requests and flushes everything at switch-off.
#include "basictypes.h"
#include <cstddef>
#include <cstring>

#include "dfd0nor.h"
#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "hfd12fac.h"
#include "hfd2pro.h"
#include "hfd2rst.h"
#include "hfd3sect.h"
#include "din0init.h"
#include "din3def.h"
#include "rtkconf.h"

u8 TAT_Mode;

// The test tool's section index: the whole-section block name, 0xFFFF for none
// (indices 40-63 are never valid).
const u16 a_ConvEmbPCIndex[64] = {
    0x0200, 0x0500, 0x1000, 0x0D00, 0xFFFF, 0x0900, 0xFFFF, 0xFFFF, 0x0400, 0x0300, 0x0600, 0xFFFF, 0x0700,
    0x0F00, 0x0000, 0xFFFF, 0xFFFF, 0x0E00, 0x0100, 0x1200, 0x0C00, 0x0A00, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0x1300, 0x1400, 0x1100, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x1500, 0x1600, 0x1700,
    0x1800, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

namespace {

t_RtkState v_FmmStateNormal = s_FMM_Idle;
t_RtkState v_FmmStateBusy = s_FMM_Busy;
bool v_SaveTimerRunning;
// File-system erase in progress.
t_RtkState v_EraseReturnState;
u32 v_EraseAddress;
s32* p_EraseResult;
u8 v_ErasePolls;

constexpr t_ProcessIdentity kFmm = Rtk_Identity(0, PROCESS_FMM);
constexpr t_ProcessIdentity kEnv = Rtk_Identity(0, PROCESS_ENV);
constexpr u8 kTask = FMM_TASK;

void start_timer(t_OperationType op, u32 ticks) {
  RtkStopTimer(Rtk_TimerId(kFmm, op));
  RtkStartTimer(Rtk_TimerId(kFmm, op), kTask, ticks, RTK_TIMER_ONE_SHOT, 0);
}

void start_save_timer() {
  start_timer(FMM_SAVE_TIMER, FMM_SAVE_TICKS);
  v_SaveTimerRunning = true;
}

void produce_owed() {
  while (v_hfd_SemToProduce > 0) {
    --v_hfd_SemToProduce;
    RtkSemProduce(FMM_SEM_SAVE);
  }
}

template <class T>
T* new_msg() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  if (m) {
    std::memset(m, 0, sizeof(T));
    m->s_MsgHeader.v_Length = sizeof(T);
  }
  return m;
}

t_ProcessIdentity requester() { return Rtk_Identity(s_FMM_Global.v_Trans_Instance, s_FMM_Global.v_Trans_Name); }

void remember_requester(const t_MsgHeader* m, u8 reply) {
  s_FMM_Global.v_Trans_Name = Rtk_IdentityProcess(m->s_Transmitter);
  s_FMM_Global.v_Trans_Instance = Rtk_IdentityInstance(m->s_Transmitter);
  s_FMM_Global.v_Reply = reply;
}

void send_block_cnf(t_OperationType op, u16 block) {
  auto* c = new_msg<t_fmm_SaveBlockNameCnf>();
  if (!c) return;
  c->v_BlockName = block;
  Rtk05_2SendMsgToProcess(kFmm, requester(), op, &c->s_MsgHeader);
}

// Where a writer result leaves FMM.
t_RtkState after_write(u8 r) {
  produce_owed();
  // A save pass swapped the sectors: the sections still dirty follow one save
  // period later, while the old sector is being erased.
  if (v_hfd_RestartSaveTimer) {
    start_save_timer();
    v_hfd_RestartSaveTimer = 0;
  }
  if (r == HFD_W_OLD_POLL) {
    start_timer(FMM_OLD_POLL_TIMER, FMM_POLL_FIRST_TICKS);
    return v_FmmStateBusy;
  }
  if (r == HFD_W_SPARE_POLL) {
    start_timer(FMM_SPARE_POLL_TIMER, FMM_POLL_FIRST_TICKS);
    return v_FmmStateBusy;
  }
  return v_FmmStateNormal;
}

// A compaction or recovery has ended: answer the requester, go on with what is dirty.
// The answer a test-tool update or reset owes once its compaction has ended.
t_OperationType v_TatAnswerOp;
u16 v_TatAnswerBlock;
void send_tat_answer();
void restart_if_saved();

t_RtkState operation_done() {
  send_tat_answer();
  if (s_FMM_Global.v_Reply) {
    switch (s_FMM_Global.v_OperationTypeOrigine) {
      case MOBI_FMM_SAVE_BLOCKNAME_REQ:
        send_block_cnf(MOBI_FMM_SAVE_BLOCKNAME_CNF, s_FMM_Global.v_BlockName);
        break;
      case MOBI_FMM_UPDATE_SECTION_REQ:
        send_block_cnf(MOBI_FMM_UPDATE_SECTION_CNF, s_FMM_Global.v_BlockName);
        break;
      case MOBI_FMM_CLEAN_SECTOR_REQ: {
        auto* c = new_msg<t_fmm_CleanSectorCnf>();
        if (c) {
          c->v_SectorNumber = s_FMM_Global.v_SectorNumber;
          Rtk05_2SendMsgToProcess(kFmm, requester(), MOBI_FMM_CLEAN_SECTOR_CNF, &c->s_MsgHeader);
        }
        break;
      }
      default:
        break;
    }
    s_FMM_Global.v_Reply = 0;
  }
  produce_owed();
  if (v_hfd_RestartSaveTimer || (hfd1_42AnyDirty() && !v_SaveTimerRunning)) start_save_timer();
  v_hfd_RestartSaveTimer = 0;
  restart_if_saved();
  return v_FmmStateNormal;
}

const t_MsgHeader* msg_of(t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// ---- handlers --------------------------------------------------------------------

t_RtkState hfd1_1InitStartMode(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_InitStartModeInd*>(msg_of(o));
  if (m->v_StartMode > 1) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, FMM_ERR_START_MODE + m->v_StartMode);
    return s_FMM_Init;
  }
  v_FmmStateNormal = m->v_StartMode == 0 ? s_FMM_Idle : s_FMM_Tat;
  v_FmmStateBusy = m->v_StartMode == 0 ? s_FMM_Busy : s_FMM_TatBusy;
  s_FMM_Global = {};
  v_hfd_SyncSections = 0;
  v_hfd_SemToProduce = 0;
  v_hfd_PendingErase = HFD_NONE;
  hfd3_0ReadLayout();
  return v_FmmStateNormal;
}

t_RtkState hfd1_2InitParam(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_InitParamReq*>(msg_of(o));
  u32 mask = m->v_SectionTable;
  for (u8 s = 0; s < HEE_NB_SECTIONS; ++s)
    if (mask & (1u << s)) hfd2_0CheckValidityData(s);
  hfd1_41RefreshWorkingCopies();
  if (hfd1_42AnyDirty()) start_save_timer();  // an older copy was kept: write it as the newest
  auto* c = new_msg<t_fmm_InitParamCnf>();
  if (c) {
    c->v_SectionTable = mask;
    Rtk05_2SendMsgToProcess(kFmm, kEnv, MOBI_FMM_INIT_PARAM_CNF, &c->s_MsgHeader);
  }
  return nullptr;
}

// Message read of one block: from the working copy, or (test-tool state) from
// the valid flash copy. Misuse by the requester is reported and refused.
void read_block(const t_fmm_ReadBlockNameReq* m, bool from_flash) {
  u16 bn = m->v_BlockName;
  u8 s = static_cast<u8>(bn >> 8);
  const t_hee_BlockName* b = hee_Block(bn);
  if (b == nullptr || s >= HEE_NB_SECTIONS) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_READ_UNKNOWN_BLOCK);
    return;
  }
  if ((bn & 0xFF) == 0 && (from_flash || bn != 0x0E00)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, from_flash ? FMM_ERR_FLASH_READ_WHOLE : FMM_ERR_READ_WHOLE);
    return;
  }
  if (a_SectionToSector[s] == HEE_NO_SECTOR || a_ConvertRamFmmTable[s] == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR,
                         (from_flash ? FMM_ERR_FLASH_READ_NO_SECTOR : FMM_ERR_READ_NO_SECTOR) + s);
    return;
  }
  if (b->v_BlockLength > 240 || b->v_BlockOffset + b->v_BlockLength > hee_SectionSize(s)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, from_flash ? FMM_ERR_FLASH_READ_LONG : FMM_ERR_READ_LONG);
    return;
  }
  if (from_flash) {
    // The valid copy's address comes from the flash layout read at start-up:
    // it is checked before a byte is read through it.
    const t_hfd_Sector& sec = a_DefineSector[a_SectionToSector[s]];
    u32 v = a_AddressValidSection[s];
    u32 at = v + b->v_BlockOffset;
    u32 end = sec.v_AddressBeginSector + hfd3_11SizeOfSector(a_SectorType[a_SectionToSector[s]]);
    u32 error = 0;
    if (v == HFD_NONE || sec.v_AddressBeginSector == HFD_NONE || at < sec.v_AddressBeginSector ||
        at + b->v_BlockLength > end)
      error = FMM_ERR_FLASH_READ_RANGE;
    else if (v % 4 != 0)
      error = FMM_ERR_FLASH_READ_ALIGN;
    else if (dfd0_ReadWord(v + 4) != HEE_SIGNATURE)
      error = FMM_ERR_FLASH_READ_SIGNATURE;
    if (error) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, error);
      return;
    }
  }
  auto* c = new_msg<t_fmm_ReadBlockNameCnf>();
  if (!c) return;
  c->v_BlockName = bn;
  if (from_flash)
    for (u16 i = 0; i < b->v_BlockLength; ++i)
      c->a_Data[i] = dfd0_ReadByte(a_AddressValidSection[s] + b->v_BlockOffset + i);
  else
    std::memcpy(c->a_Data, a_ConvertRamFmmTable[s] + b->v_BlockOffset, b->v_BlockLength);
  Rtk05_2SendMsgToProcess(kFmm, m->s_MsgHeader.s_Transmitter, MOBI_FMM_READ_BLOCKNAME_CNF, &c->s_MsgHeader);
}

t_RtkState hfd1_30ReadBlockNameInRamFmm(t_RtkObject* o) {
  read_block(reinterpret_cast<const t_fmm_ReadBlockNameReq*>(msg_of(o)), false);
  return nullptr;
}

t_RtkState hfd1_3ReadBlockName(t_RtkObject* o) {
  read_block(reinterpret_cast<const t_fmm_ReadBlockNameReq*>(msg_of(o)), true);
  return nullptr;
}

t_RtkState hfd1_4SaveBlockName(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_SaveBlockNameReq*>(msg_of(o));
  const t_hee_BlockName* b = hee_Block(m->v_BlockName);
  if (b == nullptr || b->v_BlockLength > 240) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_SAVE_UNKNOWN_BLOCK);
    return nullptr;
  }
  hfd1_40SaveIntoWorkingCopy(m->v_BlockName, m->a_DataToWrite, 0, HFD_ERR_SAVE_MSG_SIZE);
  start_save_timer();
  if (m->v_Reply == 1) {
    auto* c = new_msg<t_fmm_SaveBlockNameCnf>();
    if (c) {
      c->v_BlockName = m->v_BlockName;
      Rtk05_2SendMsgToProcess(kFmm, m->s_MsgHeader.s_Transmitter, MOBI_FMM_SAVE_BLOCKNAME_CNF, &c->s_MsgHeader);
    }
  }
  return nullptr;
}

t_RtkState hfd1_50SaveBlockNameRamFmm(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_SaveBlockNameRamReq*>(msg_of(o));
  hfd1_40SaveIntoWorkingCopy(m->v_BlockName, m->p_DataToWrite, m->v_Synchronized, HFD_ERR_SAVE_RAM_SIZE);
  RtkReleaseMemory(m->p_DataToWrite);
  start_save_timer();
  return nullptr;
}

t_RtkState hfd1_5SaveTimer(t_RtkObject*) {
  v_SaveTimerRunning = false;
  s_FMM_Global.v_Reply = 0;
  t_RtkState next = after_write(hfd1_5SaveBlockNameRam());
  if (next == v_FmmStateNormal) restart_if_saved();
  return next;
}

t_RtkState hfd1_7FreeSpace(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_FreeSpaceReq*>(msg_of(o));
  if (m->v_SectorNumber >= HFD_NB_LOGICAL) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_READ_UNKNOWN_BLOCK);
    return nullptr;
  }
  auto* c = new_msg<t_fmm_FreeSpaceCnf>();
  if (c) {
    c->v_FreeSize = hfd3_FreeSize(m->v_SectorNumber) / 2;
    c->v_SectorNumber = m->v_SectorNumber;
    Rtk05_2SendMsgToProcess(kFmm, m->s_MsgHeader.s_Transmitter, MOBI_FMM_FREE_SPACE_CNF, &c->s_MsgHeader);
  }
  return nullptr;
}

t_RtkState hfd1_6CleanUpSector(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_CleanSectorReq*>(msg_of(o));
  if (m->v_SectorNumber >= HFD_NB_LOGICAL) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_READ_UNKNOWN_BLOCK);
    return v_FmmStateNormal;
  }
  remember_requester(&m->s_MsgHeader, m->v_Reply);
  return after_write(hfd1_6CleanUpSectorWrite(m->v_SectorNumber));
}

t_RtkState hfd1_8UpdateSection(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_UpdateSectionReq*>(msg_of(o));
  u8 s = static_cast<u8>(m->v_BlockNameSection >> 8);
  if (!hee_InRamImage(s) || a_SectionToSector[s] == HEE_NO_SECTOR) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_PREPAID_SECTION);
    return v_FmmStateNormal;
  }
  remember_requester(&m->s_MsgHeader, m->v_Reply);
  u8 r = hfd1_8UpdateSectionWrite(s);
  if (r == HFD_W_NORMAL) {
    if (s_FMM_Global.v_Reply == 1) send_block_cnf(MOBI_FMM_UPDATE_SECTION_CNF, m->v_BlockNameSection);
    s_FMM_Global.v_Reply = 0;
  }
  return after_write(r);
}

t_RtkState hfd1_22TimerCleanUpEraseOldSavingSector(t_RtkObject*) {
  u8 r = hfd1_22PollOldSector();
  if (r == HFD_W_RUNNING) {
    start_timer(FMM_OLD_POLL_TIMER, FMM_POLL_NEXT_TICKS);
    return v_FmmStateBusy;
  }
  if (r != HFD_W_NORMAL) return after_write(r);
  return operation_done();
}

t_RtkState hfd1_19TimerCleanSectorWithSection(t_RtkObject*) {
  u8 r = hfd1_19PollSpare();
  if (r == HFD_W_RUNNING) {
    start_timer(FMM_SPARE_POLL_TIMER, FMM_POLL_NEXT_TICKS);
    return v_FmmStateBusy;
  }
  if (r != HFD_W_NORMAL) return after_write(r);
  return operation_done();
}

t_RtkState hfd1_9SwitchOff(t_RtkObject*) {
  u8 r = HFD_W_NORMAL;
  if (v_SaveTimerRunning || hfd1_42AnyDirty()) {
    RtkStopTimer(Rtk_TimerId(kFmm, FMM_SAVE_TIMER));
    v_SaveTimerRunning = false;
    s_FMM_Global.v_Reply = 0;
    r = hfd1_5SaveBlockNameRam();
  }
  if (r == HFD_W_NORMAL) {
    produce_owed();
    auto* c = new_msg<t_fmm_InitParamCnf>();  // header only is sent; the body is unused
    if (c) {
      c->s_MsgHeader.v_Length = sizeof(t_MsgHeader);
      Rtk05_2SendMsgToProcess(kFmm, kEnv, MOBI_FMM_SWITCH_OFF_CNF, &c->s_MsgHeader);
    }
    return s_FMM_SwitchOff;
  }
  // A compaction is under way: handle the request again once it has ended.
  auto* again = new_msg<t_fmm_InitParamCnf>();
  if (again) {
    again->s_MsgHeader.v_Length = sizeof(t_MsgHeader);
    Rtk05_2SendMsgToProcess(kFmm, kFmm, MOBI_FMM_SWITCH_OFF_REQ, &again->s_MsgHeader);
  }
  return after_write(r);
}

// ---- resets --------------------------------------------------------------------------------

u8 v_ResetWaitRetries;

// The defaults of a region are in flash: the handset restarts so that every
// module starts from them; the code tells the reset type in the error log.
void reset_restart(u32 vp_Code, bool vp_Masked) {
  if (vp_Masked) (void)mc_rtk_save_disable_int();
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_Code);
}

t_RtkState hfd2_73E2pSectionsResetInFlash(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_E2pSectionResetInd*>(msg_of(o));
  u8 type = m->s_MsgHeader.v_Length >= sizeof(t_fmm_E2pSectionResetInd) ? m->v_ResetType : 0xFF;
  RtkStopTimer(Rtk_TimerId(kFmm, FMM_SAVE_TIMER));
  v_SaveTimerRunning = false;
  switch (type) {
    case HFD_RESET_FULL:
    case HFD_RESET_MASS:
      hfd2_74WriteRegionDefaults(FullResetRegion, 14);
      reset_restart(0x410249A9, true);
      break;
    case HFD_RESET_SERVICE:
      hfd2_74WriteRegionDefaults(FullResetRegion, 14);
      reset_restart(0x410249B4, true);
      break;
    case HFD_RESET_CUSTOMER:
      hfd2_74WriteRegionDefaults(CustomResetRegion, 9);
      reset_restart(0x410249AE, true);
      break;
    case HFD_RESET_WAP: {
      constexpr u16 kSections[] = {0x1300, 0x1500, 0x1600, 0};
      hfd2_74WriteRegionDefaults(kSections, 4);
      reset_restart(0x410249AF, false);
      break;
    }
    case HFD_RESET_MVT:
      hfd2_74WriteRegionDefaults(MVTResetRegion, HFD_MVT_REGION_LENGTH);
      reset_restart(0x410249B0, false);
      break;
    case HFD_RESET_CONNECTION:
      hfd2_74WriteRegionDefaults(WapResetRegion, 5);
      reset_restart(0x410249B3, false);
      break;
    case HFD_RESET_MULTIMEDIA:
      reset_restart(0x410249B6, false);
      break;
    default:
      reset_restart(0x410249FF, false);
      break;
  }
  return nullptr;
}

// Waits for the conditions of a reset; a reset whose defaults never come gives
// up after its bound with a report instead of waiting for ever.
t_RtkState hfd2_731MCE2pSectionCustomResetInFlash(t_RtkObject*) {
  auto post = [](u8 type) {
    auto* m = new_msg<t_fmm_E2pSectionResetInd>();
    if (!m) return;
    m->v_ResetType = type;
    Rtk05_2SendMsgToProcess(kFmm, kFmm, MOBI_FMM_E2P_SECTION_RESET_IN_FLASH_IND, &m->s_MsgHeader);
  };
  u8 type = v_fmm_ResetType;
  bool ready = true;
  if (type == HFD_RESET_MULTIMEDIA) ready = IsDefaultMulmiSetting();
  if (type == HFD_RESET_WAP) ready = IsDefaultWapSettings();
  if (ready) {
    v_ResetWaitRetries = 0;
    post(type);
    return nullptr;
  }
  if (++v_ResetWaitRetries > FMM_RESET_WAIT_MAX_RETRIES) {
    v_ResetWaitRetries = 0;
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_RESET_WAIT_GAVE_UP + type);
    return nullptr;
  }
  start_timer(FMM_RESET_WAIT_TIMER, FMM_RESET_RETRY_TICKS);
  return nullptr;
}

t_RtkState hfd2_70ResetSectionsInFlash(t_RtkObject*) {
  constexpr u16 kSections[] = {0x0700, 0x0F00, 0x0C00, 0x1300, 0x1400, 0};
  hfd2_74WriteRegionDefaults(kSections, 6);
  reset_restart(0x410246A7, false);
  return nullptr;
}

// After-sales reset: hot keys, melodies and settings go back to their defaults
// in the working copies (the settings keep the user's currency, calendar
// format, emergency numbers, default language and welcome and goodbye texts);
// the call lists get their flash default at once. The restart follows once
// the writer has every dirty section in flash.
t_RtkState hfd2_71ResetFlashSettingsForSAV(t_RtkObject*) {
  auto from_default = [](u8 s, u16 off, u16 len) {
    const u8* d = v_hee_SectionInformation[s].p_DefaultSectionAddress;
    u8* w = a_ConvertRamFmmTable[s];
    if (d && w) std::memcpy(w + off, d + off, len);
    a_FlashUpdateTable[s] = 1;
  };
  from_default(9, 0, hee_SectionSize(9));
  from_default(10, 8, 33);
  from_default(10, 253, 1);
  from_default(10, 255, 1);
  hfd2_72WriteSectionDefault(12);
  struct Kept {
    u16 off, len;
  };
  constexpr Kept kKept[] = {{292, 4}, {916, 1}, {917, 1}, {1005, 3}, {1010, 1}, {1041, 23}, {1064, 23}};
  u8* w = a_ConvertRamFmmTable[15];
  if (w != nullptr) {
    u8 kept[4 + 1 + 1 + 3 + 1 + 23 + 23];
    std::size_t at = 0;
    for (const Kept& k : kKept) {
      std::memcpy(kept + at, w + k.off, k.len);
      at += k.len;
    }
    from_default(15, 0, hee_SectionSize(15));
    at = 0;
    for (const Kept& k : kKept) {
      std::memcpy(w + k.off, kept + at, k.len);
      at += k.len;
    }
  }
  v_RSavBool = 1;
  start_save_timer();
  return nullptr;
}

// The after-sales reset restarts once nothing is dirty any more.
void restart_if_saved() {
  if (v_RSavBool && !hfd1_42AnyDirty()) {
    v_RSavBool = 0;
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x410105A8);
  }
}

// ---- test-tool access to parameter sections ---------------------------------------------
//
// The test tool's requests come from outside (the serial link): an index, an
// address or a size out of its range is reported as a non-blocking error and
// answered as refused, never by a restart. Answers go to the requester; a
// requester that is a virtual sender (the PC links) cannot receive, so its
// answer goes to the serial medium switch, which carries test-tool traffic.

struct t_fmm_Header {
  t_MsgHeader s_MsgHeader;
};

t_ProcessIdentity tat_reply_to(t_ProcessIdentity vp_Tx) {
  if (Rtk_IdentityProcess(vp_Tx) >= RTK_NB_PROCESS) return Rtk_Identity(0, PROCESS_MIS);
  return vp_Tx;
}

void send_tat_section_cnf(t_OperationType vp_Op, u16 vp_Value) {
  auto* c = new_msg<t_fmm_TatSectionCnf>();
  if (!c) return;
  c->v_BlockNameSection = vp_Value;
  Rtk05_2SendMsgToProcess(kFmm, tat_reply_to(requester()), vp_Op, &c->s_MsgHeader);
}

void send_tat_answer() {
  if (v_TatAnswerOp == 0) return;
  send_tat_section_cnf(v_TatAnswerOp, v_TatAnswerBlock);
  v_TatAnswerOp = 0;
}

bool tat_start() { return (s_din_InitStatus & DIN_TAT_IN_PROGRESS) != 0; }

u32 clamp_index(u16 vp_Index) { return vp_Index > 0xFF ? 0xFFu : vp_Index; }

// The section behind a test-tool index: HEE_NB_SECTIONS when none (or the
// index is out of range).
u8 tat_section(u16 vp_Index) {
  if (vp_Index >= HFD_TAT_NB_INDEX || a_ConvEmbPCIndex[vp_Index] == 0xFFFF) return HEE_NB_SECTIONS;
  return static_cast<u8>(a_ConvEmbPCIndex[vp_Index] >> 8);
}

// Where a test-tool address range lies: in flash, in one section's RAM image or
// in one section's constant defaults (read only); nowhere else.
struct t_tat_Range {
  enum { NONE, FLASH, RAM, DEFAULTS } kind = NONE;
  u8* p_Ram = nullptr;
  const u8* p_Const = nullptr;
  u8 v_Section = 0;
  u32 v_Offset = 0;
};

t_tat_Range tat_resolve(u32 vp_Address, u32 vp_Size) {
  t_tat_Range r;
  if (vp_Size == 0 || vp_Size > HFD_TAT_MAX_TRANSFER) return r;
  u64 end = static_cast<u64>(vp_Address) + vp_Size;
  if (end <= HFD_TAT_FLASH_END) {
    r.kind = t_tat_Range::FLASH;
    return r;
  }
  for (u32 base : {HFD_TAT_RAM_BASE, HFD_TAT_DEFAULT_BASE}) {
    if (vp_Address < base) continue;
    u32 s = (vp_Address - base) >> 16;
    u32 off = (vp_Address - base) & 0xFFFF;
    if (s >= HEE_NB_SECTIONS || off + vp_Size > hee_SectionSize(static_cast<u8>(s))) continue;
    r.v_Section = static_cast<u8>(s);
    r.v_Offset = off;
    if (base == HFD_TAT_RAM_BASE && hee_InRamImage(r.v_Section) && a_hee_RamSection[s] != nullptr) {
      r.kind = t_tat_Range::RAM;
      r.p_Ram = a_hee_RamSection[s] + off;
      return r;
    }
    const u8* d = v_hee_SectionInformation[s].p_DefaultSectionAddress;
    if (base == HFD_TAT_DEFAULT_BASE && d != nullptr) {
      r.kind = t_tat_Range::DEFAULTS;
      r.p_Const = d + off;
      return r;
    }
  }
  return t_tat_Range{};
}

t_RtkState hfd5_0TatStatusSection(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_TatSectionReq*>(msg_of(o));
  remember_requester(&m->s_MsgHeader, 0);
  auto* c = new_msg<t_fmm_TatStatusSectionCnf>();
  if (!c) return nullptr;
  c->v_BlockNameSection = m->v_BlockNameSection;
  c->v_StatusSection = HEE_STATUS_CHECKSUM;
  c->v_InRamImage = 1;
  if (m->v_BlockNameSection >= HFD_TAT_NB_INDEX)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_STATUS_INDEX + clamp_index(m->v_BlockNameSection));
  u8 s = tat_section(m->v_BlockNameSection);
  if (s < HEE_NB_SECTIONS && a_SectionToSector[s] != HEE_NO_SECTOR) {
    c->v_SizeOfSection = hee_SectionSize(s);
    c->v_RamAddressOfsection = hee_InRamImage(s) ? hfd5_RamAddress(s) : 0;
    c->v_FlashAddressOfsection = a_AddressValidSection[s] == HFD_NONE ? 0 : a_AddressValidSection[s];
    c->v_AddressOfDefaultSection =
        v_hee_SectionInformation[s].p_DefaultSectionAddress ? HFD_TAT_DEFAULT_BASE + (u32{s} << 16) : 0;
    c->v_StatusSection = hfd2_1GetSectionStatus(s);
    if (a_AddressValidSection[s] != HFD_NONE) {
      c->v_Checksum = dfd0_ReadByte(a_AddressValidSection[s]);
      c->v_Version = dfd0_ReadByte(a_AddressValidSection[s] + 1);
    }
    c->v_InRamImage = (s == 1 || s == 7 || s == 20) ? 0 : 1;
  }
  Rtk05_2SendMsgToProcess(kFmm, tat_reply_to(requester()), MOBI_FMM_TAT_STATUS_SECTION_CNF, &c->s_MsgHeader);
  return nullptr;
}

// Peek: only in the test starts, only inside flash, a RAM image or defaults,
// at most HFD_TAT_MAX_TRANSFER bytes; a refusal answers size 0.
t_RtkState hfd5_1TatRead(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_TatReadReq*>(msg_of(o));
  remember_requester(&m->s_MsgHeader, 0);
  t_tat_Range r = tat_start() ? tat_resolve(m->v_AddressOfData, m->v_SizeOfData) : t_tat_Range{};
  u32 n = r.kind == t_tat_Range::NONE ? 0 : m->v_SizeOfData;
  // The answer takes only the pool block its bytes need.
  const std::size_t bytes = offsetof(t_fmm_TatReadCnf, a_Data) + n;
  auto* c = static_cast<t_fmm_TatReadCnf*>(RtkGetMemory(static_cast<u16>(bytes)));
  if (!c) return nullptr;
  std::memset(c, 0, bytes);
  if (r.kind == t_tat_Range::NONE) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_PEEK_REFUSED + 0x28);
  if (r.kind == t_tat_Range::FLASH)
    for (u32 i = 0; i < n; ++i) c->a_Data[i] = dfd0_ReadByte(m->v_AddressOfData + i);
  else if (r.kind == t_tat_Range::RAM)
    std::memcpy(c->a_Data, r.p_Ram, n);
  else if (r.kind == t_tat_Range::DEFAULTS)
    std::memcpy(c->a_Data, r.p_Const, n);
  c->v_SizeOfData = n;
  c->s_MsgHeader.v_Length = static_cast<u16>(offsetof(t_fmm_TatReadCnf, a_Data) + n);
  Rtk05_2SendMsgToProcess(kFmm, tat_reply_to(requester()), MOBI_FMM_TAT_READ_CNF, &c->s_MsgHeader);
  return nullptr;
}

// Poke: RAM target inside one section's RAM image (the working copy follows,
// so a later save pass keeps the change); flash target one byte inside the
// writable flash, programmed as its halfword with the neighbour byte kept.
t_RtkState hfd5_2TatSave(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_TatSaveReq*>(msg_of(o));
  remember_requester(&m->s_MsgHeader, 0);
  u32 carried = m->s_MsgHeader.v_Length > offsetof(t_fmm_TatSaveReq, a_Data)
                    ? m->s_MsgHeader.v_Length - offsetof(t_fmm_TatSaveReq, a_Data)
                    : 0;
  bool ok = false;
  if (tat_start() && m->v_SizeOfData <= carried) {
    if (m->v_Target == 0) {
      t_tat_Range r = tat_resolve(m->v_AddressOfData, m->v_SizeOfData);
      if (r.kind == t_tat_Range::RAM) {
        std::memcpy(r.p_Ram, m->a_Data, m->v_SizeOfData);
        ok = std::memcmp(r.p_Ram, m->a_Data, m->v_SizeOfData) == 0;
        if (!ok) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_SAVE_RAM);
        if (u8* w = a_ConvertRamFmmTable[r.v_Section]; ok && w != nullptr && w != a_hee_RamSection[r.v_Section])
          std::memcpy(w + r.v_Offset, m->a_Data, m->v_SizeOfData);
      }
    } else if (m->v_SizeOfData == 2 && m->v_AddressOfData >= DFD_WRITABLE_START &&
               m->v_AddressOfData < DFD_WRITABLE_END) {
      u32 even = m->v_AddressOfData & ~1u;
      u16 cur = dfd0_ReadHalf(even);
      u16 v = (m->v_AddressOfData & 1) ? static_cast<u16>((cur & 0xFF00) | m->a_Data[0])
                                       : static_cast<u16>((m->a_Data[0] << 8) | (cur & 0x00FF));
      ok = dfd0_0WriteWordFlash(even, v) == DFD_OK && dfd0_ReadHalf(even) == v;
      if (!ok) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_SAVE_FLASH);
    }
  }
  if (!ok && !tat_start()) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_PEEK_REFUSED + 0x20);
  auto* c = new_msg<t_fmm_Header>();
  if (c)
    Rtk05_2SendMsgToProcess(kFmm, tat_reply_to(requester()), ok ? MOBI_FMM_TAT_SAVE_CNF : MOBI_FMM_TAT_SAVE_ERR,
                            &c->s_MsgHeader);
  return nullptr;
}

// Checks of a section named by a test-tool index; HEE_NB_SECTIONS when refused.
u8 tat_checked_section(u16 vp_Index, u32 vp_Base) {
  if (vp_Index >= HFD_TAT_NB_INDEX) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Base + clamp_index(vp_Index));
    return HEE_NB_SECTIONS;
  }
  u8 s = tat_section(vp_Index);
  if (s >= HEE_NB_SECTIONS || a_SectionToSector[s] == HEE_NO_SECTOR) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Base + (s >= HEE_NB_SECTIONS ? clamp_index(vp_Index) : s));
    return HEE_NB_SECTIONS;
  }
  return s;
}

t_RtkState hfd5_5TatUpdateSection(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_TatSectionReq*>(msg_of(o));
  remember_requester(&m->s_MsgHeader, 0);
  u8 s = tat_checked_section(m->v_BlockNameSection, HFD_ERR_TAT_UPDATE);
  if (s >= HEE_NB_SECTIONS) return v_FmmStateNormal;
  u16 bn = a_ConvEmbPCIndex[m->v_BlockNameSection];
  u8* ram = a_hee_RamSection[s];
  u16 size = hee_SectionSize(s);
  if (!hee_InRamImage(s) || ram == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_UPDATE_NOT_IN_IMAGE);
    return v_FmmStateNormal;
  }
  if (reinterpret_cast<const t_hee_SectionHeader*>(ram)->v_hee_SectionSize.get() != size) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_UPDATE_SIZE);
    return v_FmmStateNormal;
  }
  u8* work = a_ConvertRamFmmTable[s];
  if (m->v_Target == 0) {
    // Flash to RAM: the valid copy over the RAM image (and the working copy).
    if (a_AddressValidSection[s] == HFD_NONE) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HFD_ERR_TAT_UPDATE + s);
      return v_FmmStateNormal;
    }
    dfd0_0Read(a_AddressValidSection[s], ram, size / 2u);
    if (work != nullptr && work != ram) std::memcpy(work, ram, size);
    a_FlashUpdateTable[s] = 0;
    send_tat_section_cnf(MOBI_FMM_TAT_UPDATE_SECTION_CNF, bn);
    return v_FmmStateNormal;
  }
  // RAM to flash; the working copy takes the RAM image so that no older save overwrites it.
  u8 r = hfd1_8UpdateSectionWrite(s);
  if (work != nullptr && work != ram) std::memcpy(work, ram, size);
  a_FlashUpdateTable[s] = 0;
  if (r == HFD_W_NORMAL) {
    send_tat_section_cnf(MOBI_FMM_TAT_UPDATE_SECTION_CNF, bn);
    return after_write(r);
  }
  v_TatAnswerOp = MOBI_FMM_TAT_UPDATE_SECTION_CNF;
  v_TatAnswerBlock = bn;
  return after_write(r);
}

// Reset: the section's defaults are written to flash at once (the RAM image
// and working copy take them too), so the next start finds the defaults as a
// valid copy. A blank copy linked behind the valid one would not be followed
// by the start-up reader, which would keep the old values.
t_RtkState hfd5_7TatResetSection(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_TatSectionReq*>(msg_of(o));
  remember_requester(&m->s_MsgHeader, 0);
  u8 s = tat_checked_section(m->v_BlockNameSection, HFD_ERR_TAT_RESET);
  if (s >= HEE_NB_SECTIONS) return nullptr;
  hfd2_7SetDefaultValues(s);
  u8* work = a_ConvertRamFmmTable[s];
  u16 size = hee_SectionSize(s);
  if (work != nullptr) {
    if (hee_InRamImage(s) && a_hee_RamSection[s] != nullptr) {
      if (work != a_hee_RamSection[s]) std::memcpy(work, a_hee_RamSection[s], size);
    } else if (a_AddressValidSection[s] != HFD_NONE) {
      dfd0_0Read(a_AddressValidSection[s], work, size / 2u);
    }
  }
  a_FlashUpdateTable[s] = 0;
  send_tat_section_cnf(MOBI_FMM_TAT_RESET_SECTION_CNF, m->v_BlockNameSection);
  return nullptr;
}

// Block reads and saves by name through the test-tool messages are not
// offered (the block messages of the store serve them); refused.
t_RtkState hfd5_RefusedBlockName(t_RtkObject* o) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, msg_of(o)->v_OperationType == MOBI_FMM_TAT_READ_BLOCKNAME_REQ
                                                   ? HFD_ERR_TAT_READ_BLOCKNAME
                                                   : HFD_ERR_TAT_SAVE_BLOCKNAME);
  return nullptr;
}

// ---- the file system's flash requests ------------------------------------------------

t_RtkState htf0_Serve(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_TFFSData*>(msg_of(o));
  s32 r = -1;
  switch (m->s_MsgHeader.v_OperationType) {
    case MOBI_TFFS_READ_PAGE_REQ:
      r = dtf0_2read_page(m->buffer, m->addr, m->vol);
      break;
    case MOBI_TFFS_WRITE_BYTE_REQ:
      r = dtf0_0write_byte(m->addr, m->u8, m->vol);
      break;
    case MOBI_TFFS_WRITE_PAGE_REQ:
      r = dtf0_1write_page(m->buffer, m->addr, m->vol);
      break;
    case MOBI_TFFS_PAGE_ERASE_CHK_REQ:
      r = dtf0_4page_erased(m->addr, m->vol);
      break;
    default:
      break;
  }
  if (m->result) *m->result = r;
  RtkSemProduce(FMM_SEM_TFFS);
  return nullptr;
}

t_RtkState htf0_4EraseBlockReq(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_TFFSData*>(msg_of(o));
  Rtk05_13GetCurrentInstanceState(PROCESS_FMM, 0, &v_EraseReturnState);
  v_EraseAddress = m->addr;
  p_EraseResult = m->result;
  v_ErasePolls = 0;
  dtf0_3erase_block(m->addr, m->vol);
  start_timer(FMM_FFS_ERASE_TIMER, FMM_FFS_POLL_FIRST_TICKS);
  return s_EraseTimer;
}

t_RtkState htf0_6EraseTimerHandler(t_RtkObject*) {
  u8 r = dfd0_3CheckEraseSector(v_EraseAddress);
  if (r == DFD_ERASE_RUNNING && ++v_ErasePolls <= FMM_FFS_MAX_POLLS) {
    start_timer(FMM_FFS_ERASE_TIMER, FMM_FFS_POLL_NEXT_TICKS);
    return s_EraseTimer;
  }
  if (p_EraseResult) *p_EraseResult = r == DFD_ERASE_DONE ? 0 : -1;
  RtkSemProduce(FMM_SEM_TFFS);
  return v_EraseReturnState;
}

// ---- unexpected objects ------------------------------------------------------------------

t_RtkState hfd1_0Error(t_RtkObject* o) {
  u32 state_code = 0x41016D00;
  t_ProcessIdentityFields id{};
  Rtk05_12GetCurrentProcessIdentity(&id);
  if (id.v_ProcessName == PROCESS_FMM) {
    t_RtkState st = nullptr;
    Rtk05_13GetCurrentInstanceState(PROCESS_FMM, 0, &st);
    if (st == s_FMM_Init)
      state_code = 0x41016D01;
    else if (st == s_FMM_Idle)
      state_code = 0x41016D02;
    else if (st == s_FMM_Busy)
      state_code = 0x41016D04;
    else if (st == s_FMM_Tat)
      state_code = 0x41016D05;
    else if (st == s_FMM_TatBusy)
      state_code = 0x41016D06;
    else if (st == s_FMM_SwitchOff)
      state_code = 0x41016D09;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, state_code);
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x416E0000u + o->u_ReceivedObj.p_Message->v_OperationType);
  else if (o->v_TypeOfObj == RTK_OBJ_TIMER)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x416F0000u + (o->u_ReceivedObj.v_TimerID & 0xFFFF));
  else
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x41017000);
  return nullptr;
}

}  // namespace

s32 htf0_Request(t_OperationType vp_Op, u8* pp_Buffer, u32 vp_Address, u8 vp_Byte) {
  if (TAT_Mode == 1) {
    switch (vp_Op) {
      case MOBI_TFFS_READ_PAGE_REQ:
        dtf0_2read_page(pp_Buffer, vp_Address, nullptr);
        break;
      case MOBI_TFFS_WRITE_BYTE_REQ:
        dtf0_0write_byte(vp_Address, vp_Byte, nullptr);
        break;
      case MOBI_TFFS_WRITE_PAGE_REQ:
        dtf0_1write_page(pp_Buffer, vp_Address, nullptr);
        break;
      case MOBI_TFFS_ERASE_BLOCK_REQ:
        dfd0_4StartAndCheckEraseBlock(vp_Address);
        break;
      case MOBI_TFFS_PAGE_ERASE_CHK_REQ:
        return dtf0_4page_erased(vp_Address, nullptr);
      default:
        break;
    }
    return 0;
  }
  s32 result = -1;
  auto* m = new_msg<t_TFFSData>();
  if (!m) return -1;
  m->buffer = pp_Buffer;
  m->addr = vp_Address;
  m->result = &result;
  m->u8 = vp_Byte;
  Rtk05_2SendMsgToProcess(kFmm, kFmm, vp_Op, &m->s_MsgHeader);
  RtkSemConsume(FMM_SEM_TFFS);
  return result;
}

// ---- state tables --------------------------------------------------------------------------
#define FMM_NEXT RTK_NEXT_FROM_HANDLER

extern const t_OperationDescriptor s_FMM_Init[] = {
    RTK_ROW(MOBI_FMM_INIT_START_MODE_IND, hfd1_1InitStartMode, FMM_NEXT),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};

#define FMM_TFFS_ROWS                                                                                            \
  RTK_ROW(MOBI_TFFS_READ_PAGE_REQ, htf0_Serve, nullptr), RTK_ROW(MOBI_TFFS_WRITE_BYTE_REQ, htf0_Serve, nullptr), \
      RTK_ROW(MOBI_TFFS_WRITE_PAGE_REQ, htf0_Serve, nullptr),                                                    \
      RTK_ROW(MOBI_TFFS_ERASE_BLOCK_REQ, htf0_4EraseBlockReq, FMM_NEXT),                                         \
      RTK_ROW(MOBI_TFFS_PAGE_ERASE_CHK_REQ, htf0_Serve, nullptr)

// Test-tool section access, served in the normal and the test-tool states
// (peek and poke themselves refuse outside the test starts).
#define FMM_TAT_ROWS                                                                                                  \
  RTK_ROW(MOBI_FMM_TAT_STATUS_SECTION_REQ, hfd5_0TatStatusSection, nullptr),                                          \
      RTK_ROW(MOBI_FMM_TAT_READ_REQ, hfd5_1TatRead, nullptr), RTK_ROW(MOBI_FMM_TAT_SAVE_REQ, hfd5_2TatSave, nullptr), \
      RTK_ROW(MOBI_FMM_TAT_UPDATE_SECTION_REQ, hfd5_5TatUpdateSection, FMM_NEXT),                                     \
      RTK_ROW(MOBI_FMM_TAT_RESET_SECTION_REQ, hfd5_7TatResetSection, nullptr),                                        \
      RTK_ROW(MOBI_FMM_TAT_READ_BLOCKNAME_REQ, hfd5_RefusedBlockName, nullptr),                                       \
      RTK_ROW(MOBI_FMM_TAT_SAVE_BLOCKNAME_REQ, hfd5_RefusedBlockName, nullptr)

#define FMM_RESET_ROWS                                                                       \
  RTK_ROW(MOBI_FMM_E2P_SECTION_RESET_IN_FLASH_IND, hfd2_73E2pSectionsResetInFlash, nullptr), \
      RTK_ROW(FMM_RESET_WAIT_TIMER, hfd2_731MCE2pSectionCustomResetInFlash, nullptr)

// The factory section service (normal and test-tool states): the handlers of the
// registered factory services.
namespace {
t_RtkState factory_modify(t_RtkObject* o) { return hfd12_FactoryServices()->pfnModifySection(o); }
t_RtkState factory_read(t_RtkObject* o) { return hfd12_FactoryServices()->pfnReadSection(o); }
t_RtkState factory_reset(t_RtkObject* o) { return hfd12_FactoryServices()->pfnResetSection(o); }
}  // namespace

#define FMM_FACTORY_ROWS                                                          \
  RTK_ROW(MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ, factory_modify, nullptr), \
      RTK_ROW(MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_REQ, factory_read, nullptr), \
      RTK_ROW(MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_REQ, factory_reset, nullptr)

extern const t_OperationDescriptor s_FMM_Idle[] = {
    RTK_ROW(MOBI_FMM_INIT_PARAM_REQ, hfd1_2InitParam, nullptr),
    RTK_ROW(MOBI_FMM_READ_BLOCKNAME_REQ, hfd1_30ReadBlockNameInRamFmm, nullptr),
    RTK_ROW(MOBI_FMM_SAVE_BLOCKNAME_REQ, hfd1_4SaveBlockName, nullptr),
    RTK_ROW(MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ, hfd1_50SaveBlockNameRamFmm, nullptr),
    RTK_ROW(FMM_SAVE_TIMER, hfd1_5SaveTimer, FMM_NEXT),
    RTK_ROW(MOBI_FMM_FREE_SPACE_REQ, hfd1_7FreeSpace, nullptr),
    RTK_ROW(MOBI_FMM_CLEAN_SECTOR_REQ, hfd1_6CleanUpSector, FMM_NEXT),
    RTK_ROW(MOBI_FMM_UPDATE_SECTION_REQ, hfd1_8UpdateSection, FMM_NEXT),
    RTK_ROW(MOBI_FMM_SWITCH_OFF_REQ, hfd1_9SwitchOff, FMM_NEXT),
    FMM_TFFS_ROWS,
    FMM_TAT_ROWS,
    FMM_RESET_ROWS,
    FMM_FACTORY_ROWS,
    RTK_ROW(MOBI_FMM_RESET_SECTION_IN_FLASH_IND, hfd2_70ResetSectionsInFlash, nullptr),
    RTK_ROW(MOBI_FMM_RESET_SAV_SECTION_IN_FLASH_IND, hfd2_71ResetFlashSettingsForSAV, nullptr),
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};

extern const t_OperationDescriptor s_FMM_Busy[] = {
    RTK_ROW(MOBI_FMM_SAVE_BLOCKNAME_REQ, hfd1_4SaveBlockName, nullptr),
    RTK_ROW(MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ, hfd1_50SaveBlockNameRamFmm, nullptr),
    RTK_ROW(MOBI_FMM_READ_BLOCKNAME_REQ, hfd1_30ReadBlockNameInRamFmm, nullptr),
    RTK_ROW(FMM_SPARE_POLL_TIMER, hfd1_19TimerCleanSectorWithSection, FMM_NEXT),
    RTK_ROW(FMM_OLD_POLL_TIMER, hfd1_22TimerCleanUpEraseOldSavingSector, FMM_NEXT),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};

extern const t_OperationDescriptor s_FMM_Tat[] = {
    FMM_TFFS_ROWS,
    RTK_ROW(MOBI_FMM_INIT_PARAM_REQ, hfd1_2InitParam, nullptr),
    RTK_ROW(MOBI_FMM_FREE_SPACE_REQ, hfd1_7FreeSpace, nullptr),
    RTK_ROW(MOBI_FMM_READ_BLOCKNAME_REQ, hfd1_3ReadBlockName, nullptr),
    RTK_ROW(MOBI_FMM_SAVE_BLOCKNAME_REQ, hfd1_4SaveBlockName, nullptr),
    RTK_ROW(MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ, hfd1_50SaveBlockNameRamFmm, nullptr),
    RTK_ROW(FMM_SAVE_TIMER, hfd1_5SaveTimer, FMM_NEXT),
    RTK_ROW(MOBI_FMM_SWITCH_OFF_REQ, hfd1_9SwitchOff, FMM_NEXT),
    FMM_TAT_ROWS,
    FMM_RESET_ROWS,
    FMM_FACTORY_ROWS,
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};

extern const t_OperationDescriptor s_FMM_TatBusy[] = {
    RTK_ROW(MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ, hfd1_50SaveBlockNameRamFmm, nullptr),
    RTK_ROW(FMM_SPARE_POLL_TIMER, hfd1_19TimerCleanSectorWithSection, FMM_NEXT),
    RTK_ROW(FMM_OLD_POLL_TIMER, hfd1_22TimerCleanUpEraseOldSavingSector, FMM_NEXT),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};

extern const t_OperationDescriptor s_FMM_SwitchOff[] = {
    RTK_ROW(MOBI_FMM_INIT_START_MODE_IND, nullptr, s_FMM_Idle),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};

extern const t_OperationDescriptor s_EraseTimer[] = {
    RTK_ROW(FMM_FFS_ERASE_TIMER, htf0_6EraseTimerHandler, FMM_NEXT),
    RTK_SAVE_ROW(nullptr),
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};

extern const t_OperationDescriptor s_dfrg_Idle[] = {
    RTK_DEFAULT_ROW(hfd1_0Error, nullptr),
};
