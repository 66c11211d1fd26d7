// The text presentation instructions of the screen scripts. The text shown is
// the edit buffer's current one. Immediate forms write it into a label window
// or at a position (the position's window is as wide as the screen less the
// x offset on both sides, on the right only from 64 on; a text wider than the
// window is not centred), draw a label as the title, clear a rectangle, or
// capture and put back the whole screen. The key-paged form moves by the low
// nibble of a1 lines of 18 characters on Up and Down (a3 = 8 wraps around);
// the automatic form pages every 217 ticks (7 lines at a time in the seven-row
// window 0x27, one line elsewhere), then keeps the last page for a3 seconds
// (0xFFFF: the edit buffer's variable in milliseconds; 0xFFFE: until a key);
// star starts it again. With a2 = 2 both lay the text out by words first. The
// timed report shows label a3 for a2 seconds. A timer expiry is no event of
// the key-paged wait nor of the automatic form's final key wait.
#pragma once

#include <cstddef>

#include "basictypes.h"
#include "kre_text.h"
#include "lk1look.h"

inline constexpr u16 LK_CONV_BUFFER_SIZE = 1352;
inline constexpr std::size_t LK_CAP_IMAGE_SIZE = 32769;
extern char* p_PresentString;  // the text shown by the running presentation
extern char* p_ConvBuffer;     // the word layout of it (a pool block while held)
extern u32 v_Duration;         // milliseconds the automatic presentation still shows its last page
extern u8 CapImage[LK_CAP_IMAGE_SIZE];
extern const t_Position_t MainScreenPos;

// Nothing presented, no word layout held (the look's start).
void lk2_InitPresentation();
// Lays the text out as lines of exactly 18 characters (the last one as long
// as what remains): a line break ends a line, a line is cut at the last blank
// of its first 19 characters, a word of more than 18 characters at 18. At most
// vp_Capacity bytes with the terminating zero are written, never a cut character.
void lk2_41ConvertToWordBuffer(const char* pp_Text, char* pp_Out, std::size_t vp_Capacity);
// The screen's pixels of the rectangle, row by row (at most the buffer's size), and back.
void CaptureImage(const t_Position_t* pp_Pos, u8* pp_Image);
void FillCapImage(const t_Position_t* pp_Pos, const u8* pp_Image);
// Every pixel of colour vp_Before in the rectangle of screen memory becomes vp_After.
void ChangeColor(const t_Position_t* pp_Pos, u16 vp_Before, u16 vp_After);

u16 MCFN_MCC_PRESENT(t_me* pp_Me);
u16 MCFN_MCC_PRESENTINVALID(t_me* pp_Me);
u16 MCFN_MCC_PRESENTPOS(t_me* pp_Me);
u16 MCFN_MCC_PRESENTPOS1(t_me* pp_Me);
u16 MCFN_MCC_INVALID_PRESENTPOS(t_me* pp_Me);
u16 MCFN_MCC_PRESENTPOS_WAP(t_me* pp_Me);
u16 MCFN_MCC_DISP_TITLE(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_SCREEN(t_me* pp_Me);
u16 MCFN_MCC_STORE_CURSCREEN(t_me* pp_Me);
u16 MCFN_MCC_RESTORE_CURSCREEN(t_me* pp_Me);
// MCC_ASPRESENT, MCC_ASPRESENT_S and MCC_TPRESENT_S: consumed, nothing changes.
u16 MCFN_MCC_PRESENT_NOP(t_me* pp_Me);
u16 MCFN_MCC_NPRESENT(t_me* pp_Me);
u16 MCFN_MCC_NPRESENT_S(t_me* pp_Me);
u16 MCFN_MCC_ASTPRESENT(t_me* pp_Me);
u16 MCFN_MCC_ASTPRESENT_S(t_me* pp_Me);
u16 MCFN_MCC_ASTPRESENT_ENDTIMER_S(t_me* pp_Me);
u16 MCFN_MCC_ASTPRESENT_ENDKEY_S(t_me* pp_Me);
u16 MCFN_MCC_TDISPLAY(t_me* pp_Me);
u16 MCFN_MCC_TDISPLAY_S(t_me* pp_Me);
