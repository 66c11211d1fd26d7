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
#include "hfd2blk.h"
#include "hfd2pro.h"
#include "hfd2rst.h"
#include "rtkconf.h"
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

// The group's payload as read; returns its size, or an error code in *pp_Err.
std::size_t read_group(u16 vp_Group, const u8* p, u8* out, u16* pp_Err) {
  switch (vp_Group) {
    case 2:
      if (p[0] != 2) break;
      get(BdAddr::name, 0, out, 8);
      return 8;
    case 4:
      // The profile variants that carry the dial-up or GPRS password are never
      // read back in clear; the other variants are not offered by this build.
      *pp_Err = (p[0] == 1 && p[2] == 0) || p[0] == 2 ? HFD_FAC_BAD_PARAMETER : HFD_FAC_BAD_NUMBER;
      return 0;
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
      return 28;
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
    case 14:
      out[0] = hee_SettingParam::v_hee_ModulationGain::get();
      return 4;
    case 15:
      get(hee_SettingParam::v_hee_TotalIcomTimerL1::name, 0, out, 4);
      get(hee_SettingParam::v_hee_TotalOutgTimerL1::name, 0, out + 4, 4);
      get(hee_SettingParam::v_hee_TotalCallTimerL1::name, 0, out + 8, 4);
      return 12;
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
  if (need < 0) {
    // Group 5 with another p0 is a bad parameter; the settings payloads of
    // group 2, the organiser, WAP profile and factory-flag groups are not
    // offered by this build; anything else is an unknown group.
    u16 g = m->v_GroupId;
    r = g == 5                                   ? HFD_FAC_BAD_PARAMETER
        : (g == 2 || g == 3 || g == 4 || g == 9) ? HFD_FAC_BAD_NUMBER
                                                 : HFD_FAC_UNKNOWN_GROUP;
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

t_RtkState hfd12_4ResetSection_ImeiProgram(t_RtkObject* o) {
  auto* m = reinterpret_cast<const t_fmm_ImeiProgramReq*>(o->u_ReceivedObj.p_Message);
  u16 id = m->v_GroupId;
  if (id == 7) return nullptr;  // the power-management register: no answer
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
        break;
      case 4:
      case 5:
      case 6:
      case 9:
        status = hfd2_74WriteRegionDefaults(FullResetRegion, 14);
        break;
      case 8:
        status = hfd2_74WriteRegionDefaults(WapResetRegion, 5);
        break;
      case 15:
        hfd2_74WriteRegionDefaults(CustomResetRegion, 9);
        status = hfd2_74WriteRegionDefaults(WapResetRegion, 5);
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
