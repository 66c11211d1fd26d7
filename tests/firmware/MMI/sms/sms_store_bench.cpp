// What one message costs the flash in the handset's message store, whose every change rewrites
// the whole file "/app/sms.dat" (19,800 octets, through a temporary file renamed over it): for a
// received message, a sent message saved, and a deletion, the flash's simulated busy time
// (program and erase) and the octets programmed, each as a ratio to one plain 198-octet record
// written to a file of its own in the same run (what a store written slot by slot would cost).
//
//   BM_StoreWrites   counters: receive_time, sent_time, delete_time (busy-time ratios) and
//                    receive_bytes, sent_bytes, delete_bytes (octets-programmed ratios);
//                    record_ms: the plain record's busy time
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>

#include "board/board.h"
#include "file_rig.h"
#include "gfl.h"
#include "smsstore.h"
#include "spmcodec.h"

namespace {

struct Store {
  file_rig::Rig rig;
  t_spm_AppiReceiveMsgInd ind;
  SMS_PACKET sent;
  Store() {
    in_task([] {
      sms_me_Reset();
      sms1_3MeInit();
    });
    // 3GPP TS 27.005's DELIVER "How are you?" from +31641600986, as the supervisor decodes it.
    const u8 rec_head[] = {3,    0x07, 0x91, 0x13, 0x26, 0x04, 0x00, 0x00, 0xF0, 0x04, 0x0B, 0x91, 0x13,
                           0x46, 0x61, 0x00, 0x89, 0xF6, 0x00, 0x00, 0x20, 0x80, 0x62, 0x91, 0x73, 0x14,
                           0x08, 0x0C, 0xC8, 0xF7, 0x1D, 0x14, 0x96, 0x97, 0x41, 0xF9, 0x77, 0xFD, 0x07};
    u8 rec[SPM_PDU_SIZE];
    std::memset(rec, 0xFF, sizeof rec);
    std::memcpy(rec, rec_head, sizeof rec_head);
    t_spm_Sms m;
    spm2_2DecodeStatusLed(rec, sizeof rec, &m);
    std::memset(&ind, 0, sizeof ind);
    ind.v_ExtendedMsg = SPM_EXT_HANDSET;
    ind.v_MessageStatus = 3;
    ind.s_ServCentAdd = m.s_ServCentAdd;
    ind.u_MsgTPDU = m.u_SmsTPDU.u_MsgTPDU;
    std::memset(&sent, 0xFF, sizeof sent);
    const u8 t[] = {0x01, 0x00, 0x0B, 0x91, 0x64, 0x07, 0x28, 0x15, 0x53, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0,
                    0,    0,    0,    0,    0,    0,    0x0A, 0xE8, 0x32, 0x9B, 0xFD, 0x46, 0x97, 0xD9, 0xEC, 0x37};
    std::memcpy(sent.a_Tpdu, t, sizeof t);
  }
  void in_task(const std::function<void()>& fn) {
    bool done = false;
    rig.call_in(file_rig::kCaller, [&] {
      fn();
      done = true;
    });
    for (int i = 0; i < 400 && !done; ++i) rig.settle();
    for (int i = 0; i < 600 && !done; ++i) rig.settle_long();
  }
};

struct Cost {
  double busy = 0, bytes = 0;
};
// The flash's busy time and octets programmed by fn, run in a task.
Cost measure(Store& s, const std::function<void()>& fn) {
  auto& f = board::the_board().flash;
  const auto before = f.stats();
  s.in_task(fn);
  const auto after = f.stats();
  return {static_cast<double>(after.busy_cycles - before.busy_cycles),
          static_cast<double>(after.bytes_programmed - before.bytes_programmed)};
}

void BM_StoreWrites(benchmark::State& state) {
  static Store* s = new Store;
  Cost record, received, saved, deleted;
  std::uint64_t n = 0;
  u8 plain[SMS_ME_SLOT_SIZE];
  std::memset(plain, 0x5A, sizeof plain);
  for (auto _ : state) {
    const Cost r = measure(*s, [&] {
      t_gfl_FILE* f = gfl02_02Fopen("/app/record.dat", "wb");
      if (f == nullptr) return;
      gfl02_04Fwrite(plain, 1, sizeof plain, f);
      gfl02_01Fclose(f);
    });
    u16 slot = SMS_ME_NO_SLOT, slots[SMS_ME_LIST_MAX + 1];
    bool replaced = false;
    const Cost a = measure(*s, [&] { sms3_50ReceiveNewMsg(s->ind, &slot, &replaced); });
    const Cost b = measure(*s, [&] { sms3_40SaveMeMsg(SPM_STATUS_SENT, &s->sent, 1, slots); });
    const u16 list[] = {slot, slots[0], SMS_ME_NO_SLOT};
    const Cost c = measure(*s, [&] { sms2_38DeleteMeFlashNew(list); });
    if (slot == SMS_ME_NO_SLOT || slots[0] == SMS_ME_NO_SLOT) {
      state.SkipWithError("the store kept nothing");
      break;
    }
    for (auto [sum, one] : {std::pair{&record, r}, {&received, a}, {&saved, b}, {&deleted, c}}) {
      sum->busy += one.busy;
      sum->bytes += one.bytes;
    }
    ++n;
  }
  if (n == 0 || record.busy == 0 || record.bytes == 0) return;
  state.counters["receive_time"] = received.busy / record.busy;
  state.counters["sent_time"] = saved.busy / record.busy;
  state.counters["delete_time"] = deleted.busy / record.busy;
  state.counters["receive_bytes"] = received.bytes / record.bytes;
  state.counters["sent_bytes"] = saved.bytes / record.bytes;
  state.counters["delete_bytes"] = deleted.bytes / record.bytes;
  state.counters["record_ms"] = record.busy / static_cast<double>(n) / static_cast<double>(board::from_ms(1));
}
BENCHMARK(BM_StoreWrites)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
