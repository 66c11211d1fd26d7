// The booted handset with the card model, started by the environment manager's indication to
// the access process; the test plays the user interface (process 51) where the start waits.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accessi.h"
#include "board/board.h"
#include "board/sim.h"
#include "board/sim_card.h"
#include "din_harness.h"
#include "hfd1fmm.h"
#include "hfd2pro.h"
#include "henif.h"
#include "henseq.h"
#include "hsmc.h"
#include "meai.h"
#include "rtkconf.h"
#include "sim_card_rig.h"
#include "spvseci.h"
#include "tshark.h"

namespace acc_test {

using Bytes = std::vector<std::uint8_t>;
using V = std::vector<std::uint16_t>;
using power_rig::Received;

constexpr std::uint8_t ACC = PROCESS_ACC, SPE = PROCESS_SPE, MMI = PROCESS_MMI, SPN = PROCESS_SPN, SAP = PROCESS_SAP,
                       ENV = 10;

// A profile with one elementary file's data changed (the line's "data=" part).
inline std::string with_data(std::string p, const std::string& file, const std::string& data) {
  const std::size_t at = p.find(file + " ");
  EXPECT_NE(at, std::string::npos) << file;
  if (at == std::string::npos) return p;
  const std::size_t d = p.find("data=", at), end = p.find('\n', d);
  p.replace(d + 5, end - d - 5, data);
  return p;
}
// Octet i of a supervisor message's body (behind the APPI header's 4 octets after the kernel
// header); 0 beyond the body.
inline std::uint8_t spv_at(const Received& r, std::size_t i) { return 4 + i < r.full.size() ? r.full[4 + i] : 0; }

// The environment manager's start of the volume manager (MOBI_ENV_MEA_INIT_IND), waited for until
// it is idle: the file volume "app" mounted, as the handset's start does before the supervisors
// and the user interface run (the parameter store must run). The volume's flash is erased first:
// each boot is a new handset (the start formats it), whatever an earlier boot of the test left.
inline void mount_volume(power_rig::Rig& rig) {
  constexpr std::uint32_t kVolumeStart = 0x6A0000, kVolumeEnd = 0x780000;  // "app": 14 blocks of 64 KB
  for (std::uint32_t a = kVolumeStart; a < kVolumeEnd; a += 2) board::the_board().flash.poke16(a, 0xFFFF);
  rig.send(ENV, PROCESS_MEA, MOBI_ENV_MEA_INIT_IND);
  t_RtkState st = nullptr;
  for (int i = 0; i < 600 && st != a_mea_Idle && !rig.blocking; ++i) {
    rig.run_for(board::from_ms(50));
    Rtk05_13GetCurrentInstanceState(PROCESS_MEA, 0, &st);
  }
  EXPECT_EQ(st, a_mea_Idle) << "the volume manager's start never ended";
}

// The parameter store's RAM image and working copies as this program's start left them, put back
// when another test case boots: its handset holds no block an earlier case saved (the boot does
// not run the environment manager's parameter start, which would read them anew). The boots of
// one case share the store, as one handset restarted keeps what it saved.
inline void fresh_parameter_ram() {
  static std::vector<std::vector<u8>> ram, work;
  static const ::testing::TestInfo* booted_in = nullptr;
  const ::testing::TestInfo* now = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!ram.empty() && now == booted_in) return;
  booted_in = now;
  const bool first = ram.empty();
  if (first) ram.resize(HEE_NB_SECTIONS), work.resize(HEE_NB_SECTIONS);
  for (u8 s = 0; s < HEE_NB_SECTIONS; ++s) {
    const std::size_t n = hee_SectionSize(s);
    for (auto [image, kept] : {std::pair{a_hee_RamSection[s], &ram[s]}, std::pair{a_ConvertRamFmmTable[s], &work[s]}}) {
      if (image == nullptr) continue;
      if (first)
        kept->assign(image, image + n);
      else
        std::memcpy(image, kept->data(), kept->size());
    }
  }
}

// The handset booted with a card (or none), then the environment manager's start.
struct Boot {
  // `volume`: the environment manager's volume start (MOBI_ENV_MEA_INIT_IND) before the supervisors';
  // false leaves the file volume unmounted, as when the flash does not answer.
  explicit Boot(const std::optional<std::string>& profile, std::uint8_t cause = 0, const std::string& pcap = "",
                const std::function<void()>& before_start = {}, bool volume = true) {
    fresh_parameter_ram();
    if (profile) {
      card.emplace(*profile, SAP, pcap, false);
    } else {
      bare.emplace();
      bare->send(SAP, PROCESS_HSMC, TDA_INIT_REQ);
      bare->run_for(board::from_s(3));
    }
    if (before_start) {
      // In a task, as the firmware itself would do it.
      rig().call_in(sim_rig::kClient, before_start);
      rig().run_for(board::from_ms(100));
    }
    // The parameter store runs and the file volume is mounted (a blank flash formatted), as the
    // environment manager starts them before the supervisors and the user interface.
    rig().send(ENV, PROCESS_FMM, MOBI_FMM_INIT_START_MODE_IND, {0});
    rig().run_for(board::from_ms(100));
    if (volume) mount_volume(rig());
    rig().send(ENV, ACC, MOBI_ENV_START_IND, {cause});
    const board::Cycles t0 = board::the_board().events.now();
    // In steps, to see when the start-inits end.
    for (int i = 0; i < 400 && !ended(); ++i) rig().run_for(board::from_ms(50));
    if (ended()) start_time = board::the_board().events.now() - t0;
    rig().run_for(board::from_s(2));
  }
  board::Cycles start_time = 0;  // from the start to the end of the start-inits (50 ms steps)
  power_rig::Rig& rig() { return card ? card->rig : *bare; }
  // The user interface's indications from the access process, in order.
  V to_mmi() {
    V t;
    for (const auto& r : rig().received())
      if (r.process == MMI && (r.from == ACC || r.from == SPE)) t.push_back(r.type);
    return t;
  }
  std::vector<Received> to(std::uint8_t process, std::uint16_t type) {
    std::vector<Received> out;
    for (const auto& r : rig().received())
      if (r.process == process && r.type == type) out.push_back(r);
    return out;
  }
  // The modes asked of the network supervisor, in order.
  Bytes modes() {
    Bytes m;
    for (const auto& r : rig().received())
      if (r.process == SPN && (r.type == SPV_NET_REGISTRATION_REQ || r.type == SPV_NET_DEREGISTRATION_REQ))
        m.push_back(spv_at(r, 0));
    return m;
  }
  bool ended() { return !to(MMI, APPI_ACC_SPV_INIT_INFO_IND).empty(); }
  // The user interface's APPI request to the security supervisor (the 4 octets after the kernel header first).
  void ui(std::uint16_t type, Bytes body, std::uint8_t from = MMI) {
    body.insert(body.begin(), 4, 0);
    rig().send(from, SPE, type, body);
    rig().run_for(board::from_s(3));
  }
  // An APPI message (the 4 octets after the kernel header first) from one process to another.
  void appi_send(std::uint8_t from, std::uint8_t to, std::uint16_t type, Bytes body) {
    body.insert(body.begin(), 4, 0);
    rig().send(from, to, type, body);
  }
  std::optional<sim_rig::CardRig> card;
  std::optional<power_rig::Rig> bare;
};

inline Bytes code(const std::string& digits, std::size_t n = SPE_CODE_SIZE) {
  Bytes b(n, 0);
  std::memcpy(b.data(), digits.data(), std::min(digits.size(), n));
  return b;
}
inline Bytes verify(std::uint8_t id, const std::string& digits) {
  Bytes b{id};
  const Bytes c = code(digits);
  b.insert(b.end(), c.begin(), c.end());
  return b;
}
inline Bytes two_codes(std::uint8_t id, const std::string& a, const std::string& n1, const std::string& n2) {
  Bytes b{id};
  for (const auto* s : {&a, &n1, &n2}) {
    const Bytes c = code(*s);
    b.insert(b.end(), c.begin(), c.end());
  }
  return b;
}
// Octets of a received APPI message's body (after its 4 octets of APPI header).
inline Bytes appi(const Received& r, std::size_t n) {
  Bytes out;
  for (std::size_t i = 4; i < 4 + n && i < r.full.size(); ++i) out.push_back(r.full[i]);
  return out;
}

inline std::string pin_on() { return board::SimFiles::supervisor_profile(); }
inline std::string pin_off() { return sim_rig::pin_free(board::SimFiles::supervisor_profile()); }

inline void expect_apdus_well_formed(const std::string& pcap) {
  if (!tshark::present()) return;
  EXPECT_GT(tshark::count(pcap, "gsm_sim"), 20u);
  const std::string bad = "_ws.malformed || _ws.expert.severity == error";
  EXPECT_EQ(tshark::count(pcap, bad), 0u) << tshark::verbose(pcap, bad);
}

}  // namespace acc_test
