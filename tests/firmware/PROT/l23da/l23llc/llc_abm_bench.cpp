// The link entity of SAPI 3 in acknowledged operation on the booted handset (l1_rig, the DSP
// running), GEA/3 assigned: SNDCP's N-PDUs of N201-I octets go out as I frames (FCS and
// ciphering through the DSP's frame job), each reported sent from the RLC uplink's task; the
// network acknowledges every fourth frame (kU 4) with an RR. N201-I is what the establishment settles:
// the SABM proposes the handset's maximum, 760 octets, and the network's UA takes it (a larger
// value, up to 44.064's 1,520, is never accepted by the handset).
// - host work per I frame: the rounds' time (LL_DATA_REQ taken, the frame built, its job run,
//   the frame handed to the RLC and its send report taken; the RR's reception and LL_DATA_CNF
//   every fourth frame) less the time of reference rounds over the same kernel ticks in the
//   same run (a message to a recording process: the rig's and the kernel's share alone);
// - as a ratio to libosmocore's work on the same frame in the same run: the CRC-24 of the
//   frame (osmo_crc32gen_compute_bits over its bits, 44.064 5.5's polynomial) plus the GEA/3
//   keystream of libosmogsm's gprs_cipher_run over the ciphered part, XORed in.
// The first frame is deciphered with gprs_cipher_run and its FCS checked with the CRC-24 before
// anything is timed; the frames' order (N(S)) and the confirmations are checked throughout.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/net_sgsn.h"
#include "dmm.h"
#include "l1_rig.h"
#include "l23llc.h"
#include "l23rlcup.h"
#include "llc_sapi3.h"
#include "llcif.h"
#include "power_rig.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kGmm = 17, kLlm = 15, kCmr = 21, kRlu = 6, kRld = 7, kSn = 28, kLl = 14;
constexpr std::uint32_t kTlli = 0xC0A1B2C3;
constexpr std::uint32_t kIovI = 3u << 27;  // SAPI 3's default IOV-I (44.064 table 9)
constexpr std::size_t kL3 = 760;           // N201-I once established
constexpr std::size_t kHeader = 4;         // address and I-format control field
constexpr unsigned kAckEvery = 4;          // kU, the handset's proposal
constexpr unsigned kMaxTicks = 200;
const std::uint8_t kKc[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

// libosmocore and libosmogsm, loaded at run time.
void* Lib(const char* a, const char* b) {
  void* p = dlopen(a, RTLD_NOW | RTLD_LOCAL);
  return p != nullptr ? p : dlopen(b, RTLD_NOW | RTLD_LOCAL);
}
struct CrcCode {  // struct osmo_crc32gen_code
  int bits;
  std::uint32_t poly, init, remainder;
};
using CrcBits = std::uint32_t (*)(const CrcCode*, const std::uint8_t*, int);
using PbitToUbit = int (*)(std::uint8_t*, int, const std::uint8_t*, int, unsigned, int);
using CipherRun = int (*)(std::uint8_t*, std::uint16_t, int, std::uint8_t*, std::uint32_t, int);
using InputI = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);

struct Osmo {
  CrcBits crc = nullptr;
  PbitToUbit unpack = nullptr;
  CipherRun gea = nullptr;
  InputI input_i = nullptr;
  Osmo() {
    void* core = Lib("libosmocore.so", "libosmocore.so.19");
    void* gsm = Lib("libosmogsm.so", "libosmogsm.so.18");
    if (core == nullptr || gsm == nullptr) return;
    crc = reinterpret_cast<CrcBits>(dlsym(core, "osmo_crc32gen_compute_bits"));
    unpack = reinterpret_cast<PbitToUbit>(dlsym(core, "osmo_pbit2ubit_ext"));
    gea = reinterpret_cast<CipherRun>(dlsym(gsm, "gprs_cipher_run"));
    input_i = reinterpret_cast<InputI>(dlsym(gsm, "gprs_cipher_gen_input_i"));
  }
  bool ok() const { return crc != nullptr && unpack != nullptr && gea != nullptr && input_i != nullptr; }
  // The LLC FCS of f[0, n): G(X) of 44.064 5.5, register preset to ones, ones' complement,
  // octets sent least significant bit first; the result in the order the FCS octets carry it.
  std::uint32_t fcs(const std::uint8_t* f, std::size_t n, std::vector<std::uint8_t>& bits) const {
    static const CrcCode kCode{24, 0xBBA1B5, 0xFFFFFF, 0xFFFFFF};
    bits.resize(n * 8);
    unpack(bits.data(), 0, f, 0, static_cast<unsigned>(n * 8), 1);
    const std::uint32_t r = crc(&kCode, bits.data(), static_cast<int>(n * 8));
    std::uint32_t out = 0;
    for (int k = 0; k < 24; ++k) out |= ((r >> k) & 1u) << (23 - k);
    return out;
  }
  // XORs GEA/3's keystream (`input`, uplink) into f from octet `from`.
  void cipher(Bytes& f, std::size_t from, std::uint32_t input, Bytes& ks) const {
    ks.resize(f.size() - from);
    std::uint8_t kc[8];
    std::memcpy(kc, kKc, 8);
    gea(ks.data(), static_cast<std::uint16_t>(ks.size()), 3, kc, input, 0);
    for (std::size_t k = 0; k < ks.size(); ++k) f[from + k] ^= ks[k];
  }
};

std::uint16_t NS(const Bytes& f) { return static_cast<std::uint16_t>((f[1] & 0x1F) << 4 | f[2] >> 4); }

class Rig : public l1_rig::Rig {
 public:
  Rig() {
    power_rig::record_process(kGmm);
    power_rig::record_process(kCmr);
    power_rig::record_process(kSn);
    settle();
    t_llm_AssignReq a{};
    std::memcpy(a.a_Kc, kKc, 8);
    a.v_TLLI = kTlli;
    a.v_CipheringAlgo = 1;  // GEA/3
    send(kGmm, kLlm, LLM_ASSIGN_REQ, l1_rig::body_of(a));
    settle();
    seen_ = sn_seen_ = log_end();
  }
  // SABM (the handset's proposal: N201-I 760, kU 4 ...), UA F 1 taking it.
  bool establish() {
    send(kSn, kLl, LL_ESTABLISH_REQ, {0, 0, 0, 0});
    settle();
    const std::vector<Bytes> f = sent();
    if (f.size() != 1 || f[0][1] != 0xF7) return false;
    downlink({0x03, 0xF6, 0x2C});
    settle();
    return sn_types() == std::vector<std::uint16_t>{LL_ESTABLISH_CNF};
  }
  void npdu(const Bytes& l3, std::uint16_t ref) { send(kSn, kLl, LL_DATA_REQ, llc_sapi3::DataReq(l3, ref)); }
  // A network frame (address first; its FCS added) handed up in the RLC downlink's task.
  void downlink(Bytes frame) {
    const std::uint32_t fcs = board::llc::fcs(frame.data(), frame.size());
    for (int k = 0; k < 3; ++k) frame.push_back(static_cast<std::uint8_t>(fcs >> (8 * k)));
    call_in(kRld, [frame] { (void)llc_sapi3::Deliver(kTlli, frame); });
  }
  // Runs ticks until the RLC uplink has a frame (ticks counted in `ticks`); every frame is
  // reported sent from the RLC uplink's task and its buffer released.
  std::vector<Bytes> wait_sent(unsigned& ticks) {
    std::vector<Bytes> f;
    for (unsigned t = 0; f.empty() && t < kMaxTicks; ++t, ++ticks) {
      run_ticks(1);
      f = sent();
    }
    return f;
  }
  // Runs ticks until SNDCP has `type`.
  bool wait_sn(std::uint16_t type, unsigned& ticks) {
    for (unsigned t = 0; t < kMaxTicks; ++t, ++ticks) {
      run_ticks(1);
      for (std::uint16_t s : sn_types())
        if (s == type) return true;
    }
    return false;
  }
  std::vector<Bytes> sent() {
    llc_sapi3::Uplink u = llc_sapi3::UplinkFrames(log_since(seen_));
    seen_ = log_end();
    for (u8* b : u.buffers) call_in(kRlu, [b] { llc_sapi3::ReportSent(b); });
    return u.frames;
  }
  // What SNDCP received since the last look (buffers of indications released).
  std::vector<std::uint16_t> sn_types() {
    std::vector<std::uint16_t> t;
    for (const power_rig::Received& r : log_since(sn_seen_)) {
      if (r.process != kSn) continue;
      if (r.type == LL_DATA_IND || r.type == LL_UNITDATA_IND) {
        t_ll_DataInd d{};
        std::memcpy(&d, r.full.data(), std::min(sizeof d, r.full.size()));
        dmm0_5ReleaseMemory(d.p_FramePtr);
      }
      t.push_back(r.type);
    }
    sn_seen_ = log_end();
    return t;
  }

 private:
  std::size_t seen_ = 0, sn_seen_ = 0;
};

void abm_i_frames(benchmark::State& state) {
  const Osmo osmo;
  if (!osmo.ok()) {
    state.SkipWithError("libosmocore or libosmogsm missing");
    return;
  }
  Rig rig;
  if (!rig.establish()) {
    state.SkipWithError("no acknowledged operation");
    return;
  }
  Bytes l3(kL3);
  for (std::size_t k = 0; k < l3.size(); ++k) l3[k] = static_cast<std::uint8_t>(k * 7 + 1);
  Bytes bits, ks;
  std::uint16_t vs = 0;
  // One round: the N-PDU in, the I frame out and reported sent, every fourth an RR taken.
  auto round = [&](unsigned& ticks, Bytes& frame) {
    rig.npdu(l3, vs);
    std::vector<Bytes> f = rig.wait_sent(ticks);
    for (const Bytes& i : f)
      if (i.size() > kHeader && (i[1] & 0x80) == 0) frame = i;
    if (frame.size() != kHeader + kL3 + 3 || NS(frame) != vs) return false;
    vs = static_cast<std::uint16_t>((vs + 1) % 512);
    if (vs % kAckEvery != 0) return true;
    rig.downlink({0x03, static_cast<std::uint8_t>(0x80 | vs >> 6), static_cast<std::uint8_t>((vs & 0x3F) << 2)});
    return rig.wait_sn(LL_DATA_CNF, ticks);
  };
  // The first frame deciphered by libosmogsm with the input of N(S) 0, OC 0; its FCS checks.
  {
    unsigned ticks = 0;
    Bytes f;
    if (!round(ticks, f)) {
      state.SkipWithError("first I frame missing");
      return;
    }
    osmo.cipher(f, kHeader, osmo.input_i(kIovI, 0, 0), ks);
    const std::uint32_t fcs = osmo.fcs(f.data(), f.size() - 3, bits);
    const std::uint32_t got =
        f[f.size() - 3] | f[f.size() - 2] << 8 | static_cast<std::uint32_t>(f[f.size() - 1]) << 16;
    if (Bytes(f.begin() + kHeader, f.end() - 3) != l3 || fcs != got) {
      state.SkipWithError("the I frame does not decipher to the N-PDU with a correct FCS");
      return;
    }
  }
  double work = 0, reference = 0, oracle = 0;
  unsigned frames = 0;
  Bytes frame, copy;
  for (auto _ : state) {
    unsigned ticks = 0;
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = round(ticks, frame);
    const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) {
      state.SkipWithError("I frame or confirmation missing");
      break;
    }
    work += w;
    // The reference: the same ticks with a message to a recording process and no LLC work.
    t0 = std::chrono::steady_clock::now();
    rig.send(kSn, kGmm, 0x7E00);
    rig.run_ticks(ticks);
    reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // libosmocore over the same frame: FCS over header and information, GEA/3 over the rest.
    copy = frame;
    t0 = std::chrono::steady_clock::now();
    const std::uint32_t fcs = osmo.fcs(copy.data(), copy.size() - 3, bits);
    osmo.cipher(copy, kHeader, osmo.input_i(kIovI, NS(frame), 0), ks);
    const double o = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(fcs);
    benchmark::DoNotOptimize(copy.data());
    oracle += o;
    state.SetIterationTime(w);
    ++frames;
  }
  if (rig.blocking != 0) state.SkipWithError("blocking error");
  const double own = work > reference ? work - reference : 0;
  state.counters["frames"] = frames;
  state.counters["host_us_per_frame"] = frames ? own / frames * 1e6 : 0;
  state.counters["osmo_us_per_frame"] = frames ? oracle / frames * 1e6 : 0;
  state.counters["host_over_osmo"] = oracle > 0 ? own / oracle : 0;
}
BENCHMARK(abm_i_frames)
    ->Name("BM_LlcAbmIFrameN201IGea3")
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
