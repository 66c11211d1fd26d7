// Decoding of the session-management messages the network sends (GSM 04.08 9.5),
// the APN text form and the receive N-PDU number list coding (GSM 04.08 10.5.5.11).
#include <cstring>

#include "din3def.h"
#include "l23gmm.h"
#include "l23smr.h"

namespace {

// Turns a raw network message into separate values and a result code, from which smr1_06GmmDataInd
// chooses between answering the network, informing an entity and dropping the message.
// smr2_06DecodeSmPeerMsg checks the discriminator, then the transaction where the type needs it,
// then the lengths, and leaves the elements to the helpers. Variable-length elements are checked
// against both the message and the receiving record before copying. The N-PDU list functions are a
// matching pair that packs and unpacks twelve-bit entries.
bool SapiOk(u8 vp_Sapi) { return vp_Sapi == 3 || vp_Sapi == 5 || vp_Sapi == 9 || vp_Sapi == 11; }

// Quality of service octets 1 to 3 of the IE contents; values the standard does not
// know are replaced as GSM 04.08 prescribes.
void DecodeQos(const u8* pp_Octets, t_Qos* pp_Qos) {
  // The caller must have made sure of three octets. For example 0x2B gives delay class 5, which
  // becomes 4, and reliability 3.
  u8 delay = (pp_Octets[0] >> 3) & 7, reliability = pp_Octets[0] & 7;
  u8 peak = pp_Octets[1] >> 4, precedence = pp_Octets[1] & 7;
  u8 mean = pp_Octets[2] & 0x1F;
  if (delay > 4) delay = 4;
  if (reliability > 5) reliability = 3;
  if (peak > 9) peak = 1;
  if (precedence > 3) precedence = 2;
  if (mean > 18) mean = 31;
  *pp_Qos = t_Qos{delay, reliability, peak, precedence, mean};
}

// A PDP address IE's contents (length at pp_Ie[0]); false when it does not fit the
// record or the message.
bool DecodePdpAddress(const u8* pp_Ie, u16 vp_Available, t_PdpAddress* pp_Out) {
  if (vp_Available < 1) return false;
  const u8 len = pp_Ie[0];
  // vp_Available counts the length octet too, hence len + 1. Contents run from 2 octets, a type
  // without an address, to 20, the most the record can hold.
  if (len < 2 || len > 2 + SM_MAX_PDP_ADDRESS || len + 1u > vp_Available) return false;
  pp_Out->v_Length = len;
  pp_Out->v_PdpTypeOrg = pp_Ie[1] & 0x0F;
  pp_Out->v_PdpAddressType = pp_Ie[2];
  std::memset(pp_Out->a_AddressInfo, 0, sizeof pp_Out->a_AddressInfo);
  if (len > 2) std::memcpy(pp_Out->a_AddressInfo, pp_Ie + 3, len - 2u);
  return true;
}

// An empty element is valid and gives length 0. Contents of 252 octets or more are refused because
// the record holds 251.
bool DecodePco(const u8* pp_Ie, u16 vp_Available, t_Pco* pp_Out) {
  if (vp_Available < 1) return false;
  const u8 len = pp_Ie[0];
  if (len > SM_MAX_PCO || len + 1u > vp_Available) return false;
  pp_Out->v_Length = len;
  if (len > 0) std::memcpy(pp_Out->a_PcoValue, pp_Ie + 1, len);
  return true;
}

bool Known(u8 vp_Ti) { return (vp_Ti & 7) != 7 && smr2_08IsTiOk(vp_Ti); }

// The optional elements of ACTIVATE PDP CONTEXT ACCEPT from vp_Pos on.
u8 DecodeAcceptOptions(const u8* pp_Msg, u16 vp_Length, u16 vp_Pos, t_PdpAddress* pp_Pdp, t_Pco* pp_Pco) {
  if (vp_Pos >= vp_Length) return SMR_DEC_OK;
  u16 pos = vp_Pos;
  while (pos < vp_Length) {
    const u8 iei = pp_Msg[pos];
    const u16 rest = static_cast<u16>(vp_Length - pos - 1);
    if (iei == 0x2B) {
      if (!DecodePdpAddress(pp_Msg + pos + 1, rest, pp_Pdp)) return SMR_DEC_BAD_IE;
      // Skips identifier, length octet and contents. The helper has already checked that length,
      // so the new position is at most the message end.
      pos = static_cast<u16>(pos + 2 + pp_Msg[pos + 1]);
    } else if (iei == 0x27) {
      if (!DecodePco(pp_Msg + pos + 1, rest, pp_Pco)) return SMR_DEC_BAD_IE;
      pos = static_cast<u16>(pos + 2 + pp_Msg[pos + 1]);
    } else if (iei == 0x34) {
      pos = static_cast<u16>(pos + 3);
    } else if ((iei & 0xF0) == 0) {
      // Comprehension required and not understood (GSM 04.08 8.5).
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7020602);
      return SMR_DEC_BAD_IE;
    } else if (iei < 0x80) {
      // An identifier with no length octet behind it; the position is set past the end so that the
      // check after the loop reports it.
      if (rest == 0) {
        pos = static_cast<u16>(vp_Length + 1);
        break;
      }
      pos = static_cast<u16>(pos + 2 + pp_Msg[pos + 1]);
    } else {
      // Identifiers from 0x80 up are single-octet elements without a length.
      pos = static_cast<u16>(pos + 1);
    }
  }
  // An unknown element that runs past the end is only reported. With 12 octets, identifier 0x30 at
  // 10 and length 5 at 11, the position becomes 17 and the loop stops, yet the message is still
  // accepted.
  if (pos > vp_Length) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7020603);
  return SMR_DEC_OK_OPTIONAL;
}

}  // namespace

// The encoded form is one octet longer than the text, as the first label length has no full stop
// in the output. Encoded 3 abc 2 de with text length 6 is copied from its second octet; index 3
// holds the 2, becomes a full stop, and the next index 6 ends the walk, giving abc.de.
void smr2_13DecodeApn(u8* pp_Text, const u8* pp_Encoded, u8 vp_TextLength) {
  if (vp_TextLength == 0) return;
  std::memcpy(pp_Text, pp_Encoded + 1, vp_TextLength);
  // Walk from label to label: the length octet after each label becomes a full stop.
  u16 next = pp_Encoded[0];  // text index of the next label-length octet
  while (next < vp_TextLength) {
    const u8 len = pp_Text[next];
    pp_Text[next] = '.';
    next = static_cast<u16>(next + 1 + len);
  }
}

u8 smr2_06DecodeSmPeerMsg(const u8* pp_Msg, u16 vp_Length, u8* pp_Ti, u8* pp_MsgType, u8* pp_LlcSapi, u8* pp_Rp,
                          u8* pp_Cause, t_Qos* pp_Qos, t_Apn* pp_Apn, t_PdpAddress* pp_PdpAddress, t_Pco* pp_Pco) {
  // Set before any return, so an element missing from the message reads as length 0.
  pp_Apn->v_Length = 0;
  pp_PdpAddress->v_Length = 0;
  pp_Pco->v_Length = 0;
  if (vp_Length < 2) return SMR_DEC_SHORT;
  const u8 ti = pp_Msg[0] >> 4;
  *pp_Ti = ti;
  *pp_MsgType = pp_Msg[1];
  if ((pp_Msg[0] & 0x0F) != SM_PD) return SMR_DEC_DROP;
  switch (pp_Msg[1]) {
    case SM_ACT_PDP_CONTEXT_ACCEPT: {
      if (!Known(ti)) return SMR_DEC_UNKNOWN_TI;
      // Eight octets are the least: two of header, the SAPI, the QoS length with three octets, and
      // the radio priority.
      if (vp_Length < 8 || !SapiOk(pp_Msg[2])) return SMR_DEC_BAD_IE;
      *pp_LlcSapi = pp_Msg[2];
      const u8 qosLen = pp_Msg[3];
      // The radio priority follows the QoS contents at index 4 + qosLen, so the message needs 5 +
      // qosLen octets. With length 3 it sits at index 7 and the options start at 8.
      if (qosLen < 3 || 5u + qosLen > vp_Length) return SMR_DEC_BAD_IE;
      DecodeQos(pp_Msg + 4, pp_Qos);
      if (qosLen > 3) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0xD7020601);
      *pp_Rp = pp_Msg[4 + qosLen] & 0x0F;
      return DecodeAcceptOptions(pp_Msg, vp_Length, static_cast<u16>(5 + qosLen), pp_PdpAddress, pp_Pco);
    }
    case SM_ACT_PDP_CONTEXT_REJECT:
      if (!Known(ti)) return SMR_DEC_UNKNOWN_TI;
      if (vp_Length < 3) return SMR_DEC_BAD_IE;
      *pp_Cause = pp_Msg[2];
      if (vp_Length > 3 && pp_Msg[3] == 0x27 && !DecodePco(pp_Msg + 4, static_cast<u16>(vp_Length - 4), pp_Pco))
        return SMR_DEC_BAD_IE;
      return SMR_DEC_OK;
    case SM_REQ_PDP_CONTEXT_ACTIVATION: {
      // Only the value is tested, not the table, because a new request has no entry yet;
      // NetworkActivation tells new from repeated ones.
      if ((ti & 7) == 7) return SMR_DEC_UNKNOWN_TI;
      if (vp_Length < 5) return SMR_DEC_BAD_IE;
      if (!DecodePdpAddress(pp_Msg + 2, static_cast<u16>(vp_Length - 2), pp_PdpAddress)) return SMR_DEC_BAD_IE;
      const u16 pos = static_cast<u16>(3 + pp_Msg[2]);
      if (pos < vp_Length && pp_Msg[pos] == 0x28) {
        if (pos + 1u >= vp_Length) return SMR_DEC_BAD_IE;
        const u8 ieLen = pp_Msg[pos + 1];
        // The element includes the first label's length octet, so its text is one shorter, and 101
        // octets fill the 100 characters of the record.
        if (ieLen < 1 || ieLen > SM_MAX_APN + 1 || pos + 2u + ieLen > vp_Length) return SMR_DEC_BAD_IE;
        pp_Apn->v_Length = static_cast<u8>(ieLen - 1);
        smr2_13DecodeApn(pp_Apn->a_ApnValue, pp_Msg + pos + 2, pp_Apn->v_Length);
      }
      return SMR_DEC_OK;
    }
    case SM_DEACT_PDP_CONTEXT_REQUEST:
      if (!Known(ti)) return SMR_DEC_UNKNOWN_TI;
      if (vp_Length < 3) return SMR_DEC_BAD_IE;
      *pp_Cause = pp_Msg[2];
      return SMR_DEC_OK;
    case SM_DEACT_PDP_CONTEXT_ACCEPT:
      // An accept for an unknown transaction is dropped without an answer, as there is nothing
      // left to end.
      return Known(ti) ? SMR_DEC_OK : SMR_DEC_DROP;
    case SM_MOD_PDP_CONTEXT_REQUEST:
      if (!Known(ti)) return SMR_DEC_UNKNOWN_TI;
      if (vp_Length < 8 || !SapiOk(pp_Msg[3])) return SMR_DEC_BAD_IE;
      *pp_Rp = pp_Msg[2] & 0x0F;
      *pp_LlcSapi = pp_Msg[3];
      DecodeQos(pp_Msg + 5, pp_Qos);
      return SMR_DEC_OK;
    case SM_STATUS:
      // Dropped without an answer, so that a status is not met with another status.
      if (!Known(ti)) return SMR_DEC_DROP;
      if (vp_Length < 3) return SMR_DEC_BAD_IE;
      *pp_Cause = pp_Msg[2];
      return SMR_DEC_OK;
    default:
      return SMR_DEC_UNKNOWN_TYPE;
  }
}

u8 smr2_03DecodeNpduList(const u8* pp_Ie, u8* pp_Pairs) {
  u8 len = pp_Ie[0];
  // Seventeen octets are five groups of three plus a final two, thus 11 pairs, which is what the
  // caller's list holds.
  if (len > 17) len = 17;  // at most 11 NSAPIs
  const u8* v = pp_Ie + 1;
  const u8 count = static_cast<u8>(2 * len / 3);
  u8 n = 0;
  // Three octets carry two entries of a four-bit NSAPI and an eight-bit number. 0x51 0x26 0x34
  // gives NSAPI 5 with 0x12 and NSAPI 6 with 0x34.
  for (u8 i = 0; i + 2 < len; i = static_cast<u8>(i + 3)) {
    pp_Pairs[2 * n] = v[i] >> 4;
    pp_Pairs[2 * n + 1] = static_cast<u8>((v[i] << 4) | (v[i + 1] >> 4));
    ++n;
    pp_Pairs[2 * n] = v[i + 1] & 0x0F;
    pp_Pairs[2 * n + 1] = v[i + 2];
    ++n;
  }
  // An odd number of entries ends in two octets, whose last four bits are spare.
  if (len % 3 == 2) {
    const u8 i = static_cast<u8>(len - 2);
    pp_Pairs[2 * n] = v[i] >> 4;
    pp_Pairs[2 * n + 1] = static_cast<u8>((v[i] << 4) | (v[i + 1] >> 4));
    ++n;
  }
  return count;
}

void smr2_04CodeNpduList(u8* pp_Ie, const u8* pp_Pairs, u8 vp_Count) {
  if (vp_Count > SM_MAX_NPDU_PAIRS) vp_Count = SM_MAX_NPDU_PAIRS;
  // Each pair of entries takes three octets and a single last one takes two: 3 entries give 4 + 1
  // = 5 octets, 11 give 17.
  const u8 len = static_cast<u8>(3 * vp_Count / 2 + (vp_Count & 1));
  pp_Ie[0] = len;
  u8* v = pp_Ie + 1;
  std::memset(v, 0, len);
  u8 o = 0;
  for (u8 i = 0; i < vp_Count; ++i) {
    const u8 nsapi = pp_Pairs[2 * i] & 0x0F, number = pp_Pairs[2 * i + 1];
    if ((i & 1) == 0) {
      v[o] = static_cast<u8>((nsapi << 4) | (number >> 4));
      v[o + 1] = static_cast<u8>(number << 4);
    } else {
      // The second entry of a group shares its middle octet with the first, so the NSAPI is merged
      // in; only then does the offset move on by three.
      v[o + 1] = static_cast<u8>(v[o + 1] | nsapi);
      v[o + 2] = number;
      o = static_cast<u8>(o + 3);
    }
  }
}
