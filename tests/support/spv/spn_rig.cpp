// The network supervisor's rig (see spn_rig.h).
#include "spn_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "accessi.h"
#include "hfd2pro.h"
#include "l23mm.h"
#include "osmo_numbers.h"
#include "rtkconf.h"
#include "upvi.h"
#include "upvsap.h"

namespace spn_rig {

namespace {

constexpr std::size_t kHeader = sizeof(t_MsgHeader);
constexpr std::size_t kAppiPad = UPV_APPI_HEADER_SIZE - kHeader;
constexpr std::uint16_t kListInfoInd = 0x224B;
// The files the access process enquires and announces for the network supervisor.
constexpr std::uint8_t kFiles[] = {27, 33, 43, 45, 56, 61, 62, 63, 64, 65, 66, 67, 69};

// The parameter sizes of MM's requests (GSM registration family).
const std::map<std::uint16_t, std::string>& layouts() {
  static const std::map<std::uint16_t, std::string> m = {
      {CAPI_REG_REGISTRATION_REQ, "11111LL"}, {CAPI_REG_SIM_REFRESH_REQ, "11111LL"},
      {CAPI_REG_DEREGISTRATION_REQ, "11"},    {CAPI_REG_SET_PLMN_MODE_REQ, "1L"},
      {CAPI_REG_UPD_SEL_PLMN_REQ, "L"},       {CAPI_REG_SIM_REFRESH_PARTIAL_REQ, "11L"},
      {CAPI_REG_AVAIL_PLMN_REQ, ""},          {CAPI_REG_GET_PLMN_ABORT_REQ, ""}};
  return m;
}

Bytes digits_bcd(const std::string& d) {
  Bytes b((d.size() + 1) / 2, 0xFF);
  for (std::size_t i = 0; i < d.size(); ++i) {
    const std::uint8_t v = static_cast<std::uint8_t>(d[i] - '0');
    b[i / 2] = static_cast<std::uint8_t>(i % 2 == 0 ? (b[i / 2] & 0xF0) | v : (b[i / 2] & 0x0F) | (v << 4));
  }
  return b;
}

}  // namespace

Bytes imsi_file(const std::string& digits) {
  // GSM 11.11 10.3.2: length 8, then digit 1 beside the odd parity 9, the rest two per octet.
  Bytes b = {8, static_cast<std::uint8_t>(((digits[0] - '0') << 4) | 0x09)};
  const Bytes rest = digits_bcd(digits.substr(1));
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

std::string profile(const std::string& extra, const std::string& imsi) {
  std::string p = sim_rig::pin_free(board::SimFiles::supervisor_profile());
  const std::string key = "6f07 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=";
  const auto at = p.find(key);
  if (at != std::string::npos) {
    const auto end = p.find('\n', at);
    p.replace(at + key.size(), end - at - key.size(), sim_rig::str(imsi_file(imsi)));
  }
  // A later line of the same file replaces an earlier one: drop the earlier.
  std::string out;
  std::size_t from = 0;
  while (from < p.size()) {
    const auto nl = p.find('\n', from);
    const std::string line = p.substr(from, nl - from);
    from = nl == std::string::npos ? p.size() : nl + 1;
    if (line.rfind("ef ", 0) == 0) {
      const std::string path = line.substr(3, line.find(' ', 3) - 3);
      if (extra.find("ef " + path + " ") != std::string::npos) continue;
    }
    out += line + "\n";
  }
  return out + extra;
}

Plmn plmn_words(const std::string& mcc, const std::string& mnc) {
  const Bytes b = osmo_numbers::plmn_to_bcd(static_cast<std::uint16_t>(std::stoi(mcc)),
                                            static_cast<std::uint16_t>(std::stoi(mnc)), mnc.size() == 3);
  Plmn p{};
  upv3_50GetPlmnElements(3, b.data(), &p.mcc, &p.mnc);
  return p;
}

Rig::Rig(const std::string& card_profile) : card(card_profile, PROCESS_SAP) {
  power_rig::record_process(PROCESS_MM);
  // The IMSI the access process keeps for the registration request.
  const board::SimFiles::Ef* ef = card.card->files().ef(0x7F20, 0x6F07);
  EXPECT_NE(ef, nullptr);
  if (ef != nullptr && ef->data.size() == 9) {
    save_block(0x0F4B, {8});
    save_block(0x0F4C, Bytes(ef->data.begin() + 1, ef->data.end()));
  }
  // The access process's part of the file table: the CPHS files from the CPHS information
  // file, the directories 7F43 and 5F30 as the card holds them, then its file enquiries.
  const board::SimFiles::Ef* cphs = card.card->files().ef(0x7F20, 0x6F16);
  const Bytes info = cphs != nullptr ? cphs->data : Bytes{};
  const bool zones = card.card->files().dfs().count(0x7F43) != 0, aplmn = card.card->files().dfs().count(0x5F30) != 0;
  card.rig.call_in(PROCESS_ACC, [info, zones, aplmn] {
    RtkEnterRegion();
    upv1_6SmcSvcSetup(UPV_EF_CPHS_INFO, info.empty() ? nullptr : info.data(), static_cast<u16>(info.size()));
    upv1_7ServicesInit(UPV_DF_7F43, zones ? 2 : 1);
    upv1_7ServicesInit(UPV_DF_5F30, aplmn ? 2 : 1);
    RtkLeaveRegion();
    for (std::uint8_t f : kFiles) upv1_0SimFileEnquireReq(PROCESS_ACC, f, 0, nullptr);
  });
  run(board::from_s(3));
  clear();
}

Rig::~Rig() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    std::memcpy(hfd2_30ReadBlockNameInRamImage(it->first), it->second.data(), it->second.size());
}

void Rig::save_block(std::uint16_t name, const Bytes& data) {
  const u8* now = hfd2_30ReadBlockNameInRamImage(name);
  if (now != nullptr) saved_.emplace_back(name, Bytes(now, now + data.size()));
  card.rig.call_in(PROCESS_ACC, [name, data] { hfd2_31SaveBlockNameInRamImage(name, data.data()); });
  run(board::from_ms(100));
}

void Rig::from_app(std::uint8_t process, std::uint16_t op, const Bytes& body) {
  Bytes b(kAppiPad, 0);
  b.insert(b.end(), body.begin(), body.end());
  card.rig.send(process, PROCESS_SPN, op, b);
}
void Rig::from_acc(std::uint16_t op, const Bytes& body) { from_app(PROCESS_ACC, op, body); }

void Rig::from_mm(std::uint16_t op, std::initializer_list<t_guf_CapiValue> values, std::uint16_t layout) {
  std::uint8_t buf[400] = {};
  const std::vector<t_guf_CapiValue> v(values);
  const std::uint16_t len =
      guf3_5CapiBuildMsg(layout != 0 ? layout : op, buf, sizeof buf, v.data(), static_cast<std::uint8_t>(v.size()));
  ASSERT_GE(len, kHeader) << "the test's CAPI values fit the layout";
  card.rig.send(PROCESS_MM, PROCESS_SPN, op, Bytes(buf + kHeader, buf + len));
}

void Rig::mm_state(std::uint8_t select, std::uint8_t cause, std::uint8_t state, const Bytes& plmn, std::uint16_t lac,
                   std::uint16_t cell) {
  Bytes loc;
  if (!plmn.empty()) {
    loc = {1};
    loc.insert(loc.end(), plmn.begin(), plmn.end());
    loc.push_back(static_cast<std::uint8_t>(lac >> 8));
    loc.push_back(static_cast<std::uint8_t>(lac));
  }
  from_mm(CAPI_REG_STATE_IND, {{select, nullptr, 0},
                               {cause, nullptr, 0},
                               {state, nullptr, 0},
                               {1, nullptr, 0},
                               {cell, nullptr, 0},
                               {0, loc.empty() ? nullptr : loc.data(), static_cast<std::uint16_t>(loc.size())}});
}

void Rig::start(std::uint8_t mode, const std::vector<std::uint8_t>& inits) {
  // What the card holds of the record files the supervisor reads.
  Bytes info = {0};
  const std::pair<std::uint16_t, std::uint16_t> files[] = {{0x7F20, 0x6FC5}, {0x7F20, 0x6FC6}, {0x7F43, 0x6F61},
                                                           {0x7F43, 0x6F62}, {0x7F43, 0x6F63}, {0x7F43, 0x6F64}};
  const std::uint8_t index[] = {61, 62, 64, 65, 66, 67};
  for (std::size_t i = 0; i < 6; ++i) {
    const board::SimFiles::Ef* ef = card.card->files().ef(files[i].first, files[i].second);
    if (ef == nullptr || ef->record_length == 0) continue;
    info.insert(info.end(),
                {index[i], 2, static_cast<std::uint8_t>(ef->records()), static_cast<std::uint8_t>(ef->record_length)});
    ++info[0];
  }
  from_acc(kListInfoInd, info);
  from_acc(SPV_NET_START_INIT_DATA_REQ, {SPN_INIT_DATA, 0});
  from_acc(SPV_NET_REGISTRATION_REQ, {mode, 0, 2, 0, 0});
  for (std::uint8_t id : inits) {
    const std::uint16_t op = static_cast<std::uint16_t>(0x5E00 + ((id % 32) << 3));
    from_acc(op, {id, 0});
  }
  run();
}

Bytes Rig::appi(std::uint8_t process, std::uint16_t op) {
  const power_rig::Received* r = card.rig.last_to(process, op);
  if (r == nullptr) {
    ADD_FAILURE() << "process " << int(process) << " received no message 0x" << std::hex << op;
    return {};
  }
  return r->full.size() > kAppiPad ? Bytes(r->full.begin() + kAppiPad, r->full.end()) : Bytes{};
}

std::size_t Rig::count(std::uint8_t process, std::uint16_t op) {
  std::size_t n = 0;
  for (const auto& r : card.rig.received_by(process)) n += r.type == op;
  return n;
}

std::vector<Rig::Capi> Rig::mm_requests(std::uint16_t op) {
  std::vector<Capi> out;
  const auto it = layouts().find(op);
  if (it == layouts().end()) {
    ADD_FAILURE() << "no layout for MM request 0x" << std::hex << op;
    return out;
  }
  for (const auto& r : card.rig.received_by(PROCESS_MM)) {
    if (r.type != op) continue;
    Bytes msg(kHeader, 0);
    msg.insert(msg.end(), r.full.begin(), r.full.end());
    const std::uint16_t len = static_cast<std::uint16_t>(msg.size());
    std::memcpy(msg.data(), &len, sizeof len);
    T_capi_decode_table t;
    if (!guf3_1CapiDecodeMsg(op, msg.data(), &t)) {
      ADD_FAILURE() << "MM request 0x" << std::hex << op << " does not decode";
      continue;
    }
    Capi c;
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      const std::uint8_t* p = guf3_3CapiGetParameter(static_cast<std::uint8_t>(i), &t);
      if (p == nullptr) break;
      if (it->second[i] == 'L') {
        const std::uint16_t n = p[0] == 255 ? static_cast<std::uint16_t>((p[1] << 8) | p[2]) : p[0];
        const std::uint8_t* v = p + (p[0] == 255 ? 3 : 1);
        c.lv.emplace_back(v, v + n);
      } else {
        std::uint32_t v = 0;
        for (char k = '0'; k < it->second[i]; ++k) v = (v << 8) | p[k - '0'];
        c.fixed.push_back(v);
      }
    }
    out.push_back(c);
  }
  return out;
}

t_spn_AppiRegistrationCnf registration(const Bytes& body) {
  t_spn_AppiRegistrationCnf r = {};
  EXPECT_GE(body.size(), sizeof r) << "the registration indication's whole record";
  std::memcpy(&r, body.data(), body.size() < sizeof r ? body.size() : sizeof r);
  return r;
}

}  // namespace spn_rig
