// The booted handset with the board's card model in its slot: the SIM card handler reports
// the card and the SIM access process activates it, as the platform start asks it.
// Every command the card completes is kept as hex: header, data, response data and status
// words. A recording placeholder process plays the client of one SIM process (the access
// process itself or the SIM memory manager) and collects its answers; a capture file, when named, gets
// every command as a GSMTAP SIM record from the first on, and each command's completion time is kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/i2c_devices.h"
#include "board/sim.h"
#include "board/sim_card.h"
#include "hsmc.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "upvsap.h"

namespace sim_rig {

using Bytes = std::vector<std::uint8_t>;

inline Bytes hex(const std::string& s) {
  Bytes b;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}
inline std::string str(const Bytes& b) {
  std::string s;
  char x[3];
  for (std::uint8_t v : b) std::snprintf(x, sizeof x, "%02x", v), s += x;
  return s;
}

// The card profile with CHV1 disabled (no PIN to enter).
inline std::string pin_free(std::string p = board::SimFiles::default_profile()) {
  p.replace(p.find("chv1 1234 3\n"), 12, "chv1 1234 3 disabled\n");
  return p;
}

// The client: a recording placeholder process.
inline constexpr std::uint8_t kClient = PROCESS_ADD_PROC_CUST1;

class CardRig {
 public:
  // `capture`: a pcap file that gets every command as a GSMTAP SIM record, from the first on.
  // `read_start`: the rig plays the access process's start on the card (the start files read
  // and the files the supervisors use enquired, see read_start_files()); false where the access
  // process itself runs and reads the card.
  CardRig(const std::string& profile, std::uint8_t server, const std::string& capture = "", bool read_start = true)
      : server_(server) {
    board::i2c_board().pmu.irq_line = [](bool level) { board::sim_board().pmu_line(level); };
    board::SimFiles f;
    std::string err;
    EXPECT_TRUE(f.load_text(profile, &err)) << err;
    card = std::make_shared<board::SimCard>(f);
    if (!capture.empty()) {
      EXPECT_TRUE(board::sim_board().capture(capture));
    }
    board::sim_board().insert(card);
    // Beside the interface's own record of each command.
    card->on_apdu = [this, interface = card->on_apdu](const Bytes& a) {
      apdus.push_back(str(a));
      apdu_times.push_back(board::the_board().events.now());
      if (interface) interface(a);
    };
    // The platform start's request to the card handler, on behalf of the access process.
    rig.send(PROCESS_SAP, PROCESS_HSMC, TDA_INIT_REQ);
    rig.run_for(board::from_s(3));
    if (read_start) read_start_files();
  }
  // What the access process's start does on the card that the file table keeps, played from the
  // client: EF phase (its first octet is the card's phase, before any header is taken, as the
  // headers' invalidation depends on it), the service table (the files it activates), EF AD (the
  // operation mode), then the headers of the files the stack and the supervisors read.
  void read_start_files() {
    auto read = [this](std::uint8_t index) -> Bytes {
      const std::size_t from = rig.log_end();
      rig.send(kClient, PROCESS_SAP, MOBI_SAP_BINARY_READ_REQ, {index});
      rig.run_for(board::from_ms(500));
      for (const auto& r : rig.log_since(from)) {
        if (r.process != kClient || r.type != MOBI_SAP_BINARY_READ_CNF || r.full.size() < 3 || r.full[0] != index)
          continue;
        const std::size_t len = std::size_t(r.full[1]) << 8 | r.full[2];
        return Bytes(r.full.begin() + 3, r.full.begin() + 3 + std::min(len, r.full.size() - 3));
      }
      return {};
    };
    const Bytes phase = read(UPV_EF_PHASE);
    if (!phase.empty()) v_upv_SimPhase = phase[0];
    const Bytes sst = read(UPV_EF_SST);
    if (!sst.empty()) {
      RtkEnterRegion();
      upv1_6SmcSvcSetup(UPV_EF_SST, sst.data(), static_cast<u8>(std::min<std::size_t>(sst.size(), 255)));
      RtkLeaveRegion();
    }
    const Bytes ad = read(UPV_EF_AD);
    if (!ad.empty()) v_upv_SimConfig = ad[0];
    static constexpr std::uint8_t k_Enquired[] = {UPV_EF_PLMNSEL, UPV_EF_KC_GPRS, UPV_EF_LOCI_GPRS,    UPV_EF_IMSI,
                                                  UPV_EF_KC,      UPV_EF_HPLMN,   UPV_EF_BCCH,         UPV_EF_ACC,
                                                  UPV_EF_FPLMN,   UPV_EF_LOCI,    UPV_EF_ACTING_HPLMN, UPV_EF_LP,
                                                  UPV_EF_ECC,     UPV_EF_SMSP,    UPV_EF_SMSS,         UPV_EF_CBMI};
    for (std::uint8_t index : k_Enquired) {
      Bytes b(18, 0);
      b[0] = index;
      rig.send(kClient, PROCESS_SAP, MOBI_SAP_FILE_ENQUIRE_REQ, b);
    }
    rig.run_for(board::from_s(2));
  }
  // The board outlives the rig: the card's record of commands points into this rig, so it
  // stops with it, and the card leaves the slot (a later boot of the same program without a
  // card finds the slot empty, as a handset whose card was taken out).
  ~CardRig() {
    card->on_apdu = nullptr;
    if (board::sim_board().card() == card.get()) board::sim_board().remove();
  }
  CardRig(const CardRig&) = delete;
  CardRig& operator=(const CardRig&) = delete;
  // Requests from the client to the server, in order; the answers it got afterwards.
  std::vector<power_rig::Received> request(const std::vector<std::pair<std::uint16_t, Bytes>>& reqs) {
    rig.clear();
    apdus.clear();
    apdu_times.clear();
    for (const auto& r : reqs) rig.send(kClient, server_, r.first, r.second);
    rig.run_for(board::from_s(2));
    return rig.received_by(kClient);
  }
  std::vector<power_rig::Received> request(std::uint16_t type, const Bytes& body) { return request({{type, body}}); }

  power_rig::Rig rig;
  std::shared_ptr<board::SimCard> card;
  std::vector<std::string> apdus;
  std::vector<board::Cycles> apdu_times;  // when each command completed

 private:
  std::uint8_t server_;
};

}  // namespace sim_rig
