// The media file store's file attributes on the booted handset's volume: the
// protected-object mark (FM_DRM) and the read-only mark come from the file's
// mode; a missing file, or a name that would leave its directory, is no
// protected object and reports its failure.
#include <gtest/gtest.h>

#include <vector>

#include "file_rig.h"
#include "mmscommon.h"
#include "tfs.h"

namespace {

constexpr u16 kImages = 16, kSounds = 18;

// A counted UCS-2 name: its length first.
std::vector<u16> Name(const char* pp_Text) {
  std::vector<u16> v{0};
  for (const char* p = pp_Text; *p != 0; ++p) v.push_back(static_cast<u8>(*p));
  v[0] = static_cast<u16>(v.size() - 1);
  return v;
}

class MediaStoreAttributes : public ::testing::Test {
 protected:
  file_rig::Rig rig;
  void SetUp() override { ASSERT_TRUE(rig.volume_ready()); }
};

TEST_F(MediaStoreAttributes, TheProtectedMarkComesFromTheFilesMode) {
  struct Case {
    const char* name;
    u16 dir;
    u32 attr;  // set on the file (FS_Attb)
    bool drm;
  };
  const Case cases[] = {
      {"plain.jpg", kImages, FM_NORMAL, false},
      {"locked.jpg", kImages, FM_DRM, true},
      {"readonly.mid", kSounds, FM_READONLY, false},
      {"both.mid", kSounds, FM_READONLY | FM_DRM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u8 result = 0xFF;
    u32 attr = 0xFFFF;
    bool drm = !c.drm;
    ASSERT_TRUE(rig.run([&] {
      ASSERT_EQ(TFFS_01CreateFile(c.dir, c.name, "data", 4), 0);
      ASSERT_EQ(TFFS_12ChangeFileMode(c.dir, c.name, TFFSAttributeConvertTFS2TFFSMode(c.attr)), 0);
      const std::vector<u16> n = Name(c.name);
      result = mmscommon0_51TFSGetFileAttr(c.dir, n.data(), &attr);
      drm = mmscommon0_53TFSDRMCheck(c.dir, n.data());
    }));
    EXPECT_EQ(result, FFS_SUCCESS);
    EXPECT_EQ(attr, c.attr);
    EXPECT_EQ(drm, c.drm);
  }
}

TEST_F(MediaStoreAttributes, AMissingFileOrAnEscapingNameIsNoProtectedObject) {
  u8 missing = FFS_SUCCESS, escaping = FFS_SUCCESS;
  u32 attr = 0xFFFF;
  bool drm_missing = true, drm_escaping = true;
  ASSERT_TRUE(rig.run([&] {
    const std::vector<u16> none = Name("none.jpg"), up = Name("../user");
    missing = mmscommon0_51TFSGetFileAttr(kImages, none.data(), &attr);
    drm_missing = mmscommon0_53TFSDRMCheck(kImages, none.data());
    escaping = mmscommon0_51TFSGetFileAttr(kImages, up.data(), nullptr);
    drm_escaping = mmscommon0_53TFSDRMCheck(kImages, up.data());
  }));
  EXPECT_NE(missing, FFS_SUCCESS);
  EXPECT_EQ(attr, 0u);
  EXPECT_FALSE(drm_missing);
  EXPECT_EQ(escaping, FFS_INVALIDPATH);
  EXPECT_FALSE(drm_escaping);
}

}  // namespace
