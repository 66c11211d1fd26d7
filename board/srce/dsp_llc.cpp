// The DSP's LLC frame job: frame check sequence of 3GPP TS 44.064 (CRC-24) and
// GEA3 ciphering made in place on a frame in ARM RAM. The keystream comes from
// libosmogsm's GPRS cipher core (as the SIM card model takes COMP128 from it).
extern "C" {
#include <osmocom/crypt/gprs_cipher.h>
}

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "board/net_sgsn.h"  // llc::fcs, the 44.064 frame check sequence

namespace board {

bool Dsp::llc_record(const std::uint16_t* r, std::size_t len) {
  if (len < 5 || r[2] != 0xB445) return false;
  if (len >= 7 && r[3] == 0x0040) {
    llc_pool_ = static_cast<std::uint32_t>(r[4]) << 16 | r[5];
    return true;
  }
  if (r[3] == 0x0020 && r[4] == 0x0001) {
    llc_run();
    return true;
  }
  return false;
}

void Dsp::llc_run() {
  auto pool = fetch(llc_pool_, 13);
  if (!pool) {
    fatal(kFatalBadAddress);
    return;
  }
  const std::vector<std::uint16_t>& w = *pool;
  LlcJob job{w[0], (w[6] & 1) != 0, (w[6] & 2) != 0, false, w[3], w[4], w[5]};
  const std::uint32_t addr = static_cast<std::uint32_t>(w[1]) << 16 | w[2];
  std::uint8_t* f = job.bytes >= 3 && job.bytes <= 4096 && job.fcs_bytes <= job.bytes ? ram(addr, job.bytes) : nullptr;
  if (f == nullptr || job.offset > job.bytes) {
    fatal(kFatalBadAddress);
    return;
  }
  const auto cipher = [&] {
    if (!job.ciphered || job.offset >= job.bytes) return;
    std::uint8_t kc[8];
    for (int i = 0; i < 4; ++i) {
      kc[2 * i] = static_cast<std::uint8_t>(w[9 + i] >> 8);
      kc[2 * i + 1] = static_cast<std::uint8_t>(w[9 + i]);
    }
    const std::uint32_t iv = static_cast<std::uint32_t>(w[8]) << 16 | w[7];
    std::vector<std::uint8_t> ks(job.bytes - job.offset);
    gprs_cipher_run(ks.data(), static_cast<std::uint16_t>(ks.size()), GPRS_ALGO_GEA3, kc, iv,
                    job.downlink ? GPRS_CIPH_SGSN2MS : GPRS_CIPH_MS2SGSN);
    for (std::size_t i = 0; i < ks.size(); ++i) f[job.offset + i] ^= ks[i];
  };
  // The frame as it came from the air (downlink) or with its FCS before the ciphering (uplink).
  std::vector<std::uint8_t> outside;
  if (job.downlink) {
    if (llc_tap) outside.assign(f, f + job.bytes);
    cipher();
    const std::uint32_t fcs = llc::fcs(f, job.fcs_bytes);
    const std::uint8_t* t = f + job.bytes - 3;
    job.fcs_ok = t[0] == (fcs & 0xFF) && t[1] == ((fcs >> 8) & 0xFF) && t[2] == (fcs >> 16);
    f[job.bytes - 1] = job.fcs_ok ? 0 : 1;
  } else {
    const std::uint32_t fcs = llc::fcs(f, job.fcs_bytes);
    f[job.bytes - 3] = static_cast<std::uint8_t>(fcs);
    f[job.bytes - 2] = static_cast<std::uint8_t>(fcs >> 8);
    f[job.bytes - 1] = static_cast<std::uint8_t>(fcs >> 16);
    job.fcs_ok = true;
    if (llc_tap) outside.assign(f, f + job.bytes);
    cipher();
  }
  llc_jobs_.push_back(job);
  keep_recent(llc_jobs_, kKeepBlocks);
  if (llc_tap) {
    const std::vector<std::uint8_t> inside(f, f + job.bytes);
    if (job.downlink) {
      llc_tap(job, outside, inside);
    } else {
      llc_tap(job, inside, outside);
    }
  }
  if (llc_silent) return;
  const std::uint64_t gen = generation_;
  const std::uint16_t number = job.number;
  the_board().events.after(static_cast<Cycles>(llc_frames) * kCyclesPerFrame, [this, gen, number] {
    if (gen == generation_) send({0xC004, 0x0000, 0x100C, number});
  });
}

}  // namespace board
