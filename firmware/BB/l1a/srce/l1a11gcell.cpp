// The cell sequencers of the packet modes: each cell known to L1A builds its
// next layer-1 order (FCCH search, SCH, BCCH block, AGC or power
// measurement), posts it when the control step grants it a neighbour queue,
// and reads L1S's result, which goes to RR as the GSM neighbour indications.
// The sequencers: normal neighbour, extended measurement, high-priority BCCH,
// serving BCCH during transfer and the power campaign; the per-mode steps
// come from tables indexed by the packet mode and the multiframe.
#include <cstring>

#include "basictypes.h"
#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_int.h"
#include "l1a_mp.h"
#include "l1a_pack.h"
#include "l1a_task.h"
#include "rtkgener.h"

#include "din3def.h"

namespace {
// CellAction decides what follows a successful synchronisation: 0 goes on to the first BCCH read,
// 3 to the high-priority read, and 2 stops there. It also separates cells that share an ARFCN,
// since l1a9_8FindCellNear passes over action 2 and l1a9_9FindCellSchEm accepts nothing else.
constexpr u8 CELL_ACTION_NORMAL = 0, CELL_ACTION_EM = 2, CELL_ACTION_BCCH = 3;
// The two masks share no bit, so a system information bit belongs to at most one class. A SysInfo
// with bits in both, such as 0x50 (0x40 in the first mask, 0x10 in the second), asks one order for
// two blocks.
constexpr u16 SI_CLASS_EXT = 0x4C0, SI_CLASS_NORM = 0x33F;
// Start values of the map of blocks still to read: 240 is 0xF0, bits 4 to 7, and 18 is 0x12, bits
// 1 and 4. The BCCH result handlers toggle bits out of this map as blocks arrive.
constexpr u16 SI_FIRST_READ = 240, SI_HIGH_PRIO = 18;
constexpr u16 REP_FCH_51 = 0x800C, REP_FCH_52 = 1;
constexpr u8 MODE_FIRST = 5, MODE_TRANSFER = 7;

// Defence codes 0x1B0B.... of the sequencers.
constexpr u32 ERR_NCELL_SYNC = 0x1B0B0000, ERR_NCELL_BCCH = 0x1B0B0001, ERR_NCELL_BSIC = 0x1B0B0002,
              ERR_NCELL_ACTIVITY = 0x1B0B0003, ERR_EM_CODE = 0x1B0B0100, ERR_EM_ACTIVITY = 0x1B0B0101,
              ERR_HIGH_CODE = 0x1B0B0200, ERR_HIGH_ACTIVITY = 0x1B0B0201, ERR_SERV_CODE = 0x1B0B0300,
              ERR_SERV_ACTIVITY = 0x1B0B0301, ERR_SYNC51_MSG = 0x1B0B0400, ERR_SYNC51_STATE = 0x1B0B0401,
              ERR_SYNC52_MSG = 0x1B0B0500, ERR_SYNC52_STATE = 0x1B0B0501, ERR_BCCH_MSG = 0x1B0B0600,
              ERR_BCCH_STATE = 0x1B0B0601, ERR_BSIC_MSG = 0x1B0B0700, ERR_BSIC_STATE = 0x1B0B0701,
              ERR_HIGH_MSG = 0x1B0B0800, ERR_HIGH_STATE = 0x1B0B0801, ERR_AGC_CODE = 0x1B0B0A00,
              ERR_AGC_MSG = 0x1B0B0A01, ERR_FCH51_CODE = 0x1B0B0B00, ERR_FCH51_MSG = 0x1B0B0B01,
              ERR_FCH52_CODE = 0x1B0B0C00, ERR_FCH52_MSG = 0x1B0B0C01, ERR_SCH_CODE = 0x1B0B0D00,
              ERR_BCCH51_CODE = 0x1B0B0E00, ERR_BCCH52_CODE = 0x1B0B0F00, ERR_BCCH52_MSG = 0x1B0B0F01,
              ERR_BSICCNF_CODE = 0x1B0B1000, ERR_BSICCNF_MSG = 0x1B0B1001;
constexpr u32 ERR_PWR_CODE = 0x1B0C0000, ERR_PWR_ACTIVITY = 0x1B0C0001, ERR_PWR_MSG = 0x1B0C0100,
              ERR_PWR_STATE = 0x1B0C0102, ERR_PWR51_CODE = 0x1B0C0200, ERR_PWR51_MSG = 0x1B0C0201,
              ERR_PWR52_CODE = 0x1B0C0300, ERR_PWR52_MSG = 0x1B0C0301;

void Defense(u32 vp_Code) { l1a_Defense(DIN_BLOCKING_ERROR, vp_Code); }

// The cell's order list for the sequencer of vp_Activity, its result cleared; null (after the
// defence vp_Err) when the cell runs another activity.
t_l1a_Order* SeqOrder(t_l1a_CtxCell* pp_Cell, u8 vp_Activity, u32 vp_Err) {
  // The result is cleared before the activity check, so a step that ends in PENDING, or a call
  // refused by the defence, leaves 0 and not the outcome of the previous call.
  t_l1a_Order& o = pp_Cell->Near->OrderList;
  o.result = 0;
  if (o.activity != vp_Activity) {
    Defense(vp_Err);
    return nullptr;
  }
  return &o;
}

// Column of the dispatch tables: 0 for the 51-multiframe, 1 for the 52-multiframe. Without a
// packet context the 51 column is taken, so the tables can be indexed at any time.
u8 Mf() {
  const t_l1a_CtxMainPacket* k = l1a_Packet();
  return k != nullptr && k->MultiframeConfig != 0 ? 1 : 0;
}
// Row of the dispatch tables: packet mode 5, 6, 7; none outside them.
bool Row(u8* pp_Row) {
  // *pp_Row is written only on success; a caller must test the return value before it indexes a
  // table.
  if (v_l1a_Mode < MODE_FIRST || v_l1a_Mode > MODE_TRANSFER) return false;
  *pp_Row = static_cast<u8>(v_l1a_Mode - MODE_FIRST);
  return true;
}

typedef u8 (*t_Act)(Msg_t*, t_l1a_CtxCell*);
typedef void (*t_Create)(t_l1a_CtxCell*);
typedef u8 (*t_Handle)(Msg_t*, t_l1a_CtxCell*);

// Rows are packet modes 5, 6 and 7. Mode 6 on the 51-multiframe has no synchronisation step, while
// mode 7 uses the 52 sequence in both columns.
const t_Act a_l1a_SeqSynchro[3][2] = {
    {l1a11_4ActSync51, l1a11_5ActSync52}, {l1a11_30NoActivity, l1a11_5ActSync52}, {l1a11_5ActSync52, l1a11_5ActSync52}};
const t_Act a_l1a_SeqBsic[3][2] = {
    {l1a11_7ActBsic, l1a11_7ActBsic}, {l1a11_30NoActivity, l1a11_7ActBsic}, {l1a11_7ActBsic, l1a11_7ActBsic}};
// Keep this table in step with the three BCCH tables below: wherever l1a11_6ActBcch stands here,
// they hold a function, and wherever l1a11_30NoActivity stands, they hold null. Mode 7 on the
// 51-multiframe reads with the 52 orders, which can bring two blocks.
const t_Act a_l1a_SeqBcch[3][2] = {
    {l1a11_6ActBcch, l1a11_6ActBcch}, {l1a11_30NoActivity, l1a11_30NoActivity}, {l1a11_6ActBcch, l1a11_30NoActivity}};
const t_Create a_l1a_CreateBcchOrder[3][2] = {
    {l1a11_26CreateBcchOrder51, l1a11_28CreateBcchOrder52}, {nullptr, nullptr}, {l1a11_28CreateBcchOrder52, nullptr}};
const t_Create a_l1a_SendBcchOrder[3][2] = {
    {l1a11_27SendBcchOrder51, l1a11_29SendBcchOrder52}, {nullptr, nullptr}, {l1a11_29SendBcchOrder52, nullptr}};
const t_Handle a_l1a_HandleBcchCnf[3][2] = {
    {l1a11_14BcchCnf51, l1a11_15BcchCnf52}, {nullptr, nullptr}, {l1a11_15BcchCnf52, nullptr}};
// The power tables are indexed by the multiframe alone, so unlike the BCCH steps they have no mode
// in which nothing happens.
void (*const a_l1a_CreatePowerOrder[2])(t_l1a_CtxCell*, u8) = {l1a12_4CreatePowerOrder51, l1a12_5CreatePowerOrder52};
const t_Create a_l1a_SendPowerOrder[2] = {l1a12_6SendPowerOrder51, l1a12_7SendPowerOrder52};
const t_Handle a_l1a_HandlePowerCnf[2] = {l1a12_2PowerCnf51, l1a12_3PowerCnf52};

// Outside modes 5 to 7 the step is replaced by l1a11_30NoActivity and the sequencer sees
// L1A_SEQ_NOTHING. Mode and multiframe are looked up on each call, so a change between two calls
// picks another step function for the same Sync.State.
u8 Dispatch(const t_Act (&pp_Table)[3][2], Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  u8 row = 0;
  if (!Row(&row)) return l1a11_30NoActivity(pp_Msg, pp_Cell);
  return pp_Table[row][Mf()](pp_Msg, pp_Cell);
}
u8 SeqSynchro(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) { return Dispatch(a_l1a_SeqSynchro, pp_Msg, pp_Cell); }
u8 SeqBsic(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) { return Dispatch(a_l1a_SeqBsic, pp_Msg, pp_Cell); }
u8 SeqBcch(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) { return Dispatch(a_l1a_SeqBcch, pp_Msg, pp_Cell); }

// The BCCH steps of the mode (a mode without them reads nothing).
void CreateBcch(t_l1a_CtxCell* pp_Cell) {
  u8 row = 0;
  if (Row(&row) && a_l1a_CreateBcchOrder[row][Mf()] != nullptr) a_l1a_CreateBcchOrder[row][Mf()](pp_Cell);
}
void SendBcch(t_l1a_CtxCell* pp_Cell) {
  u8 row = 0;
  if (Row(&row) && a_l1a_SendBcchOrder[row][Mf()] != nullptr) a_l1a_SendBcchOrder[row][Mf()](pp_Cell);
}
u8 HandleBcch(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  u8 row = 0;
  // DONE makes l1a11_6ActBcch return to state 0 and the sequencer end the activity, so a result
  // that arrives after a change to a mode without BCCH steps does not leave the cell waiting.
  if (!Row(&row) || a_l1a_HandleBcchCnf[row][Mf()] == nullptr) return L1A_SEQ_DONE;
  return a_l1a_HandleBcchCnf[row][Mf()](pp_Msg, pp_Cell);
}

bool BothClasses(u16 vp_Si) { return (vp_Si & SI_CLASS_EXT) != 0 && (vp_Si & SI_CLASS_NORM) != 0; }

// Plans an order: priority, execution time by the packet scheduler, last frame.
void Plan(t_l1a_CtxCell* pp_Cell, u8 vp_Prio, u8 vp_Kind, u16 vp_Duration, const t_exec_time* pp_From = nullptr) {
  t_l1a_Order& o = pp_Cell->Near->OrderList;
  // The start time is copied first because o.exec_time is also the output of the scheduler call.
  // With no pp_From the search goes on from the cell's previous order; the SCH step passes the
  // time of the FCCH confirmation instead.
  const t_exec_time v_Prev = pp_From != nullptr ? *pp_From : o.exec_time;
  o.Prio = vp_Prio;
  l1a13_0Schedule(&o.exec_time, vp_Kind, pp_Cell, &v_Prev);
  o.stop_time = l1a2_26T1PlusT2Mod42432(o.exec_time.tdma_frame, vp_Duration);
}

template <class T>
T* Post(t_OperationType vp_Code, t_l1a_CtxCell* pp_Cell) {
  // Fills the part common to the single-cell requests; the caller adds its own fields and passes
  // the request to Send. When the FIFO gives no entry the senders return without touching MsgId or
  // Sync.State, so the planned order still stands and a later grant can try again.
  auto* r = static_cast<T*>(l1a2_17FifoAlloc(vp_Code));
  if (r == nullptr) return nullptr;
  r->exec_time = pp_Cell->Near->OrderList.exec_time;
  r->agc_arfcn.arfcn = pp_Cell->BcchFreq;
  r->agc_arfcn.agc = L1_AGC_NONE;
  return r;
}
template <class T>
void Send(T* pp_Req, t_l1a_CtxCell* pp_Cell, u8 vp_Extra) {
  // The order notes the request's id and its count of extra confirmations before the request is
  // handed over, so pp_Req is not read after l1a2_16FifoSend. The count is 1 only for a BCCH order
  // that asks for both classes.
  pp_Cell->Near->OrderList.MsgId = pp_Req->s_MsgHeader.v_message_id;
  pp_Cell->Near->OrderList.NbCnfMsg = vp_Extra;
  l1a2_16FifoSend(pp_Req);
}

// Keeps a measured level within -220 to 100 before it is stored as the cell's AGC: -300 becomes
// -220, 130 becomes 100, and -85 stays. Callers test for L1_AGC_NONE beforehand, as clipping could
// turn that marker into an ordinary level.
s16 ClipAgc(s16 x) { return x < -220 ? -220 : (x > 100 ? 100 : x); }

// The SCH result: frame offsets, BSIC, sleep counter.
void TakeSch(const Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  const auto* r = reinterpret_cast<const t_SCH_cnf*>(pp_Msg);
  l1a6_4CalcOffset(r, &pp_Cell->Near->Time);
  // Restarts the counter that l1a11_24CreateBsicOrder tests. 60 lies 84 above the -24 at which a
  // BSIC check gets the higher priority number.
  pp_Cell->Near->Time.CmptSleepTime1 = 60;
}

// The two error messages have different layouts, so the operation type must choose the structure.
// Whatever is not MP_error_ind is read as the packet form.
u16 ErrorCode(const Msg_t* pp_Msg) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  if (v_Op == MP_error_ind) return reinterpret_cast<const t_error_ind*>(pp_Msg)->error;
  return reinterpret_cast<const t_pack_error_ind*>(pp_Msg)->gprs_error_code;
}

// First BCCH read of a cell: the sequencer's BCCH step from its start.
void StartFirstBcch(t_l1a_CtxCell* pp_Cell, s16 vp_SleepWhenNothing) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  // Map and activity must be set before the step runs: l1a11_28CreateBcchOrder52 takes priority
  // and kind from the activity. State 0 with a null message means plan, so SeqBcch only plans the
  // order here and the request goes out at a later grant.
  n->SIToDecode.CurSysInfoMap = SI_FIRST_READ;
  n->OrderList.activity = L1A_PACK_ACT_BCCH;
  n->Sync.State = 0;
  // Modes without a BCCH step give NOTHING. The activity is then dropped, and the caller's sleep
  // value is stored: 0 after a synchronisation, 30 after a BSIC check.
  if (SeqBcch(nullptr, pp_Cell) == L1A_SEQ_NOTHING) {
    n->OrderList.activity = L1A_PACK_ACT_NONE;
    n->Time.CmptSleepTime2 = vp_SleepWhenNothing;
  }
}

void StartHighPrioBcch(t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  // SysInfoMap holds what is wanted, CurSysInfoMap what is still missing, so both start equal. The
  // step's return value can be ignored because state 0 with a null message plans the order and
  // returns PENDING.
  n->SIToDecode.SysInfoMap = SI_HIGH_PRIO;
  n->SIToDecode.CurSysInfoMap = SI_HIGH_PRIO;
  n->OrderList.activity = L1A_PACK_ACT_HIGH_BCCH;
  n->Sync.State = 0;
  l1a11_8ActHighPrioBcch(nullptr, pp_Cell);
}
}  // namespace

// ---- Sequencers --------------------------------------------------------------------------------------
void l1a11_0NCellSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  // A cell without its Near context has no order to run and is left alone.
  if (n == nullptr) return;
  t_l1a_Order& o = n->OrderList;
  o.result = 0;
  switch (o.activity) {
    case L1A_PACK_ACT_SYNC:
      switch (SeqSynchro(pp_Msg, pp_Cell)) {
        case L1A_SEQ_PENDING:
        case L1A_SEQ_MORE:
        case L1A_SEQ_REJECTED:
        case L1A_SEQ_NOTHING:
          break;
        case L1A_SEQ_DONE:
          // The result is set before the follow-up starts, and neither start function clears it.
          // The caller therefore sees 3 for the synchronisation while o.activity already names the
          // BCCH read that comes next.
          o.result = 3;
          if (pp_Cell->CellAction == CELL_ACTION_NORMAL)
            StartFirstBcch(pp_Cell, 0);
          else if (pp_Cell->CellAction == CELL_ACTION_BCCH)
            StartHighPrioBcch(pp_Cell);
          else
            o.activity = L1A_PACK_ACT_NONE;
          break;
        // A failed synchronisation has already been reported to RR by the result handler where it
        // was a plain miss; here the cell just goes idle with result 2.
        case L1A_SEQ_FAILED:
          o.result = 2;
          o.activity = L1A_PACK_ACT_NONE;
          break;
        default:
          Defense(ERR_NCELL_SYNC);
          break;
      }
      return;
    case L1A_PACK_ACT_BCCH:
      switch (SeqBcch(pp_Msg, pp_Cell)) {
        case L1A_SEQ_PENDING:
        case L1A_SEQ_REJECTED:
          break;
        case L1A_SEQ_DONE:
          o.activity = L1A_PACK_ACT_NONE;
          break;
        case L1A_SEQ_MORE:
          // The activity stays: the same order still owes its second block, which arrives as
          // another message without a new plan.
          o.result = 1;
          break;
        case L1A_SEQ_FAILED:
          // A BCCH block that could not be read may mean that another cell now answers on the
          // frequency. The BSIC is checked first, planned at once from state 0, and the _BCCH
          // variant of the activity records that the reading must be taken up again afterwards.
          o.activity = L1A_PACK_ACT_BSIC_BCCH;
          n->Sync.State = 0;
          SeqBsic(nullptr, pp_Cell);
          break;
        case L1A_SEQ_NOTHING:
          o.activity = L1A_PACK_ACT_NONE;
          n->Time.CmptSleepTime2 = 0;
          break;
        default:
          Defense(ERR_NCELL_BCCH);
          break;
      }
      return;
    case L1A_PACK_ACT_BSIC:
    case L1A_PACK_ACT_BSIC_BCCH: {
      const u8 v_Activity = o.activity;
      const u8 r = SeqBsic(pp_Msg, pp_Cell);
      switch (r) {
        case L1A_SEQ_PENDING:
        // Nothing to do for these three: l1a11_7ActBsic has already planned the next attempt, so a
        // failed check goes on and does not end the activity.
        case L1A_SEQ_FAILED:
        case L1A_SEQ_REJECTED:
          return;
        case L1A_SEQ_NOTHING:
          o.activity = L1A_PACK_ACT_NONE;
          return;
        case L1A_SEQ_DONE:
        case L1A_SEQ_MORE: {
          // MORE from a BSIC check means the BSIC differs from the stored one, so blocks read
          // earlier no longer count and reading starts over. With an unchanged BSIC reading starts
          // only if the check came from a failed BCCH read (ACT_BSIC_BCCH); a plain periodic check
          // ends in NONE.
          const bool v_Changed = r == L1A_SEQ_MORE;
          if (v_Changed && pp_Cell->CellAction == CELL_ACTION_NORMAL) {
            StartFirstBcch(pp_Cell, 30);
          } else if ((v_Changed || v_Activity == L1A_PACK_ACT_BSIC_BCCH) && pp_Cell->CellAction == CELL_ACTION_BCCH) {
            StartHighPrioBcch(pp_Cell);
          } else if (v_Activity == L1A_PACK_ACT_BSIC_BCCH && pp_Cell->CellAction == CELL_ACTION_NORMAL) {
            StartFirstBcch(pp_Cell, 30);
          } else {
            o.activity = L1A_PACK_ACT_NONE;
          }
          return;
        }
        default:
          Defense(ERR_NCELL_BSIC);
          return;
      }
    }
    case L1A_PACK_ACT_HIGH_BCCH:
      switch (l1a11_8ActHighPrioBcch(pp_Msg, pp_Cell)) {
        case L1A_SEQ_PENDING:
        case L1A_SEQ_FAILED:
        case L1A_SEQ_REJECTED:
          break;
        case L1A_SEQ_DONE:
          o.activity = L1A_PACK_ACT_NONE;
          break;
        case L1A_SEQ_MORE:
          o.result = 1;
          break;
        default:
          Defense(ERR_NCELL_BCCH);
          break;
      }
      return;
    default:
      Defense(ERR_NCELL_ACTIVITY);
      return;
  }
}

// Extended measurement stops after the SCH: 7 reports success and 6 failure, and either way the
// activity ends without a BCCH read. A rejected order keeps the activity, as the step has already
// planned it again.
void l1a11_1EMSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_Order* const op = SeqOrder(pp_Cell, L1A_PACK_ACT_EM, ERR_EM_ACTIVITY);
  if (op == nullptr) return;
  t_l1a_Order& o = *op;
  switch (SeqSynchro(pp_Msg, pp_Cell)) {
    case L1A_SEQ_PENDING:
    case L1A_SEQ_MORE:
    case L1A_SEQ_REJECTED:
      break;
    case L1A_SEQ_DONE:
      o.result = 7;
      o.activity = L1A_PACK_ACT_NONE;
      break;
    case L1A_SEQ_FAILED:
      o.result = 6;
      o.activity = L1A_PACK_ACT_NONE;
      break;
    default:
      Defense(ERR_EM_CODE);
      break;
  }
}

// Runs the same step as the high-priority case of l1a11_0NCellSeq, but reports the end with result
// 4. FAILED is no end here, because the step has planned the block again.
void l1a11_2HighBCCHSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_Order* const op = SeqOrder(pp_Cell, L1A_PACK_ACT_HIGH_BCCH, ERR_HIGH_ACTIVITY);
  if (op == nullptr) return;
  t_l1a_Order& o = *op;
  switch (l1a11_8ActHighPrioBcch(pp_Msg, pp_Cell)) {
    case L1A_SEQ_PENDING:
    case L1A_SEQ_FAILED:
    case L1A_SEQ_REJECTED:
      break;
    case L1A_SEQ_DONE:
      o.result = 4;  // back to the normal sequencer
      o.activity = L1A_PACK_ACT_NONE;
      break;
    case L1A_SEQ_MORE:
      o.result = 1;
      break;
    default:
      Defense(ERR_HIGH_CODE);
      break;
  }
}

void l1a11_3ServSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_Order* const op = SeqOrder(pp_Cell, L1A_PACK_ACT_SERV_BCCH, ERR_SERV_ACTIVITY);
  if (op == nullptr) return;
  t_l1a_Order& o = *op;
  switch (SeqBcch(pp_Msg, pp_Cell)) {
    case L1A_SEQ_PENDING:
    case L1A_SEQ_REJECTED:
    case L1A_SEQ_NOTHING:
      break;
    case L1A_SEQ_DONE:
      o.activity = L1A_PACK_ACT_NONE;
      break;
    case L1A_SEQ_MORE:
      // Both classes asked on the 51-multiframe in transfer: the second block follows.
      o.result = 1;
      break;
    case L1A_SEQ_FAILED:
      // The step returned to state 0 when it failed, so this second call with a null message plans
      // the block again. The serving cell retries the read directly, without the BSIC check that a
      // neighbour goes through.
      SeqBcch(nullptr, pp_Cell);
      break;
    default:
      Defense(ERR_SERV_CODE);
      break;
  }
}

// The campaign ends only with DONE, result 5. MORE and REJECTED mean that the next order has
// already been planned, so the activity stays.
void l1a12_0PwrCampSeq(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_Order* const op = SeqOrder(pp_Cell, L1A_PACK_ACT_POWER, ERR_PWR_ACTIVITY);
  if (op == nullptr) return;
  t_l1a_Order& o = *op;
  switch (l1a12_1ActPower(pp_Msg, pp_Cell)) {
    case L1A_SEQ_PENDING:
    case L1A_SEQ_MORE:
    case L1A_SEQ_REJECTED:
      break;
    case L1A_SEQ_DONE:
      o.result = 5;
      o.activity = L1A_PACK_ACT_NONE;
      break;
    default:
      Defense(ERR_PWR_CODE);
      break;
  }
}

// ---- Steps -----------------------------------------------------------------------------------------------
u8 l1a11_30NoActivity(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  // A message that arrives here is taken as consumed: the order id and the state are reset, so a
  // later activity starts at state 0. The order time moves to the reference time, which keeps the
  // next planning from starting at an old frame.
  if (pp_Msg != nullptr) {
    n->OrderList.MsgId = L1_NONE_U8;
    n->Sync.State = 0;
  }
  n->OrderList.exec_time.tdma_frame = v_l1a_RefTime;
  return L1A_SEQ_NOTHING;
}

// A null message has two meanings: in state 0 it asks for a plan, in a waiting state it is the
// grant to post the planned request. A non-null message is the result. The path is FCCH, then SCH;
// an error on either ends in state 0.
u8 l1a11_4ActSync51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  // Cleared on entry because a result consumes the order; if this call posts a request, Send
  // writes the new id afterwards.
  n->OrderList.MsgId = L1_NONE_U8;
  u8& st = n->Sync.State;
  switch (st) {
    case 0:
      if (pp_Msg != nullptr) {
        Defense(ERR_SYNC51_MSG);
        return L1A_SEQ_PENDING;
      }
      n->Agc = L1_AGC_NONE;
      l1a11_19CreateFchOrder51(pp_Cell);
      st = L1A_GST_FCH_FIRST;
      return L1A_SEQ_PENDING;
    case L1A_GST_FCH_FIRST: {
      if (pp_Msg == nullptr) {
        l1a11_22SendFchOrder(pp_Cell, REP_FCH_51);
        return L1A_SEQ_PENDING;
      }
      const u8 r = l1a11_11FchCnf51(pp_Msg, pp_Cell);
      // PENDING from the handler means the FCCH was found, and the SCH is planned from the frame
      // of that confirmation. DONE means the SCH result came with the search, so the SCH state is
      // skipped.
      if (r == L1A_SEQ_PENDING) {
        l1a11_23CreateSchOrder(reinterpret_cast<const t_default*>(pp_Msg)->exec_time, pp_Cell);
        st = L1A_GST_SCH;
      } else if (r == L1A_SEQ_DONE || r == L1A_SEQ_FAILED) {
        st = 0;
      } else if (r == L1A_SEQ_REJECTED) {
        l1a11_19CreateFchOrder51(pp_Cell);
      }
      return r;
    }
    case L1A_GST_SCH: {
      if (pp_Msg == nullptr) {
        l1a11_25SendSchOrder(pp_Cell, 2);
        return L1A_SEQ_PENDING;
      }
      const u8 r = l1a11_13SchCnf(pp_Msg, pp_Cell);
      if (r == L1A_SEQ_DONE || r == L1A_SEQ_FAILED) {
        // After a rejected SCH the search restarts at the FCCH, because the SCH time was derived
        // from an FCCH confirmation that is no longer current.
        st = 0;
      } else if (r == L1A_SEQ_REJECTED) {
        l1a11_19CreateFchOrder51(pp_Cell);
        st = L1A_GST_FCH_FIRST;
      }
      return r;
    }
    // Entered when the state was set to RESCHED from outside this step. The whole search is
    // planned again, and a message passed in is not looked at.
    case L1A_GST_RESCHED:
      l1a11_19CreateFchOrder51(pp_Cell);
      st = L1A_GST_FCH_FIRST;
      return L1A_SEQ_PENDING;
    default:
      Defense(ERR_SYNC51_STATE);
      return L1A_SEQ_PENDING;
  }
}

u8 l1a11_5ActSync52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  n->OrderList.MsgId = L1_NONE_U8;
  u8& st = n->Sync.State;
  auto plan_first = [&]() {
    // The level is measured first only outside transfer and only while it is unknown. In transfer
    // the FCCH search starts at once, with the AGC field still L1_AGC_NONE.
    if (v_l1a_Mode != MODE_TRANSFER && n->Agc == L1_AGC_NONE) {
      l1a11_17CreateAgcOrder(pp_Cell);
      st = L1A_GST_AGC;
    } else {
      l1a11_20CreateFchOrder52(pp_Cell);
      st = L1A_GST_FCH_FIRST;
    }
  };
  if (st == 0 || st == L1A_GST_RESCHED) {
    // A fresh start forgets the level, while a reschedule keeps it. A cell rescheduled after its
    // AGC measurement therefore goes straight to the FCCH search.
    if (st == 0) {
      if (pp_Msg != nullptr) {
        Defense(ERR_SYNC52_MSG);
        return L1A_SEQ_PENDING;
      }
      n->Agc = L1_AGC_NONE;
    }
    plan_first();
    return L1A_SEQ_PENDING;
  }
  if (st == L1A_GST_AGC) {
    if (pp_Msg == nullptr) {
      l1a11_18SendAgcOrder(pp_Cell);
      return L1A_SEQ_PENDING;
    }
    const u8 r = l1a11_10AgcCnf(pp_Msg, pp_Cell);
    if (r == L1A_SEQ_PENDING) {
      l1a11_20CreateFchOrder52(pp_Cell);
      st = L1A_GST_FCH_FIRST;
    } else if (r == L1A_SEQ_FAILED) {
      st = 0;
    } else if (r == L1A_SEQ_REJECTED) {
      l1a11_17CreateAgcOrder(pp_Cell);
    }
    return r;
  }
  // Each FCCH attempt has its own state from FIRST to LAST, so the state doubles as the attempt
  // counter. The enumerators must stay consecutive for ++st to work.
  if (st >= L1A_GST_FCH_FIRST && st <= L1A_GST_FCH_LAST) {
    if (pp_Msg == nullptr) {
      l1a11_22SendFchOrder(pp_Cell, REP_FCH_52);
      return L1A_SEQ_PENDING;
    }
    const u8 r = l1a11_12FchCnf52(pp_Msg, pp_Cell);
    if (r == L1A_SEQ_PENDING) {
      l1a11_23CreateSchOrder(reinterpret_cast<const t_default*>(pp_Msg)->exec_time, pp_Cell);
      st = L1A_GST_SCH;
    } else if (r == L1A_SEQ_MORE) {
      l1a11_21CreateNextFchOrder52(pp_Cell);
      ++st;
    } else if (r == L1A_SEQ_FAILED) {
      st = 0;
    } else if (r == L1A_SEQ_REJECTED) {
      l1a11_20CreateFchOrder52(pp_Cell);
      st = L1A_GST_FCH_FIRST;
    }
    return r;
  }
  if (st == L1A_GST_SCH) {
    if (pp_Msg == nullptr) {
      l1a11_25SendSchOrder(pp_Cell, 1);
      return L1A_SEQ_PENDING;
    }
    const u8 r = l1a11_13SchCnf(pp_Msg, pp_Cell);
    if (r == L1A_SEQ_DONE || r == L1A_SEQ_FAILED) {
      st = 0;
    } else if (r == L1A_SEQ_REJECTED) {
      l1a11_20CreateFchOrder52(pp_Cell);
      st = L1A_GST_FCH_FIRST;
    }
    return r;
  }
  Defense(ERR_SYNC52_STATE);
  return L1A_SEQ_PENDING;
}

u8 l1a11_7ActBsic(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  u8& st = n->Sync.State;
  if (st == 0 || st == L1A_GST_RESCHED) {
    if (st == 0 && pp_Msg != nullptr) {
      Defense(ERR_BSIC_MSG);
      return L1A_SEQ_PENDING;
    }
    // The level is dropped, so the SCH request of a BSIC check goes out with L1_AGC_NONE.
    n->Agc = L1_AGC_NONE;
    l1a11_24CreateBsicOrder(pp_Cell, false);
    st = L1A_GST_SCH;
    return L1A_SEQ_PENDING;
  }
  if (st != L1A_GST_SCH) {
    Defense(ERR_BSIC_STATE);
    return L1A_SEQ_PENDING;
  }
  if (pp_Msg == nullptr) {
    l1a11_25SendSchOrder(pp_Cell, 1);
    return L1A_SEQ_PENDING;
  }
  n->OrderList.MsgId = L1_NONE_U8;
  // DONE and MORE both mean that a BSIC was read. FAILED and REJECTED stay in the SCH state with a
  // new order already planned; the flag tells a real miss from an order that was refused, which
  // can change the scheduling kind.
  const u8 r = l1a11_16BsicCnf(pp_Msg, pp_Cell);
  if (r == L1A_SEQ_DONE || r == L1A_SEQ_MORE)
    st = 0;
  else if (r == L1A_SEQ_FAILED)
    l1a11_24CreateBsicOrder(pp_Cell, true);
  else if (r == L1A_SEQ_REJECTED)
    l1a11_24CreateBsicOrder(pp_Cell, false);
  return r;
}

u8 l1a11_6ActBcch(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  u8& st = n->Sync.State;
  if (st == 0 || st == L1A_GST_RESCHED) {
    if (st == 0 && pp_Msg != nullptr) {
      Defense(ERR_BCCH_MSG);
      return L1A_SEQ_PENDING;
    }
    n->OrderList.MsgId = L1_NONE_U8;
    // CreateBcch does nothing in a mode without BCCH orders; the table of steps does not lead here
    // in those modes unless the mode changes.
    CreateBcch(pp_Cell);
    st = L1A_GST_BCCH;
    return L1A_SEQ_PENDING;
  }
  if (st != L1A_GST_BCCH) {
    Defense(ERR_BCCH_STATE);
    return L1A_SEQ_PENDING;
  }
  if (pp_Msg == nullptr) {
    SendBcch(pp_Cell);
    return L1A_SEQ_PENDING;
  }
  const u8 r = HandleBcch(pp_Msg, pp_Cell);
  // PENDING means that blocks are still missing and REJECTED that this one was not run; both plan
  // the next order and stay in the BCCH state. DONE and FAILED leave the step ready for a new
  // start.
  if (r == L1A_SEQ_PENDING || r == L1A_SEQ_REJECTED)
    CreateBcch(pp_Cell);
  else if (r == L1A_SEQ_DONE || r == L1A_SEQ_FAILED)
    st = 0;
  // On MORE the id must stay, since the order in progress still has its second block to deliver.
  // Clearing it would make the order look finished.
  if (r != L1A_SEQ_MORE) n->OrderList.MsgId = L1_NONE_U8;
  return r;
}

// Uses the 52 BCCH order whatever the multiframe and the mode are. A new read goes straight to the
// BCCH, and a failed block is planned again, so FAILED does not end the activity.
u8 l1a11_8ActHighPrioBcch(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  u8& st = n->Sync.State;
  u8 r = L1A_SEQ_PENDING;
  switch (st) {
    case 0:
      if (pp_Msg != nullptr) {
        Defense(ERR_HIGH_MSG);
        break;
      }
      l1a11_28CreateBcchOrder52(pp_Cell);
      st = L1A_GST_BCCH;
      break;
    case L1A_GST_SCH:
      if (pp_Msg == nullptr) {
        l1a11_25SendSchOrder(pp_Cell, 1);
        break;
      }
      n->OrderList.MsgId = L1_NONE_U8;
      r = l1a11_16BsicCnf(pp_Msg, pp_Cell);
      // Either BSIC outcome leads on to the BCCH. The code is turned into PENDING because a DONE
      // would make the sequencer end the activity before a block had been read.
      if (r == L1A_SEQ_DONE || r == L1A_SEQ_MORE) {
        l1a11_28CreateBcchOrder52(pp_Cell);
        st = L1A_GST_BCCH;
        r = L1A_SEQ_PENDING;
      } else if (r == L1A_SEQ_FAILED) {
        l1a11_24CreateBsicOrder(pp_Cell, true);
      } else if (r == L1A_SEQ_REJECTED) {
        l1a11_24CreateBsicOrder(pp_Cell, false);
      }
      break;
    case L1A_GST_BCCH:
      if (pp_Msg == nullptr) {
        l1a11_29SendBcchOrder52(pp_Cell);
        break;
      }
      r = l1a11_15BcchCnf52(pp_Msg, pp_Cell);
      if (r == L1A_SEQ_PENDING || r == L1A_SEQ_FAILED || r == L1A_SEQ_REJECTED)
        l1a11_28CreateBcchOrder52(pp_Cell);
      else if (r == L1A_SEQ_DONE)
        st = 0;
      if (r != L1A_SEQ_MORE) n->OrderList.MsgId = L1_NONE_U8;
      break;
    case L1A_GST_RESCHED:
      n->OrderList.MsgId = L1_NONE_U8;
      // OldState, saved at the end of the previous call, tells which order was waiting when the
      // reschedule came, so the same kind of order is planned again.
      if (n->Sync.OldState == L1A_GST_SCH)
        l1a11_24CreateBsicOrder(pp_Cell, false);
      else
        l1a11_28CreateBcchOrder52(pp_Cell);
      st = n->Sync.OldState == L1A_GST_SCH ? L1A_GST_SCH : L1A_GST_BCCH;
      break;
    default:
      Defense(ERR_HIGH_STATE);
      break;
  }
  // Saved after the switch, when RESCHED has already been replaced by a real state; the next
  // reschedule can then rely on it.
  n->Sync.OldState = st;
  return r;
}

// ---- Order builders -----------------------------------------------------------------------------------
void l1a11_19CreateFchOrder51(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, 1, 0, 17); }
void l1a11_20CreateFchOrder52(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, 1, 0, 3); }
void l1a11_21CreateNextFchOrder52(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, 1, 1, 3); }
// Unlike the other builders this one starts from a given time, the FCCH confirmation, and not from
// the cell's previous order.
void l1a11_23CreateSchOrder(const t_exec_time& sp_Time, t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, 4, 2, 3, &sp_Time); }
void l1a11_24CreateBsicOrder(t_l1a_CtxCell* pp_Cell, bool vp_Retry) {
  // Once the sleep counter has fallen to -24 the check is planned with priority 3 in place of 0.
  const u8 v_Prio = pp_Cell->Near->Time.CmptSleepTime1 <= -24 ? 3 : 0;
  // Kind 6 is for a retry after a miss, on the 51-multiframe and outside transfer. A retry in mode
  // 5 on 51 gets 6; the same retry in mode 7, or a plan after a rejection, gets 3.
  const u8 v_Kind = vp_Retry && v_l1a_Mode != MODE_TRANSFER && Mf() == 0 ? 6 : 3;
  Plan(pp_Cell, v_Prio, v_Kind, 3);
}
void l1a11_17CreateAgcOrder(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, 1, 14, 2); }
void l1a11_26CreateBcchOrder51(t_l1a_CtxCell* pp_Cell) { Plan(pp_Cell, 2, 4, 7); }
void l1a11_28CreateBcchOrder52(t_l1a_CtxCell* pp_Cell) {
  // The activity alone decides: a first read gets priority 7 and kind 4, a serving read 8 and 15,
  // other activities 9 and 15. The activity must therefore be set before this is called.
  const u8 a = pp_Cell->Near->OrderList.activity;
  const u8 v_Prio = a == L1A_PACK_ACT_BCCH ? 7 : (a == L1A_PACK_ACT_SERV_BCCH ? 8 : 9);
  Plan(pp_Cell, v_Prio, a == L1A_PACK_ACT_BCCH ? 4 : 15, 12);
}
void l1a12_4CreatePowerOrder51(t_l1a_CtxCell* pp_Cell, u8 vp_Kind) {
  // Integer arithmetic giving NbFreq / 5 + 2 frames: 40 frequencies give 50 / 5 = 10, and 42 also
  // give 10.
  Plan(pp_Cell, 5, vp_Kind, static_cast<u16>((s_band_feature.NbFreq + 10u) / 5u));
}
void l1a12_5CreatePowerOrder52(t_l1a_CtxCell* pp_Cell, u8 vp_Kind) { Plan(pp_Cell, 6, vp_Kind, 53); }

// ---- Order senders ------------------------------------------------------------------------------------
void l1a11_22SendFchOrder(t_l1a_CtxCell* pp_Cell, u16 vp_Repetitions) {
  auto* r = Post<t_rx_FCH_req>(MP_rx_FCH_req, pp_Cell);
  if (r == nullptr) return;
  r->agc_arfcn.agc = pp_Cell->Near->Agc;
  r->repetitions = vp_Repetitions;
  Send(r, pp_Cell, 0);
}
void l1a11_25SendSchOrder(t_l1a_CtxCell* pp_Cell, u16 vp_N) {
  auto* r = Post<t_rx_SCH_req>(MP_rx_SCH_req, pp_Cell);
  if (r == nullptr) return;
  // The level found by the AGC or FCCH step replaces the L1_AGC_NONE set by Post, unless none has
  // been stored yet.
  r->agc_arfcn.agc = pp_Cell->Near->Agc;
  r->repetitions = vp_N;
  Send(r, pp_Cell, 0);
}
void l1a11_18SendAgcOrder(t_l1a_CtxCell* pp_Cell) {
  auto* r = Post<t_pack_rx_AGC_req>(MP_pack_rx_AGC_req, pp_Cell);
  if (r != nullptr) Send(r, pp_Cell, 0);
}
void l1a11_27SendBcchOrder51(t_l1a_CtxCell* pp_Cell) {
  auto* r = Post<t_BCCH_req>(MP_rx_BCCH_req, pp_Cell);
  if (r == nullptr) return;
  // The training sequence is the low three bits of the BSIC: 43 (binary 101011) gives 3. The BSIC
  // must therefore have been read before a BCCH order is sent.
  r->tsc = pp_Cell->Near->BSIC & 7u;
  Send(r, pp_Cell, 0);
}
void l1a11_29SendBcchOrder52(t_l1a_CtxCell* pp_Cell) {
  auto* r = Post<t_pack_rx_BCCH_req>(MP_pack_rx_BCCH_req, pp_Cell);
  if (r == nullptr) return;
  r->tsc = pp_Cell->Near->BSIC & 7u;
  // With both classes asked, L1S is told to read the extended block too and the order expects one
  // extra confirmation. l1a11_15BcchCnf52 makes the same test to know that a second result will
  // follow, so the two must agree.
  const bool v_Both = BothClasses(pp_Cell->Near->SIToDecode.SysInfo);
  r->ext_bcch = v_Both ? 1 : 0;
  Send(r, pp_Cell, v_Both ? 1 : 0);
}

// Fills at most the smaller of NbFreq and L1_POWER_REQ_MAX entries and returns the number written,
// 0 without a campaign. pp_List must have room for L1_POWER_REQ_MAX entries.
u16 l1a12_8FillAgcArfcn(t_agc_arfcn* pp_List, u8 vp_State) {
  const band_feature_t& b = s_band_feature;
  const power_campaign_t* c = p_l1a_PowCamp;
  u16 k = 0;
  if (c == nullptr) return 0;
  const u16 n = b.NbFreq <= L1_POWER_REQ_MAX ? b.NbFreq : L1_POWER_REQ_MAX;
  // State 1 is the AGC search: it walks the whole table and takes the frequencies whose power is
  // still 0. The other states take a window from TabOffset, cut at the end of the table: offset 80
  // of 100 with n at 40 gives 20 entries.
  if (vp_State == 1) {
    for (u16 i = 0; i < b.NbFreqAllBand && k < n; ++i)
      if (c->TabPower[i] == 0) pp_List[k++] = c->TabAgcArfcn[i];
  } else {
    for (; k < n && b.TabOffset + k < b.NbFreqAllBand; ++k) pp_List[k] = c->TabAgcArfcn[b.TabOffset + k];
  }
  return k;
}

namespace {
// Does not use Post, because the power request carries a list of frequencies where the others
// carry one. The list depends on Sync.State, so the state must be set before the grant.
void SendPower(t_l1a_CtxCell* pp_Cell, t_OperationType vp_Code) {
  auto* r = static_cast<t_power_req*>(l1a2_17FifoAlloc(vp_Code));
  if (r == nullptr) return;
  r->exec_time = {pp_Cell->Near->OrderList.exec_time.tdma_frame, 0};
  r->NbFreq = static_cast<u8>(l1a12_8FillAgcArfcn(r->agc_arfcn, pp_Cell->Near->Sync.State));
  Send(r, pp_Cell, 0);
}
}  // namespace

void l1a12_6SendPowerOrder51(t_l1a_CtxCell* pp_Cell) { SendPower(pp_Cell, MP_power_req); }
void l1a12_7SendPowerOrder52(t_l1a_CtxCell* pp_Cell) { SendPower(pp_Cell, MP_pack_power_req); }

// ---- Result handlers -----------------------------------------------------------------------------------
u8 l1a11_11FchCnf51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  switch (pp_Msg->Header.v_OperationType) {
    case MP_error_ind: {
      const u16 e = ErrorCode(pp_Msg);
      if (e == 7 || e == 8) {
        l1a4_10SendSyncErrorInd(pp_Cell);
        return L1A_SEQ_FAILED;
      }
      if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
      Defense(ERR_FCH51_CODE);
      return L1A_SEQ_FAILED;
    }
    case MP_rx_FCH_cnf: {
      const auto* r = reinterpret_cast<const t_FCH_cnf*>(pp_Msg);
      n->Time.Qb = static_cast<s16>(r->exec_time.qb);
      // A result without a level leaves the earlier one in place, for use by the SCH request that
      // follows.
      if (r->power != L1_AGC_NONE) n->Agc = ClipAgc(r->power);
      return L1A_SEQ_PENDING;
    }
    case MP_rx_SCH_cnf:  // the FCCH search with the SCH behind it
      TakeSch(pp_Msg, pp_Cell);
      n->BSIC = reinterpret_cast<const t_SCH_cnf*>(pp_Msg)->data.bsic;
      l1a4_11SendBsicInd(pp_Cell, 0);
      return L1A_SEQ_DONE;
    default:
      Defense(ERR_FCH51_MSG);
      return L1A_SEQ_FAILED;
  }
}

u8 l1a11_12FchCnf52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  switch (pp_Msg->Header.v_OperationType) {
    case MP_error_ind: {
      const u16 e = ErrorCode(pp_Msg);
      if (e == 7) {
        // RR hears of the miss only after the last attempt; earlier ones return MORE and stay
        // silent.
        if (n->Sync.State >= L1A_GST_FCH_LAST) {
          l1a4_10SendSyncErrorInd(pp_Cell);
          return L1A_SEQ_FAILED;
        }
        return L1A_SEQ_MORE;
      }
      if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
      Defense(ERR_FCH52_CODE);
      return L1A_SEQ_FAILED;
    }
    case MP_rx_FCH_cnf: {
      const auto* r = reinterpret_cast<const t_FCH_cnf*>(pp_Msg);
      n->Time.Qb = static_cast<s16>(r->exec_time.qb);
      if (r->power != L1_AGC_NONE) n->Agc = ClipAgc(r->power);
      return L1A_SEQ_PENDING;
    }
    default:
      Defense(ERR_FCH52_MSG);
      return L1A_SEQ_FAILED;
  }
}

// A decoded SCH stores the timing and BSIC, tells RR and ends the synchronisation. Error 8 reports
// a failure, while 10 and 11 make the calling step search again from the FCCH.
u8 l1a11_13SchCnf(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  if (pp_Msg->Header.v_OperationType == MP_rx_SCH_cnf) {
    TakeSch(pp_Msg, pp_Cell);
    pp_Cell->Near->BSIC = reinterpret_cast<const t_SCH_cnf*>(pp_Msg)->data.bsic;
    l1a4_11SendBsicInd(pp_Cell, 0);
    return L1A_SEQ_DONE;
  }
  const u16 e = ErrorCode(pp_Msg);
  if (pp_Msg->Header.v_OperationType == MP_error_ind && e == 8) {
    l1a4_10SendSyncErrorInd(pp_Cell);
    return L1A_SEQ_FAILED;
  }
  if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
  Defense(ERR_SCH_CODE);
  return L1A_SEQ_FAILED;
}

u8 l1a11_16BsicCnf(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  switch (pp_Msg->Header.v_OperationType) {
    case MP_error_ind: {
      const u16 e = ErrorCode(pp_Msg);
      if (e == 8) {
        // The indication carries 1 for a miss and 0 for a BSIC that was read. FAILED makes
        // l1a11_7ActBsic plan a retry.
        l1a4_11SendBsicInd(pp_Cell, 1);
        return L1A_SEQ_FAILED;
      }
      if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
      Defense(ERR_BSICCNF_CODE);
      return L1A_SEQ_FAILED;
    }
    case MP_rx_SCH_cnf: {
      TakeSch(pp_Msg, pp_Cell);
      const u8 v_Bsic = reinterpret_cast<const t_SCH_cnf*>(pp_Msg)->data.bsic;
      // The comparison must come before the new value is stored. With 20 stored, reading 20 gives
      // DONE and reading 21 gives MORE, which makes the sequencer read the BCCH anew.
      const bool v_Changed = v_Bsic != n->BSIC;
      n->BSIC = v_Bsic;
      l1a4_11SendBsicInd(pp_Cell, 0);
      return v_Changed ? L1A_SEQ_MORE : L1A_SEQ_DONE;
    }
    default:
      Defense(ERR_BSICCNF_MSG);
      return L1A_SEQ_FAILED;
  }
}

u8 l1a11_10AgcCnf(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  switch (pp_Msg->Header.v_OperationType) {
    case MP_error_ind:
    case MP_pack_error_ind: {
      const u16 e = ErrorCode(pp_Msg);
      if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
      Defense(ERR_AGC_CODE);
      return L1A_SEQ_FAILED;
    }
    case MP_pack_rx_AGC_cnf: {
      const s16 v = reinterpret_cast<const t_pack_rx_AGC_cnf*>(pp_Msg)->value;
      // No level means there is no signal to search on, so the synchronisation ends here without
      // an FCCH attempt.
      if (v == L1_AGC_NONE) {
        l1a4_10SendSyncErrorInd(pp_Cell);
        return L1A_SEQ_FAILED;
      }
      pp_Cell->Near->Agc = ClipAgc(v);
      return L1A_SEQ_PENDING;
    }
    default:
      Defense(ERR_AGC_MSG);
      return L1A_SEQ_FAILED;
  }
}

u8 l1a11_14BcchCnf51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  if (pp_Msg->Header.v_OperationType == MP_error_ind) {
    const u16 e = ErrorCode(pp_Msg);
    if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
    if (e == 13) {
      // RR gets an indication without data, so it learns that the block was lost; FAILED then
      // sends a neighbour to its BSIC check.
      l1a4_12SendCcchInd(pp_Cell, nullptr, 0);
      return L1A_SEQ_FAILED;
    }
    Defense(ERR_BCCH51_CODE);
    return L1A_SEQ_FAILED;
  }
  const auto* r = reinterpret_cast<const t_rx_BCCH_ind*>(pp_Msg);
  u16& m = n->SIToDecode.CurSysInfoMap;
  // The toggle clears a bit only if it is still set, so SysInfo must name blocks that are still
  // wanted; a block counted twice would become missing again.
  m = static_cast<u16>(m ^ n->SIToDecode.SysInfo);
  // Frame number in the neighbour's own count, from which the multiframe index modulo 8 follows:
  // 1000 + 20 + 3 = 1023, 1023 / 51 = 20, and 20 & 7 = 4. The sum needs no reduction, as 42432 is
  // 51 * 832 and 832 is a multiple of 8.
  const u32 v_Fn = static_cast<u32>(n->OrderList.exec_time.tdma_frame) + n->Time.fn_mod42432 + 3u;
  l1a4_12SendCcchInd(pp_Cell, reinterpret_cast<const u8*>(r->data), static_cast<u8>((v_Fn / 51u) & 7u));
  // Reading goes on while bit 4 and at least one bit of each pair 5/6 and 5/7 are set. From 0xF0,
  // clearing 0x20 leaves 0xD0 and goes on; clearing 0x40 as well leaves 0x90, where pair 5/6 is
  // empty, so the first read is complete.
  if ((m & 0x10) != 0 && (m & 0x60) != 0 && (m & 0xA0) != 0) return L1A_SEQ_PENDING;
  n->Time.CmptSleepTime2 = 30;
  return L1A_SEQ_DONE;
}

void l1a11_31SendCcchInd52(const t_rx_BCCH_ind* pp_Result, const t_l1a_CtxCell* pp_Cell, u8 vp_Bfi) {
  const t_l1a_CtxNear* n = pp_Cell->Near;
  const u32 v_Fn = static_cast<u32>(n->OrderList.exec_time.tdma_frame) + n->Time.fn_mod42432 + 3u;
  // A bad block or a null result is passed on as null data, still with its multiframe index.
  const u8* d = vp_Bfi == 0 && pp_Result != nullptr ? reinterpret_cast<const u8*>(pp_Result->data) : nullptr;
  l1a4_12SendCcchInd(pp_Cell, d, static_cast<u8>((v_Fn / 51u) & 7u));
}

u8 l1a11_15BcchCnf52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  t_l1a_SysInfoRead& si = n->SIToDecode;
  switch (pp_Msg->Header.v_OperationType) {
    case MP_pack_error_ind:
    case MP_error_ind: {
      const u16 e = ErrorCode(pp_Msg);
      if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
      if (e == 13) {
        l1a11_31SendCcchInd52(nullptr, pp_Cell, 1);
        if (BothClasses(si.SysInfo)) {
          // The normal block is lost but the extended one is still to come. Dropping the normal
          // bits from SysInfo makes the next result count as the last, and CurSysInfoMap is left
          // alone so the lost block stays wanted.
          si.SysInfo = static_cast<u16>(si.SysInfo & SI_CLASS_EXT);
          return L1A_SEQ_MORE;
        }
        return L1A_SEQ_FAILED;
      }
      Defense(ERR_BCCH52_CODE);
      return L1A_SEQ_DONE;
    }
    case MP_pack_rx_BCCH_cnf:
    case MP_rx_BCCH_cnf: {
      const auto* r = reinterpret_cast<const t_rx_BCCH_ind*>(pp_Msg);
      l1a11_31SendCcchInd52(r, pp_Cell, 0);
      if (BothClasses(si.SysInfo)) {
        // First of two blocks. With CurSysInfoMap 0xF0 and SysInfo 0x50, 0x10 is toggled out,
        // leaving 0xE0, and SysInfo becomes 0x40. The second block then leaves 0xA0; bit 4 is
        // clear, so a first read ends with DONE.
        si.CurSysInfoMap = static_cast<u16>(si.CurSysInfoMap ^ (si.SysInfo & SI_CLASS_NORM));
        si.SysInfo = static_cast<u16>(si.SysInfo & SI_CLASS_EXT);
        return L1A_SEQ_MORE;
      }
      const u8* b = reinterpret_cast<const u8*>(r->data);
      // In these two cases the third octet shows that the block is not the one waited for. The map
      // is then left unchanged, so the block remains wanted and is planned again.
      const bool v_Keep = ((si.SysInfo & 0x200) != 0 && b[2] != 0) ||
                          ((si.SysInfo & 0x008) != 0 && (si.SysInfoMap & 0x004) != 0 && b[2] != 3);
      if (!v_Keep) si.CurSysInfoMap = static_cast<u16>(si.CurSysInfoMap ^ si.SysInfo);
      const u16 m = si.CurSysInfoMap;
      const bool v_FirstSet = (m & 0x10) != 0 && (m & 0x60) != 0 && (m & 0xA0) != 0;
      // A first read may stop as soon as its set is complete; other activities go on until the map
      // is empty. A high-priority read starting at 0x12 goes on after 0x10 is cleared and ends
      // once 0x02 is cleared too.
      if (m != 0 && (n->OrderList.activity != L1A_PACK_ACT_BCCH || v_FirstSet)) return L1A_SEQ_PENDING;
      n->Time.CmptSleepTime2 = 30;
      return L1A_SEQ_DONE;
    }
    default:
      Defense(ERR_BCCH52_MSG);
      return L1A_SEQ_DONE;
  }
}

// ---- Power campaign ---------------------------------------------------------------------------------------
namespace {
// Campaign states: the AGC search, four rounds (2 to 5), then the final round. PWR_AGC must stay
// equal to the 1 that l1a12_8FillAgcArfcn tests.
constexpr u8 PWR_AGC = 1, PWR_ROUND_FIRST = 2, PWR_ROUND_LAST = 5, PWR_FINAL = 6;
constexpr u8 K_POWER_NOW = 7, K_POWER_NEXT = 8;

void PlanPower(t_l1a_CtxCell* pp_Cell, u8 vp_Kind) { a_l1a_CreatePowerOrder[Mf()](pp_Cell, vp_Kind); }

// A completed round of the final state: the band group goes to RR and leaves the kept request.
u8 FinishGroup() {
  // The indication goes out before the bands are struck from the request. The request is changed
  // in place, so what remains in FreqBand is the work still to do.
  l1a5_6SendPowerInd();
  Msg_t* m = p_l1a_PhPowerReq;
  const band_feature_t& b = s_band_feature;
  if (m == nullptr || b.FreqBand == L1_NONE_U8) return L1A_SEQ_DONE;
  u8& f = m->Body.Ph_PowerReq.FreqBand;
  f = static_cast<u8>(f & ~b.FreqBand);
  // A completed E-GSM group covers GSM 900 as well. A request for E-GSM 900 and DCS 1800 has only
  // DCS 1800 left after the first group and returns PENDING.
  if (b.FreqBand & L1_BAND_EGSM900) f = static_cast<u8>(f & ~L1_BAND_GSM900);
  const u8 v_Bands = L1_BAND_GSM900 | L1_BAND_EGSM900 | L1_BAND_DCS1800 | L1_BAND_PCS1900 | L1_BAND_GSM850;
  return (f & v_Bands) != 0 ? L1A_SEQ_PENDING : L1A_SEQ_DONE;
}

// Common to both multiframes, which differ in message types and defence codes. PENDING means the
// current round is complete, MORE that it needs another order, and DONE that no band group is
// left. Unexpected messages also give MORE, so the campaign goes on with another order.
u8 PowerCnf(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell, t_OperationType vp_Error, t_OperationType vp_Cnf, u32 vp_ErrCode,
            u32 vp_ErrMsg) {
  const t_OperationType v_Op = pp_Msg->Header.v_OperationType;
  if (v_Op == vp_Error) {
    const u16 e = ErrorCode(pp_Msg);
    if (e == 10 || e == 11) return L1A_SEQ_REJECTED;
    Defense(vp_ErrCode);
    return L1A_SEQ_MORE;
  }
  if (v_Op != vp_Cnf) {
    Defense(vp_ErrMsg);
    return L1A_SEQ_MORE;
  }
  if (p_l1a_PowCamp == nullptr) return L1A_SEQ_MORE;
  const s16* v_Lev = reinterpret_cast<const t_power_cnf*>(pp_Msg)->rxlev;
  const u8 st = pp_Cell->Near->Sync.State;
  // The state tells which measurement these levels belong to, so it must not move between sending
  // the order and handling its result.
  if (st == PWR_AGC) return l1a5_9AgcSearchCnf(v_Lev) ? L1A_SEQ_PENDING : L1A_SEQ_MORE;
  if (!l1a5_10PwrMeasCnf(v_Lev)) return L1A_SEQ_MORE;
  return st == PWR_FINAL ? FinishGroup() : L1A_SEQ_PENDING;
}
}  // namespace

u8 l1a12_2PowerCnf51(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  return PowerCnf(pp_Msg, pp_Cell, MP_error_ind, MP_power_cnf, ERR_PWR51_CODE, ERR_PWR51_MSG);
}
u8 l1a12_3PowerCnf52(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  return PowerCnf(pp_Msg, pp_Cell, MP_pack_error_ind, MP_pack_power_cnf, ERR_PWR52_CODE, ERR_PWR52_MSG);
}

u8 l1a12_1ActPower(Msg_t* pp_Msg, t_l1a_CtxCell* pp_Cell) {
  t_l1a_CtxNear* n = pp_Cell->Near;
  u8& st = n->Sync.State;
  u8 r = L1A_SEQ_PENDING;
  if (st == 0) {
    if (pp_Msg != nullptr) {
      Defense(ERR_PWR_MSG);
      return r;
    }
    // Cleared before l1a5_1InitSeqPow, which prepares the first band group; the later groups of
    // the same campaign start with L1_POWER_IND_ENTRIES instead.
    s_band_feature.NrPwrLastBand = 0;
    l1a5_1InitSeqPow();
    PlanPower(pp_Cell, K_POWER_NOW);
    st = PWR_AGC;
  } else if (st == L1A_GST_RESCHED) {
    PlanPower(pp_Cell, K_POWER_NOW);
    // Returns to the state that was waiting, so a reschedule repeats the interrupted order and
    // loses no completed round.
    st = n->Sync.OldState;
  } else if (st > PWR_FINAL) {
    Defense(ERR_PWR_STATE);
    return r;
  } else if (pp_Msg == nullptr) {
    a_l1a_SendPowerOrder[Mf()](pp_Cell);
  } else {
    n->OrderList.MsgId = L1_NONE_U8;
    r = a_l1a_HandlePowerCnf[Mf()](pp_Msg, pp_Cell);
    if (r == L1A_SEQ_REJECTED) {
      PlanPower(pp_Cell, K_POWER_NOW);
    } else if (st == PWR_AGC) {
      if (r == L1A_SEQ_PENDING) {
        const Msg_t* q = p_l1a_PhPowerReq;
        // With KeepSynchro 2 the campaign skips the four rounds and makes just the final one after
        // the AGC search; otherwise it runs states 2 to 5 before it.
        st = q != nullptr && q->Body.Ph_PowerReq.KeepSynchro == 2 ? PWR_FINAL : PWR_ROUND_FIRST;
      }
      // Planned whether or not the search is complete: on MORE the state stays and the next order
      // takes the frequencies still at power 0.
      PlanPower(pp_Cell, K_POWER_NOW);
    } else if (st <= PWR_ROUND_LAST) {
      if (r == L1A_SEQ_PENDING) {
        // The gap to the next round comes from s_band_feature.Schedule, while an incomplete round
        // continues with K_POWER_NEXT. After state 5 the increment reaches the final state 6.
        PlanPower(pp_Cell, s_band_feature.Schedule);
        ++st;
      } else {
        PlanPower(pp_Cell, K_POWER_NEXT);
      }
    } else if (r == L1A_SEQ_PENDING) {  // the final round of a band group, another group follows
      s_band_feature.NrPwrLastBand = L1_POWER_IND_ENTRIES;
      l1a5_1InitSeqPow();
      PlanPower(pp_Cell, K_POWER_NEXT);
      // The next band group goes through the AGC search again, as its frequencies have no level
      // yet. PENDING is returned, so the sequencer keeps the activity.
      st = PWR_AGC;
    } else if (r == L1A_SEQ_DONE) {
      st = 0;
    } else {
      PlanPower(pp_Cell, K_POWER_NEXT);
    }
  }
  // Reached with RESCHED already replaced by a real state, so OldState is a valid state to return
  // to. The early returns for defence cases skip it.
  n->Sync.OldState = st;
  return r;
}

// ---- Cell lists ---------------------------------------------------------------------------------------
t_l1a_CtxCell* l1a9_8FindCellNear(const t_l1a_CellList* pp_List, u16 vp_Arfcn) {
  for (u8 i = 0; i < pp_List->Count; ++i) {
    t_l1a_CtxCell* c = pp_List->Cell[i];
    if (c->BcchFreq == vp_Arfcn && c->CellAction != CELL_ACTION_EM) return c;
  }
  return nullptr;
}

t_l1a_CtxCell* l1a9_9FindCellSchEm(const t_l1a_CellList* pp_List, u16 vp_Arfcn) {
  for (u8 i = 0; i < pp_List->Count; ++i) {
    t_l1a_CtxCell* c = pp_List->Cell[i];
    if (c->BcchFreq == vp_Arfcn && c->CellAction == CELL_ACTION_EM) return c;
  }
  return nullptr;
}

// Changes just the action of a known neighbour; its list and its running order stay. The sequencer
// reads the new action when the current synchronisation or BSIC check ends.
void l1a9_7NearToNear(u16 vp_Arfcn, u8 vp_Action) {
  t_l1a_CtxCell* c = l1a9_8FindCellNear(&s_l1a_SyncCellList, vp_Arfcn);
  if (c == nullptr) c = l1a9_8FindCellNear(&s_l1a_WaitSyncCellList, vp_Arfcn);
  if (c == nullptr) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_NEAR_TO_NEAR);
    return;
  }
  c->CellAction = vp_Action;
}

t_l1a_CtxCell* l1a9_10EMCreation(u16 vp_Arfcn) {
  // Room is checked before the cell is allocated, so an allocated cell always finds a place in the
  // list. Null means a full list or no free cell.
  if (s_l1a_EMWaitSyncCellList.Count >= L1A_MAX_CELLS) return nullptr;
  t_l1a_CtxCell* c = l1a_CellAlloc(vp_Arfcn, CELL_ACTION_EM);
  if (c != nullptr) l1a_ListAppend(&s_l1a_EMWaitSyncCellList, c);
  return c;
}

void l1a9_1DeleteSchEm() {
  // The index moves on only past a cell that is kept; after a removal the same position is looked
  // at again.
  for (u8 i = 0; i < s_l1a_SyncCellList.Count;) {
    t_l1a_CtxCell* c = s_l1a_SyncCellList.Cell[i];
    if (c->CellAction != CELL_ACTION_EM) {
      ++i;
      continue;
    }
    // The queues and the priority array hold plain pointers to cells, so they must be cleared
    // before the cell is freed or they would keep pointing at it.
    if (s_l1a_NCellQueue.p_Cell == c) s_l1a_NCellQueue.p_Cell = nullptr;
    if (s_l1a_PreEmpQueue.p_Cell == c) s_l1a_PreEmpQueue.p_Cell = nullptr;
    for (t_l1a_CtxCell*& s : p_l1a_PrioArray)
      if (s == c) s = nullptr;
    l1a_ListRemove(&s_l1a_SyncCellList, c);
    // Taken off the waiting list too, so the loop below cannot free the same cell a second time.
    l1a_ListRemove(&s_l1a_EMWaitSyncCellList, c);
    l1a_CellFree(c);
  }
  while (s_l1a_EMWaitSyncCellList.Count != 0) {
    t_l1a_CtxCell* c = s_l1a_EMWaitSyncCellList.Cell[0];
    l1a_ListRemove(&s_l1a_EMWaitSyncCellList, c);
    l1a_CellFree(c);
  }
}

void l1a9_2DeleteAllCell() {
  l1a9_1DeleteSchEm();
  l1a2_4DeleteNeighb();
}

// ---- Requests that start cell work ----------------------------------------------------------------------
void l1a8_6ReadNearBcchReq(Msg_t* pp_Msg) {
  const t_l1a_Ph_PackReadNearBcchReq& q = pp_Msg->Body.Ph_PackReadNearBcchReq;
  if (p_l1a_MainCell != nullptr && p_l1a_MainCell->BcchFreq == q.Arfcn) {
    l1a_Defense(DIN_BLOCKING_ERROR, L1A_ERR_READ_NEAR_SERVING);
    return;
  }
  t_l1a_CtxCell* c = l1a9_8FindCellNear(&s_l1a_SyncCellList, q.Arfcn);
  if (c == nullptr) {
    // A neighbour that was deleted but still has its Near context is put back on the synchronised
    // list, so its timing and BSIC can be used again without a new search.
    c = l1a9_8FindCellNear(&s_l1a_DeletedCellList, q.Arfcn);
    if (c != nullptr && c->Near != nullptr) {
      l1a_ListRemove(&s_l1a_DeletedCellList, c);
      l1a_ListAppend(&s_l1a_SyncCellList, c);
    }
  }
  if (c == nullptr || c->Near == nullptr) {
    // A neighbour dropped from the lists while RR asked for it: nothing to read.
    l1a_Defense(DIN_NON_BLOCKING_ERROR, L1A_ERR_READ_NEAR_UNKNOWN);
    return;
  }
  // Sets just the blocks that are wanted; the running order and CurSysInfoMap stay as they are.
  c->Near->SIToDecode.SysInfoMap = q.SI_ToDecode;
}

void l1a8_8SchReq(Msg_t* pp_Msg) {
  const t_l1a_Ph_PackSchReq& q = pp_Msg->Body.Ph_PackSchReq;
  // A new request replaces the previous one, so the old measurement cells go first and free their
  // places. A list of 9 is cut to 6, and a cell that cannot be created is left out while the rest
  // go on.
  l1a9_1DeleteSchEm();
  const u8 n = q.NbMeas_SCH <= 6 ? q.NbMeas_SCH : 6;
  for (u8 i = 0; i < n; ++i) l1a9_10EMCreation(q.ArfcnList_SCH[i]);
}
