// Pictures and frame animations placed on the screen: the image element of a
// screen (registered as its restore procedure, stepping its frames on its own
// user timer, stored and drawn again with its screen), the image stores the
// elements draw from, the look's animation table and the application entry
// points that draw a picture by id.
#pragma once

#include "basictypes.h"
#include "kre_text.h"
#include "lk1look.h"
#include "lk6recs.h"

// Image stores: the animation table, the media box, the built-in picture table.
inline constexpr u8 LK_IMG_STORE_OGM = 1, LK_IMG_STORE_MBOX = 2, LK_IMG_STORE_BINARY = 3;
// v_mode bits: take the frame's x and y, its width and height; draw a 1-pixel
// outline; refresh the LCD after each frame.
inline constexpr u16 LK_IMG_MODE_POS = 0x02, LK_IMG_MODE_SIZE = 0x04, LK_IMG_MODE_OUTLINE = 0x10,
                     LK_IMG_MODE_REFRESH = 0x20;
// The raster operation that, with a 0xFFFF background, leaves the area unfilled.
inline constexpr u8 LK_IMG_ROP_TRANSPARENT = 7;

// An entry of an image table: nb_frame consecutive frames from p_FirstImg.
typedef struct st_Image {
  u16 nb_frame;
  const IconTable_t* p_FirstImg;
  u8 v_Target;
} t_Image;

// The look's animation table (46 frames), where each animation id starts in
// it (MenuIndex) and how many frames it has (NumOfAniFrame).
inline constexpr u16 LK_NB_ANIMATION_FRAME = 46;
enum : u8 {
  NO_AINMATION = 0,
  MENU1_ANIMATION = 1,
  MENU5_ANIMATION = 5,
  MENU_ORG_ANIMATION = 6,
  MENU6_ANIMATION = 7,
  MENU8_ANIMATION = 9,
  ON_ANIMATION = 10,
  OFF_ANIMATION = 11,
  IDLE_ANIMATION = 12,
  CALLING_ANIMATION = 13,
  CALLED_ANIMATION = 14,
  SMS_SENDING_ANIMATION = 15,
  WALLPAPER_ANIMATION = 16,
  AUTOREDAIL_ANIMATION = 17,
  POWERON_TIMER = 18,
  START_ANIMATION = 19,
  MBOX_ANIMATION = 20,
  IDLE_ANIMATION_CALENDAR = 21,
  MAX_ANIMATION = 22,
};
inline constexpr u8 LK_NB_BUILTIN_ANIMATION = 18;  // ids 0 to 17 are in the animation table
extern const IconTable_t AnimationTable[LK_NB_ANIMATION_FRAME];
extern const u16 MenuIndex[LK_NB_BUILTIN_ANIMATION];
extern const u8 NumOfAniFrame[LK_NB_BUILTIN_ANIMATION];
// Store 1: the animations 1 to 11 (the main-menu items, power on, power off) as
// entries 0 to 10; store 3: the built-in pictures (0 the default wallpaper, 1 to 4
// the call and message-sending pictures, 5 the waiting animation, 25 the no-SIM picture).
inline constexpr u16 LK_NB_OGM_IMAGE = 11, LK_NB_BINARY_IMAGE = 26;
extern const t_Image Animation_Table_Ogm[LK_NB_OGM_IMAGE];
extern const t_Image Animation_Table_Binary[LK_NB_BINARY_IMAGE];

// ---- The image element -----------------------------------------------------------------
// Builds the element of an image (frame 0 at its own position by the mode's
// bits) and registers it; the slot (LK_NO_RESTORE_SLOT: drawn without restore support).
u16 lk9_image_register(u8 vp_StoreType, u16 vp_Id, u16 vp_BkColor, u8 vp_Rop, u16 vp_Mode);
// Registers a built element: background, rop, the outline and refresh bits of
// the mode; a frame that lasts 1 to 65534 ms takes a user timer (none free:
// the image stays on its frame).
u16 lk9_image_register_ext(t_DspImage* pp_Image, u16 vp_BkColor, u8 vp_Rop, u16 vp_Mode);
// The image's description (frames, target) of an id in a store; frame 0.
void lk_get_image_info(t_DspImage* pp_Image, u8 vp_StoreType, u16 vp_Id);
// Copies one frame's record; 1, or 0 for a null record (an id or frame the
// store does not have gives an empty frame, which draws nothing).
u16 lk_get_image_frame_info(IconTable_t* pp_Frame, u8 vp_StoreType, u16 vp_Id, u16 vp_Frame);
void lk_set_image_position(t_DspImage* pp_Image, s16 x, s16 y, s16 w, s16 h, u16 vp_Mode);
u8 lk9_get_image_store_type(u16 vp_Id);
// Draws the current frame (target 0 only): the area in the background
// colour (unless the rop is transparent over 0xFFFF), the frame, the outline.
u16 lk9_image_display(t_DspImage* pp_Image);
u16 lk9_image_parser(void* pp_Image, u16 vp_Event, t_mes* pp_Mes);
void lk9_image_store(void* pp_Image);
void lk9_image_restore(void* pp_Image);
void lk9_image_detstroy(void* pp_Image, u8 vp_Mode, u8 vp_ClearType);

// Draws an image by id and registers it on the screen (a null rectangle: the
// image's own position and size).
void Reg_Draw_Image(const t_Position_t* p_rect, u8 v_Store_type, u16 v_ImgId, u16 v_BkColor, u8 rop, u16 v_mode);
// Draws an image by id into the caller's element (or a temporary one) without registering it.
void lk_DisplayImage(const t_Position_t* p_rect, t_DspImage* p_Image, u8 v_Store_type, u16 v_ImgId, u16 v_BkColor,
                     u8 rop, u16 v_mode);

// ---- Frame animations ------------------------------------------------------------------
// The running animation's current frame (loaded by DisplayAnimation).
extern u8 AnimationTimerV;
extern s16 ax_pos, ay_pos, awidth, aheight;
extern u32 asize;
extern u8 abit_size, aversion, arop;
extern u16 aduration;
extern const u8* aGraphic;
// An animation without frames here (the media box's, an id past the table):
// non-blocking, nothing loaded.
inline constexpr u32 LK_ERR_ANIMATION_NO_FRAME = 0x86090632;
// Loads frame vp_Frame (modulo the animation's frames) of AnimationTimerId into the registers; false when none.
bool DisplayAnimation(u8 vp_Frame);
// The frame count of an animation id (0: none here).
u8 lk9_AnimationFrames(u8 vp_Id);
// The call animations (calling, called, automatic redial).
bool Is_callanimation(u8 vp_Id);
// The idle animation the idle screen keeps as its own: IDLE_ANIMATION once it was started, 0 once a
// call animation has been drawn over it (the indicator bar then takes no picture from it).
extern u8 SaveIdleAnimation;
// The line icons of the alternate line service on the call picture: line 1, line 2.
inline constexpr u8 LK_ALS_LINES = 2;
extern const IconTable_t MainAlsIconTable[LK_ALS_LINES];
// Draws the icon of line vp_index + 1 (0 line 1, 1 line 2) at its place, into screen memory only;
// another index draws nothing.
void lk_DspAlsLineInfo(u8 v_index);
// The frame of the animation registers drawn on screen 0 (refreshed with vp_Invalid).
void lk9_DrawAnimationFrame(u8 vp_Rop, u8 vp_Invalid);
// TIMER_ANIMATION ended: the next frame, and its timer when it lasts.
void lk9_AnimationTimerExpiry();
// Animation-frame timers: ticks and precision of a frame of vp_Ms milliseconds.
inline constexpr u32 lk9_FramePrecision(u32 vp_Ms) { return (((vp_Ms / 100) * 1000) / 4615) / 2 + 1; }
void lk9_StartFrameTimer(u8 vp_Timer, u16 vp_Ms);

// ---- Look-state checks ------------------------------------------------------------------
bool CheckInAtCallState();
bool CheckSwitchOffState();
bool CheckIdleState();
bool CheckPowerOnState();
bool CheckPowerOnTimerState();
bool CheckInCallAnimationState();
extern u8 MainLcdIconDspID;  // 1: status icons may be drawn on the main LCD
extern u8 CurrentMenu;       // 255: no menu shown (the menus keep it, lk8menu.h)
u8 CheckMainLcdIcon(u8 vp_IconId);
void EnableMainLcdIcon();
void DisableMainLcdIcon();
u8 FolderState();
void DisableCursor();
typedef struct st_Time {
  u8 seconds, mins, hrs;
  u8 hrs_12_24;  // 0 the 24-hour form, 1 the 12-hour form
  u8 hrs_AM_PM;  // 0 AM, 1 PM
} Time_t;
// Converts the time in place to the 24-hour (0) or 12-hour (1) form.
void lk_ChangeTimeFormat(void* pp_Time, u8 vp_Format);

// The element drawer of the restore procedures (images and display texts) and
// the start of the image, display-text and indicator state.
void lk9_ElementDisplay(u16 vp_Type, void* pp_Record);
void lk9_InitImages();
