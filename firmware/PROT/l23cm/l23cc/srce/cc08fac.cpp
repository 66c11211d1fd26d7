// Facility components of GSM 04.80 built by the handset: invokes of its own
// requests, return results to the network's invokes, return errors and
// rejects. Each is written backwards from the last octet of a_cm_formatbuf
// (contents first, then their tag and length), so that lengths are known when
// their tags are written. A request's strings are checked against GSM 04.80
// before anything is written; nothing is ever written before the buffer.
#include "din3def.h"
#include "l23cc.h"

namespace {

// Backwards writer over a_cm_formatbuf.
struct Back {
  u16 pos = GUF_FORMATBUF_SIZE;  // first written octet
  bool overflow = false;
  void Put(u8 b) {
    if (pos == 0) {
      overflow = true;
      return;
    }
    a_cm_formatbuf[--pos] = b;
  }
  void PutN(const u8* d, u16 n) {
    for (u16 i = n; i > 0 && !overflow; --i) Put(d[i - 1]);
  }
  u16 Mark() const { return pos; }
  // Closes an element whose contents start at pos and end before `end`.
  void Tlv(u8 tag, u16 end) {
    const u16 len = static_cast<u16>(end - pos);
    if (len >= 128) {
      Put(static_cast<u8>(len));
      Put(0x81);
    } else {
      Put(static_cast<u8>(len));
    }
    Put(tag);
  }
  void Prim(u8 tag, const u8* d, u16 n) {
    const u16 end = Mark();
    PutN(d, n);
    Tlv(tag, end);
  }
  void Byte(u8 tag, u8 v) { Prim(tag, &v, 1); }
};

// Value and value length of a length-prefixed parameter (null when absent).
const u8* Param(u8 vp_Id, const T_capi_decode_table* pp_Dcd, u16* pp_Len) {
  *pp_Len = 0;
  if (pp_Dcd == nullptr) return nullptr;
  const u8* p = guf3_3CapiGetParameter(vp_Id, pp_Dcd);
  if (p == nullptr) return nullptr;
  if (p[0] == 255) {
    *pp_Len = static_cast<u16>((p[1] << 8) | p[2]);
    return p + 3;
  }
  *pp_Len = p[0];
  return *pp_Len != 0 ? p + 1 : nullptr;
}
// A one-octet parameter (false when absent).
bool Octet(u8 vp_Id, const T_capi_decode_table* pp_Dcd, u8* pp_Value) {
  if (pp_Dcd == nullptr) return false;
  const u8* p = guf3_3CapiGetParameter(vp_Id, pp_Dcd);
  if (p == nullptr) return false;
  *pp_Value = *p;
  return true;
}

constexpr u8 OP_SS_DATA = 19, OP_REGISTER_SS = 10, OP_REGISTER_PASSWORD = 17, OP_GET_PASSWORD = 18,
             OP_USSD_REQUEST = 59, OP_CALL_DEFLECTION = 117, OP_FORWARD_CUG = 120, OP_CHARGE_ADVICE = 125;

u8 Finish(const Back& b) {
  if (b.overflow) return CMR_LOCAL_BAD_REQUEST;
  v_cm_facility_length = static_cast<u8>(GUF_FORMATBUF_SIZE - b.pos);
  return 0;
}

// The invoke ID element 02 01 id.
void InvokeId(Back& b, u8 id) { b.Byte(0x02, id); }

}  // namespace

u8 cmr08_17FillFacGsm(u8 vp_Op, const T_capi_decode_table* pp_Dcd) {
  u16 n = 0;
  // Without a request the invoke carries no argument.
  if (pp_Dcd == nullptr) {
    Back b;
    const u16 end = b.Mark();
    b.Byte(0x02, vp_Op);
    InvokeId(b, 1);
    b.Tlv(0xA1, end);
    return Finish(b);
  }
  // Checks before building: what GSM 04.80 allows of the request's strings.
  if (vp_Op == OP_FORWARD_CUG) {
    if (cmr09_18CheckCugParameter(pp_Dcd) != 0) return CMR_LOCAL_BAD_REQUEST;
  } else if (vp_Op == OP_CALL_DEFLECTION) {
    const u8* num = Param(CMR_DISC_DEFLECTED_NUMBER, pp_Dcd, &n);
    if (num != nullptr && n > CMR_MAX_FWD_NUMBER) return CMR_LOCAL_BAD_REQUEST;
    const u8* sub = Param(CMR_DISC_DEFLECTED_SUBADDRESS, pp_Dcd, &n);
    if (sub != nullptr && n > CMR_MAX_FWD_SUBADDRESS) return CMR_LOCAL_BAD_REQUEST;
  } else if (vp_Op < 121 || vp_Op > 126) {
    const u8 cause = cmr09_17CheckSsRequest(CAPI_SS_FACILITY_REQ, pp_Dcd);
    if (cause != 0) return cause;
  }

  Back b;
  const u16 end = b.Mark();
  // The argument.
  switch (vp_Op) {
    case OP_REGISTER_PASSWORD: {
      const u8* code = Param(CMR_SSREQ_SS_CODE, pp_Dcd, &n);
      if (code != nullptr) b.Prim(0x04, code, 1);
      break;
    }
    case OP_USSD_REQUEST: {
      const u16 seq = b.Mark();
      const u8* s = Param(CMR_SSREQ_USSD_STRING, pp_Dcd, &n);
      b.Prim(0x04, s, n);
      u16 dn = 0;
      const u8* dcs = Param(CMR_SSREQ_USSD_DCS, pp_Dcd, &dn);
      b.Prim(0x04, dcs, dcs != nullptr ? 1 : 0);
      b.Tlv(0x30, seq);
      break;
    }
    case OP_SS_DATA: {
      const u8* s = Param(CMR_SSREQ_USSD_STRING, pp_Dcd, &n);
      b.Prim(0x16, s, n);
      break;
    }
    case OP_FORWARD_CUG: {
      const u8* cug = Param(CMR_SETUP_CUG, pp_Dcd, &n);
      if (cug == nullptr) break;
      const u16 seq = b.Mark();
      if ((cug[0] & 2) != 0) b.Prim(0x82, nullptr, 0);
      if ((cug[0] & 1) != 0) b.Prim(0x81, nullptr, 0);
      if (n > 1) b.Prim(0x80, cug + 1, static_cast<u16>(n - 1));
      b.Tlv(0x30, seq);
      break;
    }
    case OP_CALL_DEFLECTION: {
      u8 flag = 0;
      if (!Octet(CMR_DISC_DEFLECTION_FLAG, pp_Dcd, &flag) || flag == 0) break;
      const u16 seq = b.Mark();
      u16 sn = 0;
      const u8* sub = Param(CMR_DISC_DEFLECTED_SUBADDRESS, pp_Dcd, &sn);
      if (sub != nullptr) b.Prim(0x81, sub, sn);
      const u8* num = Param(CMR_DISC_DEFLECTED_NUMBER, pp_Dcd, &n);
      if (num != nullptr) b.Prim(0x80, num, n);
      b.Tlv(0x30, seq);
      break;
    }
    default: {
      if (vp_Op >= 121 && vp_Op <= 126) break;  // call-related: no argument
      const u16 seq = b.Mark();
      const u8* v = Param(CMR_SSREQ_NO_REPLY_TIME, pp_Dcd, &n);
      if (v != nullptr) b.Prim(0x85, v, 1);
      v = Param(CMR_SSREQ_FWD_SUBADDRESS, pp_Dcd, &n);
      if (v != nullptr && vp_Op == OP_REGISTER_SS) b.Prim(0x86, v, n);
      v = Param(CMR_SSREQ_FWD_NUMBER, pp_Dcd, &n);
      if (v != nullptr) b.Prim(0x84, v, n);
      v = Param(CMR_SSREQ_BASIC_SERVICE, pp_Dcd, &n);
      if (v != nullptr && n >= 2) b.Prim(v[0] == 0 ? 0x83 : 0x82, v + 1, 1);
      v = Param(CMR_SSREQ_SS_CODE, pp_Dcd, &n);
      if (v != nullptr) b.Prim(0x04, v, 1);
      b.Tlv(0x30, seq);
      break;
    }
  }
  b.Byte(0x02, vp_Op);
  InvokeId(b, 1);
  b.Tlv(0xA1, end);
  return Finish(b);
}

u8 cmr08_18FillFacRsp(u8 vp_Op, u8 vp_InvokeId, const T_capi_decode_table* pp_Dcd) {
  const u8 cause = cmr09_17CheckSsRequest(CAPI_SS_FACILITY_RSP, pp_Dcd);
  if (cause != 0) return cause;
  Back b;
  const u16 end = b.Mark();
  u16 n = 0;
  if (vp_Op == OP_GET_PASSWORD) {
    const u16 seq = b.Mark();
    const u8* pw = Param(CMR_SSRSP_PASSWORD, pp_Dcd, &n);
    b.Prim(0x12, pw, n);
    b.Byte(0x02, OP_GET_PASSWORD);
    b.Tlv(0x30, seq);
  } else if (vp_Op != OP_CHARGE_ADVICE) {
    const u8* s = Param(CMR_SSRSP_USSD_STRING, pp_Dcd, &n);
    if (s != nullptr) {
      const u16 seq = b.Mark();
      const u16 inner = b.Mark();
      b.Prim(0x04, s, n);
      u16 dn = 0;
      const u8* dcs = Param(CMR_SSRSP_USSD_DCS, pp_Dcd, &dn);
      b.Prim(0x04, dcs, dcs != nullptr ? 1 : 0);
      b.Tlv(0x30, inner);
      b.Byte(0x02, vp_Op);
      b.Tlv(0x30, seq);
    }
  }
  InvokeId(b, vp_InvokeId);
  b.Tlv(0xA2, end);
  return Finish(b);
}

u8 cmr08_19FillFacEnd(u8 vp_Code, u8 vp_InvokeId, u8 vp_ErrorCode) {
  Back b;
  const u16 end = b.Mark();
  u8 tag = 0xA4;
  auto problem = [&](u8 ptag, u8 v) { b.Byte(ptag, v); };
  bool null_id = false;
  switch (vp_Code) {
    case 153:
      tag = 0xA3, b.Byte(0x02, 0x48);  // ussd-Busy
      break;
    case 172:
      tag = 0xA3, b.Byte(0x02, vp_ErrorCode);
      break;
    case 154:
      problem(0x82, 1);  // return result problem: unrecognised invoke ID
      break;
    case 155:
      problem(0x83, 1);  // return error problem: unrecognised invoke ID
      break;
    case 156:
      problem(0x80, 1);  // general problem: mistyped component
      null_id = vp_InvokeId == 255;
      break;
    case 157:
      problem(0x81, 1);  // invoke problem 1
      break;
    case 159:
      problem(0x80, 2);  // general problem: badly structured component
      null_id = true;
      break;
    case 183:
      problem(0x82, 0);
      break;
    case 184:
      problem(0x83, 0);
      break;
    default:
      din3_0GeneralDefense(1, 0x08081301);
      return CMR_LOCAL_BAD_REQUEST;
  }
  if (null_id) {
    b.Prim(0x05, nullptr, 0);
  } else {
    InvokeId(b, vp_InvokeId);
  }
  b.Tlv(tag, end);
  return Finish(b);
}
