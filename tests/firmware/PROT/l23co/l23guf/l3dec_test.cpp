// Downlink layer-3 decoding of CC, MM and SS messages: result, new length and
// the recorded IE positions, for messages built from GSM 04.08 / 24.008 and
// 04.80; and two tasks decoding at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "error_probe.h"
#include "l23guf.h"
#include "rtkgener.h"

namespace {

constexpr u8 A = GUF_ABSENT;

// Progress indicator check of GSM 24.008 10.5.4.21 as call control applies
// it: location 0, 1, 2, 4, 5 or 10 (3 is reserved), coding standard 11 and
// the extension bits of octets 3 and 4. Gets the length octet.
u8 ProgressCheck(u8* p) {
  if (p[0] < 2) return 1;
  const u8 o3 = p[1], o4 = p[2];
  const u8 loc = o3 & 0x0F;
  const bool loc_ok = loc == 0 || loc == 1 || loc == 2 || loc == 4 || loc == 5 || loc == 10;
  return (loc_ok && (o3 & 0xE0) == 0xE0 && (o4 & 0x80)) ? 0 : 1;
}

// Installs a content check for the test's duration.
struct CheckOverride {
  u8 index;
  t_guf_CheckIe previous;
  CheckOverride(u8 i, t_guf_CheckIe f) : index(i), previous(a_guf_CheckIeFunc[i]) { a_guf_CheckIeFunc[i] = f; }
  ~CheckOverride() { a_guf_CheckIeFunc[index] = previous; }
};

struct Slot {
  u8 slot, repeat_ind, first, second;
};
struct Case {
  std::string name;
  std::vector<u8> msg;
  u8 result;
  std::vector<u8> after;  // the message after decoding
  std::vector<Slot> slots;
};

std::vector<u8> Rand16(std::vector<u8> head) {
  for (int i = 0; i < 16; ++i) head.push_back(static_cast<u8>(0x10 + i));
  return head;
}

TEST(L3Decoder, MessagesDecodeToTheirResultLengthAndPositions) {
  CheckOverride progress(F_CC_PROGR, ProgressCheck);
  const std::vector<Case> cases = {
      // DISCONNECT without its mandatory cause.
      {"disconnect_two_octets", {0x03, 0x25}, 2, {0x03, 0x25}, {{12, A, A, A}}},
      // DISCONNECT whose cause length passes the end.
      {"disconnect_cause_cut", {0x03, 0x25, 0x05, 0xE0}, 2, {0x03, 0x25, 0x05, 0xE0}, {}},
      // Full DISCONNECT: cause LV (normal clearing), its slot one octet before.
      {"disconnect", {0x03, 0x25, 0x02, 0xE0, 0x90}, 0, {0x03, 0x25, 0x02, 0xE0, 0x90}, {{12, A, 1, A}}},
      // SETUP: BC, a progress indicator with reserved location 3, called number.
      {"setup_bad_progress",
       {0x03, 0x05, 0x04, 0x01, 0xA0, 0x1E, 0x02, 0xE3, 0x88, 0x5E, 0x02, 0x81, 0x21},
       1,
       {0x03, 0x05, 0x04, 0x01, 0xA0, 0x5E, 0x02, 0x81, 0x21},
       {{0, A, 2, A}, {9, A, A, A}, {4, A, 5, A}}},
      // The same SETUP with a valid progress indicator (public network, in-band info).
      {"setup_good_progress",
       {0x03, 0x05, 0x04, 0x01, 0xA0, 0x1E, 0x02, 0xE2, 0x88, 0x5E, 0x02, 0x81, 0x21},
       0,
       {0x03, 0x05, 0x04, 0x01, 0xA0, 0x1E, 0x02, 0xE2, 0x88, 0x5E, 0x02, 0x81, 0x21},
       {{0, A, 2, A}, {9, A, 5, A}, {4, A, 9, A}}},
      // Unknown IE 0x0F (comprehension required) ending a CONNECT.
      {"connect_0F", {0x03, 0x07, 0x0F, 0x01, 0x00}, 2, {0x03, 0x07}, {}},
      // Unknown IE 0x4F (comprehension not required): ignored and removed.
      {"connect_4F", {0x03, 0x07, 0x4F, 0x01, 0x00}, 1, {0x03, 0x07}, {}},
      // Repeat indicator (circular) and two bearer capabilities.
      // (The second is line-2 speech: a data capability needs octets 4 to 6, GSM 04.08 10.5.4.5.)
      {"setup_repeat_two_bc",
       {0x03, 0x05, 0xD1, 0x04, 0x01, 0xA0, 0x04, 0x01, 0xA6},
       0,
       {0x03, 0x05, 0xD1, 0x04, 0x01, 0xA0, 0x04, 0x01, 0xA6},
       {{0, 2, 3, 6}}},
      // Repeat indicator followed by one bearer capability only.
      {"setup_repeat_one_bc", {0x03, 0x05, 0xD1, 0x04, 0x01, 0xA0}, 3, {0x03, 0x05, 0xD1, 0x04, 0x01, 0xA0}, {}},
      // Two bearer capabilities without repeat indicator: only the first counts.
      {"setup_two_bc_no_repeat",
       {0x03, 0x05, 0x04, 0x01, 0xA0, 0x04, 0x01, 0xA6},
       0,
       {0x03, 0x05, 0x04, 0x01, 0xA0},
       {{0, A, 2, A}}},
      // A CC message type the table does not hold (USER INFORMATION).
      {"user_information", {0x03, 0x10, 0x7E, 0x01, 0x00}, 0, {0x03, 0x10, 0x7E, 0x01, 0x00}, {}},
      // LOCATION UPDATING ACCEPT: LAI 001-01 LAC 1, TMSI, follow-on proceed.
      {"lu_accept",
       {0x05, 0x02, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x17, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78, 0xA1},
       0,
       {0x05, 0x02, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x17, 0x05, 0xF4, 0x12, 0x34, 0x56, 0x78, 0xA1},
       {{2, A, 1, A}, {0, A, 7, A}, {1, A, 14, A}}},
      // LOCATION UPDATING ACCEPT cut inside the LAI: never read past the end.
      {"lu_accept_cut", {0x05, 0x02, 0x00, 0xF1}, 2, {0x05, 0x02, 0x00, 0xF1}, {{2, A, A, A}}},
      // AUTHENTICATION REQUEST: CKSN and spare half octet share octet 2, RAND from 3.
      {"auth_request",
       Rand16({0x05, 0x12, 0x01}),
       0,
       Rand16({0x05, 0x12, 0x01}),
       {{3, A, 1, A}, {4, A, 1, A}, {5, A, 2, A}}},
      // SS FACILITY: the facility LV at octet 2, its slot 1.
      {"ss_facility",
       {0x0B, 0x3A, 0x08, 0xA2, 0x06, 0x02, 0x01, 0x05, 0x30, 0x01, 0x00},
       0,
       {0x0B, 0x3A, 0x08, 0xA2, 0x06, 0x02, 0x01, 0x05, 0x30, 0x01, 0x00},
       {{1, A, 1, A}}},
      // A TLV whose length passes the end is clipped to the message.
      {"release_complete_long_cause",
       {0x03, 0x2A, 0x08, 0x09, 0xE0, 0x90},
       0,
       {0x03, 0x2A, 0x08, 0x02, 0xE0, 0x90},
       {{12, A, 2, A}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_l3_message m{};
    std::memcpy(m.msg, c.msg.data(), c.msg.size());
    m.length = static_cast<u8>(c.msg.size());
    guf2_30DecodeL3Msg(m.msg, &m.length);
    EXPECT_EQ(v_guf_CheckMsgResult, c.result);
    ASSERT_EQ(m.length, c.after.size());
    EXPECT_EQ(std::vector<u8>(m.msg, m.msg + m.length), c.after);
    for (const Slot& s : c.slots) {
      SCOPED_TRACE("slot " + std::to_string(s.slot));
      EXPECT_EQ(guf2_6IEPosition(s.slot), s.first != A);
      EXPECT_EQ(sdl_base_offset, s.first);
      EXPECT_EQ(guf2_8RepeatIndPosition(s.slot), s.repeat_ind != A);
      EXPECT_EQ(sdl_base_offset, s.repeat_ind);
      EXPECT_EQ(guf2_9RepeatIEPosition(s.slot), s.second != A);
      EXPECT_EQ(sdl_base_offset, s.second);
    }
  }
}

// The CM task (9) is in the middle of a SETUP decode when MM's task (7)
// pre-empts it and decodes a LOCATION UPDATING ACCEPT: each keeps its own result
// and positions.
t_RtkTaskDesc* g_cm_task = nullptr;
t_RtkTaskDesc* g_mm_task = nullptr;
bool g_nested_ran = false;

u8 PreemptingProgressCheck(u8* p) {
  t_RtkTaskDesc* const was = p_Rtk_PtrCurrentTask;
  p_Rtk_PtrCurrentTask = g_mm_task;
  T_l3_message lu{};
  const u8 bytes[] = {0x05, 0x02, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x99};
  std::memcpy(lu.msg, bytes, sizeof bytes);
  lu.length = sizeof bytes;
  guf2_30DecodeL3Msg(lu.msg, &lu.length);
  EXPECT_EQ(v_guf_CheckMsgResult, 1);  // 0x99 belongs to no row: ignored and removed
  EXPECT_EQ(lu.length, 7);
  EXPECT_TRUE(guf2_6IEPosition(2));
  EXPECT_EQ(sdl_base_offset, 1);
  p_Rtk_PtrCurrentTask = was;
  g_nested_ran = true;
  return ProgressCheck(p);
}

TEST(L3Decoder, TaskPreemptingAnotherDecodeLeavesBothResultsRight) {
  CheckOverride progress(F_CC_PROGR, PreemptingProgressCheck);
  t_RtkTaskDesc* const saved = p_Rtk_PtrCurrentTask;
  const u8 id7 = a_TaskDescTable[7].v_Id, id9 = a_TaskDescTable[9].v_Id;
  a_TaskDescTable[7].v_Id = 7;
  a_TaskDescTable[9].v_Id = 9;
  g_mm_task = &a_TaskDescTable[7];
  g_cm_task = &a_TaskDescTable[9];
  p_Rtk_PtrCurrentTask = g_cm_task;

  T_l3_message setup{};
  const u8 bytes[] = {0x03, 0x05, 0x04, 0x01, 0xA0, 0x1E, 0x02, 0xE3, 0x88, 0x5E, 0x02, 0x81, 0x21};
  std::memcpy(setup.msg, bytes, sizeof bytes);
  setup.length = sizeof bytes;
  guf2_30DecodeL3Msg(setup.msg, &setup.length);
  EXPECT_TRUE(g_nested_ran);
  EXPECT_EQ(v_guf_CheckMsgResult, 1);
  EXPECT_EQ(setup.length, 9);
  EXPECT_TRUE(guf2_6IEPosition(4));
  EXPECT_EQ(sdl_base_offset, 5);
  EXPECT_FALSE(guf2_6IEPosition(9));

  // MM's results are still there after the CM task's decode finished.
  p_Rtk_PtrCurrentTask = g_mm_task;
  EXPECT_EQ(v_guf_CheckMsgResult, 1);
  EXPECT_TRUE(guf2_6IEPosition(2));
  EXPECT_EQ(sdl_base_offset, 1);

  p_Rtk_PtrCurrentTask = saved;
  a_TaskDescTable[7].v_Id = id7;
  a_TaskDescTable[9].v_Id = id9;
}

}  // namespace
