// The CAPI message format: the parameter layout of every operation type of the
// call, registration, short-message, supplementary-service and RMI interfaces,
// the decoder that locates a received message's parameters and the builder.
// Parameters are packed behind the kernel header with size codes 1, 2, 4
// octets (big-endian) or length-prefixed (L, with L = 255 escaping to a
// two-octet length). Every read and write stays inside the message's v_Length.
#include <cstddef>
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "l23guf.h"
#include "rtkgener.h"

// Each operation has a layout string that drives both directions: the decoder walks it to find
// parameters in a received message, and the builder walks it to pack values. The high octet of the
// operation type picks the interface and a linear search finds the operation. The decoder fills a
// table of pointers into the message itself, copying nothing, so the message must stay in place
// while the table is used. The accessors work only from that table, and so need a decode first.
// Both walks begin right behind the kernel header, whose size is asserted here.
static_assert(sizeof(t_MsgHeader) == GUF_CAPI_HEADER);

namespace {

// One operation: its type and its parameters' sizes ('1', '2', '4', 'L').
struct t_guf_CapiOp {
  u16 v_Op;
  // One character per parameter in wire order; a character's index is the parameter id given to
  // the accessors.
  const char* p_Sizes;
};

constexpr t_guf_CapiOp a_guf_capi_call[] = {
    {0x1600, "1"},      {0x1610, "LLLLLLLLLLL"}, {0x1618, ""},    {0x1611, "111"}, {0x1613, "1LLLLLLLLLLL"},
    {0x1623, "1LLL"},   {0x1624, "111L"},        {0x1628, "1"},   {0x1634, "1L"},  {0x163B, "1LL"},
    {0x1640, "1111LL"}, {0x1641, "111"},         {0x1643, "111"}, {0x1648, "11"},  {0x1650, "1"},
    {0x1658, "1L"},     {0x1663, "111"},         {0x1668, "1"},   {0x1669, "111"}, {0x1670, "111L"},
    {0x1673, "111L"},   {0x1678, "111111"},      {0x1693, "1"},   {0x1680, "1"},   {0x1681, "111"},
    {0x1614, "111L1"},  {0x168B, "1"},
};
// 0x1050 carries the header only.
constexpr t_guf_CapiOp a_guf_capi_reg[] = {
    {0x1000, ""},    {0x1001, "11L"},    {0x1020, "L"},       {0x1008, "11"},     {0x1009, ""}, {0x1010, "11111LL"},
    {0x1018, "1L"},  {0x1019, ""},       {0x102B, "11"},      {0x1033, "11112L"}, {0x1038, ""}, {0x1043, "1111"},
    {0x1058, "11L"}, {0x1063, "11112L"}, {0x1048, "11111LL"}, {0x1050, ""},
};
constexpr t_guf_CapiOp a_guf_capi_sms[] = {
    {0x1800, "1L"}, {0x1801, "111L"}, {0x180B, "1L"}, {0x180C, "11L"}, {0x1810, "1"}, {0x1811, "111"},
};
// CAPI_SS_FACILITY_COMPLETE_IND carries no parameters.
constexpr t_guf_CapiOp a_guf_capi_ss[] = {
    {0x1708, ""},        {0x1700, "11LLLLLLL"}, {0x1701, "11LLLLLLLLLLLLL"},
    {0x1703, "11LLLLL"}, {0x1704, "11LLL"},     {CAPI_SS_FACILITY_COMPLETE_IND, ""},
};
constexpr t_guf_CapiOp a_guf_capi_rmi[] = {
    {0x0303, ""},   {0x0308, "1LL"}, {0x0310, "L"},  {0x031B, "L"}, {0x0320, ""},
    {0x0321, "LL"}, {0x0328, ""},    {0x0329, "11"}, {0x033B, "1"},
};

// Runs parallel to a_guf_CapiMessageDecode: the index found here selects the operation table
// there, so both must keep the same order.
constexpr u8 a_guf_CapiInterfaceId[CAPI_NB_INTERFACES] = {0x16, 0x10, 0x18, 0x17, 0x03};
struct t_guf_CapiInterface {
  const t_guf_CapiOp* p_Ops;
  u8 v_Nb;
};
constexpr t_guf_CapiInterface a_guf_CapiMessageDecode[CAPI_NB_INTERFACES] = {
    {a_guf_capi_call, sizeof a_guf_capi_call / sizeof a_guf_capi_call[0]},
    {a_guf_capi_reg, sizeof a_guf_capi_reg / sizeof a_guf_capi_reg[0]},
    {a_guf_capi_sms, sizeof a_guf_capi_sms / sizeof a_guf_capi_sms[0]},
    {a_guf_capi_ss, sizeof a_guf_capi_ss / sizeof a_guf_capi_ss[0]},
    {a_guf_capi_rmi, sizeof a_guf_capi_rmi / sizeof a_guf_capi_rmi[0]},
};

// Checked at compile time because the decoder indexes its pointer table by layout position without
// a bound test of its own.
constexpr bool ParamCountsFit() {
  for (const auto& i : a_guf_CapiMessageDecode)
    for (u8 k = 0; k < i.v_Nb; ++k) {
      u8 n = 0;
      while (i.p_Ops[k].p_Sizes[n] != 0) ++n;
      if (n > GUF_CAPI_MAX_PARAMS) return false;
    }
  return true;
}
static_assert(ParamCountsFit());

const char* SizesOf(u16 vp_Op) {
  u8 e = 0, i = 0;
  if (!guf3_2CapiGetEvent(vp_Op, &e, &i)) return nullptr;
  return a_guf_CapiMessageDecode[i].p_Ops[e].p_Sizes;
}

}  // namespace

// Both outputs are optional and are left untouched when the operation is unknown.
bool guf3_2CapiGetEvent(u16 vp_OpEvent, u8* pp_Event, u8* pp_Interface) {
  const u8 id = static_cast<u8>(vp_OpEvent >> 8);
  for (u8 i = 0; i < CAPI_NB_INTERFACES; ++i) {
    if (a_guf_CapiInterfaceId[i] != id) continue;
    for (u8 e = 0; e < a_guf_CapiMessageDecode[i].v_Nb; ++e) {
      if (a_guf_CapiMessageDecode[i].p_Ops[e].v_Op == vp_OpEvent) {
        if (pp_Event != nullptr) *pp_Event = e;
        if (pp_Interface != nullptr) *pp_Interface = i;
        return true;
      }
    }
    // Interface ids are distinct, so no later interface could hold this operation.
    return false;
  }
  return false;
}

// Returns true for any known operation with a message, even if parameters were cut off; callers
// must test each parameter for null. The table is cleared before the checks, so a refused message
// leaves no stale pointers.
u8 guf3_1CapiDecodeMsg(u16 vp_Event, u8* pp_Message, T_capi_decode_table* pp_Dcd_Ptr) {
  if (pp_Dcd_Ptr == nullptr) return false;
  pp_Dcd_Ptr->v_MsgDecodeLen = 0;
  for (auto& p : pp_Dcd_Ptr->a_ParamLocateTable) p = nullptr;
  const char* sizes = SizesOf(vp_Event);
  if (sizes == nullptr || pp_Message == nullptr) {
    // Reported and refused; the handset goes on.
    din3_0GeneralDefense(2, 0x2C030101);
    return false;
  }
  u16 end = 0;
  std::memcpy(&end, pp_Message, sizeof end);  // v_Length: the whole message
  u16 pos = GUF_CAPI_HEADER;
  u16 n = 0;
  bool cut = false;  // a parameter passed the end: it and all after it are absent
  for (; sizes[n] != 0; ++n) {
    u8*& slot = pp_Dcd_Ptr->a_ParamLocateTable[n];
    slot = nullptr;
    // The walk goes on after a cut so that n still ends as the full parameter count of the layout.
    if (cut) continue;
    u32 size = 0;
    switch (sizes[n]) {
      case '1':
        size = 1;
        break;
      case '2':
        size = 2;
        break;
      case '4':
        size = 4;
        break;
      default:
        // Leaves size at 0, which the test below takes as a cut.
        if (pos + 1u > end) break;
        if (pp_Message[pos] == 0) {
          size = 1;
        } else if (pp_Message[pos] == 255) {
          if (pos + 3u > end) {
            size = 0xFFFFFFFF;
            break;
          }
          // The size includes the prefix: octets 255, 1, 44 give 3 + 300 = 303.
          size = 3u + ((pp_Message[pos + 1] << 8) | pp_Message[pos + 2]);
        } else {
          size = 1u + pp_Message[pos];
        }
        break;
    }
    // The all-ones marker is tested before the sum, which would wrap in 32 bits and seem to fit.
    if (size == 0 || size == 0xFFFFFFFF || pos + size > end) {
      cut = true;
      continue;
    }
    // An empty L parameter reads as absent, yet its zero length octet is still stepped over.
    if (!(sizes[n] == 'L' && pp_Message[pos] == 0)) slot = pp_Message + pos;
    pos = static_cast<u16>(pos + size);
  }
  pp_Dcd_Ptr->v_MsgDecodeLen = n;
  return true;
}

// Null stands alike for an id outside the layout, a parameter cut off and an empty L parameter.
u8* guf3_3CapiGetParameter(u8 vp_ParameterId, const T_capi_decode_table* pp_Dcd_Ptr) {
  if (pp_Dcd_Ptr == nullptr || vp_ParameterId >= pp_Dcd_Ptr->v_MsgDecodeLen || vp_ParameterId >= GUF_CAPI_MAX_PARAMS)
    return nullptr;
  return pp_Dcd_Ptr->a_ParamLocateTable[vp_ParameterId];
}

// Meant for L parameters only: on a fixed-size one the value's first octet would be read as a
// length. The result counts the prefix, so a length octet of 3 gives 4.
u16 guf3_4CapiGetParameterLen(u8 vp_ParameterId, const T_capi_decode_table* pp_Dcd_Ptr) {
  const u8* p = guf3_3CapiGetParameter(vp_ParameterId, pp_Dcd_Ptr);
  if (p == nullptr) return 0;
  if (p[0] == 255) return static_cast<u16>(((p[1] << 8) | p[2]) + 3);
  return static_cast<u16>(p[0] + 1);
}

// Strips the one- or three-octet prefix. pp_Len must not be null; it is 0 whenever null is
// returned.
const u8* guf3_6CapiParameterValue(u8 vp_ParameterId, const T_capi_decode_table* pp_Dcd_Ptr, u16* pp_Len) {
  *pp_Len = 0;
  const u8* p = guf3_3CapiGetParameter(vp_ParameterId, pp_Dcd_Ptr);
  if (p == nullptr) return nullptr;
  const u16 hdr = p[0] == 255 ? 3 : 1;
  *pp_Len = static_cast<u16>(guf3_4CapiGetParameterLen(vp_ParameterId, pp_Dcd_Ptr) - hdr);
  return *pp_Len != 0 ? p + hdr : nullptr;
}

// Returns the total length, or 0 on failure. Parameter octets may already be written by then, but
// the header is not. On success only the length and operation type are set in the header; its
// other fields remain the caller's.
u16 guf3_5CapiBuildMsg(u16 vp_Event, u8* pp_Message, u16 vp_Size, const t_guf_CapiValue* pp_Values, u8 vp_NbValues) {
  const char* sizes = SizesOf(vp_Event);
  if (sizes == nullptr || pp_Message == nullptr || vp_Size < GUF_CAPI_HEADER) return 0;
  u16 pos = GUF_CAPI_HEADER;
  for (u8 n = 0; sizes[n] != 0; ++n) {
    // Values missing at the end are sent as zero or as an empty L parameter.
    const t_guf_CapiValue v = n < vp_NbValues && pp_Values != nullptr ? pp_Values[n] : t_guf_CapiValue{0, nullptr, 0};
    u32 width = 0;
    switch (sizes[n]) {
      case '1':
        width = 1;
        break;
      case '2':
        width = 2;
        break;
      case '4':
        width = 4;
        break;
      default: {
        const u16 len = v.p_Data == nullptr ? 0 : v.v_Length;
        // A length of exactly 255 needs the long form, since 255 in one octet is the escape: it
        // takes 258 octets, while 254 takes 255.
        const u32 need = len == 0 ? 1u : len < 255 ? 1u + len : 3u + len;
        if (pos + need > vp_Size) return 0;
        if (len == 0) {
          pp_Message[pos] = 0;
        } else if (len < 255) {
          pp_Message[pos] = static_cast<u8>(len);
          std::memcpy(pp_Message + pos + 1, v.p_Data, len);
        } else {
          pp_Message[pos] = 255;
          pp_Message[pos + 1] = static_cast<u8>(len >> 8);
          pp_Message[pos + 2] = static_cast<u8>(len);
          std::memcpy(pp_Message + pos + 3, v.p_Data, len);
        }
        pos = static_cast<u16>(pos + need);
        continue;
      }
    }
    if (pos + width > vp_Size) return 0;
    // A number too wide for its field fails the build instead of being truncated: 256 in a '1'
    // field leaves 1 after the shift. Width 4 is left out because shifting a 32-bit number by 32
    // is undefined.
    if (width < 4 && (v.v_Number >> (8 * width)) != 0) return 0;
    // Highest octet first: 0x1234 in two octets is shifted by 8, then by 0, giving 0x12, 0x34.
    for (u32 k = 0; k < width; ++k) pp_Message[pos + k] = static_cast<u8>(v.v_Number >> (8 * (width - 1 - k)));
    pos = static_cast<u16>(pos + width);
  }
  // Written in native byte order, as the decoder reads it back, unlike the big-endian parameters.
  std::memcpy(pp_Message, &pos, sizeof pos);
  const t_OperationType op = vp_Event;
  std::memcpy(pp_Message + offsetof(t_MsgHeader, v_OperationType), &op, sizeof op);
  return pos;
}
