// The current-icon registers and their loading from the icon table (lk7icon.h).
#include "lk7icon.h"

#include "lk0trace.h"
#include "lk4disp.h"

u8 IconTimerV;
u16 IconTimerId;
s16 Ix_pos, Iy_pos, Iwidth, Iheight;
u16 Isize;
u8 Ibit_size, Iversion, Irop;
u16 Iduration;
const u8* IGraphic;

void lk_GetIconInfo(u16 index) {
  // A bad index is traced and leaves the registers on the previous icon.
  if (index >= NB_ICON_INDEX) {
    LK_TRACE(51, "DevFail : %s(%d : %d)", __FILE__, __LINE__, index);
    return;
  }
  const IconTable_t& e = IconTable[index];
  Ix_pos = e.x, Iy_pos = e.y, Iwidth = e.width, Iheight = e.height;
  Isize = static_cast<u16>(e.size);
  Ibit_size = e.bit_size, Iversion = e.version, Irop = 0;
  Iduration = e.duration;
  IGraphic = e.bitmap;
}

// Ignores its argument and only loads the icon numbered IconTimerId; drawing it takes a call of
// lk7_DrawCurrentIcon.
void DisplayIcon(u8) { lk_GetIconInfo(IconTimerId); }

// Draws whatever the registers hold, so lk_GetIconInfo must have loaded them first.
void lk7_DrawCurrentIcon(u8 invalid) {
  lk4_8GraphicWindow(0, Ix_pos, Iy_pos, Iwidth, Iheight, Isize, Ibit_size, Iversion, IGraphic, Irop, invalid);
}
