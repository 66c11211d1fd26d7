// Cell broadcast: the identifiers the supervisor listens to, the CBCH read requests (continuous,
// by schedule, repetition after a bad block), the judging and storing of each CBCH block (GSM
// 04.12 block type octet, schedule message; GSM 03.41 page header) and the pages already
// received. Everything read from the air is checked against the block and buffer it sits in:
// a bad block is skipped, never a restart.
#include "rrm44cb.h"

#include <cstring>

#include "l1a_prim.h"
#include "l23guf.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrml1.h"

// Turns CBCH block indications into delivered broadcast pages, and into the read, skip and stop
// requests that steer the reading. The indication handler sorts a block into schedule or page;
// rrm61_12 must judge it before rrm61_11 stores it, because judging also clears progress bits and
// remembers the page. In s_rrm_SmscbControl the low four bits of smscb_flags mark the schedule
// blocks held and the high four the page blocks, while the low two bits of smscb_mode say whether
// no schedule (0), a first (1) or a later one (2) is in force. A finished schedule leads to
// reading by slot, a lost one back to continuous reading.
t_request_smscb v_rrm_RequestSmscb = {};
u8 v_rrm_SmscbListenAll = 0;
t_control_smscb s_rrm_SmscbControl = {0, 0, 0, 0, {}, 0, RRM_NO_ARFCN, {}};
u8 a_rrm_ScheduleMsg[4 * RRM_SMSCB_BLOCK] = {};
u8 a_rrm_SmscbMsg[3 * RRM_SMSCB_BLOCK] = {};
t_smscb_info a_rrm_SmscbSent[RRM_SMSCB_MAX_STORE] = {};
t_smscb_info* p_rrm_CurrentSmscb = nullptr;
u8 v_rrm_SmscbNewPageParameter = 0;
T_channel_desc s_rrm_CbchChDesc = {};
T_mobile_alloc s_rrm_CbchMa = {};

namespace {
constexpr u8 kSeqSchedule = 8, kSeqNull = 15, kLpdCellBroadcast = 1, kMaxSlot = 48;
constexpr u8 kScheduleBits = 0x0F, kPageBits = 0xF0, kModeMask = 0x03, kPageComplete = 0x10;
constexpr u8 kFreeSlotRead = 0x41;

// Octets of the schedule message that its blocks held (the descriptions end there).
u8 v_ScheduleLength = 0;

// Gives the current input message as a block indication, or null when it is another operation or
// too short to reach past Scn. Callers take null as "no block" and must not keep the pointer
// beyond the message.
const Ph_SmscbDataInd_t* Ind() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_SMSCB_DATA_IND ||
      rrm_BodyLength(in) < offsetof(Ph_SmscbDataInd_t, Scn) + 1) {
    return nullptr;
  }
  return reinterpret_cast<const Ph_SmscbDataInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
}
// The first data octet is the block type: the low nibble is the sequence number and bit 0x10 marks
// the last block. The payload therefore starts at Data + 1.
u8 Seq(const Ph_SmscbDataInd_t* pp_Ind) { return pp_Ind->Data[0] & 0x0F; }
bool LastBlock(const Ph_SmscbDataInd_t* pp_Ind) { return (pp_Ind->Data[0] & 0x10) != 0; }
u8 Slot() {
  const Ph_SmscbDataInd_t* i = Ind();
  return i != nullptr ? i->SmscbSlotNumber : 0;
}

u8 Mode() { return s_rrm_SmscbControl.smscb_mode & kModeMask; }
bool PageInProgress() { return (s_rrm_SmscbControl.smscb_flags & kPageBits) != 0; }

u16 Be16(const u8* pp) { return static_cast<u16>(pp[0] << 8 | pp[1]); }
u16 Serial(const u8* pp_Header) { return Be16(pp_Header); }
u16 MsgId(const u8* pp_Header) { return Be16(pp_Header + 2); }
u8 Scope(u16 vp_Serial) { return static_cast<u8>(vp_Serial >> 14); }
u16 MessageCode(u16 vp_Serial) { return static_cast<u16>((vp_Serial >> 4) & 0x3FF); }
u8 Update(u16 vp_Serial) { return static_cast<u8>(vp_Serial & 0x0F); }
// An unnumbered page (0) shares bit 0 with page 1. Page 3 gives 0x0004, and the mask keeps the
// shift within 16 bits.
u16 PageBit(u8 vp_PageNumber) { return static_cast<u16>(vp_PageNumber == 0 ? 1 : 1u << ((vp_PageNumber - 1) & 0x0F)); }
// Page numbers 1..n as bits 0..n-1.
u16 PagesUpTo(u8 vp_PageNumber) {
  const u8 n = vp_PageNumber == 0 ? 1 : vp_PageNumber;
  return static_cast<u16>(n >= 16 ? 0xFFFF : (1u << n) - 1);
}

void SetRequested(u8 vp_Slot) {
  if (vp_Slot >= 1 && vp_Slot <= kMaxSlot) {
    // Slot 1 is the top bit of octet 0, so slot 10 sets 0x40 in octet 1. NewBit reads the schedule
    // bitmap in the same order.
    s_rrm_SmscbControl.slot_requested[(vp_Slot - 1) / 8] |= static_cast<u8>(0x80 >> ((vp_Slot - 1) % 8));
  }
}
bool Requested(u8 vp_Slot) {
  return vp_Slot >= 1 && vp_Slot <= kMaxSlot &&
         (s_rrm_SmscbControl.slot_requested[(vp_Slot - 1) / 8] & (0x80 >> ((vp_Slot - 1) % 8))) != 0;
}

bool Listed(u16 vp_Id) { return rrm61_19SearchMsgIdInList(vp_Id) != 255; }
void SetReceived(u16 vp_Id, u8 vp_Flag) {
  const u8 i = rrm61_19SearchMsgIdInList(vp_Id);
  if (i != 255) v_rrm_RequestSmscb.list_smscb[i].received_msg_list = vp_Flag;
}

// ---- Schedule message: the slot each message description belongs to ------------------------------------
struct Description {
  u8 slot;
  u8 first;  // first octet
  u16 id;    // 15-bit message identifier of a 2-octet description
};
// The slot must be at least 1, since slot 0 would give a negative shift. The 48 slot bits fill
// octets 2 to 7, which is why the descriptions start at octet 8.
bool NewBit(u8 vp_Slot) { return (a_rrm_ScheduleMsg[2 + (vp_Slot - 1) / 8] & (0x80 >> ((vp_Slot - 1) % 8))) != 0; }
u8 Begin() { return a_rrm_ScheduleMsg[0] & 0x3F; }
u8 End() { return a_rrm_ScheduleMsg[1] & 0x3F; }
u8 NextScheduleSlot() { return static_cast<u8>(End() >= kMaxSlot ? 1 : End() + 1); }

// Walks the descriptions in the order they are given: one per new-message slot (slot order), then,
// when vp_Further, one per further slot of the period from the begin slot. Descriptions are read
// within the octets the schedule message held; the walk stops at the first one that does not fit.
template <class F>
void WalkDescriptions(bool vp_Further, F vp_Visit) {
  const u8 limit =
      static_cast<u8>(v_ScheduleLength < sizeof a_rrm_ScheduleMsg ? v_ScheduleLength : sizeof a_rrm_ScheduleMsg);
  u8 pos = 8;
  // Consumes one description for the given slot: two octets when the top bit of the first is set,
  // otherwise one. Octets 0x81 0x23 give identifier 0x0123. A description cut off by the limit is
  // not visited, because a wrong position would assign the later ones to the wrong slots.
  auto take = [&](u8 vp_Slot) {
    if (pos >= limit) return false;
    Description d{vp_Slot, a_rrm_ScheduleMsg[pos], 0};
    if (d.first & 0x80) {
      if (pos + 1 >= limit) return false;
      d.id = static_cast<u16>((d.first & 0x7F) << 8 | a_rrm_ScheduleMsg[pos + 1]);
      pos = static_cast<u8>(pos + 2);
    } else {
      pos = static_cast<u8>(pos + 1);
    }
    vp_Visit(d);
    return true;
  };
  u8 news = 0;
  for (u8 s = 1; s <= kMaxSlot; ++s) {
    if (!NewBit(s)) continue;
    ++news;
    if (!take(s)) return;
  }
  // When the new-message slots already fill the period, no further descriptions follow. A period
  // from slot 1 to 10 has ten slots, so ten new bits end the walk here. The judging of the first
  // schedule block refuses an end before the begin, which keeps this difference from going
  // negative.
  const u8 period = static_cast<u8>(End() - Begin() + 1);
  if (!vp_Further || news >= period) return;
  // End() is a six-bit value and can reach 63, hence the second bound. Slot 0 has to be skipped
  // before NewBit sees it, and slots with a new bit had their description in the first loop.
  for (u8 s = Begin(); s <= End() && s <= kMaxSlot; ++s) {
    if (s == 0 || NewBit(s)) continue;
    if (!take(s)) return;
  }
}

// The channel fields of a read request; false when the CBCH cannot be read.
bool FillChannel(Ph_SmscbReadReq_t* pp_Req) {
  const T_channel_desc& d = s_rrm_CbchChDesc;
  if (d.channel_type < 3 || d.subchannel != 2) return false;
  if (d.channel_type == 4 && v_rrm_BsAgBlksRes == 0 && v_rrm_IdxBlocPch == 0) return false;
  if (d.hopping_chan && s_rrm_CellChannelDesc.rf_cell_channels[0] == RRM_NO_ARFCN) return false;
  pp_Req->MapConf = d.channel_type == 3 ? 2 : 0;
  pp_Req->TimeSlot = d.timeslot_no;
  pp_Req->Scn = d.subchannel;
  pp_Req->Tsc = d.tsc;
  if (d.hopping_chan) {
    // With hopping, chan_sel packs two six-bit values: 0x0145 gives Maio 5 and Hsn 5. Without
    // hopping the same field is the channel number itself, passed as a one-entry allocation so
    // that the same builder fills Ma.
    pp_Req->Maio = static_cast<u8>((d.chan_sel >> 6) & 0x3F);
    pp_Req->Hsn = static_cast<u8>(d.chan_sel & 0x3F);
    pp_Req->NbFreq = rrm52_36BuildMobileAllocation(pp_Req->Ma, &s_rrm_CbchMa);
    pp_Req->FreqBand = s_rrm_CbchMa.frequency_band;
  } else {
    T_mobile_alloc one = {};
    one.rf_chan_cnt = 1;
    one.rf_chan_no[0] = d.chan_sel;
    pp_Req->NbFreq = rrm52_36BuildMobileAllocation(pp_Req->Ma, &one);
    pp_Req->FreqBand = rrm64_06ArfcnInWhichBand(d.chan_sel);
  }
  return true;
}

// Remembers the cell that reset kind 5 later compares with. Without a camped cell the frequency
// becomes RRM_NO_ARFCN while the old location area stays in place.
void KeepServingCell() {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  s_rrm_SmscbControl.last_freq = c != nullptr ? c->bcch_arfcn : RRM_NO_ARFCN;
  if (c != nullptr) std::memcpy(s_rrm_SmscbControl.last_lai, c->lai, 5);
}

// The record of the page in the indication that decides on it (same identifier, coding scheme,
// message code and scope), 0 when none; 1-based.
u8 FindRecord(const u8* pp_Header) {
  const u16 serial = Serial(pp_Header);
  for (u8 i = 0; i < s_rrm_SmscbControl.nb_smscb_store && i < RRM_SMSCB_MAX_STORE; ++i) {
    const u8* h = a_rrm_SmscbSent[i].header;
    if (MsgId(h) == MsgId(pp_Header) && h[4] == pp_Header[4] && MessageCode(Serial(h)) == MessageCode(serial) &&
        Scope(Serial(h)) == Scope(serial)) {
      return static_cast<u8>(i + 1);
    }
  }
  return 0;
}

// Deleting shifts the later records down and adding appends at the end, so the page becomes the
// newest record. References into a_rrm_SmscbSent taken before this call no longer denote the same
// record.
void ReplaceRecord(u8 vp_Index) {
  rrm61_23DeleteSmscbInfoInListStore(vp_Index);
  rrm61_24AddSmscbInfoInListStore();
}

// A page's first block judged against the pages remembered; true when it is to be read.
bool NewPageWanted(const Ph_SmscbDataInd_t* pp_Ind) {
  // The page header follows the block type octet: serial number in octets 0-1, identifier in 2-3,
  // coding scheme in 4, and in 5 the page number (high nibble) and page count (low nibble).
  const u8* h = pp_Ind->Data + 1;
  const u8 pp = h[5];
  const u8 number = static_cast<u8>(pp >> 4), count = static_cast<u8>(pp & 0x0F);
  if (count != 0 && number > count) return false;
  const u16 id = MsgId(h);
  // Once a schedule is in force, a page is accepted even if its identifier is not listed.
  if (!(v_rrm_SmscbListenAll || Mode() != 0 || Listed(id))) return false;
  // Kept for reset kind 2, which needs the page number to take back the page bits if reception
  // breaks off.
  v_rrm_SmscbNewPageParameter = pp;
  const u8 r = FindRecord(h);
  if (r == 0) {
    rrm61_24AddSmscbInfoInListStore();
  } else {
    t_smscb_info& rec = a_rrm_SmscbSent[r - 1];
    const u8 old_update = Update(Serial(rec.header)), new_update = Update(Serial(h));
    const u8 rec_pp = rec.header[5];
    const u8 rec_number = static_cast<u8>(rec_pp >> 4), rec_count = static_cast<u8>(rec_pp & 0x0F);
    if (old_update != new_update) {
      // Update numbers wrap at 16, so the distance is taken modulo 16: 1 to 8 is newer, 9 to 15
      // older. From 14 to 2 the distance is 4 and the page replaces the record; from 2 to 14 it is
      // 12 and the page is refused.
      if (((new_update - old_update) & 0x0F) >= 9) return false;  // older
      ReplaceRecord(r);
    } else if (number == 0 && rec_pp == 0x11) {
      // An unnumbered page counts as the page 1 of 1 already recorded.
      return false;
    } else if (count == rec_count) {
      if (rec_number >= 1) {
        if (number >= 1) {
          // A further page of a known message is refused if its bit is set, otherwise added to the
          // same record. The current pointer has to move to that record, or an abandoned page
          // would be taken back from another one.
          if (rec.pages & PageBit(number)) return false;
          rec.pages = static_cast<u16>(rec.pages | PageBit(number));
          p_rrm_CurrentSmscb = &rec;
        } else {
          ReplaceRecord(r);
        }
      } else {
        if (number == 0) return false;
        ReplaceRecord(r);
      }
    } else {
      ReplaceRecord(r);
    }
  }
  // Completion left from an earlier page would make the handler deliver this one after its first
  // block.
  s_rrm_SmscbControl.smscb_mode = static_cast<u8>(s_rrm_SmscbControl.smscb_mode & ~kPageComplete);
  if (Listed(id)) SetReceived(id, 0);
  return true;
}

void SendSkipAndRead(bool vp_ScheduleDue, bool vp_Repeat) {
  if (vp_ScheduleDue) {
    // A lost schedule block takes precedence: the old schedule is forgotten and reading becomes
    // continuous until a new one arrives. A repetition is looked up in the schedule, so it needs
    // one in force.
    rrm61_10ResetSmscbFlags(1);
    rrm61_03CreSmscbReadReq(3);
  } else if (vp_Repeat && Mode() != 0) {
    rrm61_03CreSmscbReadReq(4);
  }
}
}  // namespace

bool rrm61_01SmscbReqToListen() { return v_rrm_SmscbListenAll != 0 || (v_rrm_RequestSmscb.type_number & 0x7F) != 0; }

void rrm61_02StoreSmscbReq() {
  T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr) return;
  T_capi_decode_table dcd;
  if (!guf3_1CapiDecodeMsg(CAPI_RMI_SMSCB_LISTEN_REQ, reinterpret_cast<u8*>(in), &dcd)) return;
  const u8* all = guf3_3CapiGetParameter(0, &dcd);
  if (all != nullptr && all[0] == 255) {
    v_rrm_SmscbListenAll = 1;
    return;
  }
  v_rrm_SmscbListenAll = 0;
  const u8* p = guf3_3CapiGetParameter(1, &dcd);
  u16 len = 0;
  const u8* data = nullptr;
  if (p != nullptr && p[0] == 255) {
    // A first octet of 255 announces a two-octet length, high octet first; otherwise that octet is
    // the length itself.
    len = Be16(p + 1);
    data = p + 3;
  } else if (p != nullptr) {
    len = p[0];
    data = p + 1;
  }
  // One leading octet precedes the two-octet identifiers, so length 7 gives three. A missing
  // parameter gives length 0 and the null data pointer is never read. Too many identifiers empty
  // the list instead of being cut to fit.
  const u16 n = len >= 1 ? static_cast<u16>((len - 1) / 2) : 0;
  if (n > RRM_SMSCB_MAX_IDS) {
    v_rrm_RequestSmscb.type_number = 0;
    rrm_Report(RRM_ERR_SMSCB_TOO_MANY_IDS);
    return;
  }
  v_rrm_RequestSmscb.type_number = static_cast<u8>(n);
  for (u16 i = 0; i < n; ++i) {
    v_rrm_RequestSmscb.list_smscb[i].type_list = Be16(data + 1 + 2 * i);
    v_rrm_RequestSmscb.list_smscb[i].received_msg_list = 0;
  }
}

// Takes the CBCH description from the stored SI4 row and keeps it for FillChannel, so it has to
// run before a read request that should use the new channel. Without a description both structures
// stay zero, and FillChannel then refuses channel type 0.
bool rrm61_16CbchChanged() {
  T_channel_desc d = {};
  T_mobile_alloc ma = {};
  const u8* si4 = a_rrm_CampedSysinfo[RRM_ROW_SI4];
  if (si4[0] != 0 && si4[13] == 0x64) {
    rrm56_14ConvChannelDescription(si4 + 14, &d);
    if (d.hopping_chan && si4[17] == 0x72) {
      // The length octet comes from the air, so it is capped at what remains of the row after
      // octet 19.
      const u8 room = RRM_SI_ROW_LEN - 19;
      rrm56_17ConvMobileAllocation(si4[18] < room ? si4[18] : room, si4 + 19, &ma);
    }
  }
  const T_channel_desc& o = s_rrm_CbchChDesc;
  const bool changed = d.channel_type != o.channel_type || d.subchannel != o.subchannel ||
                       d.timeslot_no != o.timeslot_no || d.tsc != o.tsc || d.hopping_chan != o.hopping_chan ||
                       d.chan_sel != o.chan_sel || std::memcmp(&ma, &s_rrm_CbchMa, sizeof ma) != 0;
  s_rrm_CbchChDesc = d;
  s_rrm_CbchMa = ma;
  return changed;
}

bool rrm61_BuildSmscbReadReq(u8 vp_Mode, Ph_SmscbReadReq_t* pp_Req) {
  Ph_SmscbReadReq_t& req = *pp_Req;
  std::memset(&req, 0, sizeof req);
  if (!FillChannel(&req)) return false;
  u8 n = 0;
  t_control_smscb& c = s_rrm_SmscbControl;
  if (vp_Mode == 3) {
    req.NbSmscbSlot = 255;
    KeepServingCell();
  } else if (vp_Mode == 2) {
    const u8 mode = Mode();
    // The handler gets here after rrm61_17 has moved the mode on. Under a first schedule (1)
    // repeats of wanted messages are read too; under a later one (2) a listed repeat is read if
    // its message has not yet been received. A new-message slot clears the received mark, since
    // its content counts as not yet had.
    WalkDescriptions(mode != 0, [&](const Description& d) {
      bool want = false;
      const bool is_new = NewBit(d.slot);
      if (d.first & 0x80) {
        const u8 i = rrm61_19SearchMsgIdInList(d.id);
        if (is_new) {
          want = v_rrm_SmscbListenAll || i != 255;
          if (i != 255) v_rrm_RequestSmscb.list_smscb[i].received_msg_list = 0;
        } else {
          want = (v_rrm_SmscbListenAll && mode == 1) ||
                 (i != 255 && (mode == 1 || (mode == 2 && v_rrm_RequestSmscb.list_smscb[i].received_msg_list == 0)));
        }
      } else if (d.first == kFreeSlotRead) {
        want = is_new || mode == 1;
      }
      if (want && n < kMaxSlot) req.SmscbSlotTable[n++] = d.slot;
    });
    // The next schedule slot is appended after sorting because it lies beyond the period and may
    // have a lower number. Pages 12 and 5 with end slot 20 give 5, 12, 21; with end slot 48 the
    // last entry is 1.
    rrm61_18SortSmscbTable(n, req.SmscbSlotTable);
    c.schedule_slot_number = NextScheduleSlot();
    req.SmscbSlotTable[n++] = c.schedule_slot_number;
    req.SmscbNextSlotIndex = Begin();
  } else if (vp_Mode == 4) {
    bool found = false;
    WalkDescriptions(true, [&](const Description& d) {
      // Looks for a description whose low six bits name the bad slot, with the top two bits clear.
      // If slot 5 was bad and slot 17 is described by 0x05, slot 17 is read in its place. The
      // slots still requested after the bad one are then added again, as this request builds a new
      // table.
      if (!found && (d.first & 0xC0) == 0 && (d.first & 0x3F) == c.data_slot_number) {
        found = true;
        req.SmscbSlotTable[n++] = d.slot;
      }
    });
    for (u8 s = static_cast<u8>(c.data_slot_number + 1); s <= kMaxSlot; ++s)
      if (Requested(s) && n < kMaxSlot) req.SmscbSlotTable[n++] = s;
    rrm61_18SortSmscbTable(n, req.SmscbSlotTable);
    if (c.schedule_slot_number != 0) req.SmscbSlotTable[n++] = c.schedule_slot_number;
    req.SmscbNextSlotIndex = static_cast<u8>(c.data_slot_number + 1);
  } else {
    return false;
  }
  if (vp_Mode != 3) {
    if (n == 0) return false;
    req.NbSmscbSlot = n;
    // The requested map is rebuilt from the table without its last entry. After a schedule read
    // that entry is the schedule slot, which a later repetition must not treat as a page slot.
    std::memset(c.slot_requested, 0, sizeof c.slot_requested);
    for (u8 i = 0; i + 1 < n; ++i) SetRequested(req.SmscbSlotTable[i]);
  }
  return true;
}

bool rrm61_03CreSmscbReadReq(u8 vp_Mode) {
  Ph_SmscbReadReq_t req;
  // The request is built locally first, so a refusal allocates no message buffer and sends
  // nothing.
  if (!rrm61_BuildSmscbReadReq(vp_Mode, &req)) return false;
  rrm50_01AllocMsgBuffer(sizeof req);
  std::memcpy(rrm_Body(p_rrm_OutFsmMsgPtr), &req, sizeof req);
  v_rrm_DestProcess = 0;
  v_rrm_OpType = PH_SMSCB_READ_REQ;
  rrm51_04PutMessageBuffer();
  return true;
}

void rrm61_14CreSmscbStopReq() {
  rrm50_01AllocMsgBuffer(0);
  v_rrm_DestProcess = 0;
  v_rrm_OpType = PH_SMSCB_STOP_REQ;
  rrm51_04PutMessageBuffer();
}

void rrm61_15CreSmscbSkipReq(u8 vp_Kind) {
  if (vp_Kind != 3) {
    const Ph_SmscbDataInd_t* i = Ind();
    if (i != nullptr && Seq(i) == 3 && i->Scn == 3) return;  // the slot's last block: nothing left to skip
  }
  rrm50_01AllocMsgBuffer(0);
  v_rrm_DestProcess = 0;
  v_rrm_OpType = PH_SMSCB_SKIP_REQ;
  rrm51_04PutMessageBuffer();
}

bool rrm61_04BadFrameCbchInd() {
  const Ph_SmscbDataInd_t* i = Ind();
  if (i == nullptr || i->Bfi == 0) return false;
  s_rrm_SmscbControl.data_slot_number = i->SmscbSlotNumber;
  return true;
}

bool rrm61_08SmscbValidBlock() {
  const Ph_SmscbDataInd_t* i = Ind();
  // Octet 0x20 passes as the first block of a page, while 0x2F is a null block and is refused.
  return i != nullptr && ((i->Data[0] >> 5) & 0x03) == kLpdCellBroadcast && Seq(i) != kSeqNull;
}

bool rrm61_09SlotScheduleMsg() {
  const t_control_smscb& c = s_rrm_SmscbControl;
  // Slot number 0 stands for "no schedule slot known" and must not match, because Slot() also
  // returns 0 when there is no indication.
  return (Mode() != 0 || (c.smscb_flags & 0x01) != 0) && c.schedule_slot_number != 0 &&
         Slot() == c.schedule_slot_number;
}

bool rrm61_05ScheduleBlock() {
  const Ph_SmscbDataInd_t* i = Ind();
  if (i == nullptr) return false;
  // Sequence 8 opens a schedule in whatever slot it arrives. Its later blocks use 1 to 3 just as
  // page blocks do, so the slot number has to tell them apart.
  if (Seq(i) == kSeqSchedule) return true;
  return rrm61_09SlotScheduleMsg();
}

// Judging changes state: an accepted first block clears the schedule bits or enters the page in
// the store. Call it once per block, before rrm61_11.
bool rrm61_12SmscbBlockInteresting(u8 vp_Kind) {
  const Ph_SmscbDataInd_t* i = Ind();
  if (i == nullptr) return false;
  t_control_smscb& c = s_rrm_SmscbControl;
  const u8 seq = Seq(i);
  if (vp_Kind == 1) {
    if (seq == kSeqSchedule) {
      if ((c.smscb_flags & 0x01) || (i->Data[1] >> 6) != 0 || (i->Data[2] & 0x3F) < (i->Data[1] & 0x3F)) return false;
      c.smscb_flags = static_cast<u8>(c.smscb_flags & ~kScheduleBits);
      return true;
    }
    if (seq >= 1 && seq <= 3) {
      // The blocks before this one must be held, and no others: block 2 needs bits 0 and 1, that
      // is 0x03. A gap or a duplicate therefore fails. Page blocks use the same test four bits
      // higher, and must also come from the slot of their first block.
      const u8 prev = static_cast<u8>((1u << seq) - 1);
      return (c.smscb_flags & kScheduleBits) == prev;
    }
    return false;
  }
  if (seq == 0) {
    if (PageInProgress()) return false;
    return NewPageWanted(i);
  }
  if (seq >= 1 && seq <= 3) {
    const u8 prev = static_cast<u8>(((1u << seq) - 1) << 4);
    return (c.smscb_flags & kPageBits) == prev && i->SmscbSlotNumber == c.data_slot_number;
  }
  return false;
}

void rrm61_11StoreSmscbBlock(u8 vp_Kind) {
  const Ph_SmscbDataInd_t* i = Ind();
  if (i == nullptr) return;
  t_control_smscb& c = s_rrm_SmscbControl;
  const u8 seq = Seq(i);
  if (vp_Kind == 1) {
    u8 block;
    if (seq == kSeqSchedule) {
      block = 0;
      c.schedule_slot_number = i->SmscbSlotNumber;
    } else if (seq >= 1 && seq <= 3) {
      block = seq;
    } else {
      rrm_Report(RRM_ERR_SMSCB_SCHEDULE_SEQ);
      return;
    }
    std::memcpy(a_rrm_ScheduleMsg + RRM_SMSCB_BLOCK * block, i->Data + 1, RRM_SMSCB_BLOCK);
    c.smscb_flags = static_cast<u8>(c.smscb_flags | (1u << block));
    if (block == 3 || LastBlock(i)) {
      // A schedule may end before its fourth block. If block 1 is the last, the length covers two
      // blocks and keeps the walk off octets left from an older schedule, while rrm61_17 sets the
      // four bits that rrm61_06 takes as complete.
      v_ScheduleLength = static_cast<u8>(RRM_SMSCB_BLOCK * (block + 1));
      rrm61_17SetSmscbFlags();
    }
    return;
  }
  if (seq <= 2) {
    std::memcpy(a_rrm_SmscbMsg + RRM_SMSCB_BLOCK * seq, i->Data + 1, RRM_SMSCB_BLOCK);
    c.smscb_flags = static_cast<u8>(c.smscb_flags | (0x10u << seq));
    if (seq == 0) {
      c.data_slot_number = i->SmscbSlotNumber;
      if (!LastBlock(i)) c.smscb_mode = static_cast<u8>(c.smscb_mode & ~kPageComplete);
    }
    if (LastBlock(i)) c.smscb_mode = static_cast<u8>(c.smscb_mode | kPageComplete);
  } else if (seq == 3) {
    c.smscb_flags = static_cast<u8>(c.smscb_flags | 0x80);  // the fourth block stays in the indication
    c.smscb_mode = static_cast<u8>(c.smscb_mode | kPageComplete);
  } else {
    rrm_Report(RRM_ERR_SMSCB_PAGE_SEQ);
  }
}

bool rrm61_06SmscbComplete(u8 vp_Kind) {
  t_control_smscb& c = s_rrm_SmscbControl;
  if (vp_Kind == 1) {
    if ((c.smscb_flags & kScheduleBits) != kScheduleBits) return false;
    // The test consumes the schedule bits, so a second call returns false. Bit 0 left set would
    // make the next schedule's first block look like a duplicate.
    c.smscb_flags = static_cast<u8>(c.smscb_flags & ~kScheduleBits);
    return true;
  }
  return (c.smscb_mode & kPageComplete) != 0;
}

void rrm61_17SetSmscbFlags() {
  t_control_smscb& c = s_rrm_SmscbControl;
  c.smscb_flags = static_cast<u8>(c.smscb_flags | kScheduleBits);
  const u8 mode = Mode() == 0 ? 1 : 2;
  c.smscb_mode = static_cast<u8>((c.smscb_mode & ~kModeMask) | mode);
}

void rrm61_13CreSmscbDataInd() {
  const Ph_SmscbDataInd_t* i = Ind();
  t_control_smscb& c = s_rrm_SmscbControl;
  // Marks the message as received so that later schedules do not read its repeats again. The
  // identifier comes from the buffered first block.
  if (Mode() != 0 && !v_rrm_SmscbListenAll) SetReceived(MsgId(a_rrm_SmscbMsg), 255);
  u8 count = 0;
  while (count < 4 && (c.smscb_flags & (0x10u << count))) ++count;
  // The fourth block was never buffered. This has to run while the indication that completed the
  // page is still the current message; otherwise at most the three stored blocks are sent.
  if (count == 4 && i == nullptr) count = 3;
  rrm50_01AllocMsgBuffer(static_cast<u16>(1 + RRM_SMSCB_BLOCK * count));
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = static_cast<u8>(RRM_SMSCB_BLOCK * count);
  const u8 stored = count < 3 ? count : 3;
  std::memcpy(b + 1, a_rrm_SmscbMsg, RRM_SMSCB_BLOCK * stored);
  if (count == 4) std::memcpy(b + 1 + 3 * RRM_SMSCB_BLOCK, i->Data + 1, RRM_SMSCB_BLOCK);
  c.smscb_flags = static_cast<u8>(c.smscb_flags & ~kPageBits);
  v_rrm_DestProcess = RRM_DEST_CB;
  v_rrm_OpType = CAPI_RMI_SMSCB_DATA_IND;
  rrm51_04PutMessageBuffer();
}

void rrm61_10ResetSmscbFlags(u8 vp_Kind) {
  t_control_smscb& c = s_rrm_SmscbControl;
  // Clearing smscb_flags entirely also drops the progress of a page being received, not just the
  // schedule bits.
  auto schedule_reset = [&] {
    c.schedule_slot_number = 0;
    c.smscb_flags = 0;
    c.smscb_mode = static_cast<u8>(c.smscb_mode & ~kModeMask);
  };
  switch (vp_Kind) {
    case 1:
      schedule_reset();
      break;
    case 2:
      if (PageInProgress() && c.nb_smscb_store > 0 && p_rrm_CurrentSmscb != nullptr) {
        t_smscb_info* r = p_rrm_CurrentSmscb;
        // Takes back the bits up to the abandoned page, so that its repetition is judged as new.
        // With page 3 abandoned, pages 0x000F become 0x0008. A record left without pages is
        // deleted, as it would no longer stand for anything received.
        r->pages = static_cast<u16>(r->pages & ~PagesUpTo(static_cast<u8>(v_rrm_SmscbNewPageParameter >> 4)));
        if (r->pages == 0) rrm61_23DeleteSmscbInfoInListStore(static_cast<u8>(r - a_rrm_SmscbSent + 1));
      }
      c.smscb_flags = static_cast<u8>(c.smscb_flags & ~kPageBits);
      c.data_slot_number = 0;
      break;
    case 3:
      schedule_reset();
      c.nb_smscb_store = 0;
      p_rrm_CurrentSmscb = nullptr;
      break;
    case 5: {
      schedule_reset();
      p_rrm_CurrentSmscb = nullptr;
      const T_cell_info* cell = p_rrm_CampedCellPtr;
      const u16 arfcn = cell != nullptr ? cell->bcch_arfcn : RRM_NO_ARFCN;
      const bool cell_change = arfcn != c.last_freq;
      if (cell_change || s_rrm_Flags.plmn_found) {
        // The first three octets of the location area identify the network, all five the area.
        // Without a camped cell both comparisons count as unchanged.
        const bool la_change = cell != nullptr && std::memcmp(cell->lai, c.last_lai, 5) != 0;
        const bool plmn_change = cell != nullptr && std::memcmp(cell->lai, c.last_lai, 3) != 0;
        // Runs from the end because deletion moves the later records down; counting upwards would
        // skip the one that takes the freed place.
        for (u8 k = c.nb_smscb_store; k > 0; --k) {
          const u8* h = a_rrm_SmscbSent[k - 1].header;
          const u8 scope = Scope(Serial(h));
          const bool drop =
              scope == 0 || (scope == 3 && cell_change) || (scope == 2 && la_change) || (scope == 1 && plmn_change);
          if (!drop) continue;
          SetReceived(MsgId(h), 0);
          rrm61_23DeleteSmscbInfoInListStore(k);
        }
      }
      // Must follow the comparisons above, which need the previous cell's values.
      KeepServingCell();
      s_rrm_Flags.plmn_found = 0;
      break;
    }
    default:
      break;
  }
}

void rrm61_24AddSmscbInfoInListStore() {
  const Ph_SmscbDataInd_t* i = Ind();
  if (i == nullptr) return;
  t_control_smscb& c = s_rrm_SmscbControl;
  // Making room first keeps the index below within the array. Records are appended, so index 1 is
  // the oldest.
  if (c.nb_smscb_store >= RRM_SMSCB_MAX_STORE) rrm61_23DeleteSmscbInfoInListStore(1);  // the oldest goes
  t_smscb_info& r = a_rrm_SmscbSent[c.nb_smscb_store];
  std::memcpy(r.header, i->Data + 1, sizeof r.header);
  r.pages = PageBit(static_cast<u8>(r.header[5] >> 4));
  ++c.nb_smscb_store;
  p_rrm_CurrentSmscb = &r;
}

void rrm61_23DeleteSmscbInfoInListStore(u8 vp_Index) {
  t_control_smscb& c = s_rrm_SmscbControl;
  if (vp_Index == 0 || vp_Index > c.nb_smscb_store || vp_Index > RRM_SMSCB_MAX_STORE) return;
  t_smscb_info* gone = &a_rrm_SmscbSent[vp_Index - 1];
  // Closes the gap and keeps the order of age. Deleting record 1 of 3 moves records 2 and 3 to
  // places 1 and 2. Index 0 or one beyond the count changes nothing.
  for (u8 k = vp_Index; k < c.nb_smscb_store; ++k) a_rrm_SmscbSent[k - 1] = a_rrm_SmscbSent[k];
  --c.nb_smscb_store;
  if (p_rrm_CurrentSmscb == gone) {
    p_rrm_CurrentSmscb = nullptr;
  } else if (p_rrm_CurrentSmscb != nullptr && p_rrm_CurrentSmscb > gone) {
    --p_rrm_CurrentSmscb;  // shifted down with the rest
  }
}

void rrm61_25UpdateSmscbInfoInListStore() {
  T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr) return;
  T_capi_decode_table dcd;
  if (!guf3_1CapiDecodeMsg(CAPI_RMI_SMSCB_RESEND_PAGES_REQ, reinterpret_cast<u8*>(in), &dcd)) return;
  const u8* p = guf3_3CapiGetParameter(0, &dcd);
  // The page header needs six octets; a shorter parameter, or one starting with 255, is ignored.
  if (p == nullptr || p[0] == 255 || p[0] < 6) return;
  const u8* h = p + 1;
  t_control_smscb& c = s_rrm_SmscbControl;
  if (MsgId(h) == 0xFFFF) {
    c.nb_smscb_store = 0;
    p_rrm_CurrentSmscb = nullptr;
    return;
  }
  const u8 number = static_cast<u8>(h[5] >> 4);
  auto count_of = [](u8 vp_Pp) { return (vp_Pp & 0x0F) == 0 ? 1 : (vp_Pp & 0x0F); };
  for (u8 k = 1; k <= c.nb_smscb_store; ++k) {
    t_smscb_info& r = a_rrm_SmscbSent[k - 1];
    // The whole serial number has to match here, update number included, unlike in FindRecord. A
    // page count of 0 is equal to 1.
    if (Serial(r.header) != Serial(h) || MsgId(r.header) != MsgId(h) || r.header[4] != h[4] ||
        count_of(r.header[5]) != count_of(h[5])) {
      continue;
    }
    if (number != 0) {
      SetReceived(MsgId(h), 0);
      // Forgets pages 1 up to the given number: pages 0x0007 with number 2 leave 0x0004. Number 0
      // drops the whole record. The loop ends at the first match, so the shift made by a deletion
      // does not disturb it.
      r.pages = static_cast<u16>(r.pages & ~PagesUpTo(number));
      if (r.pages == 0) rrm61_23DeleteSmscbInfoInListStore(k);
    } else {
      rrm61_23DeleteSmscbInfoInListStore(k);
    }
    return;
  }
}

void rrm61_18SortSmscbTable(u8 vp_Count, u8* pp_Table) {
  // Sorts ascending in place by selection. Writing the bound as i + 1 < count leaves a count of 0
  // alone, where count - 1 would go below zero.
  for (u8 i = 0; i + 1 < vp_Count; ++i) {
    u8 m = i;
    for (u8 j = static_cast<u8>(i + 1); j < vp_Count; ++j)
      if (pp_Table[j] < pp_Table[m]) m = j;
    const u8 t = pp_Table[i];
    pp_Table[i] = pp_Table[m];
    pp_Table[m] = t;
  }
}

u8 rrm61_19SearchMsgIdInList(u16 vp_Id) {
  const u8 n = v_rrm_RequestSmscb.type_number & 0x7F;
  // The masked count can reach 127, so the table size bounds the search as well. No index can
  // equal 255, which leaves that value free for "not found".
  for (u8 i = 0; i < n && i < RRM_SMSCB_MAX_IDS; ++i)
    if (v_rrm_RequestSmscb.list_smscb[i].type_list == vp_Id) return i;
  return 255;
}

void rr02_10SmscbToListen() {
  if (v_rrm_CampedStatus != RRM_CAMPED_NORMAL && v_rrm_CampedStatus != RRM_CAMPED_PACKET_51) return;
  if (!rrm61_01SmscbReqToListen() || v_rrm_PageMode == 2) return;
  rrm61_16CbchChanged();
  // Reset 5 must come before the read request: a continuous read stores the serving cell, after
  // which a change of cell could no longer be seen and outdated pages would stay remembered.
  rrm61_10ResetSmscbFlags(5);
  rrm61_03CreSmscbReadReq(3);
}

// ---- Handlers ---------------------------------------------------------------------------------------------
t_RtkState rr01_07All_CAPI_RMI_SMSCB_LISTEN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm61_02StoreSmscbReq();
  const t_RtkState s = rr_ActiveState();
  // In other states the request is just stored. Here reset 3 also forgets the remembered pages, so
  // that pages already delivered are accepted again under the new request.
  if (s == s_rrm_Idl || s == s_rrm_I51) {
    rrm61_10ResetSmscbFlags(3);
    if (rrm61_01SmscbReqToListen()) {
      rrm61_16CbchChanged();
      rrm61_03CreSmscbReadReq(3);
    } else {
      rrm61_14CreSmscbStopReq();
    }
  }
  return nullptr;
}

t_RtkState rr01_50All_CAPI_RMI_SMSCB_RESEND_PAGES_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm61_01SmscbReqToListen()) rrm61_25UpdateSmscbInfoInListStore();
  return nullptr;
}

// A CBCH block (Idl, Gap, I51): judged, stored, and the reading steered by what it was.
t_RtkState rr15_08Idl_MPH_SMSCB_DATA_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const Ph_SmscbDataInd_t* ind = Ind();
  if (ind == nullptr || !rrm61_01SmscbReqToListen()) return nullptr;
  const bool bad = ind->Bfi != 0;
  if (bad || !rrm61_08SmscbValidBlock()) {
    rrm61_15CreSmscbSkipReq(1);
    const bool schedule_due = rrm61_09SlotScheduleMsg();
    if (PageInProgress()) rrm61_10ResetSmscbFlags(2);
    // Has to follow reset 2, which sets data_slot_number to 0; the repetition request looks up the
    // slot stored here.
    if (bad) rrm61_04BadFrameCbchInd();  // the slot whose repetition is to be read
    SendSkipAndRead(schedule_due, bad);
    return nullptr;
  }
  if (rrm61_05ScheduleBlock()) {
    if (!rrm61_12SmscbBlockInteresting(1)) {
      rrm61_15CreSmscbSkipReq(1);
      return nullptr;
    }
    rrm61_11StoreSmscbBlock(1);
    if (rrm61_06SmscbComplete(1)) {
      rrm61_15CreSmscbSkipReq(2);
      rrm61_03CreSmscbReadReq(2);
    }
    return nullptr;
  }
  if (!rrm61_12SmscbBlockInteresting(2)) {
    rrm61_15CreSmscbSkipReq(1);
    // A continuation block that does not fit breaks the page being received, so its bits are taken
    // back. A refused first block leaves that page as it is.
    if (Seq(ind) != 0 && PageInProgress()) rrm61_10ResetSmscbFlags(2);
    return nullptr;
  }
  rrm61_11StoreSmscbBlock(2);
  if (rrm61_06SmscbComplete(2)) {
    // Delivery comes first because it reads the fourth block from this indication and clears the
    // page bits. The completion mark is cleared last, leaving the state ready for the next page.
    rrm61_13CreSmscbDataInd();
    rrm61_15CreSmscbSkipReq(2);
    s_rrm_SmscbControl.smscb_mode = static_cast<u8>(s_rrm_SmscbControl.smscb_mode & ~kPageComplete);
  }
  return nullptr;
}
