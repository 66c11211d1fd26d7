// Entry points of the MF04 decoder: header and palette, checks, and the
// choice between the BMP output and the LCD writers.
#include <cstring>

#include "micdec.h"

// Turns an MF04 picture into either an 8-bit BMP or LCD pixels. MicFastDecode picks the route from
// the format, and both routes check magic, lengths and room before anything is decoded. The BMP
// route decodes straight into the target frame, while the LCD route first builds the same BMP
// image in a work buffer and then lets a writer convert it. GetFastMicMemSize tells a caller how
// large that buffer must be.
const u8* Fastptr1;

namespace {

inline u16 mic_Be16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }

// The length test comes before memcmp, so a file shorter than four bytes is not read.
bool mic_Magic(const u8* p, u32 n) { return p != nullptr && n >= 4 && std::memcmp(p, "MF04", 4) == 0; }

// Width, height and padded size of a file whose header and palette are present.
u8 mic_Info(const u8* p, u32 n, u16* w, u16* h) {
  if (!mic_Magic(p, n)) return MIC_BAD_MAGIC;
  if (n < MIC_VALUES_OFFSET) return MIC_BAD_LENGTHS;
  *w = mic_Be16(p + 4);
  *h = mic_Be16(p + 6);
  if (*w == 0 || *h == 0) return MIC_BAD_LENGTHS;
  return MIC_OK;
}

}  // namespace

u8 fastmicgetinfo(const u8* p, u32 n, u16* w, u16* h) {
  u16 a = 0, b = 0;
  u8 r = mic_Info(p, n, &a, &b);
  // A refused picture reports 0 by 0, even where mic_Info had already read one non-zero dimension;
  // either pointer may be null.
  if (w) *w = r == MIC_OK ? a : 0;
  if (h) *h = r == MIC_OK ? b : 0;
  return r;
}

void Fast_getHeader(const u8* s, u8* b) {
  b[0] = 'B';
  b[1] = 'M';
  b[2] = 0x36;
  b[14] = 0x28;
  // Width and height change from high byte first to low byte first: 128 stored as 00 80 becomes 80
  // 00.
  b[18] = s[5];
  b[19] = s[4];
  b[22] = s[7];
  b[23] = s[6];
  b[26] = 1;
  b[28] = 8;
  for (u32 i = 0; i < 256; ++i) {
    const u8* e = s + MIC_PALETTE_OFFSET + 3 * i;
    u8* d = b + MIC_BMP_HEADER_SIZE + 4 * i;
    d[0] = e[0];
    d[1] = e[1];
    d[2] = e[2];
    d[3] = 0;
  }
}

u8 Fast_BMP_Decode(const t_MicSource* sp_Src, const t_MicTarget* sp_Dst) {
  u16 w = 0, h = 0;
  u8 r = mic_Info(sp_Src->data, sp_Src->length, &w, &h);
  if (r != MIC_OK) return r;
  const u32 v_Pixels = mic_RowBytes(w) * h;
  if (sp_Dst->frame == nullptr || sp_Dst->frameBytes < MIC_BMP_OFFSET + v_Pixels) return MIC_NO_ROOM;
  Fast_getHeader(sp_Src->data, sp_Dst->frame);
  return FastDecoder(sp_Src->data, sp_Src->length, sp_Dst->frame + MIC_BMP_OFFSET, v_Pixels);
}

u8 Fast_LCD_Decode(const t_MicSource* sp_Src, const t_MicTarget* sp_Dst, u8* pp_Work, u32 vp_WorkBytes, u8 vp_Format) {
  u16 w = 0, h = 0;
  u8 r = mic_Info(sp_Src->data, sp_Src->length, &w, &h);
  if (r != MIC_OK) return r;
  const u32 v_Pixels = mic_RowBytes(w) * h;
  if (pp_Work == nullptr || vp_WorkBytes < MIC_BMP_OFFSET + v_Pixels) return MIC_NO_ROOM;
  // The picture must fit the frame across; rows beyond the frame's height are
  // dropped from the bottom of the picture.
  const u32 v_PixelBytes = vp_Format == MIC_FORMAT_666 ? 4 : 2;
  if (sp_Src->x < 0 || sp_Src->y < 0 || sp_Dst->frame == nullptr || sp_Src->x + w > sp_Dst->rowLength ||
      sp_Src->y >= sp_Dst->height)
    return MIC_NO_ROOM;
  // With h = 100, y = 40 and a frame of 128 rows, 88 rows fit, so 12 are skipped and the lowest
  // drawn row is 40 + 100 - 1 - 12 = 127.
  const u16 v_Skip = h > sp_Dst->height - sp_Src->y ? static_cast<u16>(h - (sp_Dst->height - sp_Src->y)) : 0;
  const u32 v_LastByte =
      (static_cast<u32>(sp_Src->y + h - 1 - v_Skip) * sp_Dst->rowLength + sp_Src->x + w) * v_PixelBytes;
  if (v_LastByte > sp_Dst->frameBytes) return MIC_NO_ROOM;
  Fast_getHeader(sp_Src->data, pp_Work);
  // Decoding ends in the work buffer, so a failure here returns with the frame untouched.
  r = FastDecoder(sp_Src->data, sp_Src->length, pp_Work + MIC_BMP_OFFSET, v_Pixels);
  if (r != MIC_OK) return r;
  // The writer starts at the left pixel of the lowest drawn row, as BMP rows run from bottom to
  // top.
  u8* p_Start =
      sp_Dst->frame + (static_cast<u32>(sp_Src->y + h - 1 - v_Skip) * sp_Dst->rowLength + sp_Src->x) * v_PixelBytes;
  if (vp_Format == MIC_FORMAT_565)
    fastwriteraw565(pp_Work, p_Start, sp_Dst->rowLength, v_Skip);
  else if (vp_Format == MIC_FORMAT_444)
    fastwriteraw444(pp_Work, p_Start, sp_Dst->rowLength, v_Skip);
  else
    fastwriteraw666(pp_Work, p_Start, sp_Dst->rowLength, v_Skip);
  return MIC_OK;
}

u8 MicFastDecode(const t_MicSource* sp_Src, const t_MicTarget* sp_Dst, u8* pp_Work, u32 vp_WorkBytes, u8 vp_Format) {
  if (sp_Src == nullptr || sp_Dst == nullptr) return MIC_NO_ROOM;
  Fastptr1 = sp_Src->data;
  switch (vp_Format) {
    case MIC_FORMAT_BMP:
      return Fast_BMP_Decode(sp_Src, sp_Dst);
    case MIC_FORMAT_565:
    case MIC_FORMAT_666:
    case MIC_FORMAT_444:
      return Fast_LCD_Decode(sp_Src, sp_Dst, pp_Work, vp_WorkBytes, vp_Format);
    default:
      return MIC_NO_ROOM;
  }
}

// Zero means either that the picture is refused or that the format needs no work buffer, as with
// BMP.
u32 GetFastMicMemSize(const t_MicSource* sp_Src, u8 vp_Format) {
  if (sp_Src == nullptr || (vp_Format != MIC_FORMAT_565 && vp_Format != MIC_FORMAT_666 && vp_Format != MIC_FORMAT_444))
    return 0;
  u16 w = 0, h = 0;
  if (mic_Info(sp_Src->data, sp_Src->length, &w, &h) != MIC_OK) return 0;
  return MIC_BMP_OFFSET + mic_RowBytes(w) * h;
}
