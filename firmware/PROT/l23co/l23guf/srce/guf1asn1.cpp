// The GSM 04.80 facility component scanner: checks one component received
// from the network (BER: invoke, return result, return error, reject),
// classifies its operation or error code and copies its contents into CAPI
// parameters in a_cm_formatbuf for the CM router.
//
// Every read is checked against the component's declared length and the
// octets really available; every write against the 248-octet buffer. A
// component breaking the grammar, or one whose contents would not fit, gives
// 0x9F with nothing written past the buffer. Nesting is bounded to 9 levels.
//
// Layout written from v_cm_facility_length on (each parameter length-prefixed,
// 0 = absent): component tag (not for a reject), invoke identifier, then the
// operation, error or problem code as its tag and value, then the parameters
// as the element received (identifier, length, contents).
#include <cstring>

#include "basictypes.h"
#include "l23guf.h"

u8 a_cm_formatbuf[GUF_FORMATBUF_SIZE];
u8 v_cm_facility_length;
u8 v_uaf_component_type;
u8 v_uaf_network_invoke_id;
u8 v_uaf_ss_operation_id;
u8 ss_operation_or_error_value;
u8* p_cm_facility_params_ptr;
u8 v_cm_facility_params_length;
u8 v_cm_facility_seq_length_undefined_flag;
u8 a_cm_facilitybuf[4];

namespace {

// Component kinds: tag, result when the code is accepted, when it is not, and
// the range of a_guf_asn1_SS_OPERATION_type_lookup holding its accepted codes.
struct ASN1_COMPONENT_INFO {
  u8 Tag;
  u8 Ack;
  u8 Nack;
  u8 Start;
  u8 End;
};
constexpr ASN1_COMPONENT_INFO a_guf_asn1_COMP_to_SS_OPERATION_lookup[4] = {
    {0xA1, 0xA2, 0x9D, 0, 6},    // invoke
    {0xA2, 0x98, 0x9A, 7, 17},   // return result
    {0xA3, 0x9E, 0x9B, 18, 45},  // return error
    {0xA4, 0x9E, 0x9B, 46, 54},  // reject
};
constexpr u8 a_guf_asn1_SS_OPERATION_type_lookup[55] = {
    // invoke: notifySS, getPassword, forwardCheckSS-Indication, forwardChargeAdvice,
    // unstructuredSS-Request, unstructuredSS-Notify, forwardCUG-Info
    16, 18, 38, 125, 60, 61, 120,
    // return result: registerSS, eraseSS, activateSS, deactivateSS, interrogateSS,
    // registerPassword, processUnstructuredSS-Data, processUnstructuredSS-Request,
    // accessRegisterCCEntry, eraseCC-Entry, callDeflection
    10, 11, 12, 13, 14, 17, 19, 59, 119, 77, 117,
    // return error codes
    13, 17, 19, 20, 34, 37, 1, 9, 10, 11, 12, 16, 18, 21, 27, 35, 36, 38, 43, 71, 72, 127, 126, 29, 30, 123, 124, 125,
    // reject problem codes
    0, 1, 2, 3, 4, 5, 6, 7};

constexpr u8 INTEGER = 0x02, NULL_TAG = 0x05, SEQUENCE = 0x30, LINKED_ID = 0x80;

// One BER element inside [lo, hi).
struct Elem {
  u8 tag;
  u16 start;    // identifier octet
  u16 content;  // first contents octet
  u16 end;      // one past the contents (before the end-of-contents pair when indefinite)
  u16 next;     // one past the element
  bool indefinite;
};

struct Scanner {
  const u8* p;
  u16 real;  // octets available
  bool error = false;

  // Reads the element at `at` within [at, hi); nesting depth `depth` (1 = component).
  bool Read(u16 at, u16 hi, unsigned depth, Elem& e) {
    if (depth > GUF_ASN1_MAX_NEST || at + 2u > hi) return false;
    e.tag = p[at];
    if ((e.tag & 0x1F) == 0x1F) return false;  // multi-octet identifiers are not used by GSM 04.80
    e.start = at;
    u8 l = p[at + 1];
    u16 c = static_cast<u16>(at + 2);
    const bool constructed = (e.tag & 0x20) != 0;
    e.indefinite = false;
    if (l == 0x80) {
      if (!constructed) return false;
      e.indefinite = true;
      e.content = c;
      // Walk the contents to the end-of-contents pair.
      u16 q = c;
      for (;;) {
        if (q + 2u > hi) return false;
        if (p[q] == 0 && p[q + 1] == 0) break;
        Elem sub;
        if (!Read(q, hi, depth + 1, sub)) return false;
        q = sub.next;
      }
      e.end = q;
      e.next = static_cast<u16>(q + 2);
      return true;
    }
    if (l == 0x81) {
      if (c + 1u > hi) return false;
      l = p[c];  // a long form where the short one would do is accepted (BER)
      ++c;
    } else if (l > 0x80) {
      return false;  // more than one length octet
    }
    if (c + static_cast<u32>(l) > hi) return false;
    e.content = c;
    e.end = static_cast<u16>(c + l);
    e.next = e.end;
    if (constructed) {
      // The contents must be whole elements filling the declared length exactly.
      u16 q = c;
      while (q < e.end) {
        Elem sub;
        if (!Read(q, e.end, depth + 1, sub)) return false;
        q = sub.next;
      }
    }
    return true;
  }
};

// Writes into a_cm_formatbuf, refusing anything past its end.
// A dry run (write = false) measures what a real one would write.
struct Writer {
  u16 pos;
  bool write;
  bool overflow = false;
  void Put(const u8* d, u16 n) {
    if (overflow || pos + static_cast<u32>(n) > GUF_FORMATBUF_SIZE) {
      overflow = true;
      return;
    }
    if (write) std::memcpy(a_cm_formatbuf + pos, d, n);
    pos = static_cast<u16>(pos + n);
  }
  void Param(const u8* d, u16 n) {
    if (n > 254) {
      overflow = true;
      return;
    }
    const u8 l = static_cast<u8>(n);
    Put(&l, 1);
    if (n != 0) Put(d, n);
  }
};

// An INTEGER of one octet (GSM 04.80 codes and identifiers), range 0..255 or -128..127 as stored.
bool SmallInt(const Scanner& s, const Elem& e, u8& v) {
  if (e.end - e.content != 1) return false;
  v = s.p[e.content];
  return true;
}

u8 Lookup(u8 kind, u8 code) {
  const ASN1_COMPONENT_INFO& k = a_guf_asn1_COMP_to_SS_OPERATION_lookup[kind];
  for (u8 i = k.Start; i <= k.End; ++i)
    if (a_guf_asn1_SS_OPERATION_type_lookup[i] == code) return k.Ack;
  return k.Nack;
}

}  // namespace

u8 guf1_6Asn1ScanFacilityComponent(u8* fac_param, u8* vp_overall_len_ptr, u8 vp_msg_type, u8 vp_TypeCheck) {
  (void)vp_msg_type;
  (void)vp_TypeCheck;
  p_cm_facility_params_ptr = nullptr;
  v_cm_facility_params_length = 0;
  v_cm_facility_seq_length_undefined_flag = 0;
  if (fac_param == nullptr || vp_overall_len_ptr == nullptr) return GUF_FAC_GRAMMAR_ERROR;
  Scanner s{fac_param, *vp_overall_len_ptr};
  Elem comp;
  if (!s.Read(0, s.real, 1, comp)) return GUF_FAC_GRAMMAR_ERROR;
  u8 kind = 4;
  for (u8 k = 0; k < 4; ++k)
    if (a_guf_asn1_COMP_to_SS_OPERATION_lookup[k].Tag == comp.tag) kind = k;
  if (kind == 4) return GUF_FAC_GRAMMAR_ERROR;

  // The component's direct elements.
  Elem el[6];
  u8 n = 0;
  for (u16 q = comp.content; q < comp.end;) {
    if (n == 6) return GUF_FAC_GRAMMAR_ERROR;
    if (!s.Read(q, comp.end, 2, el[n])) return GUF_FAC_GRAMMAR_ERROR;
    q = el[n++].next;
  }
  u8 i = 0;
  // Invoke identifier (a reject may carry NULL instead).
  u8 invoke_id = 255;
  if (i >= n) return GUF_FAC_GRAMMAR_ERROR;
  if (el[i].tag == INTEGER) {
    if (!SmallInt(s, el[i], invoke_id)) return GUF_FAC_GRAMMAR_ERROR;
  } else if (!(kind == 3 && el[i].tag == NULL_TAG && el[i].end == el[i].content)) {
    return GUF_FAC_GRAMMAR_ERROR;
  }
  ++i;
  const Elem* code = nullptr;
  const Elem* params = nullptr;
  switch (kind) {
    case 0:  // invoke: [linked id] operation code [parameters]
      if (i < n && el[i].tag == LINKED_ID) {
        u8 dummy;
        if (!SmallInt(s, el[i], dummy)) return GUF_FAC_GRAMMAR_ERROR;
        ++i;
      }
      if (i >= n || el[i].tag != INTEGER) return GUF_FAC_GRAMMAR_ERROR;
      code = &el[i++];
      if (i < n) params = &el[i++];
      break;
    case 1:  // return result: [SEQUENCE { operation code, parameters }]
      if (i < n) {
        if (el[i].tag != SEQUENCE) return GUF_FAC_GRAMMAR_ERROR;
        Elem inner[2];
        u8 m = 0;
        for (u16 q = el[i].content; q < el[i].end;) {
          if (m == 2) return GUF_FAC_GRAMMAR_ERROR;
          if (!s.Read(q, el[i].end, 3, inner[m])) return GUF_FAC_GRAMMAR_ERROR;
          q = inner[m++].next;
        }
        if (m == 0 || inner[0].tag != INTEGER) return GUF_FAC_GRAMMAR_ERROR;
        v_cm_facility_seq_length_undefined_flag = el[i].indefinite ? 1 : 0;
        el[4] = inner[0];
        code = &el[4];
        if (m == 2) {
          el[5] = inner[1];
          params = &el[5];
        }
        ++i;
      }
      break;
    case 2:  // return error: error code [parameters]
      if (i >= n || el[i].tag != INTEGER) return GUF_FAC_GRAMMAR_ERROR;
      code = &el[i++];
      if (i < n) params = &el[i++];
      break;
    default:  // reject: problem code [0]..[3]
      if (i >= n || el[i].tag < 0x80 || el[i].tag > 0x83) return GUF_FAC_GRAMMAR_ERROR;
      code = &el[i++];
      break;
  }
  if (i != n) return GUF_FAC_GRAMMAR_ERROR;

  u8 value = 0;
  if (code != nullptr && !SmallInt(s, *code, value)) return GUF_FAC_GRAMMAR_ERROR;

  // Write the CAPI parameters once they are known to fit: a component that
  // does not fit writes nothing.
  const u8 tv[2] = {code != nullptr ? code->tag : u8{0}, value};
  auto emit = [&](Writer& w) {
    if (kind != 3) w.Param(&comp.tag, 1);
    w.Param(&invoke_id, 1);
    w.Param(code != nullptr ? tv : nullptr, code != nullptr ? 2 : 0);
    if (params != nullptr) {
      w.Param(fac_param + params->start, static_cast<u16>(params->next - params->start));
    } else {
      w.Param(nullptr, 0);
    }
  };
  Writer dry{v_cm_facility_length, false};
  emit(dry);
  if (dry.overflow) return GUF_FAC_GRAMMAR_ERROR;
  Writer w{v_cm_facility_length, true};
  emit(w);

  v_uaf_component_type = comp.tag;
  v_uaf_network_invoke_id = invoke_id;
  v_cm_facility_length = static_cast<u8>(w.pos);
  u8 result = a_guf_asn1_COMP_to_SS_OPERATION_lookup[kind].Ack;
  if (code != nullptr) {
    ss_operation_or_error_value = value;
    result = Lookup(kind, value);
    if (kind == 0 || kind == 1) {
      a_cm_facilitybuf[0] = code->tag;
      a_cm_facilitybuf[1] = 1;
      a_cm_facilitybuf[2] = value;
      if (kind == 1) v_uaf_ss_operation_id = value;
    }
  }
  if (params != nullptr) {
    p_cm_facility_params_ptr = fac_param + params->start;
    v_cm_facility_params_length = static_cast<u8>(params->next - params->start);
  }
  if (comp.indefinite) *vp_overall_len_ptr = static_cast<u8>(comp.next);
  return result;
}
