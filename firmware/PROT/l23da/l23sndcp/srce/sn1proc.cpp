// The SNDCP process (SN, process 28, one instance in task 10): the users' registrations, the
// NSAPI and SAPI records, session management's SNSM_* procedures, LLC's link events and the
// data-volume counters. Data transfer is in sn2data.cpp, the XID blocks in sn5xid.cpp.
#include <cstring>

#include "din3def.h"
#include "dmm.h"
#include "hfd2blk.h"
#include "l23lint.h"
#include "l23llc.h"
#include "rtkconf.h"
#include "sn_int.h"

// Keeps the records that tie each NSAPI to an LLC SAPI and moves them through activation,
// modification, reset and release. The kernel hands each message to a row of s_sn_Idle, and the
// wrapper there passes it to the handler that works on the records. A procedure that has to wait
// for LLC marks the NSAPI's status, notes the NSAPI in the SAPI's v_LastReqNsapi and returns; the
// later LLC event finds it through Pending and answers session management. A user must register
// before its NSAPI can be activated. While a SAPI is suspended, its NSAPIs cannot be activated,
// modified or deactivated.
t_sn_NsapiCompDesc* a_sn_NsapiCompboxUserDesc[SN_NB_NSAPI];
// Indexed by NSAPI minus SN_FIRST_NSAPI; a null entry means the NSAPI does not exist, whatever its
// slot in the store still holds.
t_sn_Nsapi* a_sn_Nsapi[SN_NB_NSAPI];
t_sn_Sapi a_sn_Sapi[SN_NB_SAPI];

namespace {

// The records live here; the pointer arrays say which are in use.
t_sn_NsapiCompDesc a_sn_DescStore[SN_NB_NSAPI];
t_sn_Nsapi a_sn_NsapiStore[SN_NB_NSAPI];
// The position in this table is also the index into a_sn_Sapi and the instance number of the link
// entity, so the order must not change.
constexpr u8 kSapis[SN_NB_SAPI] = {3, 5, 9, 11};

t_ProcessIdentity Self() { return Rtk_Identity(0, PROCESS_SN); }

void ClearSapi(t_sn_Sapi& s) {
  std::memset(&s, 0, sizeof s);
  s.v_N201U = 500;
  // Zero from the memset would read as an NSAPI number; this value tells Pending that no exchange
  // is open.
  s.v_LastReqNsapi = SN_NO_NSAPI;
}

t_sn_Sapi* SapiRec(u8 vp_Sapi) {
  const u8 i = sn5_01GetSapiIndex(vp_Sapi);
  return i == 255 ? nullptr : &a_sn_Sapi[i];
}

// Yields null when the message is shorter than T. v_Length counts the kernel header, and T begins
// with that header.
template <typename T>
const T* As(const t_MsgHeader* m) {
  return m->v_Length >= sizeof(T) ? reinterpret_cast<const T*>(m) : nullptr;
}

// LLC is told the QoS of the SAPI's lowest-numbered NSAPI.
void SetQosForLl(u8 vp_Sapi) {
  // The first match wins and ends the search. When no NSAPI uses the SAPI, LLC is told nothing and
  // keeps what it had.
  for (u8 i = 0; i < SN_NB_NSAPI; ++i) {
    const t_sn_Nsapi* n = a_sn_Nsapi[i];
    if (n != nullptr && n->v_Sapi == vp_Sapi) {
      ll01_24SetQualityOfService(vp_Sapi, n->v_Rp, n->s_Qos.v_PeakThroughput);
      return;
    }
  }
}

// Queue and reassembly are released while the record can still be reached. The user's registration
// stays, so the NSAPI can be activated again without a new SN_REGISTER_REQ.
void DeleteNsapi(u8 vp_Nsapi) {
  t_sn_Nsapi* n = sn_Nsapi(vp_Nsapi);
  if (n == nullptr) return;
  sn_FreeQueue(*n);
  sn_ResetReassembly(*n);
  a_sn_Nsapi[vp_Nsapi - SN_FIRST_NSAPI] = nullptr;
}

void InitRecentDataVolume() {
  hee_SettingParam::v_hee_RecentSentVolume::set(0);
  hee_SettingParam::v_hee_RecentReceivedVolume::set(0);
}

void ResetCompression(t_sn_Sapi& s) {
  std::memset(s.a_DataCompressionEntityNumberState, 0, sizeof s.a_DataCompressionEntityNumberState);
  std::memset(s.a_ProtocolCompressionEntityNumberState, 0, sizeof s.a_ProtocolCompressionEntityNumberState);
  s.VjPcomp = 0;
  s.V42BisDcomp = 0;
}

void StoreN201(t_sn_Sapi& s, const t_ll_EstablishCnf& c) {
  s.v_N201U = c.v_N201U;
  s.v_N201I = c.v_N201I;
}

// The layer-3 block of an LLC confirmation or indication, within the message.
u8 L3Lgth(const t_MsgHeader* m, const t_ll_EstablishCnf& c) {
  if (c.v_L3XIDLgth == LL_NO_L3_XID) return LL_NO_L3_XID;
  // The message must already hold the fixed part, which LlBody has checked; otherwise this
  // subtraction would wrap. A claimed length of 40 with 12 octets present is cut to 12.
  const u16 room = static_cast<u16>(m->v_Length - sizeof(t_MsgHeader) - offsetof(t_ll_EstablishCnf, a_L3XID));
  return c.v_L3XIDLgth <= room ? c.v_L3XIDLgth : static_cast<u8>(room < 255 ? room : 254);
}

// Answers a network block (LL_XID_RSP / LL_ESTABLISH_RSP); a refused block is reported to SM.
void AnswerBlock(u8 vp_Sapi, u16 vp_Op, const u8* pp_Block, u8 vp_Lgth) {
  u8 out[254];
  // The answer carries no block unless one was received and accepted. A length of 0 is an empty
  // block, not a missing one, and is still processed.
  u8 n = LL_NO_L3_XID;
  if (vp_Lgth != LL_NO_L3_XID) {
    n = sn5_14ProcessXidInd(pp_Block, vp_Lgth, out, sizeof out);
    if (n == LL_NO_L3_XID) sn_SmStatus(sn_NsapisOfSapi(vp_Sapi, false), SN_CAUSE_NORMAL, SN_CAUSE_XID);
  }
  sn_LlL3(vp_Sapi, vp_Op, out, n);
}

// Whether a modification still waits for a link event of this kind on any SAPI.
bool Waiting(u8 vp_Bit) {
  for (const t_sn_Sapi& s : a_sn_Sapi)
    if ((s.v_XidReqFrom & vp_Bit) != 0) return true;
  return false;
}

// ---- SM interface ------------------------------------------------------------------------------

void ActivateInd(const t_snsm_ActInd& a) {
  const u8 si = sn5_01GetSapiIndex(a.v_LlcSapi);
  if (a.v_Nsapi < SN_FIRST_NSAPI || a.v_Nsapi >= SN_FIRST_NSAPI + SN_NB_NSAPI || si == 255) {
    sn_Report(SN_ERR_ACT_RANGE);
    return;
  }
  const u8 idx = a.v_Nsapi - SN_FIRST_NSAPI;
  // From here on, a request that does not fit the current records is dropped without an answer or
  // a report.
  if (a_sn_NsapiCompboxUserDesc[idx] == nullptr) return;
  if (a_sn_Nsapi[idx] != nullptr && a_sn_Nsapi[idx]->v_Status != SN_DEACTIVATED) return;
  t_sn_Sapi& s = a_sn_Sapi[si];
  if (s.v_State == SN_SUSPEND) return;
  for (const t_sn_Nsapi* o : a_sn_Nsapi)
    if (o != nullptr && o->v_Sapi == a.v_LlcSapi && sn_IsAck(*o) && o->v_Status == SN_RESET) return;
  t_sn_Nsapi& n = a_sn_NsapiStore[idx];
  // The slot may hold an earlier activation, so everything in it, octet counters included, starts
  // again from zero.
  std::memset(&n, 0, sizeof n);
  n.v_Sapi = a.v_LlcSapi;
  n.s_Qos = a.s_Qos;
  n.v_Rp = a.v_Rp;
  // Asked only after the QoS and the radio priority are stored, as ModifyInd also does when it
  // compares the mode before and after.
  const bool ack = sn_IsAck(n);
  n.v_Recovery = ack ? RECOVERY : NO_RECOVERY;
  a_sn_Nsapi[idx] = &n;
  InitRecentDataVolume();
  ll01_24SetQualityOfService(n.v_Sapi, n.v_Rp, n.s_Qos.v_PeakThroughput);
  // An unacknowledged NSAPI goes through an XID exchange whatever the link state; an acknowledged
  // one needs LLC only when the link is not yet established. With the link already up, it is
  // activated and answered at once below.
  if (!ack || s.v_State == SN_ADM) {
    n.v_Status = SN_ACTIVATING;
    // Must be saved before SN_SUSPEND overwrites it: XidCnf and StatusInd put this state back, so
    // an established link stays established after an unacknowledged activation.
    s.v_LastSapiState = s.v_State;
    s.v_XidReqFrom = SM_ACT;
    s.v_XidReqType = ack ? SN_LL_ESTABLISH_REQ : SN_LL_XID_REQ;
    s.v_LastReqNsapi = a.v_Nsapi;
    // The block is present but empty (length 0), so the handset proposes no parameters;
    // sn5_37CheckXidCnf later checks the confirmation on that basis.
    sn_LlL3(n.v_Sapi, ack ? LL_ESTABLISH_REQ : LL_XID_REQ, nullptr, 0);
    s.v_State = SN_SUSPEND;
    return;
  }
  n.v_Status = SN_ACTIVATED;
  ++s.v_NsapiNumberInAckMode;
  sn_SmNsapi(SNSM_ACT_RSP, a.v_Nsapi);
}

void DeactivateInd(u8 vp_Nsapi) {
  if (vp_Nsapi < SN_FIRST_NSAPI || vp_Nsapi >= SN_FIRST_NSAPI + SN_NB_NSAPI) {
    sn_Report(SN_ERR_DEACT_RANGE);
    return;
  }
  t_sn_Nsapi* n = sn_Nsapi(vp_Nsapi);
  if (n == nullptr || n->v_Status != SN_ACTIVATED) return;
  t_sn_Sapi* s = SapiRec(n->v_Sapi);
  if (s == nullptr || s->v_State == SN_SUSPEND) return;
  // Only the last acknowledged NSAPI takes the link down. With a count of 2 the first deactivation
  // leaves 1 and the link stays up; the second reaches 0 and sends LL_RELEASE_REQ.
  if (sn_IsAck(*n) && s->v_NsapiNumberInAckMode > 0 && --s->v_NsapiNumberInAckMode == 0) {
    sn_LlL3(n->v_Sapi, LL_RELEASE_REQ, nullptr, LL_NO_L3_XID);
    s->v_State = SN_ADM;
  }
  const u8 sapi = n->v_Sapi;
  SetQosForLl(sapi);
  sn_SmNsapi(SNSM_DEACT_RSP, vp_Nsapi);
  DeleteNsapi(vp_Nsapi);
}

void ModifyInd(const t_snsm_ModInd& a) {
  t_sn_Nsapi* n = sn_Nsapi(a.v_Nsapi);
  t_sn_Sapi* ns = SapiRec(a.v_LlcSapi);
  if (ns == nullptr || (a.v_Nsapi < SN_FIRST_NSAPI || a.v_Nsapi >= SN_FIRST_NSAPI + SN_NB_NSAPI)) {
    sn_Report(SN_ERR_MOD_RANGE);
    return;
  }
  if (n == nullptr) return;
  // Never null here: ActivateInd and ModifyInd store a SAPI in a record only after finding it in
  // the table.
  t_sn_Sapi* os = SapiRec(n->v_Sapi);
  if (os->v_State == SN_SUSPEND) return;
  // Mode and SAPI are read before the new values overwrite the record, because the four cases
  // below depend on what changed.
  const bool wasAck = sn_IsAck(*n);
  const bool sameSapi = a.v_LlcSapi == n->v_Sapi;
  const u8 oldSapi = n->v_Sapi;
  n->s_Qos = a.s_Qos;
  n->v_Rp = a.v_Rp;
  const bool isAck = sn_IsAck(*n);
  sn_ResetReassembly(*n);
  bool answer = true;
  // Changing to acknowledged mode restarts numbering in both directions. If the new SAPI's link is
  // up, the NSAPI just joins its count; otherwise the answer waits for the establishment.
  if (!wasAck && isAck) {
    n->v_SendNpduNumber = 0;
    n->v_ReceivedNpduNumber = 0;
    n->v_Recovery = RECOVERY;
    if (ns->v_State == SN_ABM) {
      ++ns->v_NsapiNumberInAckMode;
    } else {
      n->v_Status = SN_MODIFY;
      ns->v_XidReqFrom = SN_MODIFY_WAITING_ESTABLISH;
      ns->v_LastReqNsapi = a.v_Nsapi;
      answer = false;  // the network establishes the link
    }
    n->v_Sapi = a.v_LlcSapi;
  } else if (wasAck && !isAck) {
    // Leaving acknowledged mode discards whatever the queue still holds. If this was the link's
    // last acknowledged NSAPI, the answer waits for the release.
    sn_FreeQueue(*n);
    n->v_SendNpduNumber = 0;
    if (os->v_NsapiNumberInAckMode > 0 && --os->v_NsapiNumberInAckMode == 0) {
      n->v_Status = SN_MODIFY;
      os->v_XidReqFrom = SN_MODIFY_WAITING_RELEASE;
      os->v_LastReqNsapi = a.v_Nsapi;
      answer = false;  // the network releases the link
    }
    n->v_Sapi = a.v_LlcSapi;
  } else if (wasAck && isAck && !sameSapi) {
    n->v_Recovery = RECOVERY;
    // Sending starts over from the head of the queue, so N-PDUs already sent on the old SAPI but
    // not yet removed go out again on the new one.
    n->p_WaitingNpdu = n->p_Head;
    // Collects what this move waits for. Leaving the old link's last place and joining a link that
    // is down sets both bits, and whichever LLC event comes second sends the answer.
    u8 wait = 0;
    if (os->v_NsapiNumberInAckMode > 0 && --os->v_NsapiNumberInAckMode == 0) {
      wait |= SN_MODIFY_WAITING_RELEASE;
      os->v_XidReqFrom = SN_MODIFY_WAITING_RELEASE;
      os->v_LastReqNsapi = a.v_Nsapi;
    }
    if (ns->v_State == SN_ADM) {
      wait |= SN_MODIFY_WAITING_ESTABLISH;
      ns->v_XidReqFrom = static_cast<u8>(ns->v_XidReqFrom | SN_MODIFY_WAITING_ESTABLISH);
      ns->v_LastReqNsapi = a.v_Nsapi;
    } else {
      ++ns->v_NsapiNumberInAckMode;
    }
    n->v_Sapi = a.v_LlcSapi;
    if (wait != 0) {
      n->v_Status = SN_MODIFY;
      answer = false;
    } else {
      sn4_01DataTx(a.v_Nsapi);
    }
  } else {
    // Mode unchanged, and either unacknowledged or on the same SAPI: no link has to change, so the
    // answer goes out at once.
    n->v_Sapi = a.v_LlcSapi;
  }
  // When the answer is deferred, SNSM_MOD_RSP comes from EstablishCnf, EstablishInd or
  // ReleaseIndLl. Both SAPIs are refreshed here because the move can change the lowest-numbered
  // NSAPI of either.
  if (answer) {
    if (!sameSapi) SetQosForLl(oldSapi);
    SetQosForLl(a.v_LlcSapi);
    sn_SmNsapi(SNSM_MOD_RSP, a.v_Nsapi);
  }
}

// Whether x lies in [from, to] modulo 256.
bool InRange(u16 vp_From, u16 vp_X, u16 vp_To) {
  // From 250 to 4 the span is 10. Number 2 lies 8 past the start and is inside; number 100 lies
  // 106 past it and is outside.
  return static_cast<u8>(vp_X - vp_From) <= static_cast<u8>(vp_To - vp_From);
}

// Compares the receive numbers reported by the peer with each NSAPI's queue, drops what has
// arrived, answers with our own receive numbers and then restarts sending. An NSAPI with an
// impossible number is left out of the answer and named in a status message instead.
void SequenceInd(const t_snsm_SeqInd& q) {
  auto* r = reinterpret_cast<t_snsm_SeqRsp*>(sn_NewMsg(sizeof(t_snsm_SeqRsp) - sizeof(t_MsgHeader)));
  u16 invalid = 0;
  u16 restart = 0;
  const u8 pairs = q.v_NbOfNsapi < SM_MAX_NPDU_PAIRS ? q.v_NbOfNsapi : SM_MAX_NPDU_PAIRS;
  u8 out = 0;
  for (u8 k = 0; k < pairs; ++k) {
    const u8 nsapi = q.a_NpduList[2 * k];
    const u8 rcv = q.a_NpduList[2 * k + 1];
    t_sn_Nsapi* n = sn_Nsapi(nsapi);
    if (n == nullptr) {
      sn_Report(SN_ERR_ACT_RANGE);
      continue;
    }
    // Unacknowledged NSAPIs have no queue to reconcile; their pair is returned as it came.
    if (!sn_IsAck(*n)) {
      r->a_NpduList[2 * out] = nsapi;
      r->a_NpduList[2 * out + 1] = rcv;
      ++out;
      continue;
    }
    bool ok = false;
    t_sn_Npdu* h = n->p_Head;
    if (h == nullptr) {
      // With nothing queued, the peer can only be waiting for the next number we would send.
      ok = rcv == static_cast<u8>(n->v_SendNpduNumber);
    } else if (h->v_NpduTransmitState == SN_NOT_YET_TRANSMITTED) {
      // Nothing from the queue has been sent yet, so there is nothing to compare and any number is
      // accepted.
      ok = true;
    } else {
      // The N-PDU number sits above the low four bits of the reference: 0x0FA3 gives 0xFA, or 250.
      const u16 first = (h->v_LastSnPduRef >> 4) & 0xFF;
      ok = InRange(first, rcv, n->v_SendNpduNumber);
      if (ok) {
        // The N-PDUs the peer has received (numbered below R) leave the queue.
        while (n->p_Head != nullptr && n->p_Head->v_NpduTransmitState == SN_ALREADY_TRANSMITTED &&
               static_cast<u8>(((n->p_Head->v_LastSnPduRef >> 4) & 0xFF) - first) < static_cast<u8>(rcv - first)) {
          t_sn_Npdu* d = n->p_Head;
          n->p_Head = d->p_Next;
          if (n->p_Head == nullptr) n->p_Tail = nullptr;
          // The waiting pointer must leave the entry before it is freed, or the next transmission
          // would follow released memory.
          if (n->p_WaitingNpdu == d) n->p_WaitingNpdu = n->p_Head;
          // The data block goes first because its pointer is held in the queue entry released
          // next.
          dmm0_5ReleaseMemory(d->p_NpduData);
          RtkReleaseMemory(d);
        }
      }
    }
    if (!ok) {
      invalid = static_cast<u16>(invalid | (1u << nsapi));
      continue;
    }
    r->a_NpduList[2 * out] = nsapi;
    r->a_NpduList[2 * out + 1] = static_cast<u8>(n->v_ReceivedNpduNumber);
    ++out;
    t_sn_Sapi* s = SapiRec(n->v_Sapi);
    // On an established link, sending can resume at once. Otherwise the NSAPI is parked as
    // activating, and EstablishCnf or EstablishInd finds it through v_LastReqNsapi.
    if (s->v_State == SN_ABM) {
      n->v_Status = SN_ACTIVATED;
      restart = static_cast<u16>(restart | (1u << nsapi));
    } else {
      n->v_Status = SN_ACTIVATING;
      s->v_LastReqNsapi = nsapi;
    }
  }
  r->v_NbOfNsapi = out;
  sn_ToSm(SNSM_SEQ_RSP, &r->s_Header);
  if (invalid != 0) sn_SmStatus(invalid, SN_CAUSE_NORMAL, SN_CAUSE_SEQUENCE);
  // Sending restarts only after the response has gone to session management. What is left in the
  // queue is sent from its head, including N-PDUs sent before.
  for (u8 nsapi = SN_FIRST_NSAPI; nsapi < SN_FIRST_NSAPI + SN_NB_NSAPI; ++nsapi)
    if ((restart >> nsapi) & 1) {
      t_sn_Nsapi* n = sn_Nsapi(nsapi);
      n->p_WaitingNpdu = n->p_Head;
      sn4_01DataTx(nsapi);
    }
}

void ReleaseInd() {
  // The releases come first because they depend on the counts that ClearSapi wipes at the end.
  for (u8 i = 0; i < SN_NB_SAPI; ++i)
    if (a_sn_Sapi[i].v_NsapiNumberInAckMode > 0) sn_LlL3(kSapis[i], LL_RELEASE_REQ, nullptr, LL_NO_L3_XID);
  for (u8 i = 0; i < SN_NB_NSAPI; ++i) {
    DeleteNsapi(static_cast<u8>(SN_FIRST_NSAPI + i));
    // Registrations go too, so a user must register again before its NSAPI can be activated.
    a_sn_NsapiCompboxUserDesc[i] = nullptr;
  }
  for (t_sn_Sapi& s : a_sn_Sapi) ClearSapi(s);
}

void RegisterReq(const t_sn_RegisterReq& r) {
  if (r.v_Nsapi < SN_FIRST_NSAPI || r.v_Nsapi >= SN_FIRST_NSAPI + SN_NB_NSAPI) {
    sn_Report(SN_ERR_REGISTER_NSAPI);
    return;
  }
  const t_sn_NsapiCompDesc& d = r.s_NsapiCompDesc;
  // The V.42bis values are checked only when the user asks for that compression with its own
  // parameters. P0 may be 0 to 3, P1 at least 512 and P2 6 to 250. A refused request leaves an
  // earlier registration in place.
  if (d.v_UseV42BisComp == 1 && d.v_UseDefaultParameter == 0 &&
      (d.s_V42BisXidParam.v_P0 > 3 || d.s_V42BisXidParam.v_P1 < 512 || d.s_V42BisXidParam.v_P2 < 6 ||
       d.s_V42BisXidParam.v_P2 > 250)) {
    sn_Report(SN_ERR_REGISTER_V42);
    return;
  }
  const u8 idx = r.v_Nsapi - SN_FIRST_NSAPI;
  // Copied because the kernel releases the message once the handler returns.
  a_sn_DescStore[idx] = d;
  // No compression is ever asked of the network for a user.
  a_sn_DescStore[idx].v_UseRfc1144Comp = 0;
  a_sn_DescStore[idx].v_UseV42BisComp = 0;
  a_sn_NsapiCompboxUserDesc[idx] = &a_sn_DescStore[idx];
}

// ---- LLC events --------------------------------------------------------------------------------

// The NSAPI an LLC exchange was for, when it is still there.
t_sn_Nsapi* Pending(const t_sn_Sapi& s) {
  return s.v_LastReqNsapi == SN_NO_NSAPI ? nullptr : sn_Nsapi(s.v_LastReqNsapi);
}

void EstablishCnf(const t_MsgHeader* m, const t_ll_EstablishCnf& c) {
  t_sn_Sapi* s = SapiRec(c.v_SAPI);
  if (s == nullptr || s->v_State != SN_SUSPEND) {
    sn_Report(SN_ERR_SAPI_STATE);
    return;
  }
  StoreN201(*s, c);
  // A re-establishment belongs to no single NSAPI, so nothing is answered to session management;
  // sn_Recovery takes over for the whole SAPI.
  if (s->v_XidReqFrom == SN_RE_ESTABLISH) {
    s->v_State = SN_ABM;
    s->v_LastReqNsapi = SN_NO_NSAPI;
    sn_Recovery(c.v_SAPI);
    return;
  }
  t_sn_Nsapi* n = Pending(*s);
  const u8 nsapi = s->v_LastReqNsapi;
  if (n != nullptr && n->v_Status == SN_ACTIVATING) {
    // An unacceptable block undoes the activation: the SAPI goes back to SN_ADM, session
    // management gets a status for this NSAPI and the record is deleted. LLC's QoS is set again
    // after the deletion, so the removed NSAPI no longer counts.
    if (!sn5_37CheckXidCnf(c.a_L3XID, L3Lgth(m, c))) {
      s->v_State = SN_ADM;
      ResetCompression(*s);
      sn_SmStatus(static_cast<u16>(1u << nsapi), SN_CAUSE_NORMAL, SN_CAUSE_XID);
      DeleteNsapi(nsapi);
      SetQosForLl(c.v_SAPI);
      s->v_LastReqNsapi = SN_NO_NSAPI;
      return;
    }
    n->v_Status = SN_ACTIVATED;
    n->v_Recovery = RECOVERY;
    ++s->v_NsapiNumberInAckMode;
    sn_SmNsapi(SNSM_ACT_RSP, nsapi);
  } else if (n != nullptr && n->v_Status == SN_MODIFY) {
    // Only the establishment is done. If another SAPI still waits for its release, the NSAPI stays
    // in SN_MODIFY and ReleaseIndLl sends the answer.
    s->v_XidReqFrom = static_cast<u8>(s->v_XidReqFrom & ~SN_MODIFY_WAITING_ESTABLISH);
    if (!Waiting(SN_MODIFY_WAITING_RELEASE)) {
      n->v_Status = SN_ACTIVATED;
      sn_SmNsapi(SNSM_MOD_RSP, nsapi);
    }
  }
  s->v_State = SN_ABM;
  s->v_LastReqNsapi = SN_NO_NSAPI;
  sn_RestartSending(c.v_SAPI);
}

void EstablishInd(const t_MsgHeader* m, const t_ll_EstablishInd& c) {
  t_sn_Sapi* s = SapiRec(c.v_SAPI);
  if (s == nullptr) {
    sn_Report(SN_ERR_SAPI_STATE);
    return;
  }
  u8 lgth = L3Lgth(m, c);
  const bool normalSim = lint04_02IsSimMode(LINT_SIM_NORMAL);
  // Both tests are needed: v_XidReqType keeps its value after an exchange ends, and a SAPI can
  // also be suspended for an XID exchange.
  if (s->v_State == SN_SUSPEND && s->v_XidReqType == SN_LL_ESTABLISH_REQ) {
    return;  // the handset's own establishment is under way: LLC keeps it, its confirmation follows
  }
  if (s->v_State == SN_ADM) {
    if (lgth == LL_NO_L3_XID) {
      if (normalSim) {
        sn_Report(SN_ERR_EST_IND);
        return;
      }
      // With other SIMs a missing block is treated as an empty one, so the establishment is still
      // answered; with a normal SIM it is reported and ignored.
      lgth = 0;
    }
    t_sn_Nsapi* n = Pending(*s);
    const u8 nsapi = s->v_LastReqNsapi;
    AnswerBlock(c.v_SAPI, LL_ESTABLISH_RSP, c.a_L3XID, lgth);
    if (n != nullptr && n->v_Status == SN_ACTIVATING) {
      for (t_sn_Nsapi* o : a_sn_Nsapi)
        if (o != nullptr && o->v_Sapi == c.v_SAPI && sn_IsAck(*o)) o->v_Status = SN_ACTIVATED;
    } else if (n != nullptr && n->v_Status == SN_MODIFY) {
      s->v_NsapiNumberInAckMode = 1;
      s->v_XidReqFrom = static_cast<u8>(s->v_XidReqFrom & ~SN_MODIFY_WAITING_ESTABLISH);
      if (!Waiting(SN_MODIFY_WAITING_RELEASE)) {
        n->v_Status = SN_ACTIVATED;
        sn_SmNsapi(SNSM_MOD_RSP, nsapi);
        n->v_Sapi = c.v_SAPI;
      }
    } else if (n != nullptr && n->v_Status == SN_RESET) {
      for (t_sn_Nsapi* o : a_sn_Nsapi)
        if (o != nullptr && o->v_Sapi == c.v_SAPI && o->v_Status == SN_RESET) o->v_Status = SN_ACTIVATED;
    } else {
      sn_Report(SN_ERR_EST_IND);
    }
  } else {
    if (s->v_State == SN_SUSPEND) {
      t_sn_Nsapi* n = Pending(*s);
      if (n != nullptr && n->v_Status == SN_ACTIVATING) DeleteNsapi(s->v_LastReqNsapi);
    }
    AnswerBlock(c.v_SAPI, LL_ESTABLISH_RSP, c.a_L3XID, lgth);
  }
  // Whatever the state was, the link is now up. Compression entities start from nothing, and
  // sn_Recovery runs only once the new state and sizes are stored.
  s->v_State = SN_ABM;
  s->v_LastReqNsapi = SN_NO_NSAPI;
  StoreN201(*s, c);
  ResetCompression(*s);
  sn_Recovery(c.v_SAPI);
}

void ReleaseIndLl(const t_ll_ReleaseInd& r) {
  t_sn_Sapi* s = SapiRec(r.v_SAPI);
  if (s == nullptr) {
    sn_Report(SN_ERR_SAPI_STATE);
    return;
  }
  u16 list = 0;
  u8 cause = SN_CAUSE_NORMAL;
  // The cause decides who is told: a refused XID or a silent peer affects every NSAPI of the SAPI,
  // the other causes only the acknowledged ones.
  switch (r.v_ReleaseCause) {
    case LL_INVALID_XID_RSP:
      list = sn_NsapisOfSapi(r.v_SAPI, false);
      cause = SN_CAUSE_XID;
      break;
    case LL_DM_RCV:
      list = sn_NsapisOfSapi(r.v_SAPI, true);
      cause = SN_CAUSE_DM;
      break;
    case LL_NO_PEER_RSP:
      list = sn_NsapisOfSapi(r.v_SAPI, false);
      cause = SN_CAUSE_NO_PEER;
      break;
    default:
      list = sn_NsapisOfSapi(r.v_SAPI, true);
      break;
  }
  bool status = true;
  t_sn_Nsapi* n = Pending(*s);
  if (n != nullptr && n->v_Status == SN_MODIFY) {
    // The modification waited for this release: no status, the NSAPI lives on.
    for (t_sn_Sapi& o : a_sn_Sapi) o.v_XidReqFrom = static_cast<u8>(o.v_XidReqFrom & ~SN_MODIFY_WAITING_RELEASE);
    // The NSAPI being modified is taken off the list: with NSAPIs 5 and 6 listed (0x0060) and 5
    // pending, 0x0040 remains, and only 6 is reported.
    list = static_cast<u16>(list & ~(1u << s->v_LastReqNsapi));
    if (!Waiting(SN_MODIFY_WAITING_ESTABLISH)) {
      n->v_Status = SN_ACTIVATED;
      sn_SmNsapi(SNSM_MOD_RSP, s->v_LastReqNsapi);
    }
    status = list != 0;
  } else if (n != nullptr && n->v_Status == SN_ACTIVATING && lint04_02IsSimMode(LINT_SIM_TEST)) {
    status = false;
  }
  // The failed activation is added by hand, since an acknowledged-only list would miss an
  // unacknowledged NSAPI. Its bit is taken before the record is deleted.
  if (s->v_State == SN_SUSPEND && n != nullptr && n->v_Status == SN_ACTIVATING) {
    list = static_cast<u16>(list | (1u << s->v_LastReqNsapi));
    DeleteNsapi(s->v_LastReqNsapi);
  }
  if (status && list != 0) sn_SmStatus(list, 0xFF, cause);
  s->v_State = SN_ADM;
  s->v_LastReqNsapi = SN_NO_NSAPI;
  s->v_NsapiNumberInAckMode = 0;
  ResetCompression(*s);
}

void XidCnf(const t_MsgHeader* m, const t_ll_XIDCnf& c) {
  t_sn_Sapi* s = SapiRec(c.v_SAPI);
  if (s == nullptr || s->v_State != SN_SUSPEND) {
    sn_Report(SN_ERR_XID_CNF_STATE);
    return;
  }
  StoreN201(*s, c);
  t_sn_Nsapi* n = Pending(*s);
  const u8 nsapi = s->v_LastReqNsapi;
  if (s->v_XidReqFrom == SM_ACT && n != nullptr && n->v_Status == SN_ACTIVATING) {
    // A refused confirmation removes only the NSAPI being activated. The SAPI returns to its state
    // from before the request, so other NSAPIs on it go on working.
    if (!sn5_37CheckXidCnf(c.a_L3XID, L3Lgth(m, c))) {
      sn_SmStatus(static_cast<u16>(1u << nsapi), SN_CAUSE_NORMAL, SN_CAUSE_XID);
      DeleteNsapi(nsapi);
      SetQosForLl(c.v_SAPI);
      s->v_State = s->v_LastSapiState;
      s->v_LastReqNsapi = SN_NO_NSAPI;
      return;
    }
    n->v_Status = SN_ACTIVATED;
    n->v_SendNpduNumber = 0;
    n->v_ReceivedNpduNumber = 0;
    if (sn_IsAck(*n)) ++s->v_NsapiNumberInAckMode;
    sn_SmNsapi(SNSM_ACT_RSP, nsapi);
  }
  s->v_State = s->v_LastSapiState;
  s->v_LastReqNsapi = SN_NO_NSAPI;
  sn_RestartSending(c.v_SAPI);
}

void XidInd(const t_MsgHeader* m, const t_ll_XIDInd& c) {
  t_sn_Sapi* s = SapiRec(c.v_SAPI);
  if (s == nullptr) {
    sn_Report(SN_ERR_SAPI_STATE);
    return;
  }
  const u8 lgth = L3Lgth(m, c);
  // During our own exchange the network's block is not answered. N201-U may only shrink here,
  // while N201-I is taken as it comes.
  if (s->v_State == SN_SUSPEND) {
    if (c.v_N201U < s->v_N201U) s->v_N201U = c.v_N201U;
    s->v_N201I = c.v_N201I;
    return;
  }
  if (lgth != LL_NO_L3_XID)
    AnswerBlock(c.v_SAPI, LL_XID_RSP, c.a_L3XID, lgth);
  else if (c.v_N201U < s->v_N201U)
    sn_LlL3(c.v_SAPI, LL_XID_RSP, nullptr, LL_NO_L3_XID);
  // Stored last, because the test above compares the new N201-U with the old one to decide whether
  // a block-less answer is due.
  StoreN201(*s, c);
}

void StatusInd(const t_ll_StatusInd& r) {
  t_sn_Sapi* s = SapiRec(r.v_SAPI);
  if (s == nullptr || s->v_State != SN_SUSPEND) {
    sn_Report(SN_ERR_SAPI_STATE);
    return;
  }
  // Session management is told about all NSAPIs of the SAPI, but only the pending one is deleted
  // here.
  sn_SmStatus(sn_NsapisOfSapi(r.v_SAPI, false), 0xFF,
              r.v_ReleaseCause == LL_INVALID_XID_RSP ? SN_CAUSE_XID : SN_CAUSE_NO_PEER);
  if (s->v_LastReqNsapi != SN_NO_NSAPI) DeleteNsapi(s->v_LastReqNsapi);
  s->v_State = s->v_LastSapiState;
  s->v_LastReqNsapi = SN_NO_NSAPI;
}

void ResetInd() {
  for (u8 i = 0; i < SN_NB_SAPI; ++i) {
    t_sn_Sapi& s = a_sn_Sapi[i];
    const u8 sapi = kSapis[i];
    bool stop = false;
    for (const t_sn_Nsapi* n : a_sn_Nsapi)
      stop = stop || (n != nullptr && n->v_Sapi == sapi && sn_IsAck(*n) && n->v_Status == SN_RESET);
    // A SAPI that already has an acknowledged NSAPI in SN_RESET ends the whole loop, so it and the
    // SAPIs after it stay as they are.
    if (stop) break;
    ResetCompression(s);
    u8 firstAck = SN_NO_NSAPI;
    for (u8 k = 0; k < SN_NB_NSAPI; ++k) {
      t_sn_Nsapi* n = a_sn_Nsapi[k];
      if (n == nullptr || n->v_Sapi != sapi) continue;
      if (!sn_IsAck(*n)) {
        // Unacknowledged NSAPIs only restart their numbering and keep their status, since they
        // need no link to be set up again.
        n->v_SendNpduNumber = 0;
        continue;
      }
      n->v_Recovery = RECOVERY;
      n->v_Status = SN_RESET;
      if (firstAck == SN_NO_NSAPI) firstAck = static_cast<u8>(SN_FIRST_NSAPI + k);
    }
    // Acknowledged NSAPIs were marked SN_RESET above, so an NSAPI still activating here is an
    // unacknowledged one whose XID exchange the reset cut off.
    if (s.v_State == SN_SUSPEND) {
      t_sn_Nsapi* n = Pending(s);
      if (n != nullptr && n->v_Status == SN_ACTIVATING) DeleteNsapi(s.v_LastReqNsapi);
      s.v_State = SN_ADM;
    }
    if (firstAck != SN_NO_NSAPI) {
      s.v_State = SN_ADM;
      // The lowest acknowledged NSAPI stands for the SAPI. EstablishInd finds it through Pending,
      // sees SN_RESET and activates the marked ones again.
      s.v_LastReqNsapi = firstAck;
    }
    s.v_N201U = 500;
    s.v_N201I = 1503;
  }
}

// ---- Dispatch (the kernel releases each message after its handler) ----------------------------------

template <typename T, typename F>
t_RtkState Handle(t_RtkObject* pp_Obj, F f) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (const T* b = As<T>(m))
    f(m, *b);
  else
    sn_Report(SN_ERR_SHORT);
  return nullptr;
}
// LLC's bodies follow the kernel header.
template <typename T>
const T* LlBody(const t_MsgHeader* m) {
  // Only the fixed part before the layer-3 block is required, as the block varies in length;
  // L3Lgth limits the block itself.
  return m->v_Length >= sizeof(t_MsgHeader) + offsetof(T, a_L3XID)
             ? reinterpret_cast<const T*>(reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader))
             : nullptr;
}
template <typename T, typename F>
t_RtkState HandleLl(t_RtkObject* pp_Obj, F f) {
  t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (const T* b = LlBody<T>(m))
    f(m, *b);
  else
    sn_Report(SN_ERR_SHORT);
  return nullptr;
}
// Release and status indications carry no block, so the whole structure must be present.
template <typename T>
const T* PlainBody(const t_MsgHeader* m) {
  return m->v_Length >= sizeof(t_MsgHeader) + sizeof(T)
             ? reinterpret_cast<const T*>(reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader))
             : nullptr;
}

t_RtkState sn1_01ActivateInd(t_RtkObject* o) {
  return Handle<t_snsm_ActInd>(o, [](const t_MsgHeader*, const t_snsm_ActInd& a) { ActivateInd(a); });
}
t_RtkState sn1_02DeactivateInd(t_RtkObject* o) {
  return Handle<t_snsm_DeactInd>(o, [](const t_MsgHeader*, const t_snsm_DeactInd& a) { DeactivateInd(a.v_Nsapi); });
}
t_RtkState sn1_03ModifyInd(t_RtkObject* o) {
  return Handle<t_snsm_ModInd>(o, [](const t_MsgHeader*, const t_snsm_ModInd& a) { ModifyInd(a); });
}
t_RtkState sn1_04SequenceInd(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  if (m->v_Length >= sizeof(t_MsgHeader) + 1) {
    t_snsm_SeqInd q{};
    // The message may be shorter than the full structure, so it is copied into a zeroed one and
    // the count is limited to the pairs that arrived. Six octets after the count make 3 pairs, and
    // a claimed count of 5 becomes 3.
    std::memcpy(&q, m, m->v_Length < sizeof q ? m->v_Length : sizeof q);
    const u8 room = static_cast<u8>((m->v_Length - sizeof(t_MsgHeader) - 1) / 2);
    if (q.v_NbOfNsapi > room) q.v_NbOfNsapi = room;
    SequenceInd(q);
  }
  return nullptr;
}
t_RtkState sn1_05ReleaseInd(t_RtkObject*) {
  ReleaseInd();
  return nullptr;
}
t_RtkState sn3_01RegisterReq(t_RtkObject* o) {
  return Handle<t_sn_RegisterReq>(o, [](const t_MsgHeader*, const t_sn_RegisterReq& r) { RegisterReq(r); });
}
t_RtkState sn3_02Npdu(t_RtkObject* o) {
  sn3_02NpduReq(o->u_ReceivedObj.p_Message);
  return nullptr;
}
t_RtkState sn2_08Reset(t_RtkObject*) {
  ResetInd();
  return nullptr;
}
t_RtkState sn2_01EstablishInd(t_RtkObject* o) { return HandleLl<t_ll_EstablishInd>(o, EstablishInd); }
t_RtkState sn2_02EstablishCnf(t_RtkObject* o) { return HandleLl<t_ll_EstablishCnf>(o, EstablishCnf); }
t_RtkState sn2_03XidInd(t_RtkObject* o) { return HandleLl<t_ll_XIDInd>(o, XidInd); }
t_RtkState sn2_04XidCnf(t_RtkObject* o) { return HandleLl<t_ll_XIDCnf>(o, XidCnf); }
t_RtkState sn2_09ReleaseInd(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  if (const auto* r = PlainBody<t_ll_ReleaseInd>(m))
    ReleaseIndLl(*r);
  else
    sn_Report(SN_ERR_SHORT);
  return nullptr;
}
t_RtkState sn2_10StatusInd(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  if (const auto* r = PlainBody<t_ll_StatusInd>(m))
    StatusInd(*r);
  else
    sn_Report(SN_ERR_SHORT);
  return nullptr;
}
t_RtkState sn2_05Data(t_RtkObject* o) {
  sn2_05DataInd(o->u_ReceivedObj.p_Message);
  return nullptr;
}
t_RtkState sn2_06Cnf(t_RtkObject* o) {
  sn2_06DataCnf(o->u_ReceivedObj.p_Message);
  return nullptr;
}
t_RtkState sn2_07UnitData(t_RtkObject* o) {
  sn2_07UnitDataInd(o->u_ReceivedObj.p_Message);
  return nullptr;
}
t_RtkState sn4_02Retry(t_RtkObject*) {
  sn4_02BufferRetry();
  return nullptr;
}
// An operation with no row of its own is a blocking error, unlike a short or out-of-range message,
// which is only reported.
t_RtkState sn0_02Unexpected(t_RtkObject*) {
  sn_Fatal(SN_ERR_UNKNOWN_OP);
  return nullptr;
}

}  // namespace

u8 sn5_01GetSapiIndex(u8 vp_Sapi) {
  for (u8 i = 0; i < SN_NB_SAPI; ++i)
    if (kSapis[i] == vp_Sapi) return i;
  return 255;
}

void sn_Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }
void sn_Fatal(u32 vp_Code) { din3_0GeneralDefense(DIN_BLOCKING_ERROR, vp_Code); }

// The body is zeroed, so a field the caller does not set goes out as 0. v_Length covers header and
// body, which is what the length checks on the receiving side count.
t_MsgHeader* sn_NewMsg(u16 vp_BodyLength) {
  const u16 n = static_cast<u16>(sizeof(t_MsgHeader) + vp_BodyLength);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memset(m, 0, n);
  m->v_Length = n;
  return m;
}
void sn_ToSm(u16 vp_Op, t_MsgHeader* pp_Msg) {
  Rtk05_2SendMsgToProcess(Self(), Rtk_Identity(0, PROCESS_SMR), vp_Op, pp_Msg);
}
// The link entity's instance of a SAPI is its index (3, 5, 9, 11 -> 0..3), as LLC numbers them.
void sn_ToLl(u8 vp_Sapi, u16 vp_Op, t_MsgHeader* pp_Msg) {
  // The SAPI must be one of the four in kSapis; for others the index would be 255, which is no
  // link entity.
  Rtk05_2SendMsgToProcess(Self(), Rtk_Identity(sn5_01GetSapiIndex(vp_Sapi), PROCESS_LL), vp_Op, pp_Msg);
}
// One layout serves the activation, deactivation and modification answers; only the operation code
// differs.
void sn_SmNsapi(u16 vp_Op, u8 vp_Nsapi) {
  auto* r = reinterpret_cast<t_snsm_ActRsp*>(sn_NewMsg(sizeof(t_snsm_ActRsp) - sizeof(t_MsgHeader)));
  r->v_Nsapi = vp_Nsapi;
  sn_ToSm(vp_Op, &r->s_Header);
}
void sn_SmStatus(u16 vp_NsapiList, u8 vp_CauseSelect, u8 vp_Cause) {
  auto* r = reinterpret_cast<t_snsm_StatusReq*>(sn_NewMsg(sizeof(t_snsm_StatusReq) - sizeof(t_MsgHeader)));
  r->v_NsapiList = vp_NsapiList;
  r->v_CauseSelect = vp_CauseSelect;
  r->v_Cause = vp_Cause;
  sn_ToSm(SNSM_STATUS_REQ, &r->s_Header);
}
void sn_LlL3(u8 vp_Sapi, u16 vp_Op, const u8* pp_Block, u8 vp_Lgth) {
  // LL_NO_L3_XID is sent on as the length but adds no octets, so LLC can tell a missing block from
  // an empty one. A 6-octet block makes a body of 10.
  const u8 n = vp_Lgth == LL_NO_L3_XID ? 0 : vp_Lgth;
  t_MsgHeader* m = sn_NewMsg(static_cast<u16>(4 + n));
  u8* b = sn_Body(m);
  b[0] = vp_Lgth;
  if (n > 0 && pp_Block != nullptr) std::memcpy(b + offsetof(t_ll_EstablishReq, a_L3XID), pp_Block, n);
  sn_ToLl(vp_Sapi, vp_Op, m);
}
u16 sn_NsapisOfSapi(u8 vp_Sapi, bool vp_AckOnly) {
  // Each NSAPI sets the bit of its own number, so NSAPIs 5 and 7 give 0x00A0.
  u16 list = 0;
  for (u8 i = 0; i < SN_NB_NSAPI; ++i) {
    const t_sn_Nsapi* n = a_sn_Nsapi[i];
    if (n != nullptr && n->v_Sapi == vp_Sapi && (!vp_AckOnly || sn_IsAck(*n)))
      list = static_cast<u16>(list | (1u << (SN_FIRST_NSAPI + i)));
  }
  return list;
}

void sn3_03GetNbBytes(u8 vp_Nsapi, u32* pp_Received, u32* pp_Sent) {
  // The counts live in the NSAPI's record, so they start from 0 at activation and are gone once it
  // is deleted.
  const t_sn_Nsapi* n = sn_Nsapi(vp_Nsapi);
  *pp_Received = n != nullptr ? n->v_RxNbBytes : 0xFFFFFFFFu;
  *pp_Sent = n != nullptr ? n->v_TxNbBytes : 0xFFFFFFFFu;
}

// Activation puts the recent counters back to 0 through InitRecentDataVolume; the totals are only
// added to here.
void sn5_62SaveDataVolume(u8, u8 vp_Sent, u32 vp_Octets) {
  if (vp_Sent != 0) {
    hee_SettingParam::v_hee_RecentSentVolume::set(hee_SettingParam::v_hee_RecentSentVolume::get() + vp_Octets);
    hee_SettingParam::v_hee_TotalSentVolume::set(hee_SettingParam::v_hee_TotalSentVolume::get() + vp_Octets);
  } else {
    hee_SettingParam::v_hee_RecentReceivedVolume::set(hee_SettingParam::v_hee_RecentReceivedVolume::get() + vp_Octets);
    hee_SettingParam::v_hee_TotalReceivedVolume::set(hee_SettingParam::v_hee_TotalReceivedVolume::get() + vp_Octets);
  }
}

// The process has this one state table, and its handlers return nullptr rather than another one;
// progress is kept in the NSAPI and SAPI records instead.
extern const t_OperationDescriptor s_sn_Idle[] = {
    RTK_ROW(SNSM_ACT_IND, sn1_01ActivateInd, nullptr),
    RTK_ROW(SNSM_DEACT_IND, sn1_02DeactivateInd, nullptr),
    RTK_ROW(SNSM_MOD_IND, sn1_03ModifyInd, nullptr),
    RTK_ROW(SNSM_SEQ_IND, sn1_04SequenceInd, nullptr),
    RTK_ROW(SNSM_REL_IND, sn1_05ReleaseInd, nullptr),
    RTK_ROW(SN_NPDU_REQ, sn3_02Npdu, nullptr),
    RTK_ROW(SN_REGISTER_REQ, sn3_01RegisterReq, nullptr),
    RTK_ROW(LL_RESET_IND, sn2_08Reset, nullptr),
    RTK_ROW(LL_ESTABLISH_IND, sn2_01EstablishInd, nullptr),
    RTK_ROW(LL_ESTABLISH_CNF, sn2_02EstablishCnf, nullptr),
    RTK_ROW(LL_RELEASE_IND, sn2_09ReleaseInd, nullptr),
    RTK_ROW(LL_XID_IND, sn2_03XidInd, nullptr),
    RTK_ROW(LL_XID_CNF, sn2_04XidCnf, nullptr),
    RTK_ROW(LL_STATUS_IND, sn2_10StatusInd, nullptr),
    RTK_ROW(LL_DATA_IND, sn2_05Data, nullptr),
    RTK_ROW(LL_DATA_CNF, sn2_06Cnf, nullptr),
    RTK_ROW(LL_UNITDATA_IND, sn2_07UnitData, nullptr),
    RTK_ROW(SN_BUFFER_RETRY_EXP, sn4_02Retry, nullptr),
    RTK_DEFAULT_ROW(sn0_02Unexpected, nullptr),
};

void sn0_01Init() {
  u8 inst = 0;
  if (Rtk05_3CreateProcessInstance(PROCESS_SN, &inst) != RTK_OK) {
    sn_Fatal(SN_ERR_INSTANCE);
    return;
  }
  // Must run before any user registers, because it clears the registration pointers as well.
  for (u8 i = 0; i < SN_NB_NSAPI; ++i) {
    a_sn_NsapiCompboxUserDesc[i] = nullptr;
    a_sn_Nsapi[i] = nullptr;
  }
  for (t_sn_Sapi& s : a_sn_Sapi) ClearSapi(s);
}
