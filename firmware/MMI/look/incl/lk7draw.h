// Drawing primitives of the look's widgets over screen memory: fills with the
// skin rule (0xFFFF is the skin background: 0xF79F on the light skin, black on
// the dark one), lines and outlines, rounded boxes, the bevelled frame, fog,
// two-colour generated bands, the menu colour set, the skin icon ids, one-shot
// texts and the 8-bit / 16-bit character conversions. A primitive whose name
// ends in Invalid only changes screen memory; the plain name also asks the
// display process to refresh the rectangle.
#pragma once

#include "basictypes.h"
#include "kre1text.h"
#include "kre_text.h"

// The skin background for the neutral colour 0xFFFF.
inline constexpr u16 LK_SKIN_NEUTRAL = 0xFFFF, LK_SKIN_LIGHT = 0xF79F, LK_SKIN_DARK = 0x0000;
u16 lk7_SkinColour(u16 vp_Colour);

void DrawFillBox(t_Position_t Pos, u16 Color, u8 rop);
void FillBoxColorInvalid(s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);
void FillScreenInvalid(s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);
void FillBoxColor(s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);
void FillScreen(s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);
void ClearAllScreen();
void ClearAllScreenInvalid();
void ClearScreen(const t_Position_t* Pos);
// Light skin: the skin background; dark skin: black.
void ClearScreen_bw(const t_Position_t* Pos);
// Areas 1 to 3 are those screen buffers (the colour as given); any other area screen 0.
void FillBoxColorInvalidArea(u8 AreaId, s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);
void DrawFillBoxTempScreen(u8 ScreenId, t_Position_t Pos, u16 colour, u8 rop);
// Lines of lwi pixels; the rop is not used.
void DrawHLine(u16 x, u16 y, u16 len, u16 lwi, u16 colour, u16 rop);
void DrawVLine(u16 x, u16 y, u16 len, u16 lwi, u16 colour, u16 rop);
// The chosen sides (upper, bottom, left, right) inside the rectangle, w pixels thick.
void Draw_Box(const t_Position_t* to, u8 w, u16 colour, u16 rop, u8 u, u8 b, u8 l, u8 r);
void DrawBoxInvalidColor(s16 xpos, s16 ypos, s16 width, s16 height, u8 linewidth, u16 colour);
void DrawBoxColor(s16 xpos, s16 ypos, s16 width, s16 height, u8 linewidth, u16 colour);

// Two-colour generated bands (TempImage): per band of 8 rows and column the
// bytes c1, c2 and a mask of the band's rows. They are drawn by their own
// drawer: in a masked row the bits of c1 and c2 give the grey level ((0,0)
// white, (0,1) light grey 0xC618, (1,0) dark grey 0x8410, (1,1) black), level
// (0,0) leaves the pixel as it is, rop 2 ORs the level's colour in; unmasked rows are transparent.
extern u8 TempImage[KRE_TEMP_IMAGE_SIZE];
extern u16 TotalByte;
u16 CountTotalByte(s16 width, s16 height);
u16 FillImage(s16 width, s16 height, u8 color1, u8 color2);
u16 FillImageColor(s16 width, s16 height, u16 colour);
void DrawBox(s16 xpos, s16 ypos, s16 width, s16 height, u8 linewidth, u8 color1, u8 color2);
void DrawBoxValid(s16 xpos, s16 ypos, s16 width, s16 height, u8 linewidth, u8 color1, u8 color2);
void FillBox(s16 xpos, s16 ypos, s16 width, s16 height, u8 color1, u8 color2);
// Inverts the rectangle (picture format 9); no refresh.
void FillBoxColorInverse(s16 xpos, s16 ypos, s16 width, s16 height);
void FillBoxColorInverseInvalid(s16 xpos, s16 ypos, s16 width, s16 height);

// Rounded boxes: corners of 5 x 5, square on the side the type names.
enum : u8 {
  POPUP_FRAME_BOX = 0,
  ACTIVE_BOX = 1,
  NORMAL_BOX = 2,
  BOX_UP = 3,
  BOX_DOWN = 4,
  BOX_LEFT = 5,
  BOX_RIGHT = 6
};
enum : u8 { BOX_FILL = 0, BOX_EMPTY = 1 };
void DrawRoundBox(const t_Position_t* Pos, u8 Type, u8 Fill, u16 colour, u16 rop);
inline constexpr u8 KCP_FRAMESTYLE_NONE = 0, KCP_FRAMESTYLE_BOX = 1, KCP_FRAMESTYLE_POPUP_BOX = 2;
void DspFrame(t_Position_t Position, u8 Type);

// Fog: light (v >> 2 | 0xC618), dark (v >> 2 & 0x39E7), grey (a 0xE79A checkerboard inside).
enum : u8 { FOGGYTYPE_DARK = 0, FOGGYTYPE_LIGHT = 1, FOGGYTYPE_GREY = 2 };
enum : u8 { POS_INSIDE = 0, POS_OUTSIDE = 1 };
u16 MakeFoggyPixel(const u16* pixel, u8 Type);
void kdxFoggy(const t_Position_t* to, u8 PosType, u8 FoggyType);
void FoggyInvalid(s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);
void FoggyMainMenuInvalid(s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);
void Foggy(s16 xpos, s16 ypos, s16 width, s16 height, u16 colour);

// The colour set and the skin icon ids (GetMenuColor loads them; one set for both skins).
extern u16 MainBackgroundColor, TitleColor, TitleBottomLineColor, PopupSoftColor, ListNormalColor, ListActiveColor,
    ListActiveBottomColor, ListOneLineColor, ValueLineColor, ValueMainColor, ValueShadowColor, SmsInboxTitleColor,
    SmsInboxMainColor, OrgMemoMainColor, OrgMemo2LineColor, ScrollBarBoxColor, ScrollBarMainColor, ScrollBarShadowColor,
    ReportColor, ReportTitleColor, PB_BackColor, PB_Shadow1Color, PB_Shadow2Color, PB_HighlightColor, PB_NumDispColor,
    PB_NumDispBottomColor, PB_SearchOutLineColorExt, PB_SearchOutLineColor, PB_FlashRocordColor1, OrgMemoLineColor,
    OrgMemoMlineColor;
extern u16 OrgColor1, OrgColor3, OrgColor8, OrgColor9, OrgColor10, OrgColor11, OrgColor12, OrgColor13, OrgColor14,
    OrgColor15, OrgColor17, OrgColor19, OrgColor20, TextBlackWhite;
extern u16 PopupIcon, PopupTitleIcon, PopupSoftIcon, ListTitleBarIcon, ListMainTitleBarIcon, ListNumBackIcon,
    ListNumBackActiveIcon, ListValueLeftIcon, ListValueRightIcon, SmsInboxLeftArrowIcon, SmsInboxRightArrowIcon,
    SmsInboxLeftNoArrowIcon, SmsInboxRightNoArrowIcon, SmsInboxLineIcon, GreetingMsgIcon;
void GetMenuColor();
// Dark skin 0; light skin: type 0 gives 7, 1 gives 1, 2 gives 6, others 0.
u8 Get_Skin_type(u16 type);
// 0xRRGGBB of an RGB565 colour.
u32 ConvImage16To24(u16 colour);

// The look's text colour for one-shot texts.
extern u16 f_color;
// Draws the text once in the area (a text object made, drawn and released).
void lk_DisplayText(const t_Position_t* TextPos, const t_kdxTextStyle_t* TextStyle, const u8* Text);
// Lines the text takes at the width in the style; 0 for a null or empty text.
u16 lk_GetNbTextLines(u16 PosWidth, const t_kdxTextStyle_t* TextStyle, const u8* Text);

// 8-bit to UCS-2 big-endian (stops before NUL or 0xFF); UCS-2 big-endian to
// 8-bit (0xFF for a character above 0xFF; stops at 0x0000 or 0xFFFF; the
// length counts input bytes); 16-bit to its low byte. No terminator written.
void ConvAsc2Ucs(const u8* in, u8* out, u16 MaxLength);
void ConvUcs2Asc(const u8* in, u8* out, u16 MaxLength);
void ConvUcs2AscT9(const u16* in, u8* out, u16 MaxLength);
void ConvT9(const u16* in, u8* out, u16 MaxLength);
