// The FM radio's option list (lk9input.h): six rows built into the screen's list
// and shown.
#include <cstdio>

#include "kre1text.h"
#include "lk1text.h"
#include "lk7draw.h"
#include "lk8list.h"
#include "lk8menu.h"
#include "lk9input.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

namespace {
constexpr u16 kTextListen = 3187, kTextEditChannel = 3189, kTextSaveChannel = 3190, kTextAutoSearch = 3191,
              kTextManualSearch = 3192, kTextSpeaker = 3185, kTextHeadset = 3186, kTextVolume = 3183;
constexpr u8 kRows = 6, kVolumeRow = 5;
}  // namespace

void FmRadioDisplayOptionMenu() {
  const bool stored = gv_FmUpperFocus < LK_FM_CHANNELS && ga_fm_channel[gv_FmUpperFocus] != 0;
  const u16 rows[kRows] = {kTextListen,       stored ? kTextEditChannel : kTextSaveChannel,       kTextAutoSearch,
                           kTextManualSearch, gv_FmOutputPath == 0 ? kTextSpeaker : kTextHeadset, kTextVolume};
  List_ListDestroy(&DspList);
  CreateList(&DspList, KCP_LISTINDEX_NUMBER, kRows, 0);
  for (u8 i = 0; i < kRows; ++i) AddList(&DspList, i, LK_LIST_ADD_TEXT, lk_get_text(rows[i]), 0);
  char level[8];
  std::snprintf(level, sizeof level, "%d", static_cast<int>(gv_FmVolumeLevel));
  AddList(&DspList, kVolumeRow, LK_LIST_ADD_VALUE, level, 0);
  DspList.TotalPos = lk8_Pos(0, 21, 128, 90);
  DspList.FrameStyle = KCP_FRAMESTYLE_NONE;
  DspList.Scrollbar.Type = KDX_SCROLLBAR_BAR;
  SetListComponent(&DspList);
  DspList.stObj = LK_LIST_DRAW_LIST | LK_LIST_DRAW_ACTIVE | LK_LIST_DRAW_SCROLL | LK_LIST_DRAW_FRAME;
  DisplayList(&DspList);
}
