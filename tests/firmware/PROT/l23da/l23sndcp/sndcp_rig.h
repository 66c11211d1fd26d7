// SNDCP (process 28) on the booted handset with the link entities (14), the session-management
// router (26) and the NSAPIs' user (the data call manager, 49) recorded and played by the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dmm.h"
#include "l23llc.h"
#include "l23sm.h"
#include "l23sndcp.h"
#include "power_rig.h"

namespace sndcp_rig {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kSn = 28, kLl = 14, kSmr = 26, kSm = 27, kUser = 49;

template <class T>
Bytes BodyOf(const T& r) {
  Bytes b(sizeof r - sizeof(t_MsgHeader));
  std::memcpy(b.data(), reinterpret_cast<const std::uint8_t*>(&r) + sizeof(t_MsgHeader), b.size());
  return b;
}
template <class T>
Bytes Plain(const T& r) {
  Bytes b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

// A segment SNDCP gave LLC: the request's fields and the SN-PDU.
struct Segment {
  std::uint16_t type;
  t_ll_DataReq req;
  Bytes pdu;
};
// An N-PDU SNDCP delivered to the user.
struct Npdu {
  std::uint8_t nsapi;
  Bytes data;
};

class Rig : public power_rig::Rig {
 public:
  Rig() {
    power_rig::record_process(kLl);
    power_rig::record_process(kSmr);
    power_rig::record_process(kUser);
    settle();
    seen_ = log_end();
  }
  void reg(std::uint8_t nsapi) {
    t_sn_RegisterReq r{};
    r.s_NsapiCompDesc.v_Process = kUser;
    r.s_NsapiCompDesc.v_UseDefaultParameter = 1;
    r.v_Nsapi = nsapi;
    send(kUser, kSn, SN_REGISTER_REQ, BodyOf(r));
    settle();
  }
  void act(std::uint16_t type, std::uint8_t nsapi, std::uint8_t sapi, std::uint8_t reliability) {
    t_snsm_ActInd a{};
    a.s_Qos = {1, reliability, 4, 2, 31};
    a.v_Nsapi = nsapi;
    a.v_LlcSapi = sapi;
    a.v_Rp = 1;
    send(kSm, kSn, type, BodyOf(a));
    settle();
  }
  void deact(std::uint8_t nsapi) {
    t_snsm_DeactInd d{};
    d.v_Nsapi = nsapi;
    send(kSm, kSn, SNSM_DEACT_IND, BodyOf(d));
    settle();
  }
  // LL_ESTABLISH_CNF / _IND, LL_XID_CNF / _IND with the parameters in force and a layer-3 block.
  void ll_params(std::uint16_t type, std::uint8_t sapi, std::uint16_t n201u, std::uint16_t n201i, const Bytes& block,
                 std::uint8_t lgth) {
    t_ll_XIDCnf c{};
    c.v_N201U = n201u;
    c.v_N201I = n201i;
    c.v_SAPI = sapi;
    c.v_L3XIDLgth = lgth;
    Bytes b(offsetof(t_ll_XIDCnf, a_L3XID));
    std::memcpy(b.data(), &c, b.size());
    b.insert(b.end(), block.begin(), block.end());
    while (b.size() % 4 != 0) b.push_back(0);
    send(kLl, kSn, type, b);
    settle();
  }
  void ll_params(std::uint16_t type, std::uint8_t sapi, std::uint16_t n201u, std::uint16_t n201i,
                 const Bytes& block = {}) {
    ll_params(type, sapi, n201u, n201i, block, static_cast<std::uint8_t>(block.size()));
  }
  void release_ind(std::uint8_t sapi, std::uint8_t cause) {
    send(kLl, kSn, LL_RELEASE_IND, {sapi, cause, 0, 0});
    settle();
  }
  // An N-PDU of `n` octets (octet k = k + seed) from the user.
  void npdu(std::uint8_t nsapi, std::size_t n, std::uint8_t seed = 0) {
    constexpr u16 kOff = 20;
    auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(23, kUser, n + kOff + 3));
    ASSERT_NE(b, nullptr);
    for (std::size_t k = 0; k < n; ++k) b[kOff + k] = static_cast<u8>(k + seed);
    t_sn_NpduReq r{};
    r.p_NpduPtr = b;
    r.v_NpduLength = static_cast<u16>(n);
    r.v_NpduOffset = kOff;
    r.v_Nsapi = nsapi;
    r.v_HeaderCompType = 255;
    r.v_DataCompType = 255;
    send(kUser, kSn, SN_NPDU_REQ, BodyOf(r));
    settle();
  }
  // A network SN-PDU in LL_DATA_IND / LL_UNITDATA_IND on `sapi`.
  void pdu_in(std::uint16_t type, std::uint8_t sapi, const Bytes& pdu) {
    constexpr u8 kOff = 30;
    auto* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(25, kLl, pdu.size() + kOff + 3));
    ASSERT_NE(b, nullptr);
    std::memcpy(b + kOff, pdu.data(), pdu.size());
    t_ll_UnitDataInd d{};
    d.p_FramePtr = b;
    d.v_L3PDULgth = static_cast<u16>(pdu.size());
    d.v_PDUOffset = kOff;
    d.v_SAPI = sapi;
    send(kLl, kSn, type, Plain(d));
    settle();
  }
  void data_cnf(std::uint8_t sapi, const std::vector<std::uint16_t>& refs) {
    Bytes b{sapi, static_cast<std::uint8_t>(refs.size())};
    for (std::uint16_t r : refs) {
      b.resize(b.size() + 2);
      std::memcpy(b.data() + b.size() - 2, &r, 2);
    }
    while (b.size() % 4 != 0) b.push_back(0);
    send(kLl, kSn, LL_DATA_CNF, b);
    settle();
  }

  // What SNDCP sent since the last look, per receiver; data segments and N-PDUs have their
  // blocks released.
  struct Out {
    std::vector<power_rig::Received> to_sm, to_ll;
    std::vector<Segment> segments;
    std::vector<Npdu> npdus;
  };
  Out out() {
    Out o;
    for (const power_rig::Received& r : log_since(seen_)) {
      if (r.from != kSn) continue;
      if (r.process == kSmr) o.to_sm.push_back(r);
      if (r.process == kLl && (r.type == LL_DATA_REQ || r.type == LL_UNITDATA_REQ)) {
        Segment s{r.type, {}, {}};
        std::memcpy(&s.req, r.full.data(), std::min(sizeof s.req, r.full.size()));
        const u8* b = s.req.p_FramePtr;
        EXPECT_EQ(b[4] << 8 | b[5], s.req.v_L3PDULgth);
        s.pdu.assign(b + b[8], b + b[8] + s.req.v_L3PDULgth);
        dmm0_5ReleaseMemory(s.req.p_FramePtr);
        o.segments.push_back(s);
      } else if (r.process == kLl) {
        o.to_ll.push_back(r);
      }
      if (r.process == kUser && r.type == SN_NPDU_IND) {
        t_sn_NpduInd d{};
        std::memcpy(reinterpret_cast<std::uint8_t*>(&d) + sizeof(t_MsgHeader), r.full.data(),
                    std::min(sizeof d - sizeof(t_MsgHeader), r.full.size()));
        o.npdus.push_back(
            {d.v_Nsapi, Bytes(d.p_NpduPtr + d.v_NpduOffset, d.p_NpduPtr + d.v_NpduOffset + d.v_NpduLength)});
        EXPECT_EQ(d.v_HeaderCompType, 255);
        dmm0_5ReleaseMemory(d.p_NpduPtr);
      }
    }
    seen_ = log_end();
    return o;
  }
  std::vector<std::uint16_t> sm_types(const Out& o) {
    std::vector<std::uint16_t> t;
    for (const auto& r : o.to_sm) t.push_back(r.type);
    return t;
  }
  // An activated context: the user registered, SM's activation answered (acknowledged:
  // through the link's establishment with N201-I `n201i`; unacknowledged: through LL_XID_CNF).
  void active(std::uint8_t nsapi, std::uint8_t sapi, std::uint8_t reliability, std::uint16_t n201u = 500,
              std::uint16_t n201i = 500) {
    reg(nsapi);
    act(SNSM_ACT_IND, nsapi, sapi, reliability);
    ll_params(reliability <= 2 ? LL_ESTABLISH_CNF : LL_XID_CNF, sapi, n201u, n201i);
    out();
  }

 private:
  std::size_t seen_ = 0;
};

// The expected N-PDU of `n` octets with `seed` (as npdu() makes it).
inline Bytes Pattern(std::size_t n, std::uint8_t seed = 0) {
  Bytes b(n);
  for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<std::uint8_t>(k + seed);
  return b;
}

}  // namespace sndcp_rig
