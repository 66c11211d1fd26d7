// The files of parameter resets (hfd2rst.h): the phonebook record files and the
// file system's version file, which the reset's preparation (hfd2_730...) removes
// in the caller's task. The parameter store (hfda) declares them and stays below
// the file system; these functions stand above it.
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "din3def.h"
#include "gfl.h"
#include "hfd1fmm.h"
#include "hfd2rst.h"
#include "hfdfac.h"

namespace {

// Calls `each` with the path of every file (directories skipped) of the ten
// phonebook record directories; a directory that does not exist has none.
// Stops at the first call that answers false and returns false then.
template <class F>
bool for_each_smpb_file(F each) {
  for (const char* dir : a_hfd_SmpbDirs) {
    t_gfl_DIR* d = gfl04_02Opendir(dir);
    if (d == nullptr) continue;
    bool go_on = true;
    while (go_on) {
      t_gfl_dirent* e = gfl04_03Readdir(d);
      if (e == nullptr) break;
      if (!std::strcmp(e->v_gfl_d_name, ".") || !std::strcmp(e->v_gfl_d_name, "..")) continue;
      char path[GFL_PATH_SIZE];
      if (std::snprintf(path, sizeof path, "%s/%s", dir, e->v_gfl_d_name) >= static_cast<int>(sizeof path)) continue;
      if (gfl01_01IsDirWithStat(path) != 0) continue;
      go_on = each(path);
    }
    gfl04_01Closedir(d);
    if (!go_on) return false;
  }
  return true;
}

}  // namespace

void hfd2_81RemoveVersionFile() { gfl05_04Remove(HFD_TFS_VERSION_FILE); }

int hfd2_80DeleteSmpbFiles() {
  const u8 saved = TAT_Mode;
  TAT_Mode = 1;  // the file system's flash operations run in this task
  int failure = 0;
  for_each_smpb_file([&failure](const char* pp_Path) {
    din3_KickWatchdog();
    if (gfl05_04Remove(pp_Path) == 0) return true;
    failure = gfl11_01Errno();
    if (failure == 0) failure = -1;
    return false;
  });
  TAT_Mode = saved;
  return failure;
}

void hfd2_800Delete_SmpbOnTffsAppVol() {
  if (hfd2_80DeleteSmpbFiles() != 0) din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_SMPB_REMOVE);
}

s32 hfd2_900GetTotalSize_SmpbOnTffsAppVol() {
  s32 total = 0;
  bool ok = for_each_smpb_file([&total](const char* pp_Path) {
    t_gfl_Stat st{};
    if (gfl05_06Stat(pp_Path, &st) != 0 || st.v_gfl_st_size < 0) return false;
    const u64 rounded = (static_cast<u64>(st.v_gfl_st_size) + 255u) & ~u64{255};
    if (rounded > static_cast<u64>(0x7FFFFFFF - total)) return false;
    total += static_cast<s32>(rounded);
    return true;
  });
  return ok ? total : -1;
}
