// Call control and MO short-message control by the SIM (GSM 11.14 9, 3GPP TS 31.111 7.3):
// the envelope of a request the access process checks and the SIM's decision. The SIM's answer
// is outside input: every object is read within the answer's own length and its parent's.
#include <cstring>

#include "stk_priv.h"
#include "upv0fct.h"
#include "upv3bcd.h"

namespace {

// Asks the SIM about a call, SS, USSD or short-message request and turns its answer into a
// decision. One function collects the request's objects in a local buffer and wraps them in an
// envelope; the other starts from a copy of the request and overlays it with the objects of the
// answer. Both rely on the same layout of a_Data for a request type, so a change to that layout
// must be made on both sides. The terminal profile is only read, to decide which optional objects
// of the answer count.
constexpr u8 DEV_TERMINAL = 0x82, DEV_SIM = 0x81;
// Object tags (GSM 11.14 12).
constexpr u8 T_DEVICES = 0x02, T_ALPHA = 0x05, T_ADDRESS = 0x06, T_CCP = 0x07, T_SUBADDR = 0x08, T_SS = 0x09,
             T_USSD = 0x0A, T_LOCATION = 0x13, T_BC_REPEAT = 0x2A;

// Octets count from 1 and bits from 0, so ProfileBit(8, 7) tests the top bit of
// a_upv_TerminalProfile[7]. Octet 0 would index before the table.
bool ProfileBit(u8 vp_Octet, u8 vp_Bit) { return (a_upv_TerminalProfile[vp_Octet - 1] >> vp_Bit) & 1; }

// Bounded output: once the room is used up, Put drops the octet and sets v_Full, which stays set.
// Callers can therefore write a whole sequence and test v_Full once at the end.
struct t_stk_Writer {
  u8* p_Out;
  u16 v_Max, v_Len;
  bool v_Cr, v_Full;
  void Put(u8 v) {
    if (v_Len < v_Max)
      p_Out[v_Len++] = v;
    else
      v_Full = true;
  }
  void Tlv(u8 vp_Tag, const u8* pp_Value, u8 vp_Len) {
    Put(static_cast<u8>(vp_Tag | (v_Cr ? 0x80 : 0)));
    // Lengths over 127 need the 0x81 prefix: 161 goes out as 81 A1.
    if (vp_Len > 127) Put(0x81);
    Put(vp_Len);
    for (u8 i = 0; i < vp_Len; ++i) Put(pp_Value[i]);
  }
  // A BCD number of the library's form (length octet, type, digits) as an address object.
  void Address(const u8* pp_Bcd, u8 vp_Written) {
    // The count includes the library's length octet, which the object does not repeat: 7 octets
    // written give a value of 6. Below 2 there is not even a number type, and the object is left
    // out.
    if (vp_Written >= 2) Tlv(T_ADDRESS, pp_Bcd + 1, static_cast<u8>(vp_Written - 1));
  }
  void Capability(const t_upv_Bc& pp_Bc) {
    if (pp_Bc.v_Length == 0) return;
    u8 v[1 + UPV_BC_SIZE];
    const u8 n = pp_Bc.v_Length < UPV_BC_SIZE ? pp_Bc.v_Length : UPV_BC_SIZE;
    // The value carries its own length octet ahead of the contents, hence 1 + n for the object.
    v[0] = n;
    std::memcpy(v + 1, pp_Bc.a_Contents, n);
    Tlv(T_CCP, v, static_cast<u8>(1 + n));
  }
};

// A short number of the request (type, configuration, text of 22 octets) to a BCD number.
u8 ShortToBcd(const u8* pp_Short, u8* pp_Out, u8 vp_Max) {
  t_upv_ShortPhoneNumber s;
  std::memcpy(&s, pp_Short, sizeof s);
  t_upv_PhoneNumber n{};
  n.v_TonNpi = s.v_TonNpi;
  n.v_Config = s.v_Config;
  // The last octet is left out so that text without a terminator still ends at the zero n was
  // cleared to.
  std::memcpy(n.a_PhoneNumber, s.a_PhoneNumber, sizeof s.a_PhoneNumber - 1);
  return upv3_21PhoneNumToBcd(&n, pp_Out, vp_Max);
}
// An address object's value (type, digits) to a short number of the request's form.
void BcdToShort(const u8* pp_Value, u8 vp_Len, u8* pp_Short) {
  u8 bcd[1 + 255];
  bcd[0] = vp_Len;
  std::memcpy(bcd + 1, pp_Value, vp_Len);
  t_upv_PhoneNumber n{};
  // The size passed is an octet: without the cap, a length of 255 plus its length octet would wrap
  // to 0.
  upv3_20BcdToPhoneNum(bcd, &n, static_cast<u8>(vp_Len + 1 < 255 ? vp_Len + 1 : 255));
  t_upv_ShortPhoneNumber s{};
  s.v_TonNpi = n.v_TonNpi;
  s.v_Config = n.v_Config;
  std::memcpy(s.a_PhoneNumber, n.a_PhoneNumber, sizeof s.a_PhoneNumber - 1);
  std::memcpy(pp_Short, &s, sizeof s);
}

}  // namespace

// Returns the octets written to pp_Out, or 0 for an unknown type or too little room. A pp_Location
// that is not null must point to 7 octets.
u16 stk32_2FillSimControl(const t_stk_ControlReq* pp_Req, const u8* pp_Location, bool vp_UssdObject, bool vp_CrBit,
                          u8* pp_Out, u16 vp_Max) {
  if (pp_Req->v_Type > STK_CTRL_SMS || vp_Max < 4) return 0;
  // The objects are built apart because their total length goes in front of them. 255 is the most
  // that 0x81 and one octet can state.
  u8 objects[255];
  t_stk_Writer w{objects, sizeof objects, 0, vp_CrBit, false};
  const u8 dev[2] = {DEV_TERMINAL, DEV_SIM};
  w.Tlv(T_DEVICES, dev, 2);
  const u8* d = pp_Req->a_Data;
  u8 bcd[96];
  t_upv_BcList bc{};
  switch (pp_Req->v_Type) {
    case STK_CTRL_CALL: {
      t_upv_PhoneNumberAndDtmf nd;
      std::memcpy(&nd, d, sizeof nd);
      nd.a_PhoneNumAndDtmf[sizeof nd.a_PhoneNumAndDtmf - 1] = 0;
      std::memcpy(&bc, d + sizeof nd, sizeof bc);
      // The conversion runs as an argument, so bcd is filled before Address reads it.
      w.Address(bcd, upv3_22PhoneNumberAndDtmfToBcd(&nd, bcd, 1 + 23));
      w.Capability(bc.s_BcList1);
      break;
    }
    case STK_CTRL_SS: {
      t_upv_SsString ss;
      std::memcpy(&ss, d, sizeof ss);
      ss.a_SsString[sizeof ss.a_SsString - 1] = 0;
      const u8 n = upv3_24SsStringToBcd(&ss, bcd, 1 + 81);
      if (n >= 2) w.Tlv(T_SS, bcd + 1, static_cast<u8>(n - 1));
      break;
    }
    case STK_CTRL_USSD: {
      char text[STK_CTRL_USSD_SIZE + 1] = {};
      std::memcpy(text, d + 3, STK_CTRL_USSD_SIZE);
      const u8 len = static_cast<u8>(strnlen(text, STK_CTRL_USSD_SIZE));
      if (vp_UssdObject) {
        // USSD string (12.17): the coding scheme, then the text as the requester gave it.
        u8 v[1 + STK_CTRL_USSD_SIZE];
        v[0] = d[1] == 2 ? 0x48 : 0x44;
        // With the coding scheme in front, 160 octets make a value of 161, the same limit the
        // answer's USSD object has.
        const u8 n = len < 160 ? len : 160;
        std::memcpy(v + 1, text, n);
        w.Tlv(T_USSD, v, static_cast<u8>(1 + n));
      } else {
        // As an SS string: type 0xFF, then the digits in BCD.
        u8 v[1 + 80];
        v[0] = 0xFF;
        const u8 n = upv3_3StrToBcd(text, v + 1, 79);
        w.Tlv(T_SS, v, static_cast<u8>(1 + n));
      }
      break;
    }
    default: {
      // RP destination (the service centre), then TP destination (GSM 11.14 9.2).
      w.Address(bcd, ShortToBcd(d, bcd, 1 + 12));
      w.Address(bcd, ShortToBcd(d + STK_CTRL_DA_AT, bcd, 1 + 11));
      break;
    }
  }
  if (pp_Location != nullptr) w.Tlv(T_LOCATION, pp_Location, 7);
  // The second capability follows the location, apart from the first, so the order of these calls
  // is the order in the envelope.
  if (pp_Req->v_Type == STK_CTRL_CALL) w.Capability(bc.s_BcList2);
  if (w.v_Full) return 0;
  t_stk_Writer e{pp_Out, vp_Max, 0, false, false};
  e.Put(pp_Req->v_Type == STK_CTRL_SMS ? 0xD5 : 0xD4);
  // 130 octets of objects give the header tag, 81, 82.
  if (w.v_Len > 127) e.Put(0x81);
  e.Put(static_cast<u8>(w.v_Len));
  for (u16 i = 0; i < w.v_Len; ++i) e.Put(objects[i]);
  return e.v_Full ? 0 : e.v_Len;
}

// Returns 0 allowed, 1 not allowed, 2 modified or 255 unusable; pp_Out is filled in all four
// cases. The data and restriction type in it are the request's own unless the result is 1 or 2.
u8 stk30_6SimControlReaction(const u8* pp_Answer, u16 vp_Len, const t_stk_ControlReq* pp_Req, t_stk_ControlErr* pp_Out,
                             bool* pp_TypeChanged) {
  t_stk_ControlErr& o = *pp_Out;
  std::memset(&o, 0, sizeof o);
  o.v_CauseSelect = STK_CAUSE_SELECT_SIM;
  o.v_Cause = STK_CAUSE_UNUSABLE;
  o.v_RestrictionType = pp_Req->v_Type;
  std::memcpy(o.a_Data, pp_Req->a_Data, sizeof o.a_Data);
  o.s_AlphaId.v_Alphabet = 255;
  *pp_TypeChanged = false;
  // No answer data: allowed, no modification.
  if (vp_Len == 0) {
    o.v_Cause = 0;
    return 0;
  }
  const u8 result = pp_Answer[0];
  // Objects are written into pp_Out while the answer is still being read, so an error found late
  // must put the request's data back and drop the alpha identifier.
  auto unusable = [&o, pp_Req, pp_TypeChanged]() -> u8 {
    std::memset(&o.s_AlphaId, 0, sizeof o.s_AlphaId);
    o.s_AlphaId.v_Alphabet = 255;
    o.v_Cause = STK_CAUSE_UNUSABLE;
    o.v_RestrictionType = pp_Req->v_Type;
    std::memcpy(o.a_Data, pp_Req->a_Data, sizeof o.a_Data);
    *pp_TypeChanged = false;
    return 255;
  };
  if (result > 2) return unusable();
  // The BER-TLV length of the objects: one octet, or 0x81 and one octet.
  u16 at = 1, end = 1;
  // An answer of the result octet alone leaves at equal to end, and the loop is skipped. With a
  // length octet of 5, at is 2 and end is 7; octets after end are ignored.
  if (vp_Len >= 2) {
    u16 len = pp_Answer[1];
    at = 2;
    if (len == 0x81 && vp_Len >= 3) {
      len = pp_Answer[2];
      at = 3;
    } else if (len > 127) {
      return unusable();
    }
    if (at + len > vp_Len) return unusable();
    end = static_cast<u16>(at + len);
  }
  const u8 asked = pp_Req->v_Type;
  // The first address, SS or USSD object fixes the type; later objects of another kind are then
  // skipped.
  u8 type = 255;  // from the first object that says
  u8 addresses = 0, ccps = 0;
  bool repeat = false, alphaUcs2 = false;
  t_upv_PhoneNumberAndDtmf nd;
  t_upv_BcList bc{};
  // Starting from the request's own capabilities keeps them when the SIM modifies only the number.
  if (asked == STK_CTRL_CALL) std::memcpy(&bc, pp_Req->a_Data + sizeof nd, sizeof bc);
  while (at < end) {
    if (end - at < 2) return unusable();
    const u8 tag = pp_Answer[at];
    const bool cr = (tag & 0x80) != 0;
    u16 len = pp_Answer[at + 1];
    u16 v = static_cast<u16>(at + 2);
    if (len == 0x81) {
      if (end - at < 3) return unusable();
      len = pp_Answer[at + 2];
      v = static_cast<u16>(at + 3);
    } else if (len > 127) {
      return unusable();
    }
    if (v + len > end) return unusable();
    const u8* val = pp_Answer + v;
    // Moved on before the switch, so a break inside any case goes on with the next object.
    at = static_cast<u16>(v + len);
    switch (tag & 0x7F) {
      case T_ADDRESS: {
        if (len < 1 || len > 44) return unusable();
        if (type == 255) type = asked == STK_CTRL_SMS ? STK_CTRL_SMS : STK_CTRL_CALL;
        if (type == STK_CTRL_SMS) {
          if (addresses >= 2) break;
          // The first address replaces the service centre, the second the destination; further
          // ones are ignored.
          BcdToShort(val, static_cast<u8>(len), o.a_Data + (addresses == 0 ? 0 : STK_CTRL_DA_AT));
          ++addresses;
        } else if (type == STK_CTRL_CALL) {
          // A request turned into a call must not keep remains of its old data behind the number.
          if (asked != STK_CTRL_CALL && addresses == 0) std::memset(o.a_Data, 0, sizeof o.a_Data);
          u8 bcd[1 + 44];
          bcd[0] = static_cast<u8>(len);
          std::memcpy(bcd + 1, val, len);
          std::memset(&nd, 0, sizeof nd);
          upv3_25BcdToPhoneNumAndDtmf(bcd, &nd, static_cast<u8>(len + 1));
          std::memcpy(o.a_Data, &nd, sizeof nd);
          ++addresses;
        }
        break;
      }
      case T_SS: {
        if (len < 1 || len > 81) return unusable();
        if (type == 255) type = STK_CTRL_SS;
        if (type != STK_CTRL_SS) break;
        u8 bcd[1 + 81];
        bcd[0] = static_cast<u8>(len);
        std::memcpy(bcd + 1, val, len);
        t_upv_SsString ss{};
        upv3_28BcdToSsString(bcd, &ss, static_cast<u8>(len + 1));
        std::memset(o.a_Data, 0, sizeof o.a_Data);
        std::memcpy(o.a_Data, &ss, sizeof ss);
        break;
      }
      case T_USSD: {
        if (len < 1 || len > 161) return unusable();
        if (type == 255) type = STK_CTRL_USSD;
        if (type != STK_CTRL_USSD) break;
        t_stk_Text t;
        // The tag 0x0A selects the USSD reading of the coding scheme. One octet less than the
        // field keeps a zero after the text.
        stk4_7CodingStructuredString(val, len, &t, STK_CTRL_USSD_SIZE - 1, 0x0A);
        std::memset(o.a_Data, 0, sizeof o.a_Data);
        o.a_Data[0] = 1;  // any text
        // The decoder's alphabets become the request's: 2 (UCS-2) stays 2, 4 (8-bit) becomes 1,
        // the rest 0.
        o.a_Data[1] = t.v_Alphabet == 2 ? 2 : t.v_Alphabet == 4 ? 1 : 0;
        o.a_Data[2] = val[0];
        std::memcpy(o.a_Data + 3, t.a_Text, t.v_Length);
        if (t.v_Alphabet == 2 && !ProfileBit(2, 6)) alphaUcs2 = true;
        break;
      }
      case T_CCP: {
        if (len < 1 || len > 18) return unusable();
        // Only counts once the type is a call, so a capability ahead of the address object is
        // skipped.
        if (type != STK_CTRL_CALL) break;
        // The inner length is not relied on: a stated 10 in an object of 5 octets gives 4.
        const u8 n = val[0] < len - 1 ? val[0] : static_cast<u8>(len - 1);
        t_upv_Bc b{};
        b.v_Length = n < UPV_BC_SIZE ? n : UPV_BC_SIZE;
        std::memcpy(b.a_Contents, val + 1, b.v_Length);
        if (ccps == 0) {
          bc.s_BcList1 = b;
          ccps = 1;
        } else if (ccps == 1 && ProfileBit(8, 7)) {
          bc.s_BcList2 = b;
          ccps = 2;
        }
        break;
      }
      case T_BC_REPEAT:
        if (len != 1) return unusable();
        if (ccps >= 1 && ProfileBit(8, 7)) {
          bc.v_RepeatIndicator = val[0];
          repeat = true;
        }
        break;
      case T_ALPHA:
        if (ProfileBit(2, 4)) {
          // Trailing 0xFF octets are padding. If nothing else is left, the alphabet is 255, yet
          // the identifier still counts as present.
          u8 n = len < 241 ? static_cast<u8>(len) : 241;
          while (n > 0 && val[n - 1] == 0xFF) --n;
          o.s_AlphaId.v_Presence = 1;
          o.s_AlphaId.v_Alphabet = n == 0 ? 255 : (val[0] == 0x80 || val[0] == 0x81 || val[0] == 0x82) ? 2 : 1;
          std::memcpy(o.s_AlphaId.a_Text, val, n);
          o.s_AlphaId.a_Text[n] = 0;
          if (o.s_AlphaId.v_Alphabet == 2 && !ProfileBit(2, 6)) alphaUcs2 = true;
        }
        break;
      case T_SUBADDR:
        if (len < 1 || len > 21) return unusable();
        break;
      default:
        // An object the handset does not know: an error only when it must be understood.
        if (cr) return unusable();
        break;
    }
  }
  if (type == 255) type = asked;
  // Checked after the loop, so UCS-2 text the profile does not announce makes the whole answer
  // unusable, even with result 0.
  if (alphaUcs2) return unusable();
  if (type == STK_CTRL_CALL && ccps == 2 && !repeat) return unusable();
  // A modified short message needs both addresses; with one, the other would silently stay the
  // request's.
  if (asked == STK_CTRL_SMS && result == 2 && addresses < 2) return unusable();
  if (type == STK_CTRL_CALL && result != 0) {
    // Bearer data tidied: a request turned into a call without parameters has none.
    if (ccps == 0 && asked != STK_CTRL_CALL) bc = {};
    // A single capability in the answer replaces the request's pair, so the second and the repeat
    // indicator go.
    if (ccps == 1) bc.s_BcList2 = {}, bc.v_RepeatIndicator = 0;
    if (ccps < 2) bc.v_RepeatIndicator = 0;
  }
  if (type == STK_CTRL_CALL) {
    if (asked != STK_CTRL_CALL && addresses == 0) return unusable();
    std::memcpy(o.a_Data + sizeof nd, &bc, sizeof bc);
  }
  if (result == 0) {
    // Allowed without modification: the request as it came.
    o.v_RestrictionType = asked;
    // Objects sent along with result 0 were checked but change nothing, except that the alpha
    // identifier is kept.
    std::memcpy(o.a_Data, pp_Req->a_Data, sizeof o.a_Data);
    o.v_Cause = 0;
    return 0;
  }
  // Also set for a refusal: a USSD request answered with 1 and an SS object reports the SS type
  // and a changed type.
  o.v_RestrictionType = type;
  *pp_TypeChanged = type != asked;
  o.v_Cause = result == 1 ? STK_CAUSE_NOT_ALLOWED : STK_CAUSE_MODIFIED;
  return result;
}
