// Decoder of "MF04" pictures: palette-based run-length pictures turned into an
// 8-bit indexed Windows BMP image, or through the palette into LCD pixels
// (RGB565, RGB444 or RGB666) written into a caller's frame.
//
// Pictures come from outside the handset too (messages, downloads), so every
// length in the file is checked against the data and every run against the
// output: a bad picture writes no pixel of the frame and returns an error.
#pragma once

#include "basictypes.h"

enum : u8 {
  MIC_OK = 0,
  MIC_BAD_MAGIC = 1,    // the first four bytes are not "MF04" (or fewer than four)
  MIC_BAD_LENGTHS = 2,  // header, N or F point past the data, or a zero size
  MIC_BAD_BODY = 3,     // the items do not make exactly the picture, or the counts run out
  MIC_NO_ROOM = 4,      // the work buffer or the frame is too small
};
enum : u8 { MIC_FORMAT_565 = 0, MIC_FORMAT_666 = 1, MIC_FORMAT_444 = 3, MIC_FORMAT_BMP = 7 };

inline constexpr u32 MIC_PALETTE_OFFSET = 12;
inline constexpr u32 MIC_VALUES_OFFSET = 780;
inline constexpr u32 MIC_BMP_HEADER_SIZE = 54;
inline constexpr u32 MIC_BMP_OFFSET = 1078;  // header and 256-entry palette before the pixels

typedef struct st_MicSource {
  const u8* data;
  u32 length;  // bytes of the file
  s16 x;       // where the picture goes in the frame
  s16 y;
} t_MicSource;

typedef struct st_MicTarget {
  u8* frame;
  u32 frameBytes;
  u16 rowLength;  // pixels per frame row
  u16 height;     // frame rows
} t_MicTarget;

extern const u8* Fastptr1;  // source of the last decode

u8 MicFastDecode(const t_MicSource* sp_Src, const t_MicTarget* sp_Dst, u8* pp_Work, u32 vp_WorkBytes, u8 vp_Format);
u8 Fast_BMP_Decode(const t_MicSource* sp_Src, const t_MicTarget* sp_Dst);
u8 Fast_LCD_Decode(const t_MicSource* sp_Src, const t_MicTarget* sp_Dst, u8* pp_Work, u32 vp_WorkBytes, u8 vp_Format);
// Writes the BMP header fields and the palette (MIC_BMP_OFFSET bytes) from a
// file of at least MIC_VALUES_OFFSET bytes.
void Fast_getHeader(const u8* pp_Src, u8* pp_Bmp);
// Decodes the body into pp_Dst, which must receive exactly the padded rows
// (vp_DstBytes = W' x H).
u8 FastDecoder(const u8* pp_Src, u32 vp_SrcBytes, u8* pp_Dst, u32 vp_DstBytes);
// Palette conversion of the BMP pixel rows into the frame.
void fastwriteraw565(const u8* pp_Bmp, u8* pp_Start, u16 vp_RowLength, u16 vp_Skip);
void fastwriteraw444(const u8* pp_Bmp, u8* pp_Start, u16 vp_RowLength, u16 vp_Skip);
void fastwriteraw666(const u8* pp_Bmp, u8* pp_Start, u16 vp_RowLength, u16 vp_Skip);
// Width and height fields (MIC_OK, or MIC_BAD_MAGIC / MIC_BAD_LENGTHS).
u8 fastmicgetinfo(const u8* pp_Data, u32 vp_Length, u16* pp_Width, u16* pp_Height);
// Work-buffer bytes of an LCD decode (0 for other formats or a bad file).
u32 GetFastMicMemSize(const t_MicSource* sp_Src, u8 vp_Format);
// Bytes of one padded BMP row.
inline u32 mic_RowBytes(u16 vp_Width) { return (static_cast<u32>(vp_Width) + 3u) & ~3u; }
