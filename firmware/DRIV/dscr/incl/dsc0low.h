// Display driver: the five screen memories and the sliding-text strips, the
// working-screen selector, status icons, copies between screens, fonts and
// glyph lookup, text and bitmap drawing into the screen memories.
//
// Drawing runs in the caller's task. The working-screen selector and the
// current font are kept per task, so that the user interface (task 15), the
// browser's display layer (task 16) and the screen process (task 11) can draw
// and refresh under pre-emption without changing each other's choice; work
// buffers are on the caller's stack.
#pragma once

#include "basictypes.h"
#include "lcd.h"

// ---- The network registration state, kept here: the signal icon shows no bars while the handset is
// not registered (0); the network application writes it (0 until it does). ---------------------
extern u8 gv_RegState;

// ---- Colours (RGB565) -----------------------------------------------------------------
inline constexpr u16 DSC_BLACK = 0x0000, DSC_WHITE = 0xFFFF, DSC_GREY = 0x8410, DSC_GREEN = 0x07E0, DSC_RED = 0xF800,
                     DSC_BLUE = 0x001F, DSC_MAGENTA = 0xF81F, DSC_YELLOW = 0xFFE0;
inline constexpr u16 DSC_TRANSPARENT = DSC_MAGENTA;
inline constexpr u16 DSC_LIGHT_EDGE = 0xFFDF;  // OR-ed into the colour of half-set 2-bit glyph pixels

// ---- Screen memories ------------------------------------------------------------------
inline constexpr u8 DSC_NB_SCREEN = 5;
inline constexpr u8 SCREEN_LIST_TEXT_SLIDING = 16, SCREEN_LIST_VALUE_SLIDING = 17, SCREEN_TEXT_SLIDING_EXT1 = 18,
                    SCREEN_TEXT_SLIDING_EXT2 = 19;
inline constexpr u8 SLIDING_TEXT_SCREEN1 = 0, SLIDING_TEXT_SCREEN2 = 1, SLIDING_TEXT_SCREEN3 = 2,
                    SLIDING_TEXT_SCREEN4 = 3, TEXT_SLIDING_SCREEN = 0, VALUE_SLIDING_SCREEN = 1, NB_SLIDING_SCREEN = 4;
inline constexpr u16 DSC_SLIDING_ROWS = 16, DSC_LIST_TEXT_SLIDING_WIDTH = 384, DSC_SLIDING_WIDTH = 256;

extern u16 vScreenMem[DSC_NB_SCREEN][LCD_HEIGHT * LCD_WIDTH];
extern u16 ListTextSlidingImage[DSC_SLIDING_ROWS * DSC_LIST_TEXT_SLIDING_WIDTH];
extern u16 ListValueSlidingImage[DSC_SLIDING_ROWS * DSC_SLIDING_WIDTH];
extern u16 TextSlidingScreenExt[2][DSC_SLIDING_ROWS * DSC_SLIDING_WIDTH];
extern const u8 dsc0_screen_table[6];
// The last screen selected by any task: the screen a refresh reads by default.
extern u8 CurWorkingScreen;

// Selects the screen memory (0..4) the calling task draws into.
void lcd_SetWorkingScreen(u8 vp_Screen);
// The calling task's working screen.
u8 lcd_GetWorkingScreen();
// Pixels of a screen id (0..4 or 16..19), its row length and row count; null for other ids.
u16* dsc0_ScreenPixels(u8 vp_Screen, u16* pp_Width, u16* pp_Height);

// ---- Refresh --------------------------------------------------------------------------
void lcd_InvalidateGraphic(s16 vp_X0, s16 vp_Y0, s16 vp_X1, s16 vp_Y1);
void lcd_InvalidateGraphicColor(s16 vp_X0, s16 vp_Y0, s16 vp_X1, s16 vp_Y1);
void lcd_InvalidateBackGraphic(s16 vp_X0, s16 vp_Y0, s16 vp_X1, s16 vp_Y1);

// ---- Copy between screens -------------------------------------------------------------
inline constexpr u32 DSC_ERR_COPY_ARGUMENTS = 0x45000599;
void dsc0_CopyScreen(u8 vp_Dst, u16 vp_Dx, u16 vp_Dy, u16 vp_Dw, u16 vp_Dh, u8 vp_Src, u16 vp_Sx, u16 vp_Sy, u16 vp_Sw,
                     u16 vp_Sh);

// ---- Bitmaps --------------------------------------------------------------------------
enum : u8 {
  BITMAP_BW = 1,
  BITMAP_BW_EXT = 2,
  BITMAP_4G = 3,
  BITMAP_4G_EXT = 4,
  BITMAP_4G_EXT_COM = 5,
  BITMAP_16BIT_COLOR = 6,
  BITMAP_1COLOR = 7,
  BITMAP_1COLOR_BW = 8,
  BITMAP_INVERSE = 9,
  BITMAP_8BIT_COLOR = 10,
  BITMAP_COMPRESS = 11,
  BITMAP_COMPRESS2 = 12,
  BITMAP_NB = 13,
};
enum : u8 { BMP_SIZE_BW = 1, BMP_SIZE_8_COLOR = 3, BMP_SIZE_16_COLOR = 6 };

typedef struct st_Bitmap {
  s16 width;
  s16 height;
  u32 size;  // bytes
  u8 bit_size;
  u8 version;  // the format
  const u8* bitmap;
} Bitmap_t, BITMAP_T;

typedef void (*t_dsc0_DrawFunc)(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
typedef struct st_Img_Display {
  u16 ntype;
  t_dsc0_DrawFunc func;
} Img_Display_t;
extern const Img_Display_t bitmap_drawFuncColor[BITMAP_NB];

void lcd_DrawBitmap(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap, u8 vp_Rop, u32 vp_Extra);
void dsc0_05DisplayGraphic(s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, u32 vp_Size, u8 vp_BitSize, u8 vp_Version, u8 vp_Rop,
                           const u8* pp_Bitmap, u8 vp_Screen);
void dsc0_DrawImage(s16 vp_X, s16 vp_Y, Bitmap_t sp_Bitmap);
void DrawbitmapColor_WAP(s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, const u8* pp_Bitmap, u8 vp_Rop, u8 vp_Screen,
                         u16 vp_Colour);

// ---- Status icons ---------------------------------------------------------------------
enum : u8 {
  LCD_ICON_SIGNAL = 0,
  LCD_ICON_BATTERY = 1,
  LCD_ICON_MESSAGE = 2,
  LCD_ICON_VOICE_MAIL = 3,
  LCD_ICON_VIBRATION = 4,
  LCD_ICON_ALARM = 5,
  LCD_ICON_SILENT = 6,
  LCD_ICON_MISSED_CALL = 7,
  LCD_ICON_GPRS = 8,
  LCD_ICON_GPRS_AREA = 9,
  LCD_ICON_OFF_HOOK = 10,
  LCD_ICON_INFRARED = 11,
  LCD_ICON_DIVERT = 12,
  LCD_NB_ICON = 13,
};
inline constexpr u8 LCD_ICON_FLAG_NO_REFRESH = 0x04;
inline constexpr u16 LCD_ICON_HEIGHT = 14;

typedef struct st_LcdIcon {
  u16 x, y, width, height;
  u16 image_size;  // bytes of one image
  u8 bit_size;
  u8 version;
} t_LcdIcon;
extern const t_LcdIcon MainLcdIcon[LCD_NB_ICON];

void lcd_SetFixedIcon(u8 vp_Id, u8 vp_State, u8 vp_Flags);
void lcd_SetMainLcdIcon(u8 vp_Id, u8 vp_State, u8 vp_Flags);

// ---- Fonts ----------------------------------------------------------------------------
inline constexpr u8 DSC_NB_FONT = 28, DSC_NB_FONT_SIZE = 14, DSC_NB_FONT_STYLE = 4;
inline constexpr u8 DSC_DEFAULT_FONT = 7;
inline constexpr u16 DSC_ARABIC_FIRST = 0x0600, DSC_ARABIC_LAST = 0x06FF, DSC_SUBSTITUTE_GLYPH = 0x0221;
extern const u8 FontSizeTable[DSC_NB_FONT];
extern const u8 FontStyleTable[DSC_NB_FONT];
extern const u8 aFontHeight[DSC_NB_FONT + 1];
extern const u8 kreFontHeight[15];
// Font number (0..27) of each (size, style): index size * 4 + style, sizes 0..14.
inline constexpr u8 DSC_NB_FONT_ID = 60;
extern const u8 kreFontIdTable[DSC_NB_FONT_ID];

typedef struct st_kreFontIndex {
  u16 CodeFirst;
  u16 CodeLast;
  const u8* BitmapTable;
  const u16* OffsetTable;
  u8 bpp;
  u8 bold;
} kreFontIndex_t;
extern const kreFontIndex_t* const kreFontTable[DSC_NB_FONT_SIZE][DSC_NB_FONT_STYLE];

// The fixed-cell fonts and icons of the screen process's area model.
typedef struct st_FontDescriptor {
  const u8* bitmap;
  u32 cursorOffset;
  u32 encoding;
  u32 bytePerChar;
} FontDescriptor;
typedef struct st_GraphicDescriptor {
  u32 encoding;
  const u8* bitmap;
} GraphicDescriptor;
extern const FontDescriptor GSM0_Font, ASCII_Font, FONT_8X16;
extern const GraphicDescriptor Icon8x7;

// The calling task's current font (0..27) and mode; 0xFF leaves a value unchanged.
void lcd_SetFont(u8 vp_Font, u8 vp_Mode);
u8 lcd_GetFont();
const kreFontIndex_t* GetFontIdx(u8 vp_Size, u8 vp_Style, u16 vp_Code);
const u8* SearchFontTablebyCode(u8 vp_Size, u8 vp_Style, u16 vp_Code);
// Line height the glyph of a code is laid out for (that of the size whose
// font serves it after the fallbacks); 0 when no font has it.
u8 dsc0_GlyphHeight(u8 vp_Size, u8 vp_Style, u16 vp_Code);
void GetFontInfo(u8 vp_Font, u8* pp_Size, u8* pp_Style, u8* pp_Height);
u8 GetFontBitmapJAVA(u16 vp_Code, u8 vp_Style, u8 vp_Size, const u8** pp_Bitmap, u8* pp_Width);

// ---- Text -----------------------------------------------------------------------------
// Format flags of the text functions.
inline constexpr u16 DSC_FMT_INVERSE = 0x0010, DSC_FMT_OUTLINE = 0x0020, DSC_FMT_ROP2 = 0x0040,
                     DSC_FMT_TRANSPARENT = 0x0080, DSC_FMT_SHADOW = 0x0400, DSC_FMT_GREY = 0x1000,
                     DSC_FMT_SOFTKEY = 0x8000;
// Raster operations of the glyph drawing: effects and the list-area clipping bit.
inline constexpr u8 DSC_ROP_OUTLINE_WHITE = 17, DSC_ROP_OUTLINE_BLACK = 18, DSC_ROP_SHADOW = 19,
                    DSC_ROP_SHADOW_BLACK = 20, DSC_ROP_LIST_CLIP = 0x20, DSC_ROP_WAP = 0x22;
inline constexpr s16 DSC_LIST_TOP = 14, DSC_LIST_BOTTOM = 111;
inline constexpr u16 DSC_MAX_DECODED = 160, DSC_MAX_SHAPED = 250;

u16 dsc0_DrawFont(s16 vp_X, s16 vp_Y, const u8* pp_Glyph, u8 vp_Height, u16 vp_Colour, u8 vp_Effect, u8 vp_Screen);
u16 dsc0_DrawFont4G(s16 vp_X, s16 vp_Y, const u8* pp_Glyph, u8 vp_Height, u16 vp_Colour, u8 vp_Effect, u8 vp_Screen);
u16 dsc0_DrawChar(s16 vp_X, s16 vp_Y, u16 vp_Code, u16 vp_Colour, u16 vp_Flags, u8 vp_Screen);
u16 dsc0_DrawChar2(s16 vp_X, s16 vp_Y, u16 vp_Code, const u8* pp_Combined, u16 vp_Colour, u16 vp_Flags, u8 vp_Screen);
u16 dsc0_DrawString(s16 vp_X, s16 vp_Y, const u16* pp_String, u16 vp_Colour, u16 vp_Flags, u8 vp_Screen);
u16 dsc0_021FmtDisplayStringNew(const u16* pp_String, s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, u8 vp_Font, u8 vp_Screen,
                                u16 vp_Flags, u16 vp_Colour, u16 vp_Back);
u16 lcd_WriteCharNew(s16 vp_X, s16 vp_Y, u16 vp_Code, u8 vp_Font, u8 vp_Rop, u8 vp_Transparent);
u16 lcd_WriteCharNew2(s16 vp_X, s16 vp_Y, u16 vp_Code, const u8* pp_Combined, u8 vp_Font, u8 vp_Rop, u8 vp_Transparent);
u16 lcd_WriteText(s16 vp_X, s16 vp_Y, const u8* pp_Utf8, u8 vp_Rop, u8 vp_Transparent);
u16 lcd_WriteTextNew(s16 vp_X, s16 vp_Y, const u16* pp_String, u8 vp_Rop, u8 vp_Transparent);
u16 dsc0_02DisplayString1(const u8* pp_Utf8, s16 vp_Y, s16 vp_X, u8 vp_Screen, u16 vp_Flags);
u16 dsc0_02DisplayString1New(const u16* pp_String, s16 vp_Y, s16 vp_X, u8 vp_Screen, u16 vp_Flags);
u16 dsc0_021FmtDisplayString(const u8* pp_Utf8, s16 vp_X, s16 vp_Y, s16 vp_W, s16 vp_H, u8 vp_Font, u8 vp_Screen,
                             u16 vp_Flags);
u16 WriteColorChar_WAP(s16 vp_X, s16 vp_Y, u16 vp_Code, u8 vp_Font, u8 vp_Rop, u8 vp_Screen, u16 vp_Colour);
u16 WriteColorChar_WAP2(s16 vp_X, s16 vp_Y, const u8* pp_Combined, u8 vp_Font, u8 vp_Rop, u8 vp_Screen, u16 vp_Colour);
u16 dsc0_DisplayStringSpecial(const u8* pp_Utf8, u16 vp_Start, u16 vp_Length);
u16 dsc0_DisplaySlidingText(const u8* pp_Utf8, u16 vp_Length, u8 vp_Font, u8 vp_Strip, u16 vp_Back, u16 vp_Colour);
u16 lcd_WriteChar();
// Glyphs of the special string (into the working screen, transparent) and of the
// sliding strips (strip 0..3, clipped to its width and 16 rows, set bits in the colour).
u16 lcd_WriteCharSpecial(s16 vp_X, s16 vp_Y, u16 vp_Code, u8 vp_Font);
u16 lcd_WriteCharSpecial2(s16 vp_X, s16 vp_Y, u16 vp_Code, const u8* pp_Combined, u8 vp_Font);
u16 lcd_WriteSlidingChar(s16 vp_X, u16 vp_Code, u8 vp_Font, u8 vp_Strip, u16 vp_Colour);
u16 lcd_WriteSlidingChar2(s16 vp_X, u16 vp_Code, const u8* pp_Combined, u8 vp_Font, u8 vp_Strip, u16 vp_Colour);
void lcd_DrawSlidingBitmap(s16 vp_X, s16 vp_Y, const u8* pp_Glyph, u8 vp_Height, u8 vp_Strip, u16 vp_Colour);
void lcd_DrawSlidingBitmap4G(s16 vp_X, s16 vp_Y, const u8* pp_Glyph, u8 vp_Height, u8 vp_Strip, u16 vp_Colour);
// Part of a UCS-2 string in an area: the position and the style fields are
// packed into the engine's records and the part drawn as one line in black into
// screen memory by kdx_DisplayString; returns the width drawn.
u16 dsc0_DisplayString(u16 vp_X, u16 vp_Y, u16 vp_W, u16 vp_H, u16 vp_FontSize, u16 vp_FontStyle, u16 vp_Align,
                       u16 vp_Wrap, const u16* pp_String, u16 vp_Start, u16 vp_Length);

// ---- Measuring and fitting ------------------------------------------------------------
u16 kreGetFontWidthNew(u8 vp_Size, u8 vp_Style, u16 vp_Code);
u16 GetImageLengthNew(u16 vp_Code, u8 vp_Font);
u16 GetImageLength(u16 vp_Code, u8 vp_Font);
u16 CountImagLength(const u8* pp_Utf8, u16 vp_Length, u8 vp_Font);
u16 CountImagLength2(const u8* pp_Utf8, u16 vp_Length, u8 vp_Font);
u16 CountImagLengthNew(const u16* pp_String, u16 vp_Length, u8 vp_Font);
u16 CountImagLimit(const u8* pp_Utf8, u16 vp_Limit, u8 vp_Font);
u16 CountImagLimitNew(const u16* pp_String, u16 vp_Length, u16 vp_Limit, u8 vp_Font, u16* pp_Count);
u16 CountOffset(const u8* pp_Utf8, u16 vp_Length, u16 vp_LineWidth, u16 vp_AreaHeight, u8 vp_Font, u16 vp_StartWidth);
u16 CountOffsetRight(const u8* pp_Utf8, u16 vp_Length, u16 vp_LineWidth, u16 vp_AreaHeight, u8 vp_Font,
                     u16 vp_StartWidth);
u16 CountOffsetNew(const u16* pp_String, u16 vp_Length, u16 vp_LineWidth, u16 vp_AreaHeight, u8 vp_Font,
                   u16 vp_StartWidth);
u16 CountOffsetRightNew(const u16* pp_String, u16 vp_Length, u16 vp_LineWidth, u16 vp_AreaHeight, u8 vp_Font,
                        u16 vp_StartWidth);
void StringAbbreviation(u8* pp_Utf8, u8 vp_Font, u16 vp_Width, u16 vp_Height);
u16 GetU16StrLength(const u16* pp_String);
u16 strlen16(const u8* pp_String);
void strncpySkipEnter(u8* pp_Dst, const u8* pp_Src, u16 vp_N);
