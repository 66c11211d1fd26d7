// Storing of downlink RR messages into the assignment data (GSM 04.08 10.5.2 codings), the
// matching of immediate assignments and pagings against this handset, the CHANNEL REQUEST
// cause derived from MM's initial message (04.08 table 9.9) and the builders of uplink RR
// messages. The messages read here have been checked: by rrm56_27DcchMsgCorrect on the
// dedicated channel, by rrm52_05CcchMsgCorrect on the CCCH.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "l1a_prim.h"
#include "l23lapdm.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrml1.h"

// Filled by PrepareCommand with the live assignment and cell channel description before an
// ASSIGNMENT or HANDOVER COMMAND overwrites them, so the channel held before the command stays
// known.
T_assign_data s_rrm_AssignBackup = {};
T_cell_channel_data s_rrm_CellChannelDescBackup = {};
// Set for a P-TMSI match, and also when the P1 rest octets mark a page by IMSI or TMSI as a packet
// page. v_rrm_PagingByPtmsi tells the two apart, as it is 1 for the P-TMSI match alone.
u8 v_rrm_PagingForPacket = 0;
u8 v_rrm_PagingByPtmsi = 0;
// 255 means that the last initial message was no CM SERVICE REQUEST; otherwise this is the low
// half octet holding its service type.
u8 v_rrm_CmServiceType = 255;
u8 v_rrm_Mm_Procedure = 0;
// These four names are references into s_rrm_TmsiData, not copies: a write through either name
// changes the same storage.
u8& v_rrm_TmsiValid = s_rrm_TmsiData.tmsi_valid;
u8 (&a_rrm_Tmsi)[4] = s_rrm_TmsiData.tmsi;
u8& v_rrm_PtmsiValid = s_rrm_TmsiData.ptmsi_flag;
u8 (&a_rrm_Ptmsi)[4] = s_rrm_TmsiData.ptmsi;

namespace {
constexpr u8 kPdRr = 0x06, kPdMm = 0x05, kPdTest = 0x0F;
constexpr u8 kIeiStartingTime = 0x7C, kIeiMobileIdentity = 0x17;

// True when exactly one of the band bits 0x02 and 0x04 is left once the multiband flag is masked
// off; with both set (0x06) it is false. It selects the 7-bit ARFCN reading in
// rrm56_14ConvChannelDescription.
bool SingleGsm900() {
  const u8 bands = static_cast<u8>(v_rrm_ConfigFreqBand & ~RRM_CFG_MULTIBAND);
  return bands == 0x02 || bands == 0x04;
}

// The PCS bit has to be tested first, because 1900 carriers share numbers with the 1800 range: 600
// with the bit is 1900, 600 without it is 1800. ARFCN 0 counts as 900, and a number between the
// ranges, such as 300, gives RRM_BAND_NONE.
u8 BandCode(u16 vp_Arfcn) {
  const u16 a = vp_Arfcn & 0x3FF;
  if (vp_Arfcn & RRM_PCS_BIT) return RRM_BAND_1900;
  if (a <= 124 || a >= 975) return RRM_BAND_900;
  if (a >= 128 && a <= 251) return RRM_BAND_850;
  if (a >= 512 && a <= 885) return RRM_BAND_1800;
  return RRM_BAND_NONE;
}

void NoStartingTime(T_starting_time* pp_T) { *pp_T = T_starting_time{0, 0, 0, 0}; }
// Clears the count, the band and the first entry, leaving later entries as they were, so a reader
// must go by rf_chan_cnt and not look for an end mark.
void NoMobileAllocation(T_mobile_alloc* pp_Ma) {
  pp_Ma->rf_chan_cnt = 0;
  pp_Ma->rf_chan_no[0] = 0;
  pp_Ma->frequency_band = 0;
}

// A list (0xFFFF ended) into a mobile allocation: ascending with ARFCN 0 last.
void ListToMobileAllocation(const T_radio_freq_no* pp_List, u8 vp_Capacity, T_mobile_alloc* pp_Ma) {
  // The entries are not sorted here: the input must already be ascending, and ARFCN 0 alone is
  // moved to the end. The list 0, 5, 20 becomes 5, 20, 0. At most 64 entries are kept, and the
  // band is judged from the first one.
  NoMobileAllocation(pp_Ma);
  bool zero = false;
  u8 n = 0;
  for (u8 i = 0; i < vp_Capacity && pp_List[i] != RRM_NO_ARFCN && n < 64; ++i) {
    if (pp_List[i] == 0)
      zero = true;
    else
      pp_Ma->rf_chan_no[n++] = pp_List[i];
  }
  if (zero && n < 64) pp_Ma->rf_chan_no[n++] = 0;
  pp_Ma->rf_chan_cnt = n;
  if (n > 0) pp_Ma->frequency_band = BandCode(pp_Ma->rf_chan_no[0]);
  if (n > 0 && pp_Ma->frequency_band == RRM_BAND_NONE) rrm_Report(RRM_ERR_FREQ_NO_BAND);
}

// Sends the message being built to LAPDm's SAPI 0 instance.
void SendToSapi0(u16 vp_Op) {
  v_rrm_DestProcess = RRM_DEST_LAPDM_SAPI0;
  v_rrm_OpType = vp_Op;
  rrm51_04PutMessageBuffer();
}

// A short RR message (PD, type, one octet) by DL_DATA_REQ on SAPI 0.
void SendRrWithOctet(u8 vp_Type, u8 vp_Octet) {
  rrm50_01AllocMsgBuffer(5);
  // Two octets go ahead of the RR message: 0 for SAPI 0, then a length that counts what follows
  // it. Here that is 3 (PD, type, octet) in a buffer of 5.
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = 3;
  b[2] = kPdRr;
  b[3] = vp_Type;
  b[4] = vp_Octet;
  SendToSapi0(DL_DATA_REQ);
}

// The CCCH block of the PH_CCCH_IND in hand (23 octets), null otherwise.
const u8* CcchBlock() {
  // The length test covers the whole 23-octet block, which lets the callers index d[0] to d[22]
  // without further checks once the pointer is not null.
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_CCCH_IND) return nullptr;
  if (rrm_BodyLength(in) < offsetof(Ph_CcchInd_t, Data) + 23) return nullptr;
  return reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)))->Data;
}

// Mobile identity (LV, GSM 04.08 10.5.1.4) of a paging against this handset's identities, through
// the one matcher of the cell data (which also notes whether the TMSI was used, for the PAGING
// RESPONSE). Returns 0 none, 1 IMSI or TMSI, 2 P-TMSI (a packet paging).
u8 IdentityMatches(const u8* pp_Lv, u8 vp_Room) {
  // The length octet itself takes room too: an identity of length 8 needs 9 octets. The test comes
  // before the matcher, which is given no room of its own.
  if (vp_Room < 1 || pp_Lv[0] + 1u > vp_Room) return 0;
  u8 ptmsi = 0;
  if (!rrm60_01CompareImsi(pp_Lv, &ptmsi)) return 0;
  return ptmsi != 0 ? 2 : 1;
}

// A TMSI or P-TMSI value (4 octets) of a PAGING REQUEST TYPE 2 or 3, read as a TMSI identity.
u8 TmsiMatches(const u8* pp_V) {
  // Length 5, then 0xF4 (filler half octet, identity type 4) and the value: this gives the bare
  // four octets the same shape as the identity of a PAGING REQUEST TYPE 1, so one matcher serves
  // both.
  const u8 lv[6] = {5, 0xF4, pp_V[0], pp_V[1], pp_V[2], pp_V[3]};
  return IdentityMatches(lv, sizeof lv);
}

// Callers pass the channel needed merely shifted into place, and the mask here drops the
// neighbouring bits. The code goes into chan_desc.channel_type, the field an assignment later
// overwrites with its own channel type. With no match nothing is changed.
bool TakePaging(u8 vp_Match, u8 vp_ChannelNeeded) {
  if (vp_Match == 0) return false;
  s_rrm_Assign.chan_desc.channel_type = static_cast<u8>(vp_ChannelNeeded & 0x03);
  v_rrm_PagingForPacket = vp_Match == 2 ? 1 : 0;
  v_rrm_PagingByPtmsi = vp_Match == 2 ? 1 : 0;
  return true;
}

// Packet page indications 1 (bit 0) and 2 (bit 1) of the P1 rest octets (GSM 04.08 10.5.2.23): read
// behind the NLN, priorities and group call information; 0 when a group channel description makes
// the rest unreadable here.
u8 P1PacketPages(const u8* pp_Rest, u8 vp_Len) {
  // o and b are a shared read position (octet, bit), starting at the top bit of the first octet,
  // and both lambdas move it on. Values that are read and dropped therefore still matter: leaving
  // one out would shift every later field.
  u8 o = 0, b = 7;
  auto lh = [&] { return rrm57_41InterperateLHvalue(&o, &b, pp_Rest, vp_Len); };
  auto bits = [&](u8 n) { return rrm57_42DecodeCSN1Param(&o, &b, pp_Rest, vp_Len, n); };
  if (lh()) bits(3);  // NLN(PCH) and its status
  if (lh()) bits(3);  // priority 1
  if (lh()) bits(3);  // priority 2
  if (lh()) {         // group call reference (36 bits), then an optional group channel description
    bits(16);
    bits(16);
    bits(4);
    if (bits(1)) return 0;
  }
  // Two statements, because the operands of | may be evaluated in either order and both calls move
  // the read position. A page for the second identity alone gives 2.
  const u8 first = lh();
  const u8 second = lh();
  return static_cast<u8>(first | second << 1);
}

// Frequency parameters before time of the IA rest octets (from the first rest octet).
void RestOctetsBeforeTime(const u8* pp_Rest, u8 vp_Room) {
  s_rrm_Assign.before_channel_present = 0;
  // A first octet of 0x2B is plain padding, so no frequency parameters are present.
  // before_channel_present has been cleared above, which makes each early return mean "no channel
  // before time".
  if (vp_Room < 2 || pp_Rest[0] == 0x2B) return;
  const u8 len = pp_Rest[0] & 0x3F;
  // The length must be at least 1 for the MAIO octet, whose two top bits must be 0, and the
  // counted octets must fit in the room left.
  if (len == 0 || pp_Rest[1] >= 64 || 1u + len > vp_Room) return;
  T_assign_data& a = s_rrm_Assign;
  // Slot, channel type and training sequence are the same before and after the starting time, so
  // the description is copied and its MAIO replaced. chan_sel holds MAIO * 64 + HSN: MAIO 5 with
  // HSN 10 gives 330.
  a.before_chan_desc = a.chan_desc;
  a.before_chan_desc.hopping_chan = 1;
  a.before_chan_desc.chan_sel = static_cast<u16>((pp_Rest[1] & 0x3F) << 6 | (a.chan_desc.chan_sel & 0x3F));
  // The length counts the MAIO octet as well, so length 3 leaves two octets of mobile allocation
  // and length 1 leaves none.
  if (len >= 2) {
    rrm56_17ConvMobileAllocation(static_cast<u8>(len - 1), pp_Rest + 2, &a.before_ma);
  } else {
    NoMobileAllocation(&a.before_ma);
  }
  a.before_channel_present = 1;
}
}  // namespace

// ---- Conversions ---------------------------------------------------------------------------------------

void rrm56_15ConvChannelType(u8 vp_Octet, T_channel_desc* pp_Out) {
  // The five upper bits hold a prefix whose position gives the type, followed by the subchannel:
  // 00001, 0001T, 001TT or 01TTT. Octet 0x59 is 01011 with slot 1, thus type 4, subchannel 3.
  const u8 t = static_cast<u8>(vp_Octet >> 3);
  if (t == 0x01) {
    pp_Out->channel_type = 1, pp_Out->subchannel = 0;
  } else if ((t >> 1) == 0x01) {
    pp_Out->channel_type = 2, pp_Out->subchannel = t & 0x01;
  } else if ((t >> 2) == 0x01) {
    pp_Out->channel_type = 3, pp_Out->subchannel = t & 0x03;
  } else if ((t >> 3) == 0x01) {
    pp_Out->channel_type = 4, pp_Out->subchannel = t & 0x07;
  } else {
    // Type 0 stands for a pattern that is none of the four; rrm56_54UpdateChannelBeforeTime reads
    // it as a description that was not given.
    pp_Out->channel_type = 0, pp_Out->subchannel = 0;
  }
}

// Reads three octets, and chan_sel has two meanings told apart by hopping_chan. For 0x59 0x72 0x8A
// the training sequence is 3, the hopping bit is set, MAIO is 2 * 4 + 2 = 10 and HSN 10, so
// chan_sel is 650. Without hopping it is the ARFCN.
void rrm56_14ConvChannelDescription(const u8* pp_Ie, T_channel_desc* pp_Out) {
  rrm56_15ConvChannelType(pp_Ie[0], pp_Out);
  pp_Out->timeslot_no = pp_Ie[0] & 0x07;
  pp_Out->tsc = static_cast<u8>(pp_Ie[1] >> 5);
  pp_Out->hopping_chan = (pp_Ie[1] & 0x10) ? 1 : 0;
  if (pp_Out->hopping_chan) {
    const u8 maio = static_cast<u8>((pp_Ie[1] & 0x0F) << 2 | pp_Ie[2] >> 6);
    pp_Out->chan_sel = static_cast<u16>(maio << 6 | (pp_Ie[2] & 0x3F));
  } else {
    // A handset set up for one 900 band takes 7 bits of the number, others take all 10: 0x02 0x58
    // is 600 with 10 bits and 88 with 7.
    u16 arfcn =
        SingleGsm900() ? static_cast<u16>(pp_Ie[2] & 0x7F) : static_cast<u16>((pp_Ie[1] & 0x03) << 8 | pp_Ie[2]);
    rrm51_33SetPCS1900Bit(&arfcn);
    pp_Out->chan_sel = arfcn;
  }
}

// The three frame number parts are packed as 5, 6 and 5 bits, with n51 lying across the octets.
// 0x53 0x47 gives n32 = 10, n51 = 3 * 8 + 2 = 26 and n26 = 7.
void rrm56_18ConvStartingTime(const u8* pp_V, T_starting_time* pp_Out) {
  pp_Out->start_time_present = 1;
  pp_Out->n32 = static_cast<u8>(pp_V[0] >> 3);
  pp_Out->n51 = static_cast<u8>((pp_V[0] & 0x07) << 3 | pp_V[1] >> 5);
  pp_Out->n26 = pp_V[1] & 0x1F;
}

// The bitmap means nothing without s_rrm_CellChannelDesc, so a new cell channel description must
// be decoded before this is called. With cell allocation 0, 5, 20, 30 the order is 5, 20, 30, 0,
// and the single octet 0x0A (bits 1 and 3) selects 20 and 0.
void rrm56_17ConvMobileAllocation(u8 vp_Length, const u8* pp_Octets, T_mobile_alloc* pp_Ma) {
  // The cell allocation with ARFCN 0 last; bit i (from bit 0 of the last octet) selects entry i.
  T_radio_freq_no order[RRM_CA_CAPACITY];
  u8 n = 0;
  bool zero = false;
  const T_radio_freq_no* ca = s_rrm_CellChannelDesc.rf_cell_channels;
  // Stopping one short of the capacity keeps a place for the end mark written to selected[k]
  // further down, even when every entry is selected.
  for (u8 i = 0; i < RRM_CA_CAPACITY - 1 && ca[i] != RRM_NO_ARFCN; ++i) {
    if (ca[i] == 0)
      zero = true;
    else
      order[n++] = ca[i];
  }
  if (zero) order[n++] = 0;
  T_radio_freq_no selected[RRM_CA_CAPACITY];
  u8 k = 0;
  // Eight octets are 64 bits, the same limit of 64 channels that ListToMobileAllocation keeps.
  // Bits beyond the cell allocation are ignored by the loop below.
  if (vp_Length > 8) vp_Length = 8;
  for (u16 bit = 0; bit < 8u * vp_Length && bit < n; ++bit) {
    if ((pp_Octets[vp_Length - 1 - bit / 8] >> (bit % 8)) & 1) selected[k++] = order[bit];
  }
  selected[k] = RRM_NO_ARFCN;
  // Already in cell-allocation order (ascending, 0 last): taken as it is.
  NoMobileAllocation(pp_Ma);
  for (u8 i = 0; i < k; ++i) pp_Ma->rf_chan_no[i] = selected[i];
  pp_Ma->rf_chan_cnt = k;
  if (k > 0) pp_Ma->frequency_band = BandCode(selected[0]);
}

void rrm56_43ConvFreqListToMobileAllocation(const u8* pp_V, u8 vp_Length, T_mobile_alloc* pp_Ma) {
  T_radio_freq_no list[RRM_CA_CAPACITY];
  // The list is made empty before decoding, so a decoder that stores nothing leaves an empty
  // allocation instead of uninitialised stack contents.
  list[0] = RRM_NO_ARFCN;
  rrm57_47DecodeFreqListOnly(pp_V, vp_Length, list, RRM_CA_CAPACITY, 0, v_rrm_FreqBandInUse);
  ListToMobileAllocation(list, RRM_CA_CAPACITY, pp_Ma);
}

void rrm56_67ConvMultiRateConfiguration(u8 vp_Given, u16* pp_Out, u8 vp_Length, const u8* pp_V) {
  // Kept as the element's octets, two a word: the first word 0 and the rest 0xFF when none is given.
  if (!vp_Given) {
    pp_Out[0] = 0;
    pp_Out[1] = 0xFFFF;
    pp_Out[2] = 0xFFFF;
    return;
  }
  // Octets the element does not carry stay 0, and those past the sixth are dropped. The two octets
  // 0x20 0x05 give the words 0x2005, 0, 0, which differ from the 0xFFFF words of "none given".
  u8 o[6] = {0, 0, 0, 0, 0, 0};
  std::memcpy(o, pp_V, vp_Length < 6 ? vp_Length : 6);
  for (u8 i = 0; i < 3; ++i) pp_Out[i] = static_cast<u16>(o[2 * i] << 8 | o[2 * i + 1]);
}

// ---- Storing -------------------------------------------------------------------------------------------

void rrm56_54UpdateChannelBeforeTime(u8 vp_BeforeFrequenciesGiven) {
  // Fills the gaps of the channel used until the starting time from the channel used after it. It
  // must run when all elements have been stored, since it copies a.chan_desc and a.ma as they
  // stand.
  T_assign_data& a = s_rrm_Assign;
  if (!a.before_channel_present) return;
  if (a.before_chan_desc.channel_type == 0) a.before_chan_desc = a.chan_desc;
  if (a.before_chan_desc.hopping_chan && !vp_BeforeFrequenciesGiven) a.before_ma = a.ma;
}

// The offsets pick the half of an IMMEDIATE ASSIGNMENT EXTENDED that is meant: 4 and 10 for the
// first mobile, 11 and 17 for the second. The plain IMMEDIATE ASSIGNMENT uses 4 and 10.
void rrm56_55SaveImmAssCmdMessage(const u8* pp_Block, u8 vp_DescOffset, u8 vp_TaOffset) {
  T_assign_data& a = s_rrm_Assign;
  rrm56_14ConvChannelDescription(pp_Block + vp_DescOffset, &a.chan_desc);
  a.timing_advance = pp_Block[vp_TaOffset] & 0x3F;
  // The message carries no power command, so the camped cell's maximum for the control channel is
  // taken.
  a.txpwr = v_rrm_CampedMsTxPwrMaxCch;
  a.channel_mode = 0;
  a.ho_access = 0;
  // 4 lies outside the values 1 to 3 that rrm56_37SyncHandover accepts, so this assignment is not
  // taken for a synchronised handover. The ciph_mode 2 below likewise lies outside the 0 and 1 a
  // cipher mode setting can store.
  a.sync_ind = 4;
  a.ciph_mode = 2;
  // Cleared before the optional parts are read, so neither a part that is absent nor the early
  // return below leaves values of an earlier assignment behind.
  a.before_channel_present = 0;
  a.pdch_type = 0;
  NoStartingTime(&a.starting_time);
  NoMobileAllocation(&a.ma);
  NoMobileAllocation(&a.before_ma);
  constexpr u8 kBlock = 23;
  const bool extended = pp_Block[2] == RRM_MT_IMM_ASSIGNMENT_EXTENDED;
  u8 p = extended ? 18 : 11;  // mobile allocation (LV)
  const u8 ma_len = pp_Block[p];
  if (p + 1u + ma_len > kBlock) return;  // checked before; nothing more to take
  // In the extended message the allocation may belong to either mobile and is converted
  // regardless; in the plain one it is taken for a hopping channel alone.
  if (ma_len > 0 && (extended || a.chan_desc.hopping_chan))
    rrm56_17ConvMobileAllocation(ma_len, pp_Block + p + 1, &a.ma);
  // Moves to what follows the allocation, converted or not. In the plain message with 2 allocation
  // octets p becomes 14; a starting time there moves it to 17 and leaves 6 rest octets.
  p = static_cast<u8>(p + 1 + ma_len);
  if (p + 3u <= kBlock && pp_Block[p] == kIeiStartingTime) {
    rrm56_18ConvStartingTime(pp_Block + p + 1, &a.starting_time);
    p = static_cast<u8>(p + 3);
  }
  if (!extended && p < kBlock) RestOctetsBeforeTime(pp_Block + p, static_cast<u8>(kBlock - p));
}

namespace {
// Whole length of an optional element at m[p] (GSM 04.08 9.1.2 / 9.1.15 element formats), 0 when it
// runs past the message.
u8 ElementLength(const u8* pp_M, u8 vp_P, u8 vp_Len) {
  // An identifier with its top bit set is a one-octet element with the value in its low half. The
  // lengths in the switch include the identifier, and identifiers not listed are read as
  // identifier, length, value.
  const u8 iei = pp_M[vp_P];
  u8 n;
  if (iei & 0x80) {
    n = 1;
  } else {
    switch (iei) {
      case 0x02:
      case 0x12:
      case 0x69:
      case 0x1E:
        n = 10;
        break;
      case 0x62:
        n = 17;
        break;
      case 0x11:
      case 0x13:
      case 0x14:
      case 0x15:
      case 0x16:
      case 0x17:
      case 0x18:
      case 0x63:
      case 0x66:
      case 0x7D:
        n = 2;
        break;
      case 0x7C:
        n = 3;
        break;
      case 0x64:
      case 0x1C:
      case 0x1D:
        n = 4;
        break;
      default: {
        // The length octet itself must lie inside the message before it is read.
        if (vp_P + 1 >= vp_Len) return 0;
        // Counted wide: a length octet of 254 or 255 must not wrap to a short element.
        const u16 whole = static_cast<u16>(2u + pp_M[vp_P + 1]);
        if (vp_P + whole > vp_Len) return 0;
        n = static_cast<u8>(whole);
        break;
      }
    }
  }
  return vp_P + n > vp_Len ? 0 : n;
}

// Stores the optional elements of an ASSIGNMENT or HANDOVER COMMAND (at most vp_Max of them).
void StoreCommandElements(const u8* pp_M, u8 vp_Len, u8 vp_P, u8 vp_Max, bool vp_Handover) {
  T_assign_data& a = s_rrm_Assign;
  // amr_mode starts from the mode still stored from the channel being left, because a command
  // without a channel mode element (0x63) does not change the mode.
  bool amr_given = false, amr_mode = a.channel_mode == 0x41, before_freq = false;
  for (u8 count = 0; vp_P < vp_Len && count < vp_Max; ++count) {
    const u8 iei = pp_M[vp_P];
    const u8 n = ElementLength(pp_M, vp_P, vp_Len);
    // Stops at an element that does not fit, keeping those already stored. Since a length that
    // passed ends within the message, vp_P cannot wrap.
    if (n == 0) break;
    const u8* e = pp_M + vp_P;
    // Elements with the value in the low half octet are known by their high half alone, so they
    // are handled ahead of the switch, where they fall to the default. 0x93 gives ciph_mode 1 and
    // ciph_algo 1.
    if ((iei >> 4) == 0x9) {  // cipher mode setting
      a.ciph_mode = (iei & 0x01) ? 1 : 0;
      a.ciph_algo = static_cast<u8>((iei >> 1) & 0x07);
    } else if (vp_Handover && (iei >> 4) == 0xD) {  // synchronisation indication
      a.sync_ind = iei & 0x03;
      a.rot = (iei >> 2) & 0x01;
      a.nci = (iei >> 3) & 0x01;
    }
    switch (iei) {
      case 0x03:
        rrm56_67ConvMultiRateConfiguration(1, a.amr_configuration, e[1], e + 2);
        s_rrm_Flags.valid_amr_config = 1;
        amr_given = true;
        break;
      case 0x02:
        rrm56_43ConvFreqListToMobileAllocation(e + 1, 9, &a.ma);
        break;
      case 0x12:
        rrm56_43ConvFreqListToMobileAllocation(e + 1, 9, &a.before_ma);
        before_freq = true;
        break;
      case 0x05:
        rrm56_43ConvFreqListToMobileAllocation(e + 2, e[1], &a.ma);
        break;
      case 0x19:
        rrm56_43ConvFreqListToMobileAllocation(e + 2, e[1], &a.before_ma);
        before_freq = true;
        break;
      case 0x69:
        // A frequency sequence holds 900 carriers, so it is passed over on a handset without that
        // band. The before-time variant below then leaves before_freq false, and the after-time
        // allocation is used instead.
        if (v_rrm_ConfigFreqBand & RRM_CFG_900) rrm56_16ConvFreqSequence(e + 1, &a.ma);
        break;
      case 0x1E:
        if (v_rrm_ConfigFreqBand & RRM_CFG_900) {
          rrm56_16ConvFreqSequence(e + 1, &a.before_ma);
          before_freq = true;
        }
        break;
      case 0x62:
        // This replaces the list that mobile allocations (0x72, 0x21) select from. Elements are
        // taken in message order, so an allocation further on is read against the new list.
        s_rrm_CellChannelDesc.rf_cell_channels[0] = RRM_NO_ARFCN;
        rrm57_47DecodeFreqListOnly(e + 1, 16, s_rrm_CellChannelDesc.rf_cell_channels, RRM_CA_CAPACITY, 0,
                                   v_rrm_FreqBandInUse);
        break;
      case 0x63: {
        // PrepareCommand leaves channel_mode alone, so this is still the mode of the old channel
        // when the first mode element arrives.
        const u8 old_mode = a.channel_mode;
        a.channel_mode = e[1];
        amr_mode = e[1] == 0x41;
        // A mode other than 0x41 withdraws a multirate configuration stored by an earlier element.
        if (!amr_mode) s_rrm_Flags.valid_amr_config = 0;
        if (vp_Handover) {
          const u8 last = v_rrm_LastChannelTypeConnected;
          const bool was_tch = last == 1 || last == 2,
                     now_tch = a.chan_desc.channel_type == 1 || a.chan_desc.channel_type == 2;
          // 1 when a traffic channel (type 1 or 2) follows another kind, 2 when traffic follows
          // traffic with a changed mode, else 0. From type 4 to type 1 gives 1; from type 1 to
          // type 2 with mode 0x01 becoming 0x41 gives 2. It relies on a.chan_desc already
          // describing the new channel.
          v_rrm_SyncIndType = (!was_tch && now_tch) ? 1 : (was_tch && now_tch && old_mode != e[1]) ? 2 : 0;
        }
        break;
      }
      case 0x72:
        rrm56_17ConvMobileAllocation(e[1], e + 2, &a.ma);
        break;
      case 0x21:
        rrm56_17ConvMobileAllocation(e[1], e + 2, &a.before_ma);
        before_freq = true;
        break;
      case 0x7C:
        rrm56_18ConvStartingTime(e + 1, &a.starting_time);
        break;
      case 0x7D:
        if (vp_Handover) a.timing_advance = e[1] & 0x3F;
        break;
      case 0x7B:
        // The value is signed: 0xFF is stored as -1.
        if (vp_Handover && e[1] >= 1) a.time_difference = static_cast<s8>(e[2]);
        break;
      case 0x1C:
        // A channel before time has a meaning only with a starting time, which must have been read
        // earlier in the same message.
        if (a.starting_time.start_time_present) {
          rrm56_14ConvChannelDescription(e + 1, &a.before_chan_desc);
          a.before_channel_present = 1;
        }
        break;
      default:
        break;
    }
    vp_P = static_cast<u8>(vp_P + n);
  }
  // Done after the loop, because the allocations before and after time are complete only then.
  if (a.starting_time.start_time_present) rrm56_54UpdateChannelBeforeTime(before_freq ? 1 : 0);
  // In mode 0x41 without a new configuration, the one already stored is kept.
  if (!amr_given && !amr_mode) rrm56_67ConvMultiRateConfiguration(0, a.amr_configuration, 0, nullptr);
}

// The part common to the assignment and handover commands before their elements.
void PrepareCommand() {
  // Must come before anything of the new command is stored, or the backup and the "last connected"
  // values would describe the new channel. StoreCommandElements compares against them, and the
  // cause of a CM re-establishment depends on the last channel type.
  s_rrm_AssignBackup = s_rrm_Assign;
  s_rrm_CellChannelDescBackup = s_rrm_CellChannelDesc;
  v_rrm_LastChannelTypeConnected = s_rrm_Assign.chan_desc.channel_type;
  v_rrm_LastChannelModeConnected = s_rrm_Assign.channel_mode;
  T_assign_data& a = s_rrm_Assign;
  a.ciph_mode = 2;
  a.before_channel_present = 0;
  a.before_chan_desc.channel_type = 0;
  a.before_chan_desc.hopping_chan = 0;
  NoStartingTime(&a.starting_time);
  NoMobileAllocation(&a.ma);
  NoMobileAllocation(&a.before_ma);
}
}  // namespace

void rrm56_16ConvFreqSequence(const u8* pp_V, T_mobile_alloc* pp_Ma) {
  // GSM 04.08 10.5.2.12: the lowest ARFCN, then 16 increments; a zero increment adds 15 without a channel.
  NoMobileAllocation(pp_Ma);
  // Increments are relative to the running number, including those that add no channel. Starting
  // at 10, the increments 3, 0, 2 go to 13, 28 and 30 and yield 10, 13, 30. At most 17 entries
  // result, and increments leading past 124 store nothing.
  u16 arfcn = pp_V[0] & 0x7F;
  u8 n = 0;
  pp_Ma->rf_chan_no[n++] = arfcn;
  for (u8 i = 0; i < 16; ++i) {
    const u8 inc = static_cast<u8>(i % 2 == 0 ? pp_V[1 + i / 2] >> 4 : pp_V[1 + i / 2] & 0x0F);
    arfcn = static_cast<u16>(arfcn + (inc == 0 ? 15 : inc));
    if (inc != 0 && arfcn <= 124) pp_Ma->rf_chan_no[n++] = arfcn;
  }
  pp_Ma->rf_chan_cnt = n;
  pp_Ma->frequency_band = RRM_BAND_900;
}

void rrm56_32SaveAssCmdMessage() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  // Six octets are the mandatory part: PD, type, channel description and power command. The test
  // precedes PrepareCommand, so a short message leaves both the assignment and its backup
  // untouched.
  if (m == nullptr || len < 6) return;
  PrepareCommand();
  T_assign_data& a = s_rrm_Assign;
  rrm56_14ConvChannelDescription(m + 2, &a.chan_desc);
  a.txpwr = m[5] & 0x1F;
  a.sync_ind = 4;
  StoreCommandElements(m, len, 6, 14, false);
}

void rrm56_35SaveHandoverCmdMessage() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr || len < 9) return;
  PrepareCommand();
  T_assign_data& a = s_rrm_Assign;
  // The top two bits of the first cell description octet are the high bits of the ARFCN; its lower
  // six are not used here. 0x95 0x58 gives 2 * 256 + 88 = 600.
  u16 target = static_cast<u16>((m[2] >> 6) << 8 | m[3]);
  rrm51_33SetPCS1900Bit(&target);
  v_rrm_HandoverArfcn = target;
  rrm56_14ConvChannelDescription(m + 4, &a.chan_desc);
  a.ho_access = m[7];
  a.atc = (m[8] >> 7) & 0x01;
  a.txpwr = m[8] & 0x1F;
  a.sync_ind = 0;
  a.nci = 0;
  a.rot = 0;
  // 255 marks "no timing advance given", as an element can store no more than 63. This and the
  // other defaults must be set before StoreCommandElements, which overwrites those the command
  // carries.
  a.timing_advance = 255;
  a.time_difference = 0;
  v_rrm_SyncIndType = 0;
  StoreCommandElements(m, len, 9, 20, true);
  // The new cell's lists must be read again.
  s_rrm_IdleBaCells.v_Validity = 0;
  // While both lists are invalid, rrm56_23CreMeasReport reports that there is no neighbour
  // information.
  s_rrm_DedicatedBaCells.v_Validity = 0;
}

void rrm56_34SaveFreqRedefMessage() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr || len < 8) return;
  const u8 ma_len = m[5];
  // The mobile allocation has a variable length, and the two octets of starting time behind it
  // must fit as well. The optional cell channel description begins after them.
  if (6u + ma_len + 2u > len) return;
  const u8 after = static_cast<u8>(6 + ma_len + 2);
  // Decoded ahead of the mobile allocation although it stands behind it in the message, because
  // the allocation's bits select entries of this list.
  if (after + 17u <= len && m[after] == 0x62) {
    s_rrm_CellChannelDesc.rf_cell_channels[0] = RRM_NO_ARFCN;
    rrm57_47DecodeFreqListOnly(m + after + 1, 16, s_rrm_CellChannelDesc.rf_cell_channels, RRM_CA_CAPACITY, 0,
                               v_rrm_FreqBandInUse);
  }
  T_assign_data& a = s_rrm_Assign;
  rrm56_14ConvChannelDescription(m + 2, &a.chan_desc);
  rrm56_17ConvMobileAllocation(ma_len, m + 6, &a.ma);
  rrm56_18ConvStartingTime(m + 6 + ma_len, &a.starting_time);
}

bool rrm56_37SyncHandover() {
  // Besides giving the answer, the call empties the idle neighbour list, whatever the result.
  s_rrm_IdleBaCells.rf_nei_cell_channels[0] = RRM_NO_ARFCN;
  return s_rrm_Assign.sync_ind >= 1 && s_rrm_Assign.sync_ind <= 3;
}

bool rrm56_40TestModeCnfNeeded() { return v_rrm_LastTestModeReq == 0; }

void rrm56_33SaveChnModeModifyMessage() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  if (m == nullptr || len < 6) return;
  T_assign_data& a = s_rrm_Assign;
  bool amr_given = false;
  for (u8 p = 6; p + 1 < len;) {
    const u16 n = static_cast<u16>(2u + m[p + 1]);  // wide: 254 or 255 must not wrap
    if (p + n > len) break;
    if (m[p] == 0x03) {
      rrm56_67ConvMultiRateConfiguration(1, a.amr_configuration, m[p + 1], m + p + 2);
      s_rrm_Flags.valid_amr_config = 1;
      amr_given = true;
    }
    p = static_cast<u8>(p + n);
  }
  // Here the words are set to "none given" whenever the element is missing, whatever the mode,
  // unlike in StoreCommandElements.
  if (!amr_given) rrm56_67ConvMultiRateConfiguration(0, a.amr_configuration, 0, nullptr);
  rrm56_14ConvChannelDescription(m + 2, &a.chan_desc);
  v_rrm_LastEstabChannelType = a.chan_desc.channel_type;
  a.channel_mode = m[5];
  // Comes after the elements, so that the mode has the last word: a multirate configuration sent
  // with another mode is not left marked valid.
  if (m[5] != 0x41) s_rrm_Flags.valid_amr_config = 0;
}

void rrm56_36SaveLayer3Message() {
  T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != RR_ESTABLISH_REQ) return;
  // The message kept earlier is given back before its pointer is lost. If it is the same message
  // it must not be released, as it is about to be kept again.
  if (p_rrm_Layer3MessagePtr != nullptr && p_rrm_Layer3MessagePtr != in) RtkReleaseMemory(p_rrm_Layer3MessagePtr);
  RtkLinkMemory(in);  // kept beyond the handler
  p_rrm_Layer3MessagePtr = in;
}

void rrm56_56SaveEstablishReasonFromMM() {
  // Prefers the message kept by rrm56_36SaveLayer3Message and falls back to the one in hand. Its
  // body is SAPI, call type, length, then the message, so 5 octets are the least that hold a PD
  // and a type.
  const T_FsmMsg* in = p_rrm_Layer3MessagePtr != nullptr ? p_rrm_Layer3MessagePtr : p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) < 5) return;
  const u8* b = rrm_Body(const_cast<T_FsmMsg*>(in));
  if (b[0] != 0) return;  // SAPI 0 only
  const u16 body = rrm_BodyLength(in);
  const u8 call_type = b[1];
  const u8 len = b[2];
  const u8* msg = b + 3;
  if (len < 2 || 3u + 2u > body) return;
  v_rrm_CmServiceType = 255;
  const bool neci = v_rrm_Neci != 0;
  const bool dual = rrm_AmrOrHalfRateSupported();
  T_access_data& acc = s_rrm_Access;
  // bits is the number of low bits left for the random part of the CHANNEL REQUEST octet, so cause
  // and bits must fit together: 0xE0 with 5 covers 0xE0 to 0xFF, 0x10 with 4 covers 0x10 to 0x1F,
  // and 0x68 with 2 covers 0x68 to 0x6B.
  auto set = [&](u8 cause, u8 bits) {
    acc.establish_reason = cause;
    acc.random_size = bits;
  };
  if ((msg[0] & 0x0F) != kPdMm) {
    set(0xE0, 5);  // not an MM message: other procedures
    return;
  }
  // The mask drops the two top bits, where the send sequence number is carried, so a message is
  // recognised whichever number it has.
  switch (msg[1] & 0x3F) {
    case 0x01:  // IMSI DETACH INDICATION
      neci ? set(0x10, 4) : set(0xE0, 5);
      v_rrm_Mm_Procedure = 1;
      break;
    case 0x08:  // LOCATION UPDATING REQUEST
      set(0x00, neci ? 4 : 5);
      v_rrm_Mm_Procedure = 1;
      break;
    case 0x24: {  // CM SERVICE REQUEST
      v_rrm_Mm_Procedure = 0;
      // The service octet must lie within both the stated length and the body. If it does not,
      // service 0 leads to the general branch below.
      const u8 service = (len >= 3 && 3u + 3u <= body) ? static_cast<u8>(msg[2] & 0x0F) : 0;
      v_rrm_CmServiceType = service;
      if (service == 1) {
        // The causes that tell speech from data apply when the cell sets NECI and the handset
        // supports AMR or half rate; otherwise the common cause for originating calls is used.
        if (neci && dual && call_type == 0)
          set(0x40, 4);
        else if (neci && dual && call_type == 3)
          set(0x50, 4);
        else
          set(0xE0, 5);  // call type 1, and any other call type
      } else if (service == 2) {
        set(0xA0, 5);
      } else {
        neci ? set(0x10, 4) : set(0xE0, 5);
      }
      break;
    }
    case 0x28:  // CM RE-ESTABLISHMENT REQUEST
      v_rrm_Mm_Procedure = 0;
      // Type 2 is a half rate channel. The cause depends on the channel that was lost, so
      // v_rrm_LastChannelTypeConnected must still describe it.
      if (neci && dual && v_rrm_LastChannelTypeConnected == 2)
        set(0x68, 2);
      else
        set(0xC0, 5);
      break;
    default:
      set(0xE0, 5);
      break;
  }
}

// ---- Matching --------------------------------------------------------------------------------------------

bool rrm56_RequestReferenceMatches(const u8* pp_Ref) {
  // The retransmission counter can pass 3 while three references are compared, hence the cap. With
  // a counter of 0 nothing matches, so stale references are not looked at.
  const u8 n = s_rrm_Access.ra_retrans_counter < 3 ? s_rrm_Access.ra_retrans_counter : 3;
  for (u8 i = 0; i < n; ++i)
    if (std::memcmp(s_rrm_Access.request_reference[i], pp_Ref, 3) == 0) return true;
  return false;
}

// A match is stored at once, so both RRM_IA_OURS and RRM_IA_OURS_INCOMPLETE mean that s_rrm_Assign
// has been overwritten.
u8 rrm56_28ImmediateAssignForUs() {
  const u8* d = CcchBlock();
  if (d == nullptr) return RRM_IA_NOT_OURS;
  switch (d[2]) {
    case RRM_MT_IMM_ASSIGNMENT:
      if (!rrm56_RequestReferenceMatches(d + 7)) return RRM_IA_NOT_OURS;
      rrm56_55SaveImmAssCmdMessage(d, 4, 10);
      return rrm56_12ChannelInfoComplete() ? RRM_IA_OURS : RRM_IA_OURS_INCOMPLETE;
    case RRM_MT_IMM_ASSIGNMENT_EXTENDED:
      // The second mobile's reference, channel description and timing advance lie 7 octets behind
      // the first one's: 14, 11 and 17 against 7, 4 and 10.
      if (rrm56_RequestReferenceMatches(d + 7)) {
        rrm56_55SaveImmAssCmdMessage(d, 4, 10);
      } else if (rrm56_RequestReferenceMatches(d + 14)) {
        rrm56_55SaveImmAssCmdMessage(d, 11, 17);
      } else {
        return RRM_IA_NOT_OURS;
      }
      return rrm56_12ChannelInfoComplete() ? RRM_IA_OURS : RRM_IA_OURS_INCOMPLETE;
    case RRM_MT_IMM_ASSIGNMENT_REJECT: {
      // Once a reject has been taken, further ones are passed over while the flag stands, and the
      // first wait indication is kept.
      if (s_rrm_Flags.assign_rej_received) return RRM_IA_NOT_OURS;
      // References 4, 3, 2, 1 (each followed by its wait indication).
      constexpr u8 kRefs[4] = {16, 12, 8, 4};
      // Searched from the last to the first, so if two references match, the later one in the
      // message supplies the wait time. Reference 16 has its wait indication at 19.
      for (u8 at : kRefs) {
        if (rrm56_RequestReferenceMatches(d + at)) {
          v_rrm_WaitIndicationTime = d[at + 3];
          s_rrm_Flags.assign_rej_received = 1;
          return RRM_IA_REJECT_OURS;
        }
      }
      return RRM_IA_NOT_OURS;
    }
    default:
      return RRM_IA_NOT_OURS;
  }
}

bool rrm56_30OurPaging() {
  const u8* d = CcchBlock();
  v_rrm_PagingForPacket = 0;
  if (d == nullptr) return false;
  constexpr u8 kBlock = 23;
  // Bits 5-4 are the channel needed by the first identity, bits 7-6 by the second; TakePaging
  // masks the rest. 0x60 means 2 for the first and 1 for the second.
  const u8 needed = d[3];
  switch (d[2]) {
    case RRM_MT_PAGING_REQUEST_1: {
      // The rest octets follow identity 1 and the optional identity 2.
      const u8 p = static_cast<u8>(5 + d[4]);
      // With a first identity of length 5, p is 10. If 0x17 stands there, the second identity
      // starts at 11, and with length 5 the rest octets start at 17; otherwise they start at 10.
      const bool second = p + 2u <= kBlock && d[p] == kIeiMobileIdentity;
      const u8 rest = second ? static_cast<u8>(p + 2 + d[p + 1]) : p;
      const u8 pages = rest < kBlock ? P1PacketPages(d + rest, static_cast<u8>(kBlock - rest)) : 0;
      if (TakePaging(IdentityMatches(d + 4, kBlock - 4), static_cast<u8>(needed >> 4))) {
        // Set after TakePaging, which itself writes this flag from the kind of identity and would
        // undo it.
        if (pages & 0x01) v_rrm_PagingForPacket = 1;
        return true;
      }
      if (second &&
          TakePaging(IdentityMatches(d + p + 1, static_cast<u8>(kBlock - p - 1)), static_cast<u8>(needed >> 6))) {
        if (pages & 0x02) v_rrm_PagingForPacket = 1;
        return true;
      }
      return false;
    }
    case RRM_MT_PAGING_REQUEST_2: {
      if (TakePaging(TmsiMatches(d + 4), static_cast<u8>(needed >> 4))) return true;
      if (TakePaging(TmsiMatches(d + 8), static_cast<u8>(needed >> 6))) return true;
      if (d[12] == kIeiMobileIdentity) {
        const u8 m = IdentityMatches(d + 13, kBlock - 13);
        const u8 rest_at = static_cast<u8>(14 + d[13]);
        u8 ch = 0;
        // The third identity's channel needed is in the rest octets: a set top bit says it is
        // there, and the next two bits hold it. 0xC0 shifts to 6, which TakePaging masks to 2.
        // Without it 0 is passed.
        if (rest_at < kBlock && d[rest_at] != 0x2B && (d[rest_at] & 0x80)) ch = static_cast<u8>(d[rest_at] >> 5);
        return TakePaging(m, ch);
      }
      return false;
    }
    case RRM_MT_PAGING_REQUEST_3: {
      if (TakePaging(TmsiMatches(d + 4), static_cast<u8>(needed >> 4))) return true;
      if (TakePaging(TmsiMatches(d + 8), static_cast<u8>(needed >> 6))) return true;
      const u8 rest = d[20];
      // One presence bit covers both the third and the fourth TMSI, followed by two bits for each:
      // 0xB0 gives 1 for the third and 2 for the fourth.
      const bool given = rest != 0x2B && (rest & 0x80);
      if (TakePaging(TmsiMatches(d + 12), given ? static_cast<u8>(rest >> 5) : 0)) return true;
      return TakePaging(TmsiMatches(d + 16), given ? static_cast<u8>(rest >> 3) : 0);
    }
    default:
      return false;
  }
}

// ---- Builders --------------------------------------------------------------------------------------------

void rrm56_19CreAssignFailure() { SendRrWithOctet(RRM_MT_ASSIGNMENT_FAILURE, v_rrm_RrCause); }

// Like the assignment failure above, this sends v_rrm_RrCause as it stands, so the cause must be
// set beforehand.
void rrm56_22CreHandoverFailure() { SendRrWithOctet(RRM_MT_HANDOVER_FAILURE, v_rrm_RrCause); }

void rrm56_25CreRrStatus(u8 vp_Cause) {
  // Cause 0 stands for "use the stored cause", so a caller cannot send the value 0 by passing it.
  SendRrWithOctet(RRM_MT_RR_STATUS, vp_Cause != 0 ? vp_Cause : v_rrm_RrCause);
  v_rrm_StatusToBeSend = 0;
}

void rrm56_20CreChannelModeModifyAck(u8 vp_Kind) {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  rrm50_01AllocMsgBuffer(8);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = 6;
  b[2] = kPdRr;
  b[3] = RRM_MT_CHANNEL_MODE_MODIFY_ACK;
  // The channel description is echoed from the command in hand. Kind 1 echoes the mode asked for
  // as well; other kinds answer with the mode in use. Without such a command the description is
  // sent as zeros.
  if (m != nullptr && len >= 6 && m[1] == RRM_MT_CHANNEL_MODE_MODIFY) {
    std::memcpy(b + 4, m + 2, 3);
    b[7] = vp_Kind == 1 ? m[5] : s_rrm_Assign.channel_mode;
  } else {
    std::memset(b + 4, 0, 3);
    b[7] = s_rrm_Assign.channel_mode;
  }
  SendToSapi0(DL_DATA_REQ);
}

void rrm56_21CreCipherModeComplete() {
  u8 len = 0;
  const u8* m = rrm56_DcchMessage(&len);
  // Cipher response (GSM 04.08 10.5.2.10): bit 5 of the octet asks for the IMEISV.
  const bool imeisv = m != nullptr && len >= 3 && m[1] == RRM_MT_CIPHERING_MODE_COMMAND && (m[2] & 0x10);
  // With the IMEISV the message is 13 octets: PD, type, identifier, length octet and nine identity
  // octets. The two octets in front make 15.
  rrm50_01AllocMsgBuffer(imeisv ? 15 : 4);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = imeisv ? 13 : 2;
  b[2] = kPdRr;
  b[3] = RRM_MT_CIPHERING_MODE_COMPLETE;
  if (imeisv) {
    b[4] = kIeiMobileIdentity;
    guf5_1ReadImei(b + 5, 3);  // length 9 and the IMEISV
  }
  SendToSapi0(DL_DATA_REQ);
}

void rrm56_24CrePagingResponseMsg() {
  // Channel type over SAPI 0, length, then the message (GSM 04.08 9.1.25).
  const bool tmsi = v_rrm_TmsiValid && s_rrm_Flags.tmsi_used;
  u8 id_len = tmsi ? 5 : v_rrm_MsIdentity.length;
  if (id_len > sizeof v_rrm_MsIdentity.imsi_con) id_len = sizeof v_rrm_MsIdentity.imsi_con;
  // PD, type and key sequence number (3), classmark with its length (4), identity length (1) and
  // the identity: 13 with a TMSI, in a buffer of 15.
  const u8 l3 = static_cast<u8>(3 + 4 + 1 + id_len);
  rrm50_01AllocMsgBuffer(static_cast<u16>(2 + l3));
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  const u8 channel_type = s_rrm_Assign.chan_desc.channel_type;
  b[0] = static_cast<u8>(rrm53_ChannelTypeHalf(channel_type) << 4);
  b[1] = l3;
  b[2] = kPdRr;
  b[3] = RRM_MT_PAGING_RESPONSE;
  b[4] = v_rrm_EncryptKeySeq & 0x07;  // spare half octet, ciphering key sequence number
  guf5_3ReadClassmark2(b + 5, v_rrm_FreqBandInUse);
  b[9] = id_len;
  if (tmsi) {
    b[10] = 0xF4;
    std::memcpy(b + 11, a_rrm_Tmsi, 4);
  } else {
    std::memcpy(b + 10, v_rrm_MsIdentity.imsi_con, id_len);
  }
  // The numbering of sent messages starts again at 0 with the new link. The lines after it record
  // the channel as the last one connected, which later decides the re-establishment cause and the
  // handover's sync type.
  v_rrm_SendStateVariable = 0;
  v_rrm_LastEstabChannelType = channel_type;
  v_rrm_LastChannelTypeConnected = channel_type;
  v_rrm_LastChannelModeConnected = s_rrm_Assign.channel_mode;
  // Unlike the other builders, this one asks for the link to be established, with the PAGING
  // RESPONSE carried in that request.
  SendToSapi0(DL_ESTABLISH_REQ);
}

void rrm56_26CreTestModeCnf() {
  rrm50_01AllocMsgBuffer(4);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = 2;
  b[2] = kPdTest;
  b[3] = 0x01;
  v_rrm_DestProcess = RRM_DEST_LAPDM_SAPI0;
  v_rrm_OpType = DL_DATA_REQ;
}

void rrm56_52CreClassmarkChangeMessage() {
  u8 cm3[16] = {};
  guf5_6ReadClassmark3(cm3);  // IEI 0x20, length, value
  u8 cm3_len = cm3[1];
  // The length read back is capped at 12 before it sizes both the message and the copy. With 12
  // octets the message is 2 + 4 + 2 + 12 = 20 long, in a buffer of 22.
  if (cm3_len > 12) cm3_len = 12;
  const u8 l3 = static_cast<u8>(2 + 4 + 2 + cm3_len);
  rrm50_01AllocMsgBuffer(static_cast<u16>(2 + l3));
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = l3;
  b[2] = kPdRr;
  b[3] = RRM_MT_CLASSMARK_CHANGE;
  guf5_3ReadClassmark2(b + 4, v_rrm_FreqBandInUse);
  b[8] = 0x20;
  b[9] = cm3_len;
  std::memcpy(b + 10, cm3 + 2, cm3_len);
  SendToSapi0(DL_DATA_REQ);
}

// ---- MEASUREMENT REPORT --------------------------------------------------------------------------------

namespace {
// Writes n bits (most significant first) at bit position pos of the measurement results value.
void PutBits(u8* pp_V, u16* pp_Pos, u8 vp_Value, u8 vp_Bits) {
  // Zero bits are cleared as well as ones set, so a field may be written over old contents. The
  // position is moved on for the caller, which lets successive fields be written one after
  // another, across octet borders.
  for (u8 i = 0; i < vp_Bits; ++i, ++*pp_Pos) {
    const u8 bit = static_cast<u8>((vp_Value >> (vp_Bits - 1 - i)) & 1);
    u8& o = pp_V[*pp_Pos / 8];
    const u8 mask = static_cast<u8>(0x80 >> (*pp_Pos % 8));
    o = static_cast<u8>(bit ? (o | mask) : (o & ~mask));
  }
}

// The band of a carrier for multiband reporting (the two 900 variants are one band).
u8 BandGroup(u16 vp_Arfcn) {
  const u8 b = rrm64_06ArfcnInWhichBand(vp_Arfcn);
  return b == 2 ? 1 : b;
}

// The BSIC of the cell-list record of a carrier, or 0xFF when none is known.
u8 KnownBsic(u16 vp_Arfcn) {
  // The first record with the carrier decides. A BSIC has six bits, so a stored value with either
  // top bit set is no BSIC, and cells in a state beyond RRM_CS_NEAR_PTR do not count either.
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i)
    if (a_rrm_CellList[i].bcch_arfcn == vp_Arfcn)
      return ((a_rrm_CellList[i].bsic & 0xC0) || rrm60_CellState(&a_rrm_CellList[i]) > RRM_CS_NEAR_PTR)
                 ? 0xFF
                 : a_rrm_CellList[i].bsic;
  return 0xFF;
}
}  // namespace

void rrm56_44InsertInMeasReport(u8 vp_Level, u8 vp_BaIndex, u8 vp_Bsic, u8 vp_Position, u8* pp_Ie) {
  // Neighbour n (0-5) starts at bit 26 + 17 n of the value: RXLEV-NCELL 6, BCCH-FREQ-NCELL 5, BSIC-NCELL 6.
  u16 pos = static_cast<u16>(26 + 17 * vp_Position);
  PutBits(pp_Ie, &pos, static_cast<u8>(vp_Level & 0x3F), 6);
  PutBits(pp_Ie, &pos, static_cast<u8>(vp_BaIndex & 0x1F), 5);
  PutBits(pp_Ie, &pos, static_cast<u8>(vp_Bsic & 0x3F), 6);
}

void rrm56_23CreMeasReport() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  // The body need reach no further than the start of the far cells, since their number is bounded
  // separately below.
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_DEDI_MEASURE_IND ||
      rrm_BodyLength(in) < offsetof(Ph_DediMeasInd_t, MeasFar))
    return;
  const auto* m = reinterpret_cast<const Ph_DediMeasInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
  rrm50_01AllocMsgBuffer(20);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = 0;
  b[1] = 18;
  b[2] = kPdRr;
  b[3] = RRM_MT_MEASUREMENT_REPORT;
  u8* v = b + 4;  // measurement results value (GSM 04.08 10.5.2.20), 16 octets
  std::memset(v, 0, 16);
  v[0] = static_cast<u8>((s_rrm_DedicatedBaCells.ba_ind ? 0x80 : 0) | ((m->DtxUsed & 1) << 6) | (m->RxLevFull & 0x3F));
  constexpr u8 kNotMeasured = 255, kNoNeighbourInfo = 7;
  u16 pos = 23;  // NO-NCELL-M: bit 0 of octet 3, bits 7-6 of octet 4
  if (m->RxLevFull == kNotMeasured || m->RxLevSub == kNotMeasured || m->RxQualFull == kNotMeasured ||
      m->RxQualSub == kNotMeasured) {
    v[1] = 0x40;  // MEAS-VALID: not valid
    v[2] = 0xFF;
    v[3] = 0xC0;  // NO-NCELL-M 7: no neighbour information either
    SendToSapi0(DL_UNIT_DATA_REQ);
    return;
  }
  v[1] = m->RxLevSub & 0x3F;
  // Bit 0 is left free, as it is the first bit of the neighbour count.
  v[2] = static_cast<u8>((m->RxQualFull & 0x07) << 4 | (m->RxQualSub & 0x07) << 1);
  // A count of 7 says that no neighbour information is available, which differs from 0, where the
  // lists were valid but no cell qualified.
  if (!s_rrm_DedicatedBaCells.v_Validity && !s_rrm_IdleBaCells.v_Validity) {
    PutBits(v, &pos, kNoNeighbourInfo, 3);
    SendToSapi0(DL_UNIT_DATA_REQ);
    return;
  }
  // The candidates: the near cells, and the serving cell's own carrier when layer 1 measures it
  // among the far cells; strongest first.
  struct Candidate {
    u16 arfcn;
    u8 level, index, bsic, band;
  };
  // Room for six near cells and the serving carrier.
  Candidate cand[6 + 1];
  u8 n = 0;
  bool servingInserted = false;
  const T_radio_freq_no* ba = s_rrm_UnfilteredDedicatedBaCells.rf_nei_cell_channels;
  const auto consider = [&](const Measure_t& c) {
    if (c.RxLev == kNotMeasured || n >= sizeof cand / sizeof cand[0]) return;
    u8 index = 0xFF;
    for (u8 i = 0; i < RRM_BA_CAPACITY && ba[i] != RRM_NO_ARFCN; ++i)
      if (ba[i] == c.Arfcn) {
        index = i;
        break;
      }
    // The index goes into a five-bit field, so carriers beyond the 32nd entry cannot be reported.
    // A carrier not in the list keeps 0xFF and is dropped here too.
    if (index > 31) return;
    const u8 bsic = KnownBsic(c.Arfcn);
    if (bsic == 0xFF) return;
    // The network colour code is the upper three bits of the BSIC: 0x2B has NCC 5, so bit 5 of the
    // permitted mask must be set.
    if (!((v_rrm_PlmnsPermitted >> ((bsic >> 3) & 0x07)) & 1)) return;  // NCC not permitted
    Candidate& e = cand[n++];
    e = {c.Arfcn, c.RxLev, index, bsic, BandGroup(c.Arfcn)};
    // Moves the new entry up past weaker ones. Equal levels keep their order of arrival, so near
    // cells stay ahead of an equally strong serving carrier.
    for (u8 j = static_cast<u8>(n - 1); j > 0 && cand[j].level > cand[j - 1].level; --j)
      std::swap(cand[j], cand[j - 1]);
  };
  const u8 near = m->NbMeasNear < 6 ? m->NbMeasNear : 6;
  for (u8 i = 0; i < near; ++i) consider(m->MeasNear[i]);
  // The number of far cells that really fit in the body; the stated count is cut to it, so the
  // loop does not read past the message.
  const u16 room = static_cast<u16>((rrm_BodyLength(in) - offsetof(Ph_DediMeasInd_t, MeasFar)) / sizeof(Measure_t));
  const u16 far = std::min<u16>(std::min<u16>(m->NbMeasFar, L1_BA_MAX), room);
  for (u16 i = 0; i < far; ++i) {
    const T_cell_info* c = rrm60_FindCell(m->MeasFar[i].Arfcn);
    if (c != nullptr && rrm60_CellState(c) == RRM_CS_SERVING) {
      consider(m->MeasFar[i]);
      servingInserted = true;
    }
  }
  // Six at most; on a multiband handset MULTIBAND_REPORTING asks for that many cells of the other
  // bands: the weakest of the serving band give way while fewer have been taken (GSM 05.08 8.4.3).
  bool take[sizeof cand / sizeof cand[0]] = {};
  u8 taken = 0;
  for (u8 i = 0; i < n && taken < 6; ++i) {
    take[i] = true;
    ++taken;
  }
  const u8 mbr = rrm57_MultibandReporting();
  if ((v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) && servingInserted && mbr != 0) {
    const u8 serving = v_rrm_FreqBandInUse == 2 ? 1 : v_rrm_FreqBandInUse;  // the two 900 variants are one band
    // Each pass exchanges one cell until enough of other bands are taken or none is left. With six
    // serving-band cells, a seventh candidate of another band and mbr 2, one pass drops index 5
    // for index 6; the next finds no further cell and ends with one.
    for (;;) {
      u8 others = 0;
      for (u8 i = 0; i < n; ++i) others = static_cast<u8>(others + (take[i] && cand[i].band != serving));
      if (others >= mbr) break;
      s8 in = -1, out = -1;
      for (u8 i = 0; i < n; ++i) {
        // The candidates are sorted, so the first one not taken is the strongest of the other
        // bands, and the last taken one is the weakest of the serving band.
        if (!take[i] && cand[i].band != serving && in < 0) in = static_cast<s8>(i);
        if (take[i] && cand[i].band == serving) out = static_cast<s8>(i);
      }
      if (in < 0) break;
      if (taken < 6) {
        ++taken;
      } else if (out < 0) {
        break;
      } else {
        take[out] = false;
      }
      take[in] = true;
    }
  }
  u8 reported = 0;
  for (u8 i = 0; i < n; ++i) {
    if (!take[i]) continue;
    // The position counts reported cells, not candidates, so skipped ones leave no gap and the
    // order stays strongest first.
    rrm56_44InsertInMeasReport(cand[i].level, cand[i].index, cand[i].bsic, reported, v);
    ++reported;
  }
  // pos is still 23, as the neighbours were written with a position of their own.
  PutBits(v, &pos, reported, 3);
  SendToSapi0(DL_UNIT_DATA_REQ);
}
