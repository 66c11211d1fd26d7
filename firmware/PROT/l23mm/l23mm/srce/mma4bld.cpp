// Building the GSM 04.08 MM messages MM sends (in RR_ESTABLISH_REQ and
// RR_DATA_REQ), MM's current outgoing message and its sending.
#include <cstring>

#include "din3def.h"
#include "l23gmm.h"
#include "l23guf.h"
#include "l23mm.h"
#include "l23rrm.h"
#include "mma_priv.h"
#include "rtkconf.h"

// The message being built. It belongs to MM until Send passes it on and clears the pointer; a
// block still here when another is built is released.
t_MsgHeader* p_mma_OutFsmMsgPtr = nullptr;
// The received message being handled. Builders read it for an identity request, a CM message to
// relay or a release reason, so each of them has to allow for null.
t_MsgHeader* p_mma_InFsmMsgPtr = nullptr;
// The CM establishment request kept while its connection is set up. Its body starts with the
// transaction and protocol octet, followed by the call type.
t_MsgHeader* p_mma_SavedEstMsgPtr = nullptr;

namespace {

constexpr u16 k_Header = sizeof(t_MsgHeader);

// Takes a pool block of header + body for the current outgoing message (one
// not sent yet is given back first). Null when the kernel refused (it has
// reported it).
u8* NewOutgoing(u16 vp_Body) {
  if (p_mma_OutFsmMsgPtr != nullptr) RtkReleaseMemory(p_mma_OutFsmMsgPtr);
  // Storing the result directly also clears the pointer on refusal, so the block released above
  // cannot be released twice.
  p_mma_OutFsmMsgPtr = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + vp_Body)));
  if (p_mma_OutFsmMsgPtr == nullptr) return nullptr;
  u8* body = reinterpret_cast<u8*>(p_mma_OutFsmMsgPtr) + k_Header;
  // Builders rely on the zeroed body: fields they leave alone, such as the length of an abort
  // without data, go out as 0.
  std::memset(body, 0, vp_Body);
  // v_Length includes the header, so readers subtract k_Header to get the body length.
  p_mma_OutFsmMsgPtr->v_Length = static_cast<u16>(k_Header + vp_Body);
  return body;
}

// Appends octets to a message and counts them in n. It checks no bounds, so the target array must
// hold the longest message built.
struct t_Builder {
  u8* p;
  u8 n;
  void Put(u8 v) { p[n++] = v; }
  void Put(const u8* src, u8 len) {
    std::memcpy(p + n, src, len);
    n = static_cast<u8>(n + len);
  }
  // The first octet counts those behind it, so a length of 3 copies four octets.
  void PutLv(const u8* lv) { Put(lv, static_cast<u8>(1 + lv[0])); }
};

u8 Cksn() { return v_mma_CiphKeySeq & 0x07; }

void PutIdentity(t_Builder& b) {
  T_mob_ident id;
  mma4_04WriteIdentity(&id);
  // Reads on from the len field into the octets behind it, so T_mob_ident has to keep them
  // adjacent. An empty identity adds a single 0 octet.
  b.PutLv(&id.len);
}

void PutClassmark2(t_Builder& b) {
  u8 cm2[4];
  guf5_3ReadClassmark2(cm2, v_rrm_FreqBandInUse);
  b.PutLv(cm2);
}

// Location-updating type IE value of MM's LU type (GSM 04.08 10.5.3.5).
bool LuTypeCode(u8* pp_Code) {
  switch (v_mma_LocUpdType) {
    case MMA_LU_IMSI_ATTACH:
      *pp_Code = 2;
      return true;
    case MMA_LU_NORMAL:
      *pp_Code = 0;
      return true;
    case MMA_LU_PERIODIC:
      *pp_Code = 1;
      return true;
    // For other LU types *pp_Code stays unset, and the caller has to give up the message.
    default:
      return false;
  }
}

// The identity type asked for by the IDENTITY REQUEST being handled.
u8 AskedIdentityType() {
  // Without a usable request the type defaults to 2, which is answered with the IMEI.
  if (p_mma_InFsmMsgPtr == nullptr || p_mma_InFsmMsgPtr->v_Length < k_Header + 4) return 2;
  const auto* m = reinterpret_cast<const T_l3_message*>(reinterpret_cast<const u8*>(p_mma_InFsmMsgPtr) + k_Header);
  if (m->length < 3) return 2;
  return m->msg[2] & 0x07;
}

bool TmsiHeld() {
  // One octet below 0xFF is enough to prove a TMSI, since the empty value is 0xFF throughout.
  for (u8 o : a_mma_Tmsi)
    if (o < 0xFF) return true;
  return false;
}

// Writes the message of the given kind; false for a kind this primitive does
// not carry or an LU type outside 0, 1, 3 (both reported as blocking errors).
bool BuildMm(u8 vp_Kind, u8* pp_Msg, u8* pp_Length, u32 vp_LuTypeCode, u32 vp_KindCode) {
  t_Builder b{pp_Msg, 0};
  b.Put(0x05);  // MM, skip indicator 0
  switch (vp_Kind) {
    case MMA_BUILD_LU_REQUEST: {
      u8 code = 0;
      // The type is checked before the rest is written. On false the caller releases the block, so
      // the partly built message is never sent.
      if (!LuTypeCode(&code)) {
        din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_LuTypeCode | v_mma_LocUpdType);
        return false;
      }
      b.Put(MMA_LOCATION_UPDATING_REQUEST);
      // The key sequence number fills the high half octet and the update type the low one:
      // sequence 3 with a periodic update gives 0x31.
      b.Put(static_cast<u8>(Cksn() << 4 | code));
      b.Put(a_mma_LaiForLu, MMA_LAI_LEN);
      u8 cm1 = 0;
      guf5_2ReadClassmark1(&cm1, v_rrm_FreqBandInUse);
      b.Put(cm1);
      PutIdentity(b);
      break;
    }
    case MMA_BUILD_CM_SERV_EMERGENCY:
    case MMA_BUILD_CM_SERV_CALL:
    case MMA_BUILD_CM_SERV_SS:
    case MMA_BUILD_CM_SERV_SMS: {
      // Service type codes of the CM SERVICE REQUEST. They share an octet with the key sequence
      // number, so a call with sequence 7 is sent as 0x71.
      const u8 service = vp_Kind == MMA_BUILD_CM_SERV_EMERGENCY ? 2
                         : vp_Kind == MMA_BUILD_CM_SERV_CALL    ? 1
                         : vp_Kind == MMA_BUILD_CM_SERV_SS      ? 8
                                                                : 4;
      b.Put(MMA_CM_SERVICE_REQUEST);
      b.Put(static_cast<u8>(Cksn() << 4 | service));
      PutClassmark2(b);
      PutIdentity(b);
      // Remembers that the CM side is owed a connection release indication.
      // mma5_10SendMmCmCsConnectionRelInd sends it once and clears the flag.
      v_mma_SendMmCmCsConnectionRelInd = 1;
      break;
    }
    case MMA_BUILD_CM_REEST:
      b.Put(MMA_CM_REESTABLISHMENT_REQUEST);
      b.Put(Cksn());
      PutClassmark2(b);
      PutIdentity(b);
      // A TMSI is unique only within its location area, so the network also needs the LAI in which
      // it was assigned. 0x13 is the tag of this optional element.
      if (TmsiHeld()) {
        b.Put(0x13);
        b.Put(a_mma_LaiLastLuAccepted, MMA_LAI_LEN);
      }
      v_mma_SendMmCmCsConnectionRelInd = 1;
      break;
    case MMA_BUILD_IMSI_DETACH: {
      b.Put(MMA_IMSI_DETACH_INDICATION);
      u8 cm1 = 0;
      guf5_2ReadClassmark1(&cm1, v_rrm_FreqBandInUse);
      b.Put(cm1);
      PutIdentity(b);
      break;
    }
    case MMA_BUILD_AUTH_RESPONSE:
      b.Put(MMA_AUTHENTICATION_RESPONSE);
      // Uses the SRES stored by mma3_11StRunGsmAlgCnf, so the SIM's answer must have arrived
      // before this message is built.
      b.Put(a_mma_Sres, 4);
      break;
    case MMA_BUILD_IDENTITY_RESPONSE: {
      b.Put(MMA_IDENTITY_RESPONSE);
      const u8 asked = AskedIdentityType();
      if (asked == 1) {
        // The stored IMSI already holds the identity type in its first octet, so it follows its
        // length octet unchanged.
        const u8 len = v_mma_ImsiLen > MMA_IMSI_MAX ? MMA_IMSI_MAX : v_mma_ImsiLen;
        b.Put(len);
        b.Put(a_mma_Imsi, len);
      } else if (asked == 4) {
        b.Put(5);
        // The length 5 covers this octet and four TMSI octets. 0xF4 is a filler half octet and
        // identity type 4, TMSI.
        b.Put(0xF4);
        b.Put(a_mma_Tmsi, MMA_TMSI_LEN);
      } else {
        u8 imei[10];
        // Type 3 is answered with the IMEISV; whatever is left, unknown types included, gets the
        // IMEI.
        guf5_1ReadImei(imei, asked == 3 ? 3 : 2);
        b.PutLv(imei);
      }
      break;
    }
    case MMA_BUILD_TMSI_REALLOC_COMPLETE:
      b.Put(MMA_TMSI_REALLOCATION_COMPLETE);
      break;
    case MMA_BUILD_MM_STATUS:
      b.Put(MMA_MM_STATUS);
      b.Put(v_mma_MmStatus);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_KindCode | vp_Kind);
      return false;
  }
  *pp_Length = b.n;
  // Reached only when a message was built; a refused kind leaves the PLMN search state as it was.
  v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
  mma3_48MmMessageDump(pp_Msg, b.n);
  return true;
}

}  // namespace

void mma4_04WriteIdentity(T_mob_ident* pp_Out) {
  std::memset(pp_Out, 0, sizeof *pp_Out);
  u8* raw = &pp_Out->len;
  // The identity is chosen by rank: IMEI if the IMSI is invalid, then the TMSI, then the IMSI,
  // then the IMEI for service type 0. The TMSI needs the current PLMN to equal that of the last
  // accepted update, because another network could not resolve it.
  if (v_mma_UpdateStatus == MMA_IMSI_INVALID) {
    guf5_1ReadImei(raw, 2);
  } else if (mma_SamePlmnOctets(*mma_LaiPlmn(a_mma_Lai), *mma_LaiPlmn(a_mma_LaiLastLuAccepted)) && TmsiHeld()) {
    raw[0] = 5;
    raw[1] = 0xF4;
    std::memcpy(raw + 2, a_mma_Tmsi, MMA_TMSI_LEN);
  } else if (v_mma_ImsiLen > 0) {
    const u8 len = v_mma_ImsiLen > MMA_IMSI_MAX ? MMA_IMSI_MAX : v_mma_ImsiLen;
    raw[0] = len;
    std::memcpy(raw + 1, a_mma_Imsi, len);
  } else if (v_mma_ServType == 0) {
    guf5_1ReadImei(raw, 2);
  }  // else an empty identity (length 0)
}

void mma4_05CreateRrDataMsg(u8 vp_MessageType) {
  // Prepares an RR_DATA_REQ as the current outgoing message without sending it; the caller follows
  // up with mma7_01PmbP0 or mma7_02PmbP1.
  u8* body = NewOutgoing(sizeof(T_rr_data_req));
  if (body == nullptr) return;
  auto* req = reinterpret_cast<T_rr_data_req*>(body);
  req->sapi = 0;
  if (vp_MessageType == MMA_BUILD_CM_RELAY) {
    // The CM message of the MMCM_DATA_REQ being handled, unchanged.
    u16 n = 0;
    const u8* cm = nullptr;
    if (p_mma_InFsmMsgPtr != nullptr && p_mma_InFsmMsgPtr->v_Length > k_Header) {
      n = static_cast<u16>(p_mma_InFsmMsgPtr->v_Length - k_Header);
      cm = reinterpret_cast<const u8*>(p_mma_InFsmMsgPtr) + k_Header;
    }
    // Cut to the array before the copy. This also bounds the value stored in the one-octet length
    // field below.
    if (n > sizeof req->msg) n = sizeof req->msg;
    if (cm != nullptr) std::memcpy(req->msg, cm, n);
    req->length = static_cast<u8>(n);
    // Protocol discriminator 9 is the short message service, whose messages travel on SAPI 3; the
    // rest keep SAPI 0.
    if (n > 0 && (req->msg[0] & 0x0F) == 9) req->sapi = 3;  // short messages
    v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
  } else if (!BuildMm(vp_MessageType, req->msg, &req->length, 0x0D040500u, 0x0D040400u)) {
    // Releases the block and clears the pointer, so that a later Send cannot pass on a half-built
    // message.
    RtkReleaseMemory(p_mma_OutFsmMsgPtr);
    p_mma_OutFsmMsgPtr = nullptr;
    return;
  }
  mma7_04PutMsgBuffer(PROCESS_RR, MMA_RR_DATA_REQ);
}

void mma4_09CreateRrEstMsg(u8 vp_MessageType) {
  // Neither kind can be the first message of a new RR connection. They are refused before a block
  // is taken, so an outgoing message already waiting is left alone.
  if (vp_MessageType == MMA_BUILD_CM_RELAY || vp_MessageType == MMA_BUILD_MM_STATUS) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D040800u | vp_MessageType);
    return;
  }
  u8* body = NewOutgoing(sizeof(T_rr_establish_req));
  if (body == nullptr) return;
  auto* req = reinterpret_cast<T_rr_establish_req*>(body);
  req->sapi = 0;
  req->calltype = 255;
  // Only calls have a call type. It is the second body octet of the saved request, so the length
  // must cover the header and two octets; otherwise 255 stays.
  if ((vp_MessageType == MMA_BUILD_CM_SERV_CALL || vp_MessageType == MMA_BUILD_CM_SERV_EMERGENCY) &&
      p_mma_SavedEstMsgPtr != nullptr && p_mma_SavedEstMsgPtr->v_Length >= k_Header + 2)
    req->calltype = reinterpret_cast<const u8*>(p_mma_SavedEstMsgPtr)[k_Header + 1];
  if (!BuildMm(vp_MessageType, req->msg, &req->length, 0x0D040900u, 0x0D040800u)) {
    RtkReleaseMemory(p_mma_OutFsmMsgPtr);
    p_mma_OutFsmMsgPtr = nullptr;
    return;
  }
  // Cleared only once the request is complete, so a failed build does not disturb the confirm
  // state.
  v_mma_RrEstabCnfReceived = 0;
  mma7_04PutMsgBuffer(PROCESS_RR, MMA_RR_ESTABLISH_REQ);
}

// ---- Header-only messages and the RR activation ------------------------------------------------

void mma4_01CreateEmptyMsgBuf() { NewOutgoing(0); }

namespace {

// The first list entry suitable in the last search and allowed, from vp_From on.
bool FirstPossibleAllowed(u8 vp_From, T_plmn_selected* pp_Out) {
  // A start index at or past the element count finds nothing, and *pp_Out is then left untouched.
  for (u8 i = vp_From; i < v_mma_NbOfElementsInPlmnList; ++i) {
    const T_plmn_list& e = a_mma_PlmnList[i];
    if ((e.flags & MMA_PLMN_POSS) && (e.flags & MMA_PLMN_FORB_MASK) == 0) {
      *pp_Out = T_plmn_selected{{e.mcc[0], e.mcc[1]}, e.mnc};
      return true;
    }
  }
  return false;
}

}  // namespace

// Prepares an RR activation in three steps: subscriber data, then mode and class by service, then
// the PLMN by reason. The neighbour list is corrected last because it depends on the PLMN chosen.
void mma4_03CreateRrActMsg(u8 vp_Reason) {
  u8* body = NewOutgoing(sizeof(T_rr_act_req));
  if (body == nullptr) return;
  auto* req = reinterpret_cast<T_rr_act_req*>(body);
  v_mma_LastRegReason = vp_Reason;
  req->imsi.length = v_mma_ImsiLen > MMA_IMSI_MAX ? MMA_IMSI_MAX : v_mma_ImsiLen;
  std::memcpy(req->imsi.imsi_con, a_mma_Imsi, req->imsi.length);
  std::memcpy(req->neighbor_cell, a_mma_NeighbourCell, MMA_BA_LEN);
  std::memcpy(req->ms_access_control_class, a_mma_AccessCtrl, 2);
  req->sim_phase = v_mma_SimPhase;
  req->sim_ad_op_mode = v_mma_SimConfig;
  req->reconf = v_mma_Reconf;
  v_mma_ClassBReqDuringCall = 0;
  if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 27) v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;

  // MS mode and RR class by the current service.
  switch (v_mma_CurrentService) {
    case 1: {
      // With service 1 the emergency setting needs all three: an emergency-capable cell, a pending
      // CM request and service type 0. Mode and class are then 1 instead of 2.
      const bool emergency = v_mma_ChkEcCellPresent != 0 && v_mma_ChkCmPend != 0 && v_mma_ServType == 0;
      req->ms_mode = emergency ? 1 : 2;
      v_mma_RrClass = emergency ? 1 : 2;
      break;
    }
    case 2:
    case 3:
      req->ms_mode = 1;
      v_mma_RrClass = 1;
      break;
    case 4:
    case 5:
      req->ms_mode = 3;
      v_mma_RrClass = 0;
      break;
    default:
      req->ms_mode = 1;
      v_mma_RrClass = 255;
      break;
  }

  T_plmn_selected sel = s_mma_Plmn;
  switch (vp_Reason) {
    case 0:  // no SIM: nothing of a subscriber
      // Wipes the subscriber fields filled in above, so this reset has to come after those copies.
      std::memset(&req->imsi, 0, sizeof req->imsi);
      std::memset(req->neighbor_cell, 0, sizeof req->neighbor_cell);
      std::memset(req->ms_access_control_class, 0, sizeof req->ms_access_control_class);
      sel = T_plmn_selected{};
      break;
    case 1:
      sel = s_mma_HomePlmn;
      break;
    case 2:
      // A running search for a better PLMN takes the higher-ranked one if found. Otherwise it
      // returns to the PLMN it started from and ends the search state.
      if (v_mma_HPLMNOrHigherPriorityPLMN_OnGoing == 1) {
        T_plmn_selected better{};
        if (mma0_38FindHigherPriorityPlmn(&s_mma_VPlmnInitial, &better) != 0) {
          sel = better;
        } else {
          sel = s_mma_VPlmnInitial;
          v_mma_HPLMNOrHigherPriorityPLMN_OnGoing = 0;
        }
      } else {
        // Past the home PLMN's entry when the home PLMN is the one selected.
        const u8 from = (mma0_22HomePlmn() && v_mma_NbOfElementsInPlmnList > 0) ? 1 : 0;
        if (!FirstPossibleAllowed(from, &sel)) sel = s_mma_Plmn;
      }
      break;
    case 3:
      sel = s_mma_ManualPlmn;
      break;
    case 4:
      sel = *mma_LaiPlmn(a_mma_LaiLastLuAccepted);
      break;
    case 5:
      sel = a_mma_PlmnForReconf;
      break;
    case 6:
      sel = s_mma_Plmn;
      break;
    case 7: {
      bool found = false;
      // Takes the first entry that is not forbidden, even if the last search did not find it. That
      // is looser than FirstPossibleAllowed; the home PLMN is used if all entries are forbidden or
      // the list is empty.
      for (u8 i = 0; i < v_mma_NbOfElementsInPlmnList && !found; ++i) {
        const T_plmn_list& e = a_mma_PlmnList[i];
        if ((e.flags & MMA_PLMN_FORB_MASK) != 0) continue;
        sel = T_plmn_selected{{e.mcc[0], e.mcc[1]}, e.mnc};
        found = true;
      }
      if (!found) sel = s_mma_HomePlmn;
      break;
    }
    case 8:
      sel = s_mma_FirstPlmn_4LAURej;
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x0D040300u + vp_Reason);
      RtkReleaseMemory(p_mma_OutFsmMsgPtr);
      p_mma_OutFsmMsgPtr = nullptr;
      return;
  }
  if (vp_Reason != 6) s_mma_Plmn = sel;
  std::memcpy(req->sel_plmn, &sel, 3);
  // The stored neighbour list belongs to the current LAI's PLMN, so it is of no use to RR when
  // another PLMN is selected.
  if (!mma_SamePlmnOctets(sel, *mma_LaiPlmn(a_mma_Lai))) std::memset(req->neighbor_cell, 0, sizeof req->neighbor_cell);
  // Has to follow the clearing above: the list remembered for the last accepted PLMN then replaces
  // either the zeros or the current list.
  if (v_mma_ManualRegistration != 255 && mma_SamePlmnOctets(sel, *mma_LaiPlmn(a_mma_LaiLastLuAccepted)))
    std::memcpy(req->neighbor_cell, a_mma_LastNeighbourCell, MMA_BA_LEN);
  a_mma_PlmnForReconf = sel;  // for a later activation with reason 5
  mma7_04PutMsgBuffer(PROCESS_RR, RR_ACT_REQ);
}

void mma4_07CreateRrParaMsg(u8 vp_SuppressTmsi) {
  u8* body = NewOutgoing(sizeof(T_rr_new_la_param_req));
  if (body == nullptr) return;
  auto* req = reinterpret_cast<T_rr_new_la_param_req*>(body);
  // The TMSI octets are copied in either case, so this flag alone tells RR whether they count.
  req->tmsi_valid = vp_SuppressTmsi == 0 && TmsiHeld();
  std::memcpy(req->tmsi, a_mma_Tmsi, MMA_TMSI_LEN);
  req->enc_key_sequence = v_mma_CiphKeySeq;
  std::memcpy(req->encr_key, a_mma_CiphKey, MMA_KC_LEN);
  const u16 in = p_mma_InFsmMsgPtr != nullptr ? p_mma_InFsmMsgPtr->v_OperationType : 0;
  const bool national_roaming =
      (mma3_50GetMMCurrentStateByInt() == MMA_ST_LOC_UPD_REJECTED && v_mma_LuRejCause == 13) ||
      (v_mma_GprsRejCause == 13 && (in == MMGM_LAU_REJ || in == MMGM_DETACH_IND));
  // The area is reported as forbidden for national roaming only after reject cause 13, whether
  // from a location update or from GPRS while its reject or detach message is being handled. In
  // other cases the field stays zero.
  if (national_roaming) std::memcpy(req->forb_lai_for_national_raom, a_mma_Lai, MMA_LAI_LEN);
  mma7_04PutMsgBuffer(PROCESS_RR, RR_NEW_LA_PARAM_REQ);
}

void mma4_08CreateRrAbortMsg(u8 vp_WithData) {
  u8* body = NewOutgoing(sizeof(T_rr_abort_req));
  if (body == nullptr) return;
  auto* req = reinterpret_cast<T_rr_abort_req*>(body);
  req->sapi = 0;
  // Without data the length stays 0 from the cleared body, and RR gets an abort with no layer 3
  // message.
  if (vp_WithData != 0) {
    req->length = 2;
    req->msg[0] = 0x05;
    req->msg[1] = MMA_CM_SERVICE_ABORT;
  }
  mma7_04PutMsgBuffer(PROCESS_RR, RR_ABORT_REQ);
}

void mma4_10CreateRrGetPlmnMsg() {
  u8* body = NewOutgoing(1);
  if (body == nullptr) return;
  body[0] = v_mma_UserPlmnSearchOnGoing;
  mma7_04PutMsgBuffer(PROCESS_RR, RR_GET_PLMN_REQ);
}

// ---- Sending -----------------------------------------------------------------------------------

void mma7_04PutMsgBuffer(u8 vp_Process, u16 vp_Type) {
  // Only addresses and types the current message; nothing is sent here. Send calls it again with
  // its own arguments, so the type given at sending is the one that counts.
  if (p_mma_OutFsmMsgPtr == nullptr) return;
  p_mma_OutFsmMsgPtr->s_Transmitter = Rtk_Identity(0, PROCESS_MM);
  p_mma_OutFsmMsgPtr->s_Receiver = Rtk_Identity(0, vp_Process);
  p_mma_OutFsmMsgPtr->v_OperationType = vp_Type;
}

namespace {
void Send(u8 vp_Process, u16 vp_Type, bool vp_Head) {
  // With nothing built, a header-only message is created, so callers can send a plain signal
  // without preparing it.
  if (p_mma_OutFsmMsgPtr == nullptr) mma4_01CreateEmptyMsgBuf();
  if (p_mma_OutFsmMsgPtr == nullptr) return;  // refused by the kernel, which has reported it
  mma7_04PutMsgBuffer(vp_Process, vp_Type);
  t_MsgHeader* m = p_mma_OutFsmMsgPtr;
  // Cleared before the block is handed over. If it stayed set, the next NewOutgoing would release
  // memory that the receiver may still be reading.
  p_mma_OutFsmMsgPtr = nullptr;
  if (vp_Head)
    Rtk05_11SendFilledMsgPrioToProcess(m);
  else
    Rtk05_10SendFilledMsgToProcess(m);
}
}  // namespace

void mma7_01PmbP0(u8 vp_Process, u16 vp_Type) { Send(vp_Process, vp_Type, false); }
void mma7_02PmbP1(u8 vp_Process, u16 vp_Type) { Send(vp_Process, vp_Type, true); }

void mma4_13TestRadio(u8 vp_On) {
  constexpr u8 k_LastAcceptedLaiPlmn = 4;
  if (vp_On) {
    mma4_03CreateRrActMsg(k_LastAcceptedLaiPlmn);
    mma7_01PmbP0(PROCESS_RR, MMA_RR_ACT_REQ);
  } else {
    // Replaces a message still waiting, which would otherwise go out with its old body under the
    // deactivation type.
    mma4_01CreateEmptyMsgBuf();
    mma7_01PmbP0(PROCESS_RR, MMA_RR_DEACT_REQ);
  }
}
