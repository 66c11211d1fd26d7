// The idle screen's user wallpaper file (see lk9wall.h).
#include "lk9wall.h"

#include <cstring>
#include "basictypes.h"

#include "gfl.h"
#include "hfd2pro.h"
#include "lk0trace.h"
#include "lk9image.h"
#include "micdec.h"
#include "tfs.h"

// Loads one frame of the wallpaper file named in the settings into a static buffer and publishes
// it through the a... drawing globals. lk9_LoadWallpaperFrame opens the file and hands it, with
// ReadTffs as the reader, to lk9_ReadWallpaperFrame, which checks the header through
// lk9_ParseWallpaperHeader before reading any picture data. The globals change only when the whole
// chain succeeds. They point into the one buffer, so the next load overwrites the picture shown.
u16 g_vNumOfFrames;

namespace {
constexpr u8 LK_WALL_TRACE = 51;
constexpr u16 kWallpaperNameBlock = 0x0F74, kWallpaperDirBlock = 0x0F75;
constexpr u32 kWallpaperNameMax = 45;
u8 ga_WallpaperBuffer[LK_WALLPAPER_FRAME_MAX];

u16 U16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 U32(const u8* p) { return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }

// What ReadTffs gets through its untyped file pointer; the path is there only for the trace.
struct TffsFile {
  t_gfl_FILE* stream;
  const char* path;
};
bool ReadTffs(void* pp_File, u32 vp_Offset, u8* pp_Out, u32 vp_Size) {
  auto* f = static_cast<TffsFile*>(pp_File);
  if (TFFS_Fseek(f->stream, GFL_SEEK_SET, static_cast<t_gfl_off_t>(vp_Offset), 0) != 0) return false;
  u32 n = 0;
  const TFS_ERROR e = TFFS_Fread(f->stream, pp_Out, vp_Size, &n);
  // A short read counts as a failure even when the file system reports no error, so a frame is
  // never accepted half filled.
  if (e != 0 || n != vp_Size) {
    LK_TRACE(LK_WALL_TRACE, "Read File(%s) error code = %d\n", f->path, static_cast<int>(e));
    return false;
  }
  return true;
}
}  // namespace

// The fields are low byte first: width at 0, height at 2, frame count at 4, duration at 6, frame
// size at 8. pp_Info is written only when all checks pass.
bool lk9_ParseWallpaperHeader(const u8* pp_Header, u32 vp_FileLength, t_WallpaperInfo* pp_Info) {
  if (pp_Header == nullptr || pp_Info == nullptr || vp_FileLength < LK_WALLPAPER_HEADER) return false;
  t_WallpaperInfo i{};
  i.width = U16(pp_Header), i.height = U16(pp_Header + 2);
  i.nb_frames = U16(pp_Header + 4), i.duration = U16(pp_Header + 6);
  i.frame_size = U32(pp_Header + 8);
  if (i.width == 0 || i.width > LK_WALLPAPER_MAX_SIDE || i.height == 0 || i.height > LK_WALLPAPER_MAX_SIDE)
    return false;
  if (i.nb_frames == 0 || i.frame_size == 0 || i.frame_size > LK_WALLPAPER_FRAME_MAX) return false;
  // The header has no compression mark. A frame of exactly two bytes per pixel is raw, 16000 bytes
  // for 100 x 80; any other size is taken as compressed.
  i.compressed = i.frame_size != u32{i.width} * i.height * 2;
  // The product is formed in 64 bits so that a large frame count can't wrap and pass. Extra bytes
  // after the last frame are accepted.
  if (u64{vp_FileLength} - LK_WALLPAPER_HEADER < u64{i.nb_frames} * i.frame_size) return false;
  *pp_Info = i;
  return true;
}

bool lk9_ReadWallpaperFrame(t_WallpaperRead pp_Read, void* pp_File, u32 vp_FileLength, u16 vp_Frame, u8* pp_Out,
                            u32 vp_Capacity, t_WallpaperInfo* pp_Info) {
  if (pp_Read == nullptr || pp_Out == nullptr || pp_Info == nullptr) return false;
  u8 header[LK_WALLPAPER_HEADER];
  if (vp_FileLength < LK_WALLPAPER_HEADER || !pp_Read(pp_File, 0, header, LK_WALLPAPER_HEADER)) return false;
  t_WallpaperInfo i{};
  if (!lk9_ParseWallpaperHeader(header, vp_FileLength, &i) || i.frame_size > vp_Capacity) return false;
  // A caller may simply count upwards: frame 7 of a 3-frame file is frame 1. The parser has
  // refused a count of zero, so the division is defined.
  const u16 frame = static_cast<u16>(vp_Frame % i.nb_frames);
  // The offset can't overflow, since the parser has checked that all frames lie within the file
  // length.
  if (!pp_Read(pp_File, LK_WALLPAPER_HEADER + u32{frame} * i.frame_size, pp_Out, i.frame_size)) return false;
  if (i.compressed) {
    // Only a picture of the header's size is drawn in its place.
    u16 w = 0, h = 0;
    if (fastmicgetinfo(pp_Out, i.frame_size, &w, &h) != MIC_OK || w != i.width || h != i.height) {
      LK_TRACE(LK_WALL_TRACE, "wallpaper frame %d is no %dx%d picture", frame, i.width, i.height);
      return false;
    }
  }
  *pp_Info = i;
  return true;
}

bool lk9_LoadWallpaperFrame(u16 vp_Frame) {
  const u8* name = hfd2_30ReadBlockNameInRamImage(kWallpaperNameBlock);
  const u8* dir = hfd2_30ReadBlockNameInRamImage(kWallpaperDirBlock);
  if (name == nullptr || dir == nullptr) return false;
  char n[kWallpaperNameMax + 1] = {};
  // The block's name may fill all 45 bytes without an end; the extra zeroed byte of n supplies it.
  std::memcpy(n, name, kWallpaperNameMax);
  char path[GFL_PATH_SIZE];
  if (n[0] == '\0' || tffs_BuildPath(dir[0], n, path) != 0) return false;
  u32 length = 0;
  TFS_ERROR e = TFFS_FGetSize(path, &length);
  TffsFile f{nullptr, path};
  if (e == 0) e = TFFS_Fopen(&f.stream, path, "rb");
  if (e != 0 || f.stream == nullptr) {
    LK_TRACE(LK_WALL_TRACE, "Open File(%s) error code = %d\n", path, static_cast<int>(e));
    return false;
  }
  t_WallpaperInfo i{};
  const bool ok =
      lk9_ReadWallpaperFrame(ReadTffs, &f, length, vp_Frame, ga_WallpaperBuffer, sizeof ga_WallpaperBuffer, &i);
  // Closed before the result is looked at, so a refused file does not keep its stream open.
  TFFS_Fclose(f.stream);
  if (!ok) return false;
  g_vNumOfFrames = i.nb_frames;
  ax_pos = 0, ay_pos = 0, awidth = static_cast<s16>(i.width), aheight = static_cast<s16>(i.height);
  asize = i.frame_size, abit_size = 3, aGraphic = ga_WallpaperBuffer;
  aversion = i.compressed ? LK_WALLPAPER_FORMAT_MF04 : LK_WALLPAPER_FORMAT_RAW;
  // A single picture gets 0xFFFF in place of the header's duration.
  aduration = i.nb_frames > 1 ? i.duration : 0xFFFF;
  return true;
}
