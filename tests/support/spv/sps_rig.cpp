// The SS and phone parameters supervisors' rig (see sps_rig.h).
#include "sps_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "accessi.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "upvi.h"
#include "upvsap.h"

namespace sps_rig {

namespace {

constexpr std::size_t kHeader = sizeof(t_MsgHeader);
// Octets of the APPI header that follow the kernel header: with bodies at octet 12 and octet 8,
// that is 4.
constexpr std::size_t kAppiPad = UPV_APPI_HEADER_SIZE - kHeader;
// The files the access process enquires for these supervisors: PUCT, CSP, the call-forwarding
// flags, LP.
constexpr std::uint8_t kFiles[] = {31, 41, 47, 49};

}  // namespace

Rig::Rig(const std::string& card_profile) : card(card_profile, PROCESS_SAP) {
  power_rig::record_process(PROCESS_ACC);
  power_rig::record_process(PROCESS_CMR);
  power_rig::record_process(PROCESS_RR);
  const board::SimFiles::Ef* cphs = card.card->files().ef(0x7F20, 0x6F16);
  // A card without this file gives an empty copy, and the setup below then gets a null pointer and
  // length 0.
  const Bytes info = cphs != nullptr ? cphs->data : Bytes{};
  card.rig.call_in(PROCESS_ACC, [info] {
    RtkEnterRegion();
    upv1_6SmcSvcSetup(UPV_EF_CPHS_INFO, info.empty() ? nullptr : info.data(), static_cast<u16>(info.size()));
    RtkLeaveRegion();
    for (std::uint8_t f : kFiles) upv1_0SimFileEnquireReq(PROCESS_ACC, f, 0, nullptr);
  });
  // Three simulated seconds let the enquiries run; clearing afterwards keeps start-up messages out
  // of a test's counts.
  run(board::from_s(3));
  clear();
}

// The send puts the kernel header in front itself, so only the rest of the APPI header is padded,
// with zeros, to bring the body to octet 12.
void Rig::appi_from(std::uint8_t from, std::uint8_t to, std::uint16_t op, const Bytes& body) {
  Bytes b(kAppiPad, 0);
  b.insert(b.end(), body.begin(), body.end());
  card.rig.send(from, to, op, b);
}
void Rig::kernel_from(std::uint8_t from, std::uint8_t to, std::uint16_t op, const Bytes& body) {
  card.rig.send(from, to, op, body);
}

void Rig::capi_to_sps(std::uint16_t op, std::vector<t_guf_CapiValue> values) {
  std::uint8_t buf[400] = {};
  const std::uint16_t len =
      guf3_5CapiBuildMsg(op, buf, sizeof buf, values.data(), static_cast<std::uint8_t>(values.size()));
  // The built length includes the kernel header, which is cut off below because the send adds its
  // own. A failed assertion returns here, and nothing is sent.
  ASSERT_GE(len, kHeader) << "the test's CAPI values fit the layout";
  card.rig.send(PROCESS_SS, PROCESS_SPS, op, Bytes(buf + kHeader, buf + len));
}

Bytes Rig::appi(std::uint8_t process, std::uint16_t op) {
  const power_rig::Received* r = card.rig.last_to(process, op);
  if (r == nullptr) {
    ADD_FAILURE() << "process " << int(process) << " received no message 0x" << std::hex << op;
    return {};
  }
  // The record already starts after the kernel header, so only the padding is dropped. A message
  // with nothing beyond it gives an empty result without a failure.
  return r->full.size() > kAppiPad ? Bytes(r->full.begin() + kAppiPad, r->full.end()) : Bytes{};
}

std::size_t Rig::count(std::uint8_t process, std::uint16_t op) {
  std::size_t n = 0;
  for (const auto& r : card.rig.received_by(process)) n += r.type == op;
  return n;
}

// Unlike appi(), this keeps the padding: an APPI message's body starts at index 4 here.
std::vector<Bytes> Rig::raw(std::uint8_t process, std::uint16_t op) {
  std::vector<Bytes> out;
  for (const auto& r : card.rig.received_by(process))
    if (r.type == op) out.push_back(r.full);
  return out;
}

void Rig::save_block(std::uint16_t name, const Bytes& data) {
  // No length goes with the pointer, so the data must cover the whole block.
  card.rig.call_in(PROCESS_ACC, [name, data] { hfd2_31SaveBlockNameInRamImage(name, data.data()); });
  run(board::from_ms(100));
}

Bytes Rig::block(std::uint16_t name, std::size_t n) {
  // The caller keeps n within the block's length; an unknown block gives an empty result.
  const u8* p = hfd2_30ReadBlockNameInRamImage(name);
  return p == nullptr ? Bytes{} : Bytes(p, p + n);
}

}  // namespace sps_rig
