// The image element of a screen, the image stores and the look's animation
// table (see lk9image.h). The pictures are the drawings of
// tools/artwork/look_art.py (lk9art.h, 16-bit, format 6, made at build time).
#include "lk9image.h"

#include <cstring>
#include "basictypes.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1appvar.h"

#include "dsc0bitmap.h"
#include "kre1draw.h"
#include "din3def.h"
#include "lk0state.h"
#include "lk0trace.h"
#include "lk2utim.h"
#include "lk4disp.h"
#include "lk6rest.h"
#include "lk7draw.h"
#include "lk9dtext.h"
#include "lk9ind.h"
#include "lk9mcfn.h"
#include "lk9art.h"
#include "lk9wall.h"

namespace {
constexpr u8 LK_IMG_TRACE = 51, LK_IMG_TRACE_PARSER = 26;
constexpr u8 LK_PICTURE_BITS = 3, LK_PICTURE_RAW16 = 6;

// A frame of the picture p at (X, Y) in its own size; the table's size is checked against the picture's.
template <s16 X, s16 Y, s16 W, s16 H>
constexpr IconTable_t Frame(const lk9_Art<W, H>& p, u16 vp_Duration) {
  return IconTable_t{X, Y, W, H, lk9_Art<W, H>::kSize, LK_PICTURE_BITS, LK_PICTURE_RAW16, p.b, vp_Duration};
}

// The built-in pictures beyond the animation table: a small still picture for
// the ids without their own, and the no-SIM picture.
constexpr IconTable_t kBinaryStill[] = {Frame<0, 0, 16, 16>(lk9art_still, 0xFFFF)};
constexpr IconTable_t kNoSimPicture[] = {Frame<32, 28, 64, 44>(lk9art_nosim, 0xFFFF)};
// The waiting animation: four frames of 250 ms that go round.
constexpr IconTable_t kWaiting[] = {
    Frame<56, 60, 16, 16>(lk9art_wait_0, 250), Frame<56, 60, 16, 16>(lk9art_wait_1, 250),
    Frame<56, 60, 16, 16>(lk9art_wait_2, 250), Frame<56, 60, 16, 16>(lk9art_wait_3, 250)};

bool Animates(u16 vp_Duration) { return vp_Duration >= 1 && vp_Duration <= 65534; }

const t_Image* TableEntry(u8 vp_StoreType, u16 vp_Id) {
  if (vp_StoreType == LK_IMG_STORE_OGM) return vp_Id < LK_NB_OGM_IMAGE ? &Animation_Table_Ogm[vp_Id] : nullptr;
  if (vp_StoreType == LK_IMG_STORE_BINARY) return vp_Id < LK_NB_BINARY_IMAGE ? &Animation_Table_Binary[vp_Id] : nullptr;
  return nullptr;  // the media box holds no pictures in this handset
}

// Takes a user timer for the current frame when it moves on by itself; an
// image finding none free stays on its frame rather than share another's.
void TakeTimer(t_DspImage& im) {
  im.v_TimerId = 0;
  if (!Animates(im.s_CurrentFrameImage.duration) || im.v_nbFrame < 2 || !lk2_IsTimerFree()) return;
  im.v_TimerId = static_cast<u16>(lk2_GetTimer());
  lk2_StartTimer(im.v_TimerId, im.s_CurrentFrameImage.duration);
}
void GiveTimer(t_DspImage& im) {
  if (im.v_TimerId == 0) return;
  lk2_StopTimer(im.v_TimerId);
  lk2_EndTimer(im.v_TimerId);
  im.v_TimerId = 0;
}

// Looks the image up and takes frame 0, at the rectangle (or the frame's own
// place) by the mode's bits.
void Describe(t_DspImage& im, const t_Position_t* p_rect, u8 vp_StoreType, u16 vp_Id, u16 vp_Mode) {
  lk_get_image_info(&im, vp_StoreType, vp_Id);
  lk_get_image_frame_info(&im.s_CurrentFrameImage, vp_StoreType, vp_Id, 0);
  const IconTable_t& f = im.s_CurrentFrameImage;
  if (p_rect != nullptr)
    lk_set_image_position(&im, static_cast<s16>(p_rect->x), static_cast<s16>(p_rect->y), static_cast<s16>(p_rect->w),
                          static_cast<s16>(p_rect->h), vp_Mode);
  else
    lk_set_image_position(&im, f.x, f.y, f.width, f.height, LK_IMG_MODE_POS | LK_IMG_MODE_SIZE);
}
}  // namespace

// ---- The tables ----------------------------------------------------------------------------
const IconTable_t AnimationTable[LK_NB_ANIMATION_FRAME] = {
    Frame<0, 21, 42, 30>(lk9art_ani_0, 75),        // 0 main-menu item 1, frame 0
    Frame<0, 21, 42, 30>(lk9art_ani_1, 75),        // 1 main-menu item 1, frame 1
    Frame<0, 21, 42, 30>(lk9art_ani_2, 75),        // 2 main-menu item 1, frame 2
    Frame<0, 21, 42, 30>(lk9art_ani_3, 0xFFFF),    // 3 main-menu item 1, frame 3
    Frame<43, 21, 42, 30>(lk9art_ani_4, 75),       // 4 main-menu item 2, frame 0
    Frame<43, 21, 42, 30>(lk9art_ani_5, 75),       // 5 main-menu item 2, frame 1
    Frame<43, 21, 42, 30>(lk9art_ani_6, 75),       // 6 main-menu item 2, frame 2
    Frame<43, 21, 42, 30>(lk9art_ani_7, 0xFFFF),   // 7 main-menu item 2, frame 3
    Frame<86, 21, 42, 30>(lk9art_ani_8, 75),       // 8 main-menu item 3, frame 0
    Frame<86, 21, 42, 30>(lk9art_ani_9, 75),       // 9 main-menu item 3, frame 1
    Frame<86, 21, 42, 30>(lk9art_ani_10, 75),      // 10 main-menu item 3, frame 2
    Frame<86, 21, 42, 30>(lk9art_ani_11, 0xFFFF),  // 11 main-menu item 3, frame 3
    Frame<0, 51, 42, 30>(lk9art_ani_12, 75),       // 12 main-menu item 4, frame 0
    Frame<0, 51, 42, 30>(lk9art_ani_13, 75),       // 13 main-menu item 4, frame 1
    Frame<0, 51, 42, 30>(lk9art_ani_14, 75),       // 14 main-menu item 4, frame 2
    Frame<0, 51, 42, 30>(lk9art_ani_15, 0xFFFF),   // 15 main-menu item 4, frame 3
    Frame<43, 51, 42, 30>(lk9art_ani_16, 75),      // 16 main-menu item 5, frame 0
    Frame<43, 51, 42, 30>(lk9art_ani_17, 75),      // 17 main-menu item 5, frame 1
    Frame<43, 51, 42, 30>(lk9art_ani_18, 75),      // 18 main-menu item 5, frame 2
    Frame<43, 51, 42, 30>(lk9art_ani_19, 0xFFFF),  // 19 main-menu item 5, frame 3
    Frame<86, 51, 42, 30>(lk9art_ani_20, 75),      // 20 main-menu item 6, frame 0
    Frame<86, 51, 42, 30>(lk9art_ani_21, 75),      // 21 main-menu item 6, frame 1
    Frame<86, 51, 42, 30>(lk9art_ani_22, 75),      // 22 main-menu item 6, frame 2
    Frame<86, 51, 42, 30>(lk9art_ani_23, 0xFFFF),  // 23 main-menu item 6, frame 3
    Frame<0, 81, 42, 30>(lk9art_ani_24, 75),       // 24 main-menu item 7, frame 0
    Frame<0, 81, 42, 30>(lk9art_ani_25, 75),       // 25 main-menu item 7, frame 1
    Frame<0, 81, 42, 30>(lk9art_ani_26, 75),       // 26 main-menu item 7, frame 2
    Frame<0, 81, 42, 30>(lk9art_ani_27, 0xFFFF),   // 27 main-menu item 7, frame 3
    Frame<43, 81, 42, 30>(lk9art_ani_28, 75),      // 28 main-menu item 8, frame 0
    Frame<43, 81, 42, 30>(lk9art_ani_29, 75),      // 29 main-menu item 8, frame 1
    Frame<43, 81, 42, 30>(lk9art_ani_30, 75),      // 30 main-menu item 8, frame 2
    Frame<43, 81, 42, 30>(lk9art_ani_31, 0xFFFF),  // 31 main-menu item 8, frame 3
    Frame<86, 81, 42, 30>(lk9art_ani_32, 75),      // 32 main-menu item 9, frame 0
    Frame<86, 81, 42, 30>(lk9art_ani_33, 75),      // 33 main-menu item 9, frame 1
    Frame<86, 81, 42, 30>(lk9art_ani_34, 75),      // 34 main-menu item 9, frame 2
    Frame<86, 81, 42, 30>(lk9art_ani_35, 0xFFFF),  // 35 main-menu item 9, frame 3
    Frame<0, 0, 128, 128>(lk9art_ani_36, 900),     // 36 power on, frame 0
    Frame<0, 0, 128, 128>(lk9art_ani_37, 0xFFFF),  // 37 power on, frame 1
    Frame<0, 0, 128, 128>(lk9art_ani_38, 1500),    // 38 power off, frame 0
    Frame<0, 0, 128, 128>(lk9art_ani_39, 0xFFFF),  // 39 power off, frame 1
    Frame<0, 0, 128, 128>(lk9art_ani_40, 1400),    // 40 default wallpaper
    Frame<0, 14, 128, 60>(lk9art_ani_41, 0xFFFF),  // 41 calling, frame 0
    Frame<0, 14, 128, 60>(lk9art_ani_42, 0xFFFF),  // 42 calling, frame 1
    Frame<0, 14, 128, 60>(lk9art_ani_43, 0xFFFF),  // 43 called
    Frame<0, 14, 128, 65>(lk9art_ani_44, 200),     // 44 message sending
    Frame<0, 14, 128, 60>(lk9art_ani_45, 100),     // 45 call, 100 ms
};
const u16 MenuIndex[LK_NB_BUILTIN_ANIMATION] = {0, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 38, 40, 41, 43, 44, 45, 45};
const u8 NumOfAniFrame[LK_NB_BUILTIN_ANIMATION] = {0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 1, 2, 1, 1, 8, 1};

const t_Image Animation_Table_Ogm[LK_NB_OGM_IMAGE] = {
    {4, &AnimationTable[0], 0},  {4, &AnimationTable[4], 0},  {4, &AnimationTable[8], 0},  {4, &AnimationTable[12], 0},
    {4, &AnimationTable[16], 0}, {4, &AnimationTable[20], 0}, {4, &AnimationTable[24], 0}, {4, &AnimationTable[28], 0},
    {4, &AnimationTable[32], 0}, {2, &AnimationTable[36], 0}, {2, &AnimationTable[38], 0},
};
const t_Image Animation_Table_Binary[LK_NB_BINARY_IMAGE] = {
    {1, &AnimationTable[40], 0}, {2, &AnimationTable[41], 0}, {1, &AnimationTable[43], 0},
    {1, &AnimationTable[44], 0}, {1, &AnimationTable[45], 0}, {4, kWaiting, 0},
    {1, kBinaryStill, 0},        {1, kBinaryStill, 0},        {1, kBinaryStill, 0},
    {1, kBinaryStill, 0},        {1, kBinaryStill, 0},        {1, kBinaryStill, 0},
    {1, kBinaryStill, 0},        {1, kBinaryStill, 0},        {1, kBinaryStill, 0},
    {1, kBinaryStill, 0},        {1, kBinaryStill, 0},        {1, kBinaryStill, 0},
    {1, kBinaryStill, 0},        {1, kBinaryStill, 0},        {1, kBinaryStill, 0},
    {1, kBinaryStill, 0},        {1, kBinaryStill, 0},        {1, kBinaryStill, 0},
    {1, kBinaryStill, 0},        {1, kNoSimPicture, 0},
};

// ---- Looking images up -----------------------------------------------------------------------
void lk_get_image_info(t_DspImage* pp_Image, u8 vp_StoreType, u16 vp_Id) {
  if (pp_Image == nullptr) return;
  pp_Image->v_AniId = vp_Id;
  pp_Image->v_CurFrame = 0;
  pp_Image->v_StoreType = vp_StoreType;
  const t_Image* e = TableEntry(vp_StoreType, vp_Id);
  pp_Image->v_nbFrame = e != nullptr ? e->nb_frame : 0;
  pp_Image->v_Target = e != nullptr ? e->v_Target : 0;
}

u16 lk_get_image_frame_info(IconTable_t* pp_Frame, u8 vp_StoreType, u16 vp_Id, u16 vp_Frame) {
  if (pp_Frame == nullptr) return 0;
  const t_Image* e = TableEntry(vp_StoreType, vp_Id);
  if (e == nullptr || vp_Frame >= e->nb_frame)
    *pp_Frame = IconTable_t{};
  else
    *pp_Frame = e->p_FirstImg[vp_Frame];
  return 1;
}

void lk_set_image_position(t_DspImage* pp_Image, s16 x, s16 y, s16 w, s16 h, u16 vp_Mode) {
  if (pp_Image == nullptr) return;
  if ((vp_Mode & LK_IMG_MODE_POS) != 0) {
    pp_Image->s_Pos.x = static_cast<u16>(x);
    pp_Image->s_Pos.y = static_cast<u16>(y);
  }
  if ((vp_Mode & LK_IMG_MODE_SIZE) != 0) {
    pp_Image->s_Pos.w = static_cast<u16>(w);
    pp_Image->s_Pos.h = static_cast<u16>(h);
  }
}

u8 lk9_get_image_store_type(u16 vp_Id) {
  return vp_Id >= 1 && vp_Id <= LK_NB_OGM_IMAGE ? LK_IMG_STORE_OGM : LK_IMG_STORE_BINARY;
}

// ---- The element -----------------------------------------------------------------------------
u16 lk9_image_register(u8 vp_StoreType, u16 vp_Id, u16 vp_BkColor, u8 vp_Rop, u16 vp_Mode) {
  t_DspImage im{};
  lk_get_image_info(&im, vp_StoreType, vp_Id);
  lk_get_image_frame_info(&im.s_CurrentFrameImage, vp_StoreType, vp_Id, 0);
  const IconTable_t& f = im.s_CurrentFrameImage;
  lk_set_image_position(&im, f.x, f.y, f.width, f.height, vp_Mode);
  return lk9_image_register_ext(&im, vp_BkColor, vp_Rop, vp_Mode);
}

u16 lk9_image_register_ext(t_DspImage* pp_Image, u16 vp_BkColor, u8 vp_Rop, u16 vp_Mode) {
  if (pp_Image == nullptr) return LK_NO_RESTORE_SLOT;
  LK_TRACE(LK_IMG_TRACE, "lk9_image_register_ext:v_BkColor(0x%x) rop(0x%x) v_mode(0x%x)", vp_BkColor, vp_Rop, vp_Mode);
  pp_Image->v_BkColor = vp_BkColor;
  pp_Image->v_rop = vp_Rop;
  pp_Image->v_mode = static_cast<u16>(pp_Image->v_mode | (vp_Mode & (LK_IMG_MODE_OUTLINE | LK_IMG_MODE_REFRESH)));
  TakeTimer(*pp_Image);
  const u8 slot = lk6_RegisterRestoreProcedure(RESTORE_IMAGE, pp_Image, lk9_image_store, lk9_image_restore,
                                               lk9_image_parser, lk9_image_detstroy);
  if (slot == LK_NO_RESTORE_SLOT) {
    GiveTimer(*pp_Image);  // no slot: nobody would step it
  } else if (pp_Image->v_TimerId != 0) {
    LK_TRACE(LK_IMG_TRACE, "p_store[%d] type:0x%X == RESTORE_IMAGE(0x%X))", slot, RESTORE_IMAGE, RESTORE_IMAGE);
  }
  LK_TRACE(LK_IMG_TRACE, "lk9_image_register(End) Timer ID : %d", pp_Image->v_TimerId);
  return slot;
}

u16 lk9_image_display(t_DspImage* pp_Image) {
  if (pp_Image == nullptr) return 0;
  const t_DspImage& im = *pp_Image;
  const IconTable_t& f = im.s_CurrentFrameImage;
  LK_TRACE(LK_IMG_TRACE, "cur_frame(%d)pos(%d,%d,%d,%d) size:%d bit:%d ver:%d", im.v_CurFrame, im.s_Pos.x, im.s_Pos.y,
           im.s_Pos.w, im.s_Pos.h, static_cast<int>(f.size), f.bit_size, f.version);
  if (im.v_Target != 0) return 0;
  const t_Position_t& p = im.s_Pos;
  if (!(im.v_rop == LK_IMG_ROP_TRANSPARENT && im.v_BkColor == 0xFFFF) && p.h != 0)
    DrawHLine(p.x, p.y, p.w, p.h, im.v_BkColor, 0);
  // The frame is drawn at the area's corner in its own size: the bitmap holds
  // that many pixels, whatever area the caller gave.
  lk4_8GraphicWindow(0, static_cast<s16>(p.x), static_cast<s16>(p.y), f.width, f.height, f.size, f.bit_size, f.version,
                     f.bitmap, im.v_rop, 0);
  if ((im.v_mode & LK_IMG_MODE_OUTLINE) != 0) {
    DrawHLine(p.x, p.y, p.w, 1, PB_SearchOutLineColorExt, 0);
    DrawHLine(p.x, static_cast<u16>(p.y + p.h), p.w, 1, PB_SearchOutLineColorExt, 0);
    DrawVLine(p.x, p.y, p.h, 1, PB_SearchOutLineColorExt, 0);
    DrawVLine(static_cast<u16>(p.x + p.w), p.y, p.h, 1, PB_SearchOutLineColorExt, 0);
  }
  return 0;
}

u16 lk9_image_parser(void* pp_Image, u16 vp_Event, t_mes* /*pp_Mes*/) {
  auto* im = static_cast<t_DspImage*>(pp_Image);
  LK_TRACE(LK_IMG_TRACE, "lk9_image_parser: v_operation_type:0x%x", vp_Event);
  if (im == nullptr || im->v_TimerId == 0 || vp_Event != im->v_TimerId || im->v_nbFrame == 0) return 0;
  im->v_CurFrame = static_cast<u16>((im->v_CurFrame + 1) % im->v_nbFrame);
  lk_get_image_frame_info(&im->s_CurrentFrameImage, im->v_StoreType, im->v_AniId, im->v_CurFrame);
  lk6_common_parent_display(RESTORE_IMAGE, im);
  LK_TRACE(LK_IMG_TRACE_PARSER, "Parser:ImageDisplay()");
  lk9_image_display(im);
  lk6_common_child_display(RESTORE_IMAGE, im);
  if (Animates(im->s_CurrentFrameImage.duration)) lk2_StartTimer(im->v_TimerId, im->s_CurrentFrameImage.duration);
  if ((im->v_mode & LK_IMG_MODE_REFRESH) != 0 && im->v_Target == 0) {
    const t_Position_t& p = im->s_Pos;
    LK_TRACE(LK_IMG_TRACE, "lk9_image_parser Invaldate(%d,%d,%d,%d)", p.x, p.y, p.w, p.h);
    lk4_9LcdInvalidate(static_cast<s16>(p.x), static_cast<s16>(p.y), static_cast<s16>(p.w), static_cast<s16>(p.h), 0,
                       0);
  }
  return 1;
}

void lk9_image_store(void* pp_Image) {
  auto* im = static_cast<t_DspImage*>(pp_Image);
  if (im == nullptr) return;
  LK_TRACE(LK_IMG_TRACE, "lk9_image_store(Ani:0x%x,Timer:%d)", im->v_AniId, im->v_TimerId);
  GiveTimer(*im);
}

void lk9_image_restore(void* pp_Image) {
  auto* im = static_cast<t_DspImage*>(pp_Image);
  if (im == nullptr) return;
  TakeTimer(*im);
  lk9_image_display(im);
}

void lk9_image_detstroy(void* pp_Image, u8 /*vp_Mode*/, u8 /*vp_ClearType*/) {
  auto* im = static_cast<t_DspImage*>(pp_Image);
  if (im == nullptr) return;
  LK_TRACE(LK_IMG_TRACE, "lk9_image_detstroy(Ani:0x%x,Timer:%d)", im->v_AniId, im->v_TimerId);
  // A stored image gave its timer back when it was stored: whatever the
  // clear's kind, only a timer it still holds is freed.
  GiveTimer(*im);
  std::memset(im, 0, sizeof *im);
}

// ---- Entry points of the applications ----------------------------------------------------------
void Reg_Draw_Image(const t_Position_t* p_rect, u8 v_Store_type, u16 v_ImgId, u16 v_BkColor, u8 rop, u16 v_mode) {
  LK_TRACE(LK_IMG_TRACE, "Reg_Draw_Image(%d)", v_ImgId);
  t_DspImage im{};
  Describe(im, p_rect, v_Store_type, v_ImgId, v_mode);
  const u16 slot = lk9_image_register_ext(&im, v_BkColor, rop, v_mode);
  void* kept = slot == LK_NO_RESTORE_SLOT ? nullptr : lk6_GetRestoreData(RESTORE_IMAGE, static_cast<u8>(slot));
  lk9_image_display(kept != nullptr ? static_cast<t_DspImage*>(kept) : &im);
}

void lk_DisplayImage(const t_Position_t* p_rect, t_DspImage* p_Image, u8 v_Store_type, u16 v_ImgId, u16 v_BkColor,
                     u8 rop, u16 v_mode) {
  LK_TRACE(LK_IMG_TRACE, "lk_DisplayImage(%d)", v_ImgId);
  t_DspImage temp{};
  t_DspImage& im = p_Image != nullptr ? *p_Image : temp;
  Describe(im, p_rect, v_Store_type, v_ImgId, v_mode);
  im.v_BkColor = v_BkColor;
  im.v_rop = rop;
  im.v_mode = static_cast<u16>(im.v_mode | (v_mode & LK_IMG_MODE_REFRESH));
  lk9_image_display(&im);
}

// ---- Frame animations ------------------------------------------------------------------------
u8 AnimationTimerV;
s16 ax_pos, ay_pos, awidth, aheight;
u32 asize;
u8 abit_size, aversion, arop;
u16 aduration;
const u8* aGraphic;

u8 lk9_AnimationFrames(u8 vp_Id) {
  // The wallpaper and media-box animations take their frames from the media
  // box, which holds none in this handset.
  if (vp_Id >= LK_NB_BUILTIN_ANIMATION || vp_Id == WALLPAPER_ANIMATION || vp_Id == MBOX_ANIMATION) return 0;
  return NumOfAniFrame[vp_Id];
}

u8 SaveIdleAnimation = 0;

// The line marks, 14 x 15 at the call picture's top right corner (the call pictures stand at
// (0, 14), 128 x 60).
const IconTable_t MainAlsIconTable[LK_ALS_LINES] = {
    Frame<112, 16, 14, 15>(lk9art_als_line1, 0xFFFF),  // ICON_ALS_LINE1
    Frame<112, 16, 14, 15>(lk9art_als_line2, 0xFFFF),  // ICON_ALS_LINE2
};

void lk_DspAlsLineInfo(u8 v_index) {
  if (v_index >= LK_ALS_LINES) return;  // the call application's line: only lines 1 and 2 have an icon
  const IconTable_t& f = MainAlsIconTable[v_index];
  lk4_8GraphicWindow(0, f.x, f.y, f.width, f.height, f.size, f.bit_size, f.version, f.bitmap, KRE_ROP_COPY, 0);
}

bool Is_callanimation(u8 vp_Id) {
  return vp_Id == CALLING_ANIMATION || vp_Id == CALLED_ANIMATION || vp_Id == AUTOREDAIL_ANIMATION;
}

namespace {
// The idle animation shows a downloaded wallpaper (50 and above) from its file.
bool UserWallpaper() { return AnimationTimerId == IDLE_ANIMATION && gv_wallpaper >= LK_WALLPAPER_DOWNLOADED; }
}  // namespace

bool DisplayAnimation(u8 vp_Frame) {
  // A wallpaper file that cannot be shown leaves the default wallpaper.
  if (UserWallpaper() && lk9_LoadWallpaperFrame(vp_Frame)) return true;
  const u8 n = lk9_AnimationFrames(AnimationTimerId);
  const u32 index = n != 0 ? u32{MenuIndex[AnimationTimerId]} + vp_Frame % n : LK_NB_ANIMATION_FRAME;
  if (index >= LK_NB_ANIMATION_FRAME) {
    // Picture data may come from files: an animation without frames is reported and shows nothing.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_ANIMATION_NO_FRAME);
    aGraphic = nullptr, asize = 0, aduration = 0;
    return false;
  }
  const IconTable_t& f = AnimationTable[index];
  ax_pos = f.x, ay_pos = f.y, awidth = f.width, aheight = f.height;
  asize = f.size, abit_size = f.bit_size, aversion = f.version, aGraphic = f.bitmap, aduration = f.duration;
  return true;
}

void lk9_DrawAnimationFrame(u8 vp_Rop, u8 vp_Invalid) {
  lk4_8GraphicWindow(0, ax_pos, ay_pos, awidth, aheight, asize, abit_size, aversion, aGraphic, vp_Rop, vp_Invalid);
}

void lk9_StartFrameTimer(u8 vp_Timer, u16 vp_Ms) {
  if (!Animates(vp_Ms)) {
    lk_StopTimer(vp_Timer);
    return;
  }
  lk_StartTimer(vp_Timer, lk_MsToTicks(vp_Ms), lk9_FramePrecision(vp_Ms));
}

void lk9_AnimationTimerExpiry() {
  const u16 n = UserWallpaper() && g_vNumOfFrames != 0 ? g_vNumOfFrames : lk9_AnimationFrames(AnimationTimerId);
  if (AnimationTimerId == NO_AINMATION || n == 0) return;
  AnimationTimerV = static_cast<u8>((AnimationTimerV + 1) % n);
  if (!DisplayAnimation(AnimationTimerV)) return;
  if (AnimationTimerId == IDLE_ANIMATION)
    lk9_DrawIdleAnimationFrame();  // the idle text, soft keys and indicators stay over the new frame
  else
    lk9_DrawAnimationFrame(arop, 1);
  lk9_StartFrameTimer(TIMER_ANIMATION, aduration);
}

// ---- Look-state checks -----------------------------------------------------------------------
u8 MainLcdIconDspID;

bool CheckInAtCallState() { return (gs_look.v_flag & FL_AT_CALL) != 0; }
bool CheckSwitchOffState() { return (gs_look.v_flag & FL_SWITCH_OFF) != 0; }
bool CheckIdleState() { return gs_look.v_State == MMI_STATE_OPERATIONAL || gs_look.v_State == MMI_STATE_WAP; }
bool CheckPowerOnState() { return AnimationTimerId == ON_ANIMATION; }
bool CheckPowerOnTimerState() {
  return AnimationTimerId == ON_ANIMATION || AnimationTimerId == POWERON_TIMER || AnimationTimerId == START_ANIMATION;
}
bool CheckInCallAnimationState() {
  return lka_cal4_28IsSpeechCallInState(4) || lka_cal4_28IsSpeechCallInState(7) || lka_cal4_28IsSpeechCallInState(1);
}
u8 CheckMainLcdIcon(u8 vp_IconId) {
  if (MainLcdIconDspID != 0 && CurrentMenu == 255 && AnimationTimerId != ON_ANIMATION &&
      AnimationTimerId != OFF_ANIMATION)
    return 1;
  return MainLcdIconDspID == 1 && (vp_IconId <= 8 || vp_IconId == 10 || vp_IconId == 11) ? 1 : 0;
}
void EnableMainLcdIcon() { MainLcdIconDspID = 1; }
void DisableMainLcdIcon() { MainLcdIconDspID = 0; }
u8 FolderState() { return FolderCloseId; }
void DisableCursor() { lk_StopTimer(27); }

void lk_ChangeTimeFormat(void* pp_Time, u8 vp_Format) {
  auto* t = static_cast<Time_t*>(pp_Time);
  if (t == nullptr) return;
  if (vp_Format == 0) {
    if (t->hrs_12_24 != 1 || t->hrs_AM_PM > 1) return;
    if (t->hrs_AM_PM == 0 && t->hrs == 12) t->hrs = 0;
    if (t->hrs_AM_PM == 1 && t->hrs != 12) t->hrs = static_cast<u8>(t->hrs + 12);
    t->hrs_12_24 = 0;
  } else if (vp_Format == 1) {
    if (t->hrs_12_24 != 0) return;
    if (t->hrs < 12) {
      t->hrs_AM_PM = 0;
      if (t->hrs == 0) t->hrs = 12;
    } else {
      t->hrs_AM_PM = 1;
      if (t->hrs > 12) t->hrs = static_cast<u8>(t->hrs - 12);
    }
    t->hrs_12_24 = 1;
  }
}

// ---- Elements and start ----------------------------------------------------------------------
void lk9_ElementDisplay(u16 vp_Type, void* pp_Record) {
  if (vp_Type == RESTORE_IMAGE) lk9_image_display(static_cast<t_DspImage*>(pp_Record));
  if (vp_Type == RESTORE_DSPTEXT) DspText_Display(static_cast<t_DspText*>(pp_Record));
}

void lk9_InitImages() {
  // No animation runs at the start (an idle animation of an earlier start is forgotten).
  AnimationTimerId = NO_AINMATION, AnimationTimerV = 0;
  lk2_InitTimer();
  lk_InitIndicator();
  for (u8& s : fScreenID) s = 0;
}
