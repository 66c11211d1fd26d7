// Factory section service (hfd12fac.h). Every operation works on whole blocks
// of the RAM image and leaves the flash writing to the save timer. The
// requests come from a PC: a payload shorter than its group's, a number out
// of range or a group not offered is answered by an error, never a restart.
// Passwords are never read back in clear; resets that destroy settings and the
// IMEI read are accepted only in the test-tool starts.
#include "basictypes.h"
#include "hfd12fac.h"

#include <cstring>

#include "din0init.h"
#include "din3def.h"
#include "gfl.h"
#include "hcl.h"
#include "heci.h"
#include "hfd1fmm.h"
#include "hfd2blk.h"
#include "hfd2pro.h"
#include "hfd2rst.h"
#include "hfdfac.h"
#include "rtkconf.h"
#include "tfs.h"
#include "version.h"

namespace {

constexpr t_ProcessIdentity kFmm = Rtk_Identity(0, PROCESS_FMM);

bool tat_start() { return (s_din_InitStatus & DIN_TAT_IN_PROGRESS) != 0; }

t_ProcessIdentity reply_to(const t_MsgHeader* m) {
  if (Rtk_IdentityProcess(m->s_Transmitter) >= RTK_NB_PROCESS) return Rtk_Identity(0, PROCESS_MIS);
  return m->s_Transmitter;
}

std::size_t carried(const t_fmm_ImeiProgramReq* m) {
  std::size_t head = offsetof(t_fmm_ImeiProgramReq, a_Payload);
  return m->s_MsgHeader.v_Length > head ? m->s_MsgHeader.v_Length - head : 0;
}

void answer(const t_fmm_ImeiProgramReq* m, t_OperationType vp_Cnf, t_OperationType vp_Err, u16 vp_Result,
            const u8* pp_Payload, std::size_t vp_Size) {
  if (vp_Result != HFD_FAC_DONE) {
    auto* e = static_cast<t_fmm_ImeiProgramErr*>(RtkGetMemory(sizeof(t_fmm_ImeiProgramErr)));
    if (e == nullptr) return;
    std::memset(e, 0, sizeof *e);
    e->s_MsgHeader.v_Length = sizeof *e;
    e->v_GroupId = m->v_GroupId;
    std::memcpy(e->a_Param, m->a_Param, 4);
    e->v_Result = vp_Result;
    Rtk05_2SendMsgToProcess(kFmm, reply_to(&m->s_MsgHeader), vp_Err, &e->s_MsgHeader);
    return;
  }
  auto* c = static_cast<t_fmm_ImeiProgramCnf*>(RtkGetMemory(sizeof(t_fmm_ImeiProgramCnf)));
  if (c == nullptr) return;
  std::memset(c, 0, sizeof *c);
  c->s_MsgHeader.v_Length = static_cast<u16>(offsetof(t_fmm_ImeiProgramCnf, a_Payload) + vp_Size);
  c->v_GroupId = m->v_GroupId;
  std::memcpy(c->a_Param, m->a_Param, 4);
  if (vp_Size) std::memcpy(c->a_Payload, pp_Payload, vp_Size);
  Rtk05_2SendMsgToProcess(kFmm, reply_to(&m->s_MsgHeader), vp_Cnf, &c->s_MsgHeader);
}

// Changes bytes of a block in the RAM image (saved through the library call);
// the check compares them back.
void put(u16 vp_Block, u16 vp_At, const u8* pp_Data, u16 vp_Len) {
  const u8* cur = hfd2_30ReadBlockNameInRamImage(vp_Block);
  const t_hee_BlockName* b = hee_Block(vp_Block);
  if (cur == nullptr || b == nullptr || vp_At + vp_Len > b->v_BlockLength) return;
  u8 buf[2048];
  if (b->v_BlockLength > sizeof buf) return;
  std::memcpy(buf, cur, b->v_BlockLength);
  std::memcpy(buf + vp_At, pp_Data, vp_Len);
  hfd2_31SaveBlockNameInRamImage(vp_Block, buf);
}
bool same(u16 vp_Block, u16 vp_At, const u8* pp_Data, u16 vp_Len) {
  const u8* cur = hfd2_30ReadBlockNameInRamImage(vp_Block);
  return cur != nullptr && std::memcmp(cur + vp_At, pp_Data, vp_Len) == 0;
}
void get(u16 vp_Block, u16 vp_At, u8* pp_Out, u16 vp_Len) {
  const u8* cur = hfd2_30ReadBlockNameInRamImage(vp_Block);
  if (cur != nullptr) std::memcpy(pp_Out, cur + vp_At, vp_Len);
}

// Group layouts.
constexpr u16 kBookmarkSize = 180;  // one favourite of a_hee_Favourite
constexpr u16 kBookmarkName = 32;   // bytes 0-31 of a bookmark: its name
constexpr u16 kBookmarkUrl = 141;   // bytes 32-172: its URL
constexpr u16 kPresetSize = 142;
using Favourite = hee_WapDataParam::a_hee_Favourite;
using PushMessage = hee_WapDataParam::v_hee_wap_push_message;
using PushOptional = hee_WapDataParam::a_hee_wap_push_message_optional;
using BdAddr = hee_ProductionParam::v_hee_phone_BdAddr;
using GprsFeatures = hee_GprsAppliParam::s_hee_UserFeatures;
using Settings = hee_SettingParam::s_hee_PhoneSettings;

// One value of a group's payload: `len` payload bytes at `at` go to block
// `block` at `off` (bytes), or, for a bit field (hi != kBytes), payload byte
// `at` goes to bits hi..lo of the block's first big-endian word. `code` is
// the result when it does not read back (0: not checked). A mirror is
// written and checked but not read (the second copy of a value).
constexpr u8 kBytes = 0xFF;
constexpr u16 kProfile = 0;  // the block of the WAP profile the request names
struct Field {
  u16 at, len, block, off;
  u8 hi, lo;
  u16 code;
  bool mirror;
};
constexpr Field B(u16 at, u16 len, u16 block, u16 off, u16 code, bool mirror = false) {
  return {at, len, block, off, kBytes, kBytes, code, mirror};
}
constexpr Field Bits(u16 at, u16 block, u8 hi, u8 lo, u16 code) { return {at, 1, block, 0, hi, lo, code, false}; }

// The settings payload (group 2, p0 0), 232 bytes.
constexpr Field kSettings[] = {
    Bits(0, 0x0F01, 31, 26, 257),  // v_hee_IncomingMelody_Line1
    Bits(1, 0x0F01, 25, 20, 258),  // v_hee_IncomingMelody_Line2
    Bits(2, 0x0F01, 19, 17, 259),  // v_hee_RingVolume
    Bits(3, 0x0F01, 16, 15, 260),  // v_hee_AlertType
    Bits(4, 0x0F01, 14, 13, 261),  // v_hee_PowerOnOffMel
    Bits(5, 0x0F01, 12, 12, 262),  // v_hee_ConnectionTone
    Bits(6, 0x0F01, 11, 10, 263),  // v_hee_KeyToneAlert
    Bits(7, 0x0F01, 9, 9, 264),    // v_hee_MinuteMinder
    Bits(8, 0x0F01, 8, 8, 265),    // v_hee_QuietModeVibMute
    Bits(9, 0x0F01, 7, 5, 266),    // v_hee_KeyToneVolume
    Bits(10, 0x0F01, 4, 2, 267),   // v_hee_SpeakerVolume
    B(12, 1, 0x0F5E, 0, 529),      // s_hee_SmsAlert_t bytes 0-2
    B(13, 1, 0x0F5E, 1, 530),
    B(14, 1, 0x0F5E, 2, 531),
    B(15, 1, 0x0F6A, 2, 0),             // v_sms_cb_flag_onoff
    B(16, 68, Settings::name, 0, 801),  // a_hee_GreetMsg
    B(84, 1, Settings::name, 68, 802),  // v_hee_Language
    B(85, 1, Settings::name, 69, 803),  // v_hee_TextLanguage
    B(86, 1, Settings::name, 70, 804),  // v_hee_VoiceLanguage
    B(87, 1, Settings::name, 73, 805),  // v_hee_SideKey
    Bits(88, 0x0F06, HFD_BIT_AUTOREDIAL, HFD_BIT_AUTOREDIAL, 1073),
    Bits(89, 0x0F06, HFD_BIT_CLIR, HFD_BIT_CLIR, 1074),
    Bits(90, 0x0F06, HFD_BITS_EARPIECE_HI, 0, 1075),
    Bits(91, 0x0F05, 23, 21, 1345),  // v_hee_Backlight
    Bits(92, 0x0F05, 20, 20, 1346),  // v_hee_AnyKeyAnswer
    B(93, 1, 0x0F5D, 1, 1617),       // s_hee_OrganizerFormat bytes 1-3, then 0
    B(94, 1, 0x0F5D, 2, 1618),
    B(95, 1, 0x0F5D, 3, 1619),
    B(96, 1, 0x0F5D, 0, 1620),
    B(97, 1, 0x0F69, 0, 1889),  // v_hee_LcdSettings bytes 0-2
    B(98, 1, 0x0F69, 1, 1890),
    B(99, 1, 0x0F69, 2, 1891),
    B(100, 41, 0x0F6C, 0, 2161),         // voice mailbox number
    B(100, 41, 0x0F6D, 0, 2161, true),   // and its second copy
    B(141, 1, 0x0F37, 0, 3249),          // v_SmscbActiveList
    B(142, 1, 0x0F46, 0, 3762),          // v_hee_ValidityPeriodeValue
    B(143, 1, Settings::name, 75, 808),  // v_hee_KeyLock
    B(144, 21, 0x0F6C, 41, 2162),        // voice mailbox name
    B(144, 21, 0x0F6D, 41, 2162, true),
    B(224, 1, Settings::name, 71, 807),  // v_hee_InputMode
    B(228, 1, 0x0FBF, 0, 0),
};

// The second settings payload (group 2, p0 1), 96 bytes.
constexpr Field kSettings2[] = {
    B(0, 1, 0x0F69, 3, 193),                                                               // main contrast
    B(1, 1, 0x0F69, 4, 194),                                                               // external regulation
    B(2, 1, 0x0F69, 8, 195),                                                               // sub contrast
    B(3, 1, 0x0F69, 6, 198),                                                               // main UFB contrast
    B(4, 45, 0x0F74, 0, 196),    B(49, 1, 0x0F75, 0, 197), Bits(52, 0x0F05, 31, 30, 209),  // v_hee_ActiveFolder
    Bits(88, 0x0F06, 6, 3, 225),                                                           // v_hee_AlertsOnCall
};

// The organiser payload (group 3), 29 bytes: the alarm tones (byte 12 of an
// alarm record) and the world time's home city and daylight-saving flags.
constexpr u16 kAlarmTone = 12;
constexpr Field kOrganiser[] = {
    B(0, 1, 0x1902, kAlarmTone, 513),  B(1, 1, 0x1903, kAlarmTone, 769),
    B(2, 1, 0x1904, kAlarmTone, 1025), B(4, 1, 0x1901, 0, 257),  // v_hee_Local
    B(5, 23, 0x1901, 1, 258),                                    // a_hee_DST
};

// WAP profile payloads (group 4), fields of t_hee_WapProfile.
constexpr Field kProfileDialUp[] = {
    B(0, 32, kProfile, 4, 1),      // a_hee_WapProfileName
    B(32, 42, kProfile, 36, 2),    // a_hee_ISPNumber
    B(74, 33, kProfile, 78, 3),    // a_hee_ISPLogin
    B(107, 21, kProfile, 111, 4),  // a_hee_ISPPassword
};
constexpr Field kProfileGateway[] = {
    B(0, 141, kProfile, 132, 5),  // a_hee_HomePageURL
    B(144, 6, kProfile, 273, 6),  // a_hee_UPLink
    B(152, 4, kProfile, 420, 7),  // a_hee_UPDNS1
    B(156, 4, kProfile, 424, 8),  // a_hee_UPDNS2
    B(160, 1, kProfile, 782, 9),  // v_hee_proxyUse
};
constexpr u16 kOperatorFeaturesBis = 796;
constexpr Field kProfileGprs[] = {
    B(0, 101, kProfile, 471, 1),   // a_hee_GprsAPN
    B(104, 33, kProfile, 572, 2),  // a_hee_GprsLogin
    B(140, 21, kProfile, 605, 3),  // a_hee_GprsPassword
    {172, 1, kProfile, kOperatorFeaturesBis, 3, 2, 4, false},
    {173, 1, kProfile, kOperatorFeaturesBis, 1, 1, 5, false},
    B(164, 6, kProfile, 626, 6),  // a_hee_GprsUPLink
    B(176, 4, kProfile, 773, 7),  // a_hee_GPRSUPDNS1
    B(180, 4, kProfile, 777, 8),  // a_hee_GPRSUPDNS2
};

// The factory flags of the production record (group 9).
constexpr Field kFactoryFlags[] = {B(0, HFD_FAC_FLAG_SIZE, 0x1700, HFD_PROD_FAC_FLAG, 1)};

struct Layout {
  const Field* fields;
  std::size_t count;
  u16 size;       // payload bytes
  u16 profile;    // the WAP profile block, for kProfile fields
  bool password;  // carries a password: never read back
};
template <std::size_t N>
constexpr Layout L(const Field (&f)[N], u16 size, u16 profile = 0, bool password = false) {
  return {f, N, size, profile, password};
}

u32 word_of(const u8* p) { return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3]; }

u32 width_mask(const Field& f) { return (2u << (f.hi - f.lo)) - 1u; }

u16 block_of(const Field& f, const Layout& l) { return f.block == kProfile ? l.profile : f.block; }

// Writes a field's payload bytes into the RAM image (through the block save).
void write_field(const Field& f, const Layout& l, const u8* d) {
  const u16 block = block_of(f, l);
  if (f.hi == kBytes) {
    put(block, f.off, d + f.at, f.len);
    return;
  }
  const u8* cur = hfd2_30ReadBlockNameInRamImage(block);
  if (cur == nullptr) return;
  const u32 mask = width_mask(f) << f.lo;
  u32 w = (word_of(cur + f.off) & ~mask) | ((u32{d[f.at]} << f.lo) & mask);
  u8 v[4] = {static_cast<u8>(w >> 24), static_cast<u8>(w >> 16), static_cast<u8>(w >> 8), static_cast<u8>(w)};
  put(block, f.off, v, 4);
}

// The value of a bit field as stored.
u8 bits_of(const Field& f, const Layout& l) {
  const u8* cur = hfd2_30ReadBlockNameInRamImage(block_of(f, l));
  return cur == nullptr ? 0 : static_cast<u8>((word_of(cur + f.off) >> f.lo) & width_mask(f));
}

// Reads a field into the payload.
void read_field(const Field& f, const Layout& l, u8* out) {
  if (f.hi == kBytes)
    get(block_of(f, l), f.off, out + f.at, f.len);
  else
    out[f.at] = bits_of(f, l);
}

bool field_holds(const Field& f, const Layout& l, const u8* d) {
  if (f.hi == kBytes) return same(block_of(f, l), f.off, d + f.at, f.len);
  return bits_of(f, l) == (d[f.at] & width_mask(f));
}

// The layout a request names; false when its parameters name none (with the
// result code in *pp_Err).
bool layout_of(u16 vp_Group, const u8* p, Layout* pp_L, u16* pp_Err) {
  switch (vp_Group) {
    case 2:
      if (p[0] == 0) return *pp_L = L(kSettings, 232), true;
      if (p[0] == 1) return *pp_L = L(kSettings2, 96), true;
      break;
    case 3:
      return *pp_L = L(kOrganiser, 29), true;
    case 4: {
      if (p[0] != 1 && p[0] != 2) break;
      if (p[1] < 1 || p[1] > 5) {
        *pp_Err = HFD_FAC_BAD_NUMBER;
        return false;
      }
      const u16 block = static_cast<u16>(0x1401 + p[1]);
      if (p[0] == 2) return *pp_L = L(kProfileGprs, 184, block, true), true;
      if (p[2] == 0) return *pp_L = L(kProfileDialUp, 128, block, true), true;
      return *pp_L = L(kProfileGateway, 164, block), true;
    }
    case 9:
      return *pp_L = L(kFactoryFlags, 8), true;
    default:
      *pp_Err = HFD_FAC_UNKNOWN_GROUP;
      return false;
  }
  *pp_Err = HFD_FAC_BAD_PARAMETER;
  return false;
}

// The groups whose values the field tables describe.
bool tabled(u16 vp_Group, const u8* p) {
  return (vp_Group == 2 && p[0] != 2) || vp_Group == 3 || vp_Group == 4 || vp_Group == 9;
}

// Modify then check through a field table: the parameter error, else the code
// of the first value that does not read back (0: all do).
u16 modify_tabled(u16 vp_Group, const u8* p, const u8* d, std::size_t vp_Carried) {
  Layout l{};
  u16 err = 0;
  if (!layout_of(vp_Group, p, &l, &err)) return err;
  if (vp_Carried < l.size) return HFD_FAC_BAD_PARAMETER;
  for (std::size_t i = 0; i < l.count; ++i) write_field(l.fields[i], l, d);
  for (std::size_t i = 0; i < l.count; ++i)
    if (l.fields[i].code != 0 && !field_holds(l.fields[i], l, d)) return l.fields[i].code;
  if (vp_Group == 2 && p[0] == 1) {
    // The second settings' blocks are saved once more after the comparison.
    for (u16 b : {u16{0x0F69}, u16{0x0F05}, u16{0x0F06}, u16{0x0F74}, u16{0x0F75}})
      if (const u8* cur = hfd2_30ReadBlockNameInRamImage(b)) hfd2_31SaveBlockNameInRamImage(b, cur);
  }
  return 0;
}

std::size_t read_tabled(u16 vp_Group, const u8* p, u8* out, u16* pp_Err) {
  Layout l{};
  if (!layout_of(vp_Group, p, &l, pp_Err)) return 0;
  if (l.password) {
    // The variants that carry the dial-up or GPRS password are never read back in clear.
    *pp_Err = HFD_FAC_BAD_PARAMETER;
    return 0;
  }
  for (std::size_t i = 0; i < l.count; ++i)
    if (!l.fields[i].mirror) read_field(l.fields[i], l, out);
  return l.size;
}

// Payload size a modify of the group needs (0: none; -1: not offered).
int modify_size(u16 vp_Group, const u8* p) {
  switch (vp_Group) {
    case 2:
      return p[0] == 2 ? 8 : -1;
    case 5:
      return p[0] == 3 ? 176 : p[0] == 4 ? 22 : -1;
    case 10:
      return 4;
    case 11:
      return kPresetSize;
    case 7:
    case 12:
    case 15:
      return 0;
    default:
      return -1;
  }
}

// Writes the group's values; returns a parameter error, or 0 for the check to follow.
u16 modify(u16 vp_Group, const u8* p, const u8* d) {
  switch (vp_Group) {
    case 2:
      put(BdAddr::name, 0, d, 7);
      return 0;
    case 5:
      if (p[0] == 3) {
        if (p[1] < 1 || p[1] > 10) return HFD_FAC_BAD_NUMBER;
        u16 at = static_cast<u16>((p[1] - 1) * kBookmarkSize);
        u8 bm[kBookmarkName + kBookmarkUrl];
        std::memcpy(bm, d, sizeof bm);
        put(Favourite::name, at, bm, sizeof bm);
      } else {
        put(PushMessage::name, 0, d, 1);
        put(PushOptional::name, 0, d + 1, PushOptional::length);
      }
      return 0;
    case 10: {
      u32 v = GprsFeatures::get();
      GprsFeatures::set((v & ~1u) | (d[0] & 1u));
      return 0;
    }
    case 11:
      if (p[1] < 1 || p[1] > 10) return 255;
      put(hee_SettingParam::a_hee_SmsPresetMsg_1::name + (p[1] - 1), 0, d, kPresetSize);
      return 0;
    default:
      return 0;
  }
}

// The code of the first value that does not read back as written, 0 if all do.
u16 check(u16 vp_Group, const u8* p, const u8* d) {
  switch (vp_Group) {
    case 2:
      if (!same(BdAddr::name, 0, d, 4)) return 1;
      for (u16 i = 4; i < 7; ++i)
        if (!same(BdAddr::name, i, d + i, 1)) return static_cast<u16>(i - 2);
      return 0;
    case 5:
      if (p[0] == 3) {
        u16 at = static_cast<u16>((p[1] - 1) * kBookmarkSize);
        if (!same(Favourite::name, at, d, kBookmarkName)) return 49;
        if (!same(Favourite::name, at + kBookmarkName, d + kBookmarkName, kBookmarkUrl)) return 50;
      } else {
        if (!same(PushMessage::name, 0, d, 1)) return 65;
        if (!same(PushOptional::name, 0, d + 1, PushOptional::length)) return 66;
      }
      return 0;
    case 10:
      return (GprsFeatures::get() & 1u) == (d[0] & 1u) ? 0 : 1;
    case 11:
      return same(hee_SettingParam::a_hee_SmsPresetMsg_1::name + (p[1] - 1), 0, d, kPresetSize) ? 0 : p[1];
    default:
      return 0;
  }
}

// Runs `fn` with the file system's flash operations in this task (FMM's own:
// a request posted to FMM would wait for itself).
template <class F>
auto with_files_here(F fn) {
  const u8 saved = TAT_Mode;
  TAT_Mode = 1;
  auto r = fn();
  TAT_Mode = saved;
  return r;
}

bool dir_holds_files(u16 vp_Dir) {
  u32 n = 0;
  return TFFS_10GetNumberOfFileInDir(vp_Dir, &n) == 0 && n > 0;
}

void put_u32(u8* out, u32 v) { std::memcpy(out, &v, 4); }

// The reset status (group 100, p0 1): what a reset would lose.
u32 reset_status() {
  u32 st = 0;
  with_files_here([&st] {
    t_gfl_Stat s{};
    if (gfl05_06Stat(TFS3FsFiles[TFS_SMS_FILE], &s) == 0 && s.v_gfl_st_size > 0) st |= 0x80000000u;
    const u16 dirs[] = {20, 23, 26, 15};
    for (unsigned i = 0; i < 4; ++i)
      if (dir_holds_files(dirs[i])) st |= 0x20000000u >> i;
    return 0;
  });
  const u16 timers[] = {0x0F0D, 0x0F0E, 0x0F0F, 0x0F10, 0x0F13, 0x0F14};
  for (unsigned i = 0; i < 6; ++i) {
    const u8* t = hfd2_30ReadBlockNameInRamImage(timers[i]);
    if (t != nullptr && word_of(t) != 0) st |= 0x00800000u >> i;
  }
  if (hfd12_5DGetCalllogNb() != 0) st |= 0x00010000u;
  return st;
}

// The group's payload as read; returns its size, or an error code in *pp_Err.
std::size_t read_group(u16 vp_Group, const u8* p, u8* out, u16* pp_Err) {
  if (tabled(vp_Group, p)) return read_tabled(vp_Group, p, out, pp_Err);
  switch (vp_Group) {
    case 2:
      get(BdAddr::name, 0, out, 8);
      return 8;
    case 5:
      if (p[0] == 3) {
        if (p[1] < 1 || p[1] > 10) break;
        get(Favourite::name, static_cast<u16>((p[1] - 1) * kBookmarkSize), out, kBookmarkName + kBookmarkUrl);
        return 176;
      }
      if (p[0] == 4) {
        get(PushMessage::name, 0, out, 1);
        get(PushOptional::name, 0, out + 1, PushOptional::length);
        return 196;
      }
      break;
    case 6: {
      // The IMEI: only in the test-tool starts.
      if (!tat_start()) break;
      const u8* imei = hfd2_30ReadBlockNameInRamImage(0x0100);
      if (imei != nullptr) std::memcpy(out, imei + 8, 7);
      out[7] = 0;
      return 8;
    }
    case 7: {
      const char* v = a_MAT_Version[1];
      std::strncpy(reinterpret_cast<char*>(out), v, 13);
      get(0x1700, HFD_PROD_HW_VERSION, out + 16, HFD_HW_VERSION_SIZE);
      return 28;
    }
    case 8: {
      // The real-time clock's date and time: year (two digits), month, day,
      // hour, minute, second, weekday, then 0; zeros while the clock cannot be read.
      t_ClkDateTime t{};
      if (RtcGetTimeAndDate(&t) == HCL_OK) {
        const u8 v[7] = {t.v_Year, t.v_Month, t.v_Date, t.v_Hour, t.v_Minute, static_cast<u8>(t.v_dummy), t.v_Day};
        std::memcpy(out, v, 7);
      }
      return 8;
    }
    case 10:
      out[0] = static_cast<u8>(GprsFeatures::get() & 1u);
      return 4;
    case 11:
      if (p[1] < 1 || p[1] > 10) {
        *pp_Err = 255;
        return 0;
      }
      get(hee_SettingParam::a_hee_SmsPresetMsg_1::name + (p[1] - 1), 0, out, kPresetSize);
      return 144;
    case 12:
      // The multimedia profile: not offered by this build.
      *pp_Err = HFD_FAC_BAD_NUMBER;
      return 0;
    case 14:
      out[0] = hee_SettingParam::v_hee_ModulationGain::get();
      return 4;
    case 15:
      get(hee_SettingParam::v_hee_TotalIcomTimerL1::name, 0, out, 4);
      get(hee_SettingParam::v_hee_TotalOutgTimerL1::name, 0, out + 4, 4);
      get(hee_SettingParam::v_hee_TotalCallTimerL1::name, 0, out + 8, 4);
      return 12;
    case 100:
      if (p[0] == 1) {
        put_u32(out, reset_status());
        return 4;
      }
      if (p[0] == 2) {
        // Files of the multimedia directories: count (u16) and total size.
        const u16 dir = p[1] == 1 ? 18 : p[1] == 5 ? 16 : 0;
        if (dir != 0) {
          u32 n = 0, size = 0;
          with_files_here([&] {
            TFFS_10GetNumberOfFileInDir(dir, &n);
            return TFFS_11GetSizeOfFileInDir(dir, &size);
          });
          const u16 n16 = static_cast<u16>(n > 0xFFFE ? 0xFFFE : n);
          std::memcpy(out, &n16, 2);
          std::memcpy(out + 4, &size, 4);
        } else if (p[1] < 2 || p[1] > 4) {
          const u16 none = 0xFFFF;
          std::memcpy(out, &none, 2);
        }
        return 8;
      }
      break;
    default:
      *pp_Err = HFD_FAC_UNKNOWN_GROUP;
      return 0;
  }
  *pp_Err = HFD_FAC_BAD_PARAMETER;
  return 0;
}

}  // namespace

t_RtkState hfd12_1ModifySection_ImeiProgram(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_ImeiProgramReq*>(o->u_ReceivedObj.p_Message);
  int need = modify_size(m->v_GroupId, m->a_Param);
  u16 r;
  if (tabled(m->v_GroupId, m->a_Param)) {
    r = modify_tabled(m->v_GroupId, m->a_Param, m->a_Payload, carried(m));
  } else if (need < 0) {
    // Group 5 with another p0 is a bad parameter; anything else is an unknown group.
    r = m->v_GroupId == 5 ? HFD_FAC_BAD_PARAMETER : HFD_FAC_UNKNOWN_GROUP;
  } else if (carried(m) < static_cast<std::size_t>(need))
    r = HFD_FAC_BAD_PARAMETER;
  else if ((r = modify(m->v_GroupId, m->a_Param, m->a_Payload)) == 0)
    r = check(m->v_GroupId, m->a_Param, m->a_Payload);
  answer(m, MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF, MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR, r, nullptr, 0);
  return nullptr;
}

t_RtkState hfd12_3ReadSection_ImeiProgram(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_ImeiProgramReq*>(o->u_ReceivedObj.p_Message);
  u8 out[HFD_FAC_MAX_PAYLOAD] = {};
  u16 err = 0;
  std::size_t n = read_group(m->v_GroupId, m->a_Param, out, &err);
  answer(m, MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_CNF, MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_ERR, err, out, n);
  return nullptr;
}

u8 hfd12_5DGetCalllogNb() {
  u8 n = 0;
  for (u16 b = HFD_CALL_RECORD_FIRST; b <= HFD_CALL_RECORD_LAST; ++b) {
    const u8* r = hfd2_30ReadBlockNameInRamImage(b);
    if (r != nullptr && r[HFD_CALL_RECORD_IN_USE] != 0) ++n;
  }
  return n;
}

namespace {
// Deletes the phonebook record files and the short-message file from FMM's
// own task; a phonebook file that cannot be removed is a blocking error.
void delete_user_files(bool vp_Phonebook) {
  if (vp_Phonebook && hfd2_80DeleteSmpbFiles() != 0)
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, HFD_ERR_FACTORY_SMPB_REMOVE);
  with_files_here([] { return tfs_DeleteSMSFile(); });
}
}  // namespace

t_RtkState hfd12_4ResetSection_ImeiProgram(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_ImeiProgramReq*>(o->u_ReceivedObj.p_Message);
  u16 id = m->v_GroupId;
  if (id == 7) {
    // Bit 3 of power-management register 57, on the I2C pair of this task; a
    // power setting from the PC is taken only in the test-tool starts. No answer.
    u8 v = 0;
    if (tat_start() && heci1_2ReadAccess(HFD_FAC_PMU_REGISTER, &v, 1)) {
      v = static_cast<u8>(v | HFD_FAC_PMU_BIT);
      heci1_3WriteAccess(HFD_FAC_PMU_REGISTER, &v, 1);
    }
    return nullptr;
  }
  u16 status = HEE_STATUS_VALID;
  bool destructive = id == 1 || id == 3 || id == 4 || id == 5 || id == 6 || id == 8 || id == 9 || id == 15;
  if (destructive && !tat_start()) {
    status = HFD_FAC_RESET_REFUSED;
  } else {
    switch (id) {
      case 1:
        status = hfd2_74WriteRegionDefaults(FullsectionResetRegion, 22);
        break;
      case 3:
        hfd2_74WriteRegionDefaults(CustomResetRegion, 9);
        status = hfd2_74WriteRegionDefaults(FullResetRegion, 14);
        delete_user_files(true);
        break;
      case 4:
      case 5:
      case 6:
        status = hfd2_74WriteRegionDefaults(FullResetRegion, 14);
        delete_user_files(true);
        break;
      case 9:
        status = hfd2_74WriteRegionDefaults(FullResetRegion, 14);
        delete_user_files(false);
        break;
      case 8:
        status = hfd2_74WriteRegionDefaults(WapResetRegion, 5);
        break;
      case 15:
        hfd2_74WriteRegionDefaults(CustomResetRegion, 9);
        status = hfd2_74WriteRegionDefaults(WapResetRegion, 5);
        delete_user_files(true);
        break;
      default:
        break;
    }
  }
  auto* a = static_cast<t_fmm_ImeiProgramResetAnswer*>(RtkGetMemory(sizeof(t_fmm_ImeiProgramResetAnswer)));
  if (a == nullptr) return nullptr;
  std::memset(a, 0, sizeof *a);
  a->s_MsgHeader.v_Length = sizeof *a;
  a->v_ResetId = id;
  a->v_Status = status;
  Rtk05_2SendMsgToProcess(kFmm, reply_to(&m->s_MsgHeader),
                          status == HEE_STATUS_VALID ? MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_CNF
                                                     : MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_ERR,
                          &a->s_MsgHeader);
  return nullptr;
}

// What the parameter store takes from its factory services.
static const t_hfd_FactoryServices kFactoryServices = {hfd12_1ModifySection_ImeiProgram, hfd12_3ReadSection_ImeiProgram,
                                                       hfd12_4ResetSection_ImeiProgram, hfd2_81RemoveVersionFile,
                                                       hfd2_800Delete_SmpbOnTffsAppVol};

void hfd12_0InstallFactoryServices() { hfd12_0SetFactoryServices(&kFactoryServices); }
