/*
 * Advances the simulated handset in bounded settle() rounds until the volume manager idles or a
 * posted call returns, stopping early on a blocking error.
 */
#include "file_rig.h"

#include "hfd1fmm.h"
#include "meai.h"
#include "rtkgener.h"

namespace file_rig {

Rig::Rig(bool start_volume) {
  send(kEnv, kFmm, MOBI_FMM_INIT_START_MODE_IND, {0});
  settle();
  if (!start_volume) return;
  send(kEnv, kMea, 0x0A26);
  // Running out of rounds reports nothing here; volume_ready() tells.
  for (int i = 0; i < 600 && !volume_ready() && !blocking; ++i) settle();
}

bool Rig::run(const std::function<void()>& fn, std::uint8_t process) {
  bool done = false;
  // fn may block its task, so done is set only after it returns.
  call_in(process, [&] {
    fn();
    done = true;
  });
  for (int i = 0; i < 400 && !done && !blocking; ++i) settle();
  return done;
}

bool Rig::volume_ready() const {
  t_RtkState st = nullptr;
  Rtk05_13GetCurrentInstanceState(kMea, 0, &st);
  return st == a_mea_Idle;
}

}  // namespace file_rig
