// Field-test information: getters for the field-test and factory screens, the supervisor's
// country check and the SIM toolkit. They run in the caller's task and read RR's globals
// without locking, except the LAI and cell identity, which are copied inside a kernel region
// so that a cell change in RR's task never leaves a torn pair.
#include "rrm99ftm.h"

#include <cstring>

#include "rrhdl.h"
#include "rrm63ctx.h"
#include "rtkconf.h"
#include "rrm_celldb.h"
#include "rrml1.h"

u8 v_rrm_ftm_TypeOfAssignment = 0;
u8 v_rrm_ftm_LastReleaseOrAbortType = 0;
u8 v_rrm_ftm_LastReleaseOrAbortCause = 0;
u8 v_rrm_ftm_RXQUAL = 0;
u8 v_rrm_ftm_DEDI_RXLEV = 0;
u16 v_rrm_ftm_EventCounter = 0;
u16 v_rrm_ftm_OldBcchArfcn = 0;

const char* const a_rrm_ftm_StateString[RRM_FTM_NB_STATES] = {
    "R---", "RNul", "RIdl", "RAht", "RAss", "RAsf", "RAsy", "RCch", "REmi", "REs0", "REs3", "RGap", "RHof",
    "RLro", "RLrt", "RNro", "RNrt", "RSel", "RSyn", "RWae", "RWl0", "RWl3", "RI51", "RI52", "RPtr", "RPsa"};

namespace {
constexpr u32 kNoValue = 0xFFFF;

// RR's state as its instance holds it (the getters run in other tasks).
t_RtkState RrState() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_RR, 0, &s);
  return s;
}

bool InSelection(t_RtkState vp_State) { return vp_State == s_rrm_Null || vp_State == s_rrm_Sel; }

// The cell values 10 and 11 describe: the camped cell outside selection, else the strongest one.
const T_cell_info* ShownCell() {
  const T_cell_info* c = InSelection(RrState()) ? p_rrm_ActLevPtr : p_rrm_CampedCellPtr;
  return (c != nullptr && c->bcch_arfcn != RRM_NO_ARFCN) ? c : nullptr;
}

const T_cell_info* CampedCell() {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  return (c != nullptr && c->bcch_arfcn != RRM_NO_ARFCN) ? c : nullptr;
}

// MCC or MNC of a GSM 04.08 PLMN coding as three nibbles, first digit in bits 11-8.
u32 Mcc(const u8* pp_Plmn) {
  return static_cast<u32>((pp_Plmn[0] & 0x0F) << 8 | (pp_Plmn[0] >> 4) << 4 | (pp_Plmn[1] & 0x0F));
}
u32 Mnc(const u8* pp_Plmn) {
  return static_cast<u32>((pp_Plmn[2] & 0x0F) << 8 | (pp_Plmn[2] >> 4) << 4 | (pp_Plmn[1] >> 4));
}

s8 Clamp8(s16 vp_Value) {
  if (vp_Value > 127) return 127;
  if (vp_Value < -128) return -128;
  return static_cast<s8>(vp_Value);
}

rrm_FtmCellInfo_t Row(const T_cell_info& pp_Cell, u8 vp_Sync) {
  rrm_FtmCellInfo_t r;
  r.BcchFreq = pp_Cell.bcch_arfcn;
  r.RxLev = pp_Cell.rx_level;
  r.C1 = Clamp8(pp_Cell.FtmC1);
  r.C2 = Clamp8(pp_Cell.FtmC2);
  r.Sync = vp_Sync;
  return r;
}
}  // namespace

void rrm99_02SetLaiAndCellId(u8* pp_Field) {
  RtkEnterRegion();
  // The pair only once the cell's identity is known: a cell whose SI4 gave its LAI before its SI3
  // gave the identity (or a candidate being read) is not shown as the camped cell.
  const T_cell_info* c = p_rrm_CampedCellPtr;
  if (c != nullptr && c->bcch_arfcn != RRM_NO_ARFCN && c->bcch_arfcn == v_rrm_CellIdentityArfcn) {
    std::memcpy(pp_Field, c->lai, 5);
    std::memcpy(pp_Field + 5, v_rrm_CellIdentity, 2);
  } else {
    std::memset(pp_Field, 0, 7);
  }
  RtkLeaveRegion();
}

u32 rrm99_00ReturnUnsignedValue(u8 vp_InformationName, u8) {
  const t_RtkState state = RrState();
  const T_cell_info* camped = CampedCell();
  const bool handover = v_rrm_ftm_TypeOfAssignment == RRM_FTM_HANDOVER;
  switch (vp_InformationName) {
    case 2: {
      u32 n = 0;
      for (u8 i = 0; i < 6 && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i)
        if (rrm60_CellState(&a_rrm_CellList[i]) == RRM_CS_NEAR) ++n;
      return n;
    }
    case 3:
      return v_rrm_ftm_LastReleaseOrAbortType;
    case 4:
      return v_rrm_ftm_LastReleaseOrAbortCause;
    case 9:
      return (a_rrm_CampedSysinfo[118 / RRM_SI_ROW_LEN][118 % RRM_SI_ROW_LEN] >> 5) & 0x03;  // octet 118 of the rows
    case 10: {
      const T_cell_info* c = ShownCell();
      return c != nullptr ? c->bcch_arfcn : kNoValue;
    }
    case 11: {
      const T_cell_info* c = ShownCell();
      return c != nullptr ? c->rx_level : kNoValue;
    }
    case 16:
      return v_rrm_ftm_EventCounter;
    case 17:
      return v_rrm_ftm_TypeOfAssignment;
    case 18:
      return s_rrm_Assign.sync_ind;
    case 19:
      return s_rrm_Assign.channel_mode;
    case 20:
      return s_rrm_Assign.chan_desc.channel_type;
    case 21:
      return s_rrm_Assign.chan_desc.subchannel;
    case 22:
      if (handover) return v_rrm_ftm_OldBcchArfcn;
      return camped != nullptr ? camped->bcch_arfcn : kNoValue;
    case 23:
      return handover ? v_rrm_HandoverArfcn : 255;
    case 24:
      return s_rrm_Assign.chan_desc.timeslot_no;
    case 25:
      return rrm52_StartTime(&s_rrm_Assign.starting_time);  // 0xFFFF without starting time
    case 26:
      return state == s_rrm_Es0 ? v_rrm_ftm_RXQUAL : 255;
    case 27:
      return v_rrm_ftm_DEDI_RXLEV;
    case 49:
      return v_rrm_Attach;
    case 50:
      return camped != nullptr ? static_cast<u32>(camped->lai[3] << 8 | camped->lai[4]) : kNoValue;
    case 51:
      return (camped != nullptr && !InSelection(state)) ? Mnc(camped->lai) : 0;
    case 52:
      return (camped != nullptr && !InSelection(state)) ? Mcc(camped->lai) : 0;
    case 53:
      return Mcc(s_rrm_SelectedPlmn.mcc);
    case 54:
      return Mnc(s_rrm_SelectedPlmn.mcc);
    case 65:
      return v_rrm_Rac;
    case 66:
      if (v_rrm_NMO == 255) return 0;
      if (v_rrm_NMO == 254) return 9;
      return static_cast<u32>(v_rrm_NMO + 1);
    case 67:
      return (camped != nullptr && camped->Si3GprsIndicatorFlag) ? 1 : 0;
    default:
      return kNoValue;
  }
}

s32 rrm99_01ReturnSignedValue(u8 vp_InformationName, u8) {
  const T_cell_info* camped = CampedCell();
  if (camped == nullptr) return 0;
  if (vp_InformationName == 5) return camped->FtmC1;
  if (vp_InformationName == 6) return camped->FtmC2;
  return 0;
}

u8 rrm99_02FtmCellInfo(rrm_FtmCellInfo_t* pp_Tbl, u8 vp_NbTbl) {
  u8 rows = 0;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && rows < vp_NbTbl; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    if (rrm63_39IsNearCell(&c) && rrm60_BsicState(&c) == RRM_BSIC_SYNC) pp_Tbl[rows++] = Row(c, 1);
  }
  u8 unsynchronised = 0;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && rows < vp_NbTbl && unsynchronised < 6; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    if (rrm63_39IsNearCell(&c) && rrm60_BsicState(&c) != RRM_BSIC_SYNC) {
      pp_Tbl[rows++] = Row(c, 0);
      ++unsynchronised;
    }
  }
  return rows;
}

const char* rrm99_03FtmStateString() {
  const t_RtkState s = RrState();
  static const t_OperationDescriptor* const k_Tables[RRM_FTM_NB_STATES - 1] = {
      s_rrm_Null, s_rrm_Idl, s_rrm_Aht, s_rrm_Ass, s_rrm_Asf, s_rrm_Asy, s_rrm_Cch, s_rrm_Emi, s_rrm_Es0,
      s_rrm_Es3,  s_rrm_Gap, s_rrm_Hof, s_rrm_Lro, s_rrm_Lrt, s_rrm_Nro, s_rrm_Nrt, s_rrm_Sel, s_rrm_Syn,
      s_rrm_Wae,  s_rrm_Wl0, s_rrm_Wl3, s_rrm_I51, s_rrm_I52, s_rrm_Ptr, s_rrm_Psa};
  for (u8 i = 0; i < RRM_FTM_NB_STATES - 1; ++i)
    if (k_Tables[i] == s) return a_rrm_ftm_StateString[i + 1];
  return a_rrm_ftm_StateString[0];
}
