// Proactive command decoding: the BER-TLV proactive command (tag 0xD0) and its
// COMPREHENSION-TLV data objects (GSM 11.14 annex D and 12, 3GPP TS 31.111). The SIM is
// outside input: every object is read within the command's own length and within its
// parent's; nothing is read beyond vp_Len.
#include <cstring>

#include "stk_priv.h"
#include "upv0fct.h"

namespace {

constexpr u8 M = 0x80, O = 0x20;  // mandatory, optional

using Field = t_stk_Object t_stk_Command::*;
// One object a command may carry: tag (without the comprehension-required flag), whether it
// is mandatory, its allowed length and where it goes (none: the items' list).
struct t_stk4_TagInfo {
  u8 v_Tag, v_Mask, v_Start, v_End;
  Field p_Field;
};

// GSM 11.14 12: object tags.
enum : u8 {
  T_DETAILS = 0x01,
  T_DEVICES = 0x02,
  T_DURATION = 0x04,
  T_ALPHA = 0x05,
  T_ADDRESS = 0x06,
  T_CCP = 0x07,
  T_SUBADDR = 0x08,
  T_SS = 0x09,
  T_USSD = 0x0A,
  T_TPDU = 0x0B,
  T_TEXT = 0x0D,
  T_TONE = 0x0E,
  T_ITEM = 0x0F,
  T_ITEM_ID = 0x10,
  T_RESP_LEN = 0x11,
  T_FILES = 0x12,
  T_DEFAULT = 0x17,
  T_NEXT = 0x18,
  T_EVENTS = 0x19,
  T_ICON = 0x1E,
  T_ICONS = 0x1F,
  T_TIMER_ID = 0x24,
  T_TIMER_VAL = 0x25,
  T_IMMEDIATE = 0x2B,
  T_DTMF = 0x2C,
  T_LANGUAGE = 0x2D,
  T_BROWSER = 0x30,
  T_URL = 0x31,
  T_BEARER = 0x32,
  T_PROV = 0x33
};

using C = t_stk_Command;
constexpr t_stk4_TagInfo k_Icon{T_ICON, O, 2, 2, &C::s_Icon};
constexpr t_stk4_TagInfo k_Alpha{T_ALPHA, O, 0, 241, &C::s_Alpha};

constexpr t_stk4_TagInfo a_DisplayText[] = {
    {T_TEXT, M, 0, 241, &C::s_Text}, {T_IMMEDIATE, O, 0, 0, &C::s_Immediate}, k_Icon};
constexpr t_stk4_TagInfo a_GetInkey[] = {{T_TEXT, M, 0, 241, &C::s_Text}, k_Icon};
constexpr t_stk4_TagInfo a_GetInput[] = {{T_TEXT, M, 0, 241, &C::s_Text},
                                         {T_RESP_LEN, M, 2, 2, &C::s_ResponseLength},
                                         {T_DEFAULT, O, 0, 234, &C::s_DefaultText},
                                         k_Icon};
constexpr t_stk4_TagInfo a_PlayTone[] = {k_Alpha, {T_TONE, O, 1, 1, &C::s_Tone}, {T_DURATION, O, 2, 2, &C::s_Duration}};
constexpr t_stk4_TagInfo a_PollInterval[] = {{T_DURATION, M, 2, 2, &C::s_Duration}};
constexpr t_stk4_TagInfo a_SetupMenu[] = {{T_ALPHA, M, 0, 241, &C::s_Alpha},
                                          {T_ITEM, M, 0, 249, nullptr},
                                          {T_NEXT, O, 0, 249, &C::s_NextAction},
                                          k_Icon,
                                          {T_ICONS, O, 0, 249, &C::s_ItemIcons}};
constexpr t_stk4_TagInfo a_SelectItem[] = {k_Alpha,
                                           {T_ITEM, M, 0, 249, nullptr},
                                           {T_NEXT, O, 0, 249, &C::s_NextAction},
                                           {T_ITEM_ID, O, 1, 1, &C::s_ItemId},
                                           k_Icon,
                                           {T_ICONS, O, 0, 249, &C::s_ItemIcons}};
constexpr t_stk4_TagInfo a_SendSms[] = {
    k_Alpha, {T_ADDRESS, O, 1, 44, &C::s_Address}, {T_TPDU, M, 1, 218, &C::s_Tpdu}, k_Icon};
constexpr t_stk4_TagInfo a_SendSs[] = {k_Alpha, {T_SS, M, 1, 81, &C::s_SsString}, k_Icon};
constexpr t_stk4_TagInfo a_SendUssd[] = {k_Alpha, {T_USSD, M, 1, 161, &C::s_UssdString}, k_Icon};
constexpr t_stk4_TagInfo a_SetupCall[] = {k_Alpha,
                                          k_Icon,
                                          {T_ADDRESS, M, 1, 44, &C::s_Address},
                                          {T_CCP, O, 1, 18, &C::s_Ccp},
                                          {T_SUBADDR, O, 1, 21, &C::s_Subaddress},
                                          {T_DURATION, O, 2, 2, &C::s_Duration},
                                          {T_ALPHA, O, 0, 241, &C::s_Alpha2},
                                          {T_ICON, O, 2, 2, &C::s_Icon2}};
constexpr t_stk4_TagInfo a_Refresh[] = {{T_FILES, O, 0, 249, &C::s_FileList}};
constexpr t_stk4_TagInfo a_EventList[] = {{T_EVENTS, M, 0, 249, &C::s_Events}};
constexpr t_stk4_TagInfo a_Timer[] = {{T_TIMER_ID, M, 1, 1, &C::s_TimerId}, {T_TIMER_VAL, O, 3, 3, &C::s_TimerValue}};
constexpr t_stk4_TagInfo a_Language[] = {{T_LANGUAGE, O, 2, 2, &C::s_Language}};
constexpr t_stk4_TagInfo a_Dtmf[] = {k_Alpha, {T_DTMF, M, 0, 43, &C::s_Dtmf}, k_Icon};
constexpr t_stk4_TagInfo a_IdleText[] = {{T_TEXT, M, 0, 241, &C::s_Text}, k_Icon};
constexpr t_stk4_TagInfo a_Browser[] = {{T_BROWSER, O, 1, 1, nullptr},
                                        {T_URL, M, 0, 241, &C::s_Url},
                                        {T_BEARER, O, 0, 4, &C::s_Bearer},
                                        {T_PROV, O, 0, 241, nullptr},
                                        {T_TEXT, O, 0, 241, &C::s_Text},
                                        k_Alpha,
                                        k_Icon};

struct t_stk4_CommandEntry {
  u8 v_Type;
  const t_stk4_TagInfo* p_Tags;
  u8 v_Count;
};
#define STK4_CMD(type, table) \
  { type, table, sizeof table / sizeof table[0] }
constexpr t_stk4_CommandEntry a_stk4_SimCommandTypeLookup[] = {
    STK4_CMD(STK_CMD_DISPLAY_TEXT, a_DisplayText),
    STK4_CMD(STK_CMD_GET_INKEY, a_GetInkey),
    STK4_CMD(STK_CMD_GET_INPUT, a_GetInput),
    {STK_CMD_MORE_TIME, nullptr, 0},
    STK4_CMD(STK_CMD_PLAY_TONE, a_PlayTone),
    STK4_CMD(STK_CMD_POLL_INTERVAL, a_PollInterval),
    STK4_CMD(STK_CMD_SETUP_MENU, a_SetupMenu),
    STK4_CMD(STK_CMD_SELECT_ITEM, a_SelectItem),
    STK4_CMD(STK_CMD_SEND_SMS, a_SendSms),
    STK4_CMD(STK_CMD_SEND_SS, a_SendSs),
    STK4_CMD(STK_CMD_SEND_USSD, a_SendUssd),
    STK4_CMD(STK_CMD_SETUP_CALL, a_SetupCall),
    STK4_CMD(STK_CMD_REFRESH, a_Refresh),
    {STK_CMD_POLLING_OFF, nullptr, 0},
    {STK_CMD_LOCAL_INFO, nullptr, 0},
    STK4_CMD(STK_CMD_EVENT_LIST, a_EventList),
    STK4_CMD(STK_CMD_TIMER, a_Timer),
    STK4_CMD(STK_CMD_LANGUAGE, a_Language),
    STK4_CMD(STK_CMD_SEND_DTMF, a_Dtmf),
    STK4_CMD(STK_CMD_IDLE_TEXT, a_IdleText),
    STK4_CMD(STK_CMD_LAUNCH_BROWSER, a_Browser),
};
static_assert(sizeof a_stk4_SimCommandTypeLookup / sizeof a_stk4_SimCommandTypeLookup[0] == 21);

const t_stk4_CommandEntry* Lookup(u8 vp_Type) {
  for (const auto& e : a_stk4_SimCommandTypeLookup)
    if (e.v_Type == vp_Type) return &e;
  return nullptr;
}

// A data object's length at p (n octets left): one octet 0..127, or 0x81 and one octet.
// Returns the octets of the length field, 0 when malformed.
u8 ReadLength(const u8* p, u16 n, u16* pp_Len) {
  if (n < 1) return 0;
  if (p[0] <= 0x7F) {
    *pp_Len = p[0];
    return 1;
  }
  if (p[0] != 0x81 || n < 2) return 0;
  *pp_Len = p[1];
  return 2;
}

}  // namespace

u8 stk4_1ScanSimCommand(const u8* pp_Data, u16 vp_Len, t_stk_Command* pp_Cmd) {
  t_stk_Command& c = *pp_Cmd;
  c = {};
  // The root: tag 0xD0 and a length that stays within what was fetched.
  if (vp_Len < 2 || pp_Data[0] != 0xD0) return STK_RES_DATA;
  u16 total = 0;
  const u8 ll = ReadLength(pp_Data + 1, static_cast<u16>(vp_Len - 1), &total);
  if (ll == 0) return STK_RES_DATA;
  const u16 start = static_cast<u16>(1 + ll);
  if (total > vp_Len - start) return STK_RES_REQUIRED;
  const u16 end = static_cast<u16>(start + total);

  // The level's entries: command details and device identities first, then the
  // command-dependent part chosen by the command type.
  const t_stk4_TagInfo* tags = nullptr;
  u8 count = 0, cursor = 0;
  u32 matched = 0;  // entries found, one bit each
  bool headerDone = false, devices = false;
  u8 result = STK_RES_OK;
  u16 at = start;
  while (at < end) {
    const u8 tag = pp_Data[at];
    if (tag == 0x00 || tag == 0xFF) {  // filler
      ++at;
      continue;
    }
    u16 len = 0;
    const u8 l = ReadLength(pp_Data + at + 1, static_cast<u16>(end - at - 1), &len);
    if (l == 0) return STK_RES_DATA;
    const u16 value = static_cast<u16>(at + 1 + l);
    if (len > end - value) return STK_RES_DATA;  // runs past its parent
    const bool cr = (tag & 0x80) != 0;
    const u8 t = tag & 0x7F;
    at = static_cast<u16>(value + len);
    const t_stk_Object obj{value, static_cast<u8>(len), 1};

    if (!headerDone) {
      if (c.s_Details.v_Present == 0) {
        if (t != T_DETAILS) return STK_RES_REQUIRED;
        if (len < 3) return cr ? STK_RES_DATA : STK_RES_REQUIRED;
        c.s_Details = obj;
        c.v_Number = pp_Data[value];
        c.v_Type = pp_Data[value + 1];
        c.v_Qualifier = pp_Data[value + 2];
        const t_stk4_CommandEntry* e = Lookup(c.v_Type);
        if (e == nullptr) return STK_RES_TYPE;
        tags = e->p_Tags;
        count = e->v_Count;
        continue;
      }
      if (t != T_DEVICES) return STK_RES_REQUIRED;
      if (len != 2) return cr ? STK_RES_DATA : STK_RES_REQUIRED;
      devices = true;
      headerDone = true;
      continue;
    }
    // Search the entries from the cursor; a repeated item stays at its entry.
    u8 i = cursor;
    while (i < count && tags[i].v_Tag != t) ++i;
    if (i == count) {
      // Not expected here: an error when the SIM requires it to be understood.
      if (cr) return STK_RES_DATA;
      if (result == STK_RES_OK) result = STK_RES_PARTIAL;
      continue;
    }
    const t_stk4_TagInfo& e = tags[i];
    if (len < e.v_Start || len > e.v_End) {
      if (cr) return STK_RES_DATA;
      continue;
    }
    if (e.p_Field == nullptr && e.v_Tag == T_ITEM) {
      if (c.v_NumberOfItem >= STK_MAX_ITEMS) {
        if (cr) return STK_RES_DATA;
        if (result == STK_RES_OK) result = STK_RES_PARTIAL;
        continue;
      }
      c.a_Items[c.v_NumberOfItem++] = obj;
      matched |= 1u << i;
      cursor = i;  // more items may follow
      continue;
    }
    matched |= 1u << i;
    cursor = static_cast<u8>(i + 1);
    if (e.p_Field != nullptr) {
      // SET UP CALL: the alpha identifier and icon before the address are the confirmation's.
      t_stk_Object& f = c.*(e.p_Field);
      if (f.v_Present == 0) f = obj;
    }
  }
  if (c.s_Details.v_Present == 0 || !devices) return STK_RES_REQUIRED;
  for (u8 i = 0; i < count; ++i)
    if (tags[i].v_Mask == M && (matched & (1u << i)) == 0) return STK_RES_REQUIRED;
  return result;
}

void stk4_7CodingStructuredString(const u8* pp_Value, u16 vp_Len, t_stk_Text* pp_Out, u16 vp_Max, u8 vp_Tag) {
  t_stk_Text& o = *pp_Out;
  o.v_Alphabet = 255;
  o.v_Length = 0;
  o.a_Text[0] = 0;
  if (vp_Len == 0) return;
  if (vp_Max > STK_TEXT_SIZE) vp_Max = STK_TEXT_SIZE;
  const u8 dcs = pp_Value[0];
  const u8* d = pp_Value + 1;
  const u16 n = static_cast<u16>(vp_Len - 1);
  // SMS data coding scheme (GSM 03.38 4): general coding and the 0xF0 group; a USSD string
  // (tag 0x0A) has a cell broadcast one (GSM 03.38 5: 0x0F is the default alphabet).
  u8 alphabet = 0;
  if (vp_Tag == 0x0A) {
    t_upv_DataCodingScheme d{};
    upv0_83DcsDecoding(dcs, &d);
    alphabet = d.v_Alphabet == UPV_ALPHABET_GSM ? 0 : d.v_Alphabet == UPV_ALPHABET_UCS2 ? 2 : 1;
  } else if ((dcs & 0xC0) == 0x00) {
    alphabet = (dcs >> 2) & 3;
  } else if ((dcs & 0xF0) == 0xF0) {
    alphabet = (dcs & 0x04) ? 1 : 0;
  }
  if (alphabet == 3) alphabet = 1;
  u16 out = 0;
  if (alphabet == 0) {
    // GSM 7-bit packed (GSM 03.38 6.1.2.1.1).
    u16 chars = static_cast<u16>(n * 8 / 7);
    if (chars > 0 && n * 8 % 7 == 0 && ((d[n - 1] >> 1) == 0x0D)) --chars;  // CR filler
    for (u16 k = 0; k < chars && out < vp_Max; ++k) {
      const u32 bit = static_cast<u32>(k) * 7;
      const u16 byte = static_cast<u16>(bit / 8);
      const u8 shift = static_cast<u8>(bit % 8);
      u16 v = static_cast<u16>(d[byte] >> shift);
      if (shift > 1 && byte + 1 < n) v = static_cast<u16>(v | d[byte + 1] << (8 - shift));
      o.a_Text[out++] = static_cast<u8>(v & 0x7F);
    }
    while (out > 0 && o.a_Text[out - 1] == ' ') --out;
    o.v_Alphabet = 1;
  } else {
    // 8-bit data and UCS-2 pairs are kept as they are.
    out = n < vp_Max ? n : vp_Max;
    if (alphabet == 2) out = static_cast<u16>(out & ~1u);
    std::memcpy(o.a_Text, d, out);
    o.v_Alphabet = alphabet == 2 ? 2 : 4;
  }
  o.v_Length = out;
  o.a_Text[out] = 0;
}

void stk4_11DurationToTicks(u8 vp_Unit, u8 vp_Interval, u32* pp_Ticks, u8* pp_RepUnit, u8* pp_RepInterval) {
  // Tenths of a second (unit 0 minutes, 1 seconds, 2 tenths).
  u64 tenths = vp_Interval;
  if (vp_Unit == 0)
    tenths *= 600;
  else if (vp_Unit == 1)
    tenths *= 10;
  // A kernel tick is two TDMA frames: 120/13 ms.
  const u64 t = tenths * 100000 / 4615 / 2 + 1;
  *pp_Ticks = t > 369 ? static_cast<u32>(t - 131) : 239;
  *pp_RepUnit = vp_Unit;
  *pp_RepInterval = vp_Interval;
  // GSM 11.14 6.4.6: the terminal polls no faster than it can, and says so.
  if (vp_Interval != 0 && ((vp_Unit == 2 && vp_Interval < 34) || (vp_Unit == 1 && vp_Interval < 4))) {
    *pp_RepUnit = 2;
    *pp_RepInterval = 34;
  }
}
