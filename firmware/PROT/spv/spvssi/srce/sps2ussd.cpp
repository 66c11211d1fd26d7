// USSD (GSM 04.90): the applications' strings to the network as a phase 2
// processUnstructuredSS-Request with one phase 1 retry (processUnstructuredSS-
// Data), the network's answer back, the network's own requests and
// notifications to the applications (the first answer goes out), and the text
// coding between the applications' form and GSM 03.38.
//
// Network texts are outside input: decoded within their lengths into the
// delivered record's 230 octets.
#include <cstring>

#include "din3def.h"
#include "l23cmr.h"
#include "rtkconf.h"
#include "sps_priv.h"

namespace {

// Component tags and operation codes as they appear in GSM facility components. The codes are
// compared with the second octet of a received code parameter and sent back as plain values.
constexpr u8 k_Invoke = 0xA1, k_ReturnResult = 0xA2, k_ReturnError = 0xA3;
constexpr u8 k_OpProcessUssdRequest = 59, k_OpProcessUssdData = 19, k_OpUssdRequest = 60, k_OpUssdNotify = 61;
constexpr u8 k_Dcs8Bit = 0x44;
constexpr u8 k_Cr = 0x0D;

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }

// Septets of a GSM text (an extension character takes two).
u16 PackedOctets(const char* pp_Text, u8* pp_Out, u16 vp_Max) {
  return upv0_13PCCFormattoAllGsmFormats(reinterpret_cast<const u8*>(pp_Text), pp_Out, vp_Max, UPV_DCS_PACKED);
}

// UCS-2 code units (big-endian) to UTF-8, within vp_Max octets (the end included).
void Ucs2ToUtf8(const u8* p, u16 n, char* pp_Out, u16 vp_Max) {
  // Each code unit becomes one to three octets, for example 0x20AC gives E2 82 AC. An odd last
  // octet is ignored because the loop needs a full pair.
  u16 o = 0;
  for (u16 i = 0; i + 1 < n; i += 2) {
    const u16 c = static_cast<u16>((p[i] << 8) | p[i + 1]);
    u8 b[3];
    u8 k = 0;
    if (c < 0x80) {
      b[k++] = static_cast<u8>(c);
    } else if (c < 0x800) {
      b[k++] = static_cast<u8>(0xC0 | (c >> 6));
      b[k++] = static_cast<u8>(0x80 | (c & 0x3F));
    } else {
      b[k++] = static_cast<u8>(0xE0 | (c >> 12));
      b[k++] = static_cast<u8>(0x80 | ((c >> 6) & 0x3F));
      b[k++] = static_cast<u8>(0x80 | (c & 0x3F));
    }
    // A character goes in whole or not at all, with one octet kept for the terminator, so a cut
    // text still ends on a character boundary.
    if (o + k + 1 > vp_Max) break;
    std::memcpy(pp_Out + o, b, k);
    o = static_cast<u16>(o + k);
  }
  pp_Out[o] = '\0';
}

void SendUnstructured(u8 vp_Process, u8 vp_Inst, t_OperationType vp_Op, const t_sps_AppiUnstructured& u) {
  sps1_201SendAppi(vp_Process, vp_Inst, vp_Op, &u, sizeof u);
}

}  // namespace

// Returns the number of octets written to pp_Out, without a terminator, or 0xFFFF for an alphabet
// it does not know. Callers must test for 0xFFFF before using the result as a length.
u16 sps2_104FormatUssd(u8 vp_Alphabet, const char* pp_Text, u8* pp_Out, u16 vp_Max) {
  const char* t = pp_Text != nullptr ? pp_Text : "";
  switch (vp_Alphabet) {
    case 0: {
      // The two extra zeroed octets hold the CR that may be added below and the terminator, even
      // when the text fills SPS_USSD_SIZE.
      char s[SPS_USSD_SIZE + 2] = {};
      std::memcpy(s, t, strnlen(t, SPS_USSD_SIZE));
      u8 scratch[SPS_USSD_SIZE + 2];
      u16 n = PackedOctets(s, scratch, sizeof scratch);
      const std::size_t len = std::strlen(s);
      // Both 7 and 8 septets pack into 7 octets, so this test alone cannot tell whether there are
      // 7 spare bits or none. Adding a CR and packing again separates the two cases.
      if (n % 7 == 0 && n != 0) {
        // 7 spare bits would end the last octet: a CR fills them (GSM 03.38 6.1.2.3.1); a text
        // that ends with CR on an octet boundary gets a second one.
        const bool endsCr = len != 0 && s[len - 1] == '\r';
        s[len] = '\r';
        n = PackedOctets(s, scratch, sizeof scratch);
        // With 7 septets the CR makes 8, still 7 octets, and it stays. With 8 it makes 9, which
        // need 8 octets, so it is taken off again unless the text itself ended with CR.
        if (n % 7 != 0 && !endsCr) s[len] = '\0';
      }
      return PackedOctets(s, pp_Out, vp_Max);
    }
    case 1:
    case 255: {
      // Copied octet for octet with no conversion; what does not fit in vp_Max is cut off.
      const u16 n = static_cast<u16>(strnlen(t, SPS_USSD_SIZE));
      const u16 w = n < vp_Max ? n : vp_Max;
      std::memcpy(pp_Out, t, w);
      return w;
    }
    case 2: {
      // The application UCS-2 record: coding octet, character count, characters.
      const u8 count = static_cast<u8>(t[1]);
      u16 w = static_cast<u16>(2 * count);
      // The count comes from the record itself, so the length is capped before the copy:
      // SPS_USSD_SIZE - 2 is what remains of a record after its two leading octets. A count of 90
      // asks for 180 octets and gets at most 160.
      if (w > SPS_USSD_SIZE - 2) w = SPS_USSD_SIZE - 2;
      if (w > 160) w = 160;
      if (w > vp_Max) w = vp_Max;
      std::memcpy(pp_Out, t + 2, w);
      return w;
    }
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_BAD_ALPHABET);
      return 0xFFFF;
  }
}

// Turns a network string into terminated text for the applications, choosing the conversion from
// the coding scheme. The 0xFF fill gives the octets behind the text a fixed value. Without a
// coding scheme the string counts as 8-bit, which is how answers to processUnstructuredSS-Data
// arrive.
void sps4_101UssdString(bool vp_HasDcs, u8 vp_Dcs, const u8* pp_String, u16 vp_Len, t_sps_UssdString* pp_Out) {
  std::memset(pp_Out->a_UssdString, 0xFF, sizeof pp_Out->a_UssdString);
  pp_Out->v_InitialDCS = vp_HasDcs ? vp_Dcs : k_Dcs8Bit;
  t_upv_DataCodingScheme d{};
  upv0_83DcsDecoding(pp_Out->v_InitialDCS, &d);
  // Such a scheme means the text starts with a language prefix, which is removed below: three
  // characters in the GSM alphabet, two octets in UCS-2.
  const bool prefix = d.v_Language == 0x30;
  // A null string must have length 0 from here on, since the branches below read as many octets as
  // vp_Len says.
  if (pp_String == nullptr) vp_Len = 0;
  char* out = pp_Out->a_UssdString;
  const u16 room = SPS_USSD_TEXT_SIZE;
  pp_Out->v_Alphabet = d.v_Alphabet;
  switch (d.v_Alphabet) {
    case UPV_ALPHABET_GSM: {
      // The septets the octets hold; a CR that only fills the last octet is no character.
      const u16 septets = static_cast<u16>(u32{vp_Len} * 8 / 7);
      u16 n = upv0_16Coding7BitsToAscii(pp_String, septets, reinterpret_cast<u8*>(out), room);
      // Undoes the padding of sps2_104FormatUssd. 7 octets yield 8 septets, so a final CR is taken
      // as filler. 8 octets yield 9, and there the last CR is dropped only when another CR
      // precedes it, which leaves the text's own CR in place.
      if (n >= 2 && out[n - 1] == '\r' && (septets % 8 == 0 || (septets % 8 == 1 && out[n - 2] == '\r')))
        out[--n] = '\0';
      if (prefix && n > 2) {
        // The ranges overlap, hence memmove; the extra octet carries the terminator along. With n
        // = 3 just the terminator moves and the text is empty.
        std::memmove(out, out + 3, static_cast<std::size_t>(n - 3) + 1);
        n = static_cast<u16>(n - 3);
      }
      break;
    }
    case UPV_ALPHABET_8BIT:
      upv0_14GsmToAsciiFormat(pp_String, vp_Len, reinterpret_cast<u8*>(out), room);
      break;
    case UPV_ALPHABET_UCS2: {
      u16 start = prefix ? 2 : 0;
      // Trailing CR code units are padding and are stripped, but not past the start of the text.
      u16 end = vp_Len;
      while (end >= start + 2 && pp_String[end - 2] == 0 && pp_String[end - 1] == k_Cr) end = static_cast<u16>(end - 2);
      // A string shorter than its prefix, say 1 octet with start = 2, would otherwise give a
      // length of -1, which becomes 65535 as u16.
      if (start > end) start = end;
      Ucs2ToUtf8(pp_String + start, static_cast<u16>(end - start), out, room);
      break;
    }
    // Other alphabets are passed on as raw octets marked 255, the value sps2_104FormatUssd copies
    // unchanged.
    default: {
      const u16 n = vp_Len < room - 1 ? vp_Len : static_cast<u16>(room - 1);
      if (n != 0) std::memcpy(out, pp_String, n);
      out[n] = '\0';
      pp_Out->v_Alphabet = 255;
      break;
    }
  }
}

// Sends the invoke and returns the next state. If the text cannot be formatted, the application
// gets an error, the kept text is freed and the operation ends, so nothing stays pending.
t_RtkState sps2_106SendUssdToProtocol(u8 vp_Dcs, u8 vp_Alphabet, const char* pp_Text, bool vp_Phase1) {
  u8 str[SPS_USSD_SIZE + 8];
  const u16 n = sps2_104FormatUssd(vp_Alphabet, pp_Text, str, sizeof str);
  if (n == 0xFFFF) {
    sps4_131SendErrorMsg(SPS_CAUSE_SELECT_SPV, SPS_ERR_NO_PREFIX, 2);
    upv0_22FreeBuffer(reinterpret_cast<void**>(&p_sps_UssdSent));
    v_sps_Operation = false;
    return ar_sps_Idle;
  }
  const u8 dcs = vp_Dcs;
  // The values are positional, so the empty entries must stay and the count passed below must
  // match. Phase 1 leaves out the coding scheme by giving a null pointer.
  const t_guf_CapiValue v[] = {{k_Invoke, nullptr, 0},
                               {vp_Phase1 ? k_OpProcessUssdData : k_OpProcessUssdRequest, nullptr, 0},
                               {},
                               {},
                               {},
                               {},
                               {},
                               {0, vp_Phase1 ? nullptr : &dcs, 1},
                               {0, str, n}};
  sps1_200SendCapi(CAPI_SS_FACILITY_REQ, v, 9);
  return ar_sps_UssdResponse;
}

// Answers a network request or notification. An empty text or an unknown alphabet still produces
// an answer, but without string and coding scheme, so the network is not left waiting.
void sps2_110SendFacilityRspMessage(u8 vp_Component, u8 vp_Code, u8 vp_Dcs, u8 vp_Alphabet, const char* pp_Text) {
  u8 str[SPS_USSD_SIZE + 8];
  u16 n = 0;
  if (pp_Text != nullptr && pp_Text[0] != '\0') {
    n = sps2_104FormatUssd(vp_Alphabet, pp_Text, str, sizeof str);
    if (n == 0xFFFF) n = 0;
  }
  const u8 dcs = vp_Dcs;
  const t_guf_CapiValue v[] = {
      {vp_Component, nullptr, 0}, {vp_Code, nullptr, 0}, {0, n != 0 ? &dcs : nullptr, 1}, {0, str, n}, {}};
  sps1_200SendCapi(CAPI_SS_FACILITY_RSP, v, 5);
  // Clearing this makes the answer the last one: the three handlers at the end of the file test it
  // before they send.
  v_sps_NbAnswerWaited = 0;
}

// Handles the network's answer to our own request. It ends in one of three ways: text to the
// application, one phase 1 retry, or an error. Except on the retry, the kept text is freed and the
// operation flag cleared before going idle.
t_RtkState sps4_3UssdResponse(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  T_capi_decode_table d{};
  guf3_1CapiDecodeMsg(CAPI_SS_FACILITY_CNF, reinterpret_cast<u8*>(m), &d);
  const u8* cls = guf3_3CapiGetParameter(CMR_SSFAC_CLASS, &d);
  const u8* val = guf3_3CapiGetParameter(CMR_SSFAC_VALUE, &d);
  u16 codeLen = 0, dcsLen = 0, strLen = 0;
  const u8* code = guf3_6CapiParameterValue(CMR_SSFAC_CODE, &d, &codeLen);
  // processUnstructuredSS-Request's result: dcs, string; -Data's: the user data (8-bit).
  const u8* dcs = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0, &d, &dcsLen);
  const u8* str = guf3_6CapiParameterValue(CMR_SSFAC_PARAM0 + 1, &d, &strLen);
  const bool data = code != nullptr && codeLen >= 2 && code[1] == k_OpProcessUssdData;
  // The -Data result has its string in the first parameter, where the other operation has the
  // coding scheme, so the values are shifted before use.
  if (data) str = dcs, strLen = dcsLen, dcs = nullptr, dcsLen = 0;
  const bool component = cls != nullptr && *cls == CMR_SSFAC_COMPONENT;
  // A component: return error 163, a reject the problem's tag (0x81 invoke problem ...); else the
  // cause pair's class.
  u8 select = cls == nullptr ? SPS_CAUSE_SELECT_SPV : component ? (val != nullptr ? *val : 0) : *cls;
  // For a reject the problem tag is in the first code octet and the problem in the second: 0x81, 1
  // becomes select 129, cause 1, one of the retry pairs below.
  if (component && val != nullptr && *val == 0xA4 && code != nullptr && codeLen >= 2) select = code[0];
  u8 cause = component ? (code != nullptr && codeLen >= 2 ? code[1] : 0) : (val != nullptr ? *val : 0);
  if (cls == nullptr || val == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_NO_CAUSE);
    cause = 34;
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, SPS_ERR_NETWORK_CAUSE | select);
  }
  // A component without its value is no return result (reported above, never read).
  if (str != nullptr || (component && val != nullptr && *val == k_ReturnResult)) {
    t_sps_AppiUnstructured u{};
    if (str != nullptr) {
      sps4_101UssdString(dcs != nullptr && dcsLen >= 1, dcs != nullptr ? dcs[0] : 0, str, strLen, &u.s_UssdString);
    } else {
      // A return result without a string is still a success, delivered as an empty text.
      std::memset(u.s_UssdString.a_UssdString, 0xFF, sizeof u.s_UssdString.a_UssdString);
      u.s_UssdString.a_UssdString[0] = '\0';
      u.s_UssdString.v_Alphabet = 1;
      u.s_UssdString.v_InitialDCS = dcs != nullptr && dcsLen >= 1 ? dcs[0] : k_Dcs8Bit;
    }
    SendUnstructured(s_sps_CurrCtxt.s_FsmMessage.v_ProcessName, s_sps_CurrCtxt.s_FsmMessage.v_ProcessInst,
                     APPI_SS_UNSTRUCTURED_SEND_CNF, u);
    upv0_22FreeBuffer(reinterpret_cast<void**>(&p_sps_UssdSent));
    v_sps_Operation = false;
    return ar_sps_Idle;
  }
  // A network of phase 1: the same text once more as processUnstructuredSS-Data (8-bit).
  const bool retry = (select == 67 && cause == 29) || (select == 73 && cause == 29) || (select == 129 && cause == 1) ||
                     (select == 65 && cause == 38);
  // The retry needs the kept text, and freeing it below is what limits the retry to one. This
  // relies on upv0_22FreeBuffer clearing the pointer whose address it gets.
  if (p_sps_UssdSent != nullptr && retry) {
    char text[SPS_USSD_SIZE];
    // The text is copied to the stack first because its buffer is freed before the second sending.
    std::memcpy(text, p_sps_UssdSent->a_UssdString, SPS_USSD_SIZE);
    text[SPS_USSD_SIZE - 1] = '\0';
    upv0_22FreeBuffer(reinterpret_cast<void**>(&p_sps_UssdSent));
    u8 d8 = k_Dcs8Bit;
    upv0_102ConvertAlphabetToDcs(&d8, 1);
    return sps2_106SendUssdToProtocol(d8, 1, text, true);
  }
  sps4_131SendErrorMsg(select, cause, 2);
  v_sps_NbAnswerWaited = 0;
  upv0_22FreeBuffer(reinterpret_cast<void**>(&p_sps_UssdSent));
  v_sps_Operation = false;
  return ar_sps_Idle;
}

// Delivers a network request or notification to the MMI. Any operation other than k_OpUssdRequest
// goes out as a notification. The count of awaited answers is not touched here, so it must be set
// elsewhere for a reply to be accepted.
void sps4_102NetworkUssd(u8 vp_Op, const u8* pp_Dcs, u16 vp_DcsLen, const u8* pp_Str, u16 vp_StrLen) {
  t_sps_AppiUnstructured u{};
  sps4_101UssdString(pp_Dcs != nullptr && vp_DcsLen >= 1, pp_Dcs != nullptr ? pp_Dcs[0] : 0, pp_Str, vp_StrLen,
                     &u.s_UssdString);
  SendUnstructured(PROCESS_MMI, 0,
                   vp_Op == k_OpUssdRequest ? APPI_SS_UNSTRUCTURED_IND : APPI_SS_UNSTRUCTURED_NOTIFY_IND, u);
}

t_RtkState sps2_1UnstructuredResponse(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  if (v_sps_NbAnswerWaited == 0) {
    // No network request waits for an answer: refused (cause 1).
    t_upv_RcvObject r{};
    // Used to find the sender, so that the refusal goes back to the process that sent the answer.
    upv0_30StoreRcvMsg(o, &r);
    t_sps_SsCommandErr e{};
    e.v_CauseSelect = SPS_CAUSE_SELECT_SPV;
    e.v_Cause = 1;
    e.v_RestrictionType = 2;
    std::memset(&e.s_SsRestriction, 0xFF, sizeof e.s_SsRestriction);
    e.s_AlphaId.v_Alphabet = 1;
    sps1_201SendAppi(r.v_ProcessName, r.v_ProcessInst, APPI_SS_UNSTRUCTURED_SEND_ERR, &e, sizeof e);
    return nullptr;
  }
  t_sps_AppiUnstructured u{};
  const u16 n = upv_BodyLen(m);
  // A short body leaves the rest of the record zero and a long one is cut. The terminator is then
  // forced, as the application's text may lack one.
  std::memcpy(&u, upv_Body(m), n < sizeof u ? n : sizeof u);
  u.s_UssdString.a_UssdString[SPS_USSD_TEXT_SIZE - 1] = '\0';
  char text[SPS_USSD_SIZE] = {};
  std::memcpy(text, u.s_UssdString.a_UssdString, SPS_USSD_SIZE - 1);
  u8 dcs = u.s_UssdString.v_InitialDCS;
  upv0_102ConvertAlphabetToDcs(&dcs, u.s_UssdString.v_Alphabet);
  sps2_110SendFacilityRspMessage(k_ReturnResult, k_OpUssdRequest, dcs, u.s_UssdString.v_Alphabet, text);
  return nullptr;
}

t_RtkState sps2_2UnstructuredReject(t_RtkObject* o) {
  if (v_sps_NbAnswerWaited == 0) return nullptr;
  const t_MsgHeader* m = Msg(o);
  // The second body octet becomes the error code sent to the network; a shorter body gives 0.
  const u8 cause = upv_BodyLen(m) >= 2 ? upv_Body(m)[1] : 0;
  sps2_110SendFacilityRspMessage(k_ReturnError, cause, k_Dcs8Bit, 255, nullptr);
  return nullptr;
}

// Acknowledges a notification with a result that carries no text; without one waiting, the message
// is dropped.
t_RtkState sps2_3UnstructuredNotifyResponse(t_RtkObject*) {
  if (v_sps_NbAnswerWaited == 0) return nullptr;
  sps2_110SendFacilityRspMessage(k_ReturnResult, k_OpUssdNotify, k_Dcs8Bit, 1, nullptr);
  return nullptr;
}
