// The idle screen's user wallpaper: a file of the file store, a 76-byte header
// then its frames one after the other, each frame a 16-bit picture (format 6)
// or a compressed "MF04" picture (format 12) of the same width and height.
// The header (little-endian) holds the width and height (1 to 128 each), the
// number of frames (at least 1), the duration of a frame in milliseconds and
// the size of a frame in bytes: width x height x 2 for 16-bit frames, any
// other size (at most that of a 128 x 128 16-bit frame) for compressed ones,
// each padded to it; it must agree with the file's length. A file that does
// not, or a compressed frame that is no MF04 picture of the header's size, is
// not shown: the idle screen keeps its default wallpaper.
#pragma once

#include "basictypes.h"

inline constexpr u32 LK_WALLPAPER_HEADER = 76;
inline constexpr u16 LK_WALLPAPER_MAX_SIDE = 128;
inline constexpr u32 LK_WALLPAPER_FRAME_MAX = u32{LK_WALLPAPER_MAX_SIDE} * LK_WALLPAPER_MAX_SIDE * 2;

typedef struct st_WallpaperInfo {
  u16 width, height;
  u16 nb_frames;
  u16 duration;     // milliseconds a frame stays
  u32 frame_size;   // bytes of one frame
  bool compressed;  // the frames are MF04 pictures
} t_WallpaperInfo;
// The picture formats of the frames, as the blitters know them.
inline constexpr u8 LK_WALLPAPER_FORMAT_RAW = 6, LK_WALLPAPER_FORMAT_MF04 = 12;

// Reads vp_Size bytes at vp_Offset of the file into pp_Out; false when it cannot (the file ends first, an error).
typedef bool (*t_WallpaperRead)(void* pp_File, u32 vp_Offset, u8* pp_Out, u32 vp_Size);

// The header's description; false when it does not describe a file of vp_FileLength bytes.
bool lk9_ParseWallpaperHeader(const u8* pp_Header, u32 vp_FileLength, t_WallpaperInfo* pp_Info);
// Frame vp_Frame (modulo the frames) of a file of vp_FileLength bytes into pp_Out (vp_Capacity
// bytes); false for a bad file or a frame that does not fit.
bool lk9_ReadWallpaperFrame(t_WallpaperRead pp_Read, void* pp_File, u32 vp_FileLength, u16 vp_Frame, u8* pp_Out,
                            u32 vp_Capacity, t_WallpaperInfo* pp_Info);
// The user wallpaper file (its name and directory from the settings blocks
// 0x0F74 and 0x0F75): frame vp_Frame into the wallpaper buffer and the
// animation registers; false (traced) when the file is missing or bad.
bool lk9_LoadWallpaperFrame(u16 vp_Frame);
// The frames of the last wallpaper file loaded.
extern u16 g_vNumOfFrames;
