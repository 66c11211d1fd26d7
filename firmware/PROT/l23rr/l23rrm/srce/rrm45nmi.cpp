// Network measurement information: the last measurement results in the GSM 04.08 10.5.2.20
// layout, refreshed on every measurement indication, and the answers to the phone-parameters
// supervisor's network-measurement and timing-advance requests.
#include "rrm45nmi.h"

#include <cstring>

#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"

t_Measures s_rrm_NMR = {16, {}};

namespace {
constexpr u8 kNotMeasured = 255, kMaxReported = 6, kMaxBcchArfcns = 32;

// The unfiltered copy of an idle or dedicated BA list (its BA indexes are the network's).
const T_neighbor_cell_data* Unfiltered(const T_neighbor_cell_data* pp_Ba) {
  return pp_Ba == &s_rrm_DedicatedBaCells ? &s_rrm_UnfilteredDedicatedBaCells : &s_rrm_UnfilteredIdleBaCells;
}

bool Reportable(const T_cell_info* pp_Cell) {
  return pp_Cell->rx_level != kNotMeasured && rrm60_BsicState(pp_Cell) == RRM_BSIC_SYNC;
}

// NO-NCELL-M: its top bit is bit 0 of value octet 2, its two low bits bits 7-6 of value octet 3.
void PutNoNcellM(u8* pp_Value, u8 vp_Count) {
  pp_Value[2] = static_cast<u8>((pp_Value[2] & 0xFE) | ((vp_Count >> 2) & 0x01));
  pp_Value[3] = static_cast<u8>((pp_Value[3] & 0x3F) | ((vp_Count & 0x03) << 6));
}

bool IdleLike(t_RtkState vp_State) {
  return vp_State == s_rrm_Idl || vp_State == s_rrm_Emi || vp_State == s_rrm_Cch || vp_State == s_rrm_Sel ||
         vp_State == s_rrm_Gap || vp_State == s_rrm_Null || vp_State == s_rrm_Psa || vp_State == s_rrm_I51 ||
         vp_State == s_rrm_I52 || vp_State == s_rrm_Ptr;
}
}  // namespace

void rrm65_06CreMeasReport(const T_neighbor_cell_data* pp_Ba, u8 vp_RxLevSub, u8 vp_RxLevFull, u8 vp_RxQualSub,
                           u8 vp_RxQualFull) {
  if (pp_Ba == nullptr || !pp_Ba->v_Validity) return;
  if (vp_RxLevSub == kNotMeasured && vp_RxLevFull == kNotMeasured && vp_RxQualSub == kNotMeasured &&
      vp_RxQualFull == kNotMeasured) {
    return;
  }
  u8* v = s_rrm_NMR.a_Value;
  std::memset(v, 0, sizeof s_rrm_NMR.a_Value);
  s_rrm_NMR.v_Length = 16;
  v[0] = static_cast<u8>((pp_Ba->ba_ind ? 0x80 : 0) | ((v_rrm_Dtx & 0x01) << 6) | (vp_RxLevFull & 0x3F));
  v[1] = static_cast<u8>(vp_RxLevSub & 0x3F);  // MEAS-VALID 0: valid
  v[2] = static_cast<u8>(((vp_RxQualFull & 0x07) << 4) | ((vp_RxQualSub & 0x07) << 1));

  const T_radio_freq_no* ba = Unfiltered(pp_Ba)->rf_nei_cell_channels;
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  const bool serving_in_ba = camped != nullptr && rrm60_CellState(camped) == RRM_CS_SERVING;
  u8 reported = 0;
  const T_cell_info* last_other = nullptr;
  u8 last_other_index = 0;
  for (u8 i = 0; i < RRM_BA_CAPACITY && ba[i] != RRM_NO_ARFCN; ++i) {
    const T_cell_info* c = rrm60_FindCell(ba[i]);
    if (c == nullptr || !Reportable(c)) continue;
    const u8 state = rrm60_CellState(c);
    if (state == RRM_CS_NEAR) {
      if (reported < kMaxReported && i < 32) {
        rrm56_44InsertInMeasReport(c->rx_level, i, c->bsic, reported, v);
        ++reported;
      }
    } else if (serving_in_ba && (state == RRM_CS_NONE || state == RRM_CS_SERVING) && i < 32) {
      last_other = c;
      last_other_index = i;
    }
  }
  if (last_other != nullptr && reported < kMaxReported) {
    rrm56_44InsertInMeasReport(last_other->rx_level, last_other_index, last_other->bsic, reported, v);
    ++reported;
  }
  PutNoNcellM(v, reported);
}

void rrm65_01StoreNetMeasureInfReq() {
  // The request's parameter list carries nothing the answer depends on.
}

void rrm65_03InsertArfcn(u8 vp_Position, u8* pp_Octets, u16 vp_Arfcn) {
  // Position p of a group of four starts at bit 2p of octet p: the ARFCN's top 8 - 2p bits fill
  // the low end of that octet, the other 2 + 2p bits the top of the next one.
  const u16 a = static_cast<u16>(vp_Arfcn & 0x03FF);
  const u8 high_bits = static_cast<u8>(8 - 2 * vp_Position);
  const u8 low_bits = static_cast<u8>(10 - high_bits);
  u8* o = pp_Octets + vp_Position;
  o[0] = static_cast<u8>(o[0] | (a >> low_bits));
  o[1] = static_cast<u8>(o[1] | ((a << (8 - low_bits)) & 0xFF));
}

void rrm65_04CreBcchChannelListPar(t_BcchList* pp_Out, const T_neighbor_cell_data* pp_Ba) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  if (pp_Ba == nullptr || !pp_Ba->v_Validity) return;
  u8 n = 0;
  while (n < kMaxBcchArfcns && n < RRM_BA_CAPACITY && pp_Ba->rf_nei_cell_channels[n] != RRM_NO_ARFCN) {
    rrm65_03InsertArfcn(static_cast<u8>(n % 4), pp_Out->a_List + 5 * (n / 4), pp_Ba->rf_nei_cell_channels[n]);
    ++n;
  }
  pp_Out->v_Length = static_cast<u8>((10 * n + 7) / 8);
}

void rrm65_05CreNetMeasureInfCnf(u8 vp_Kind, const T_neighbor_cell_data* pp_Ba) {
  rrm50_01AllocMsgBuffer(sizeof(t_CRmiNetMeasureInfCnf));
  auto* cnf = reinterpret_cast<t_CRmiNetMeasureInfCnf*>(rrm_Body(p_rrm_OutFsmMsgPtr));
  std::memset(cnf, 0, sizeof *cnf);
  cnf->s_Nmr = s_rrm_NMR;
  if (vp_Kind == 2) rrm65_04CreBcchChannelListPar(&cnf->s_BcchList, pp_Ba);
  v_rrm_DestProcess = RRM_DEST_PHONE_PARAM;
  v_rrm_OpType = CAPI_RMI_NET_MEASURE_INF_CNF;
  rrm51_04PutMessageBuffer();
}

void rrm65_07CreTimingAdvanceCnf() {
  rrm50_01AllocMsgBuffer(sizeof(t_CRmiTimingAdvanceCnf));
  auto* cnf = reinterpret_cast<t_CRmiTimingAdvanceCnf*>(rrm_Body(p_rrm_OutFsmMsgPtr));
  cnf->v_Dedicated = IdleLike(rr_ActiveState()) ? 0 : 1;
  cnf->v_TimingAdvance = s_rrm_Assign.timing_advance;
  v_rrm_DestProcess = RRM_DEST_PHONE_PARAM;
  v_rrm_OpType = CAPI_RMI_TIMING_ADVANCE_CNF;
  rrm51_04PutMessageBuffer();
}

// CAPI_RMI_NET_MEASURE_INF_REQ (idle, selection, access, packet and dedicated states): on a
// dedicated channel (Es0) the dedicated BA list when valid, else the idle one when valid; elsewhere
// the idle BA list when valid; without a valid list the answer carries none.
t_RtkState rr15_10Idl_CAPI_RMI_NET_MEASURE_INF_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm65_01StoreNetMeasureInfReq();
  if (rr_ActiveState() == s_rrm_Es0 && s_rrm_DedicatedBaCells.v_Validity) {
    rrm65_05CreNetMeasureInfCnf(2, &s_rrm_DedicatedBaCells);
  } else if (s_rrm_IdleBaCells.v_Validity) {
    rrm65_05CreNetMeasureInfCnf(2, &s_rrm_IdleBaCells);
  } else {
    rrm65_05CreNetMeasureInfCnf(0, nullptr);
  }
  return nullptr;
}

// The same request in the dedicated, channel-change and release states: the dedicated BA list
// when valid, else the idle one when valid, else none.
t_RtkState rr11_11Es0_CAPI_RMI_NET_MEASURE_INF_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm65_01StoreNetMeasureInfReq();
  if (s_rrm_DedicatedBaCells.v_Validity) {
    rrm65_05CreNetMeasureInfCnf(2, &s_rrm_DedicatedBaCells);
  } else if (s_rrm_IdleBaCells.v_Validity) {
    rrm65_05CreNetMeasureInfCnf(2, &s_rrm_IdleBaCells);
  } else {
    rrm65_05CreNetMeasureInfCnf(0, nullptr);
  }
  return nullptr;
}

t_RtkState rr01_51All_CAPI_RMI_TIMING_ADVANCE_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm65_07CreTimingAdvanceCnf();
  return nullptr;
}
