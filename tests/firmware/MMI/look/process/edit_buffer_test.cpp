// The edit buffer through which modules and scripts hand each other texts and
// values: positions and growth, null and empty texts, the integer slots, the
// store into a machine and back, and the backup of the hot-key path.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "error_probe.h"
#include "lk1look.h"
#include "lk3ebuf.h"

namespace {

// The texts at the first n positions, null ones as "<null>", read through the
// buffer's own reads (the position is put back afterwards).
std::vector<std::string> Texts(u16 n) {
  const u16 at = gs_InterfaceLookSg.s_EditBuffer.v_Index;
  std::vector<std::string> out;
  lk3_1SetEditBufferPosition(1);
  for (u16 i = 0; i < n; ++i) {
    if (i > 0) gs_InterfaceLookSg.s_EditBuffer.v_Index = i;  // reading never grows the buffer
    const char* t = lk3_3ReadEditBuffer();
    out.push_back(t == nullptr ? "<null>" : t);
  }
  gs_InterfaceLookSg.s_EditBuffer.v_Index = at;
  return out;
}

void Write(std::initializer_list<const char*> texts) {
  bool first = true;
  for (const char* t : texts) {
    if (!first) lk3_1SetEditBufferPosition(2);
    first = false;
    lk3_2WriteEditBuffer(t);
  }
}

struct Case {
  const char* name;
  std::function<void()> act;
  std::vector<std::string> texts;  // the first positions afterwards
  u16 index, count;
  std::function<void()> check;
};

int g_target;  // what the pointer slot points at

class EditBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    InitKernelPoolsForTest();
    std::memset(&gs_InterfaceLookSg, 0, sizeof gs_InterfaceLookSg);
    std::memset(&gs_BackupInterfaceLookSg, 0, sizeof gs_BackupInterfaceLookSg);
    std::memset(&gs_look, 0, sizeof gs_look);
    lk3_0InitEditBuffer();
  }
};

TEST_F(EditBuffer, Operations) {
  const char* kept = nullptr;  // the block of a text written before a growth
  const Case cases[] = {
      {"a fresh buffer reads null everywhere", [] {}, {"<null>", "<null>", "<null>", "<null>", "<null>"}, 0, 5, {}},
      {"the fifth next position grows the slots by five and keeps the texts",
       [&] {
         Write({"a", "b", "c", "d", "e"});
         lk3_1SetEditBufferPosition(1);
         kept = lk3_3ReadEditBuffer();
         gs_InterfaceLookSg.s_EditBuffer.v_Index = 4;
         lk3_1SetEditBufferPosition(2);
         lk3_2WriteEditBuffer("f");
       },
       {"a", "b", "c", "d", "e", "f", "<null>"},
       5,
       10,
       [&] {
         lk3_1SetEditBufferPosition(1);
         EXPECT_EQ(lk3_3ReadEditBuffer(), kept);  // the text's block did not move
       }},
      {"null reads back as null, an empty text as an empty text",
       [] {
         Write({nullptr, ""});
       },
       {"<null>", ""},
       1,
       5,
       [] { EXPECT_NE(lk3_3ReadEditBuffer(), nullptr); }},
      {"writing twice at one position keeps the second text",
       [] {
         Write({"first"});
         lk3_2WriteEditBuffer("second");
       },
       {"second", "<null>"},
       0,
       5,
       {}},
      {"a position other than first or next changes nothing",
       [] {
         Write({"a", "b"});
         lk3_1SetEditBufferPosition(0);
         lk3_1SetEditBufferPosition(3);
       },
       {"a", "b"},
       1,
       5,
       {}},
      {"integer slots: an unknown type reads 0 and is written nowhere",
       [] {
         lk3_7WriteInteger(INTEGER1, 11);
         lk3_7WriteInteger(INTEGER2, -2);
         lk3_7WriteInteger(INTEGER3, 33);
         lk3_7WriteInteger(0xFFF0, 99);
       },
       {"<null>"},
       0,
       5,
       [] {
         EXPECT_EQ(lk3_6ReadInteger(INTEGER1), 11);
         EXPECT_EQ(lk3_6ReadInteger(INTEGER2), -2);
         EXPECT_EQ(lk3_6ReadInteger(INTEGER3), 33);
         EXPECT_EQ(lk3_6ReadInteger(0xFFF4), 0);
         EXPECT_EQ(lk3_6ReadInteger(0xFFF0), 0);
       }},
      {"emptying leaves the variable, the integers and the pointer",
       [] {
         Write({"x"});
         lk3_7WriteVariable(-5);
         lk3_7WriteInteger(INTEGER3, 8);
         lk3_9WritePointer(&g_target);
         lk3_0InitEditBuffer();
       },
       {"<null>"},
       0,
       5,
       [] {
         EXPECT_EQ(lk3_6ReadVariable(), -5);
         EXPECT_EQ(lk3_6ReadInteger(INTEGER3), 8);
         EXPECT_EQ(lk3_8ReadPointer(), &g_target);
       }},
      {"store then restore gives the record back whole",
       [] {
         Write({"x", "y", "z", "w", "v", "u"});  // grown to 10 slots
         lk3_1SetEditBufferPosition(1);
         lk3_1SetEditBufferPosition(2);
         lk3_7WriteVariable(5);
         lk3_7WriteInteger(INTEGER1, 2);
         lk3_9WritePointer(&g_target);
         lk3_4StoreEditBuffer();
         // Between the two: an empty buffer at position 0, the values still there.
         EXPECT_EQ(Texts(2), (std::vector<std::string>{"<null>", "<null>"}));
         EXPECT_EQ(gs_InterfaceLookSg.s_EditBuffer.v_Index, 0);
         EXPECT_EQ(gs_InterfaceLookSg.s_EditBuffer.v_NumEntries, 5);
         EXPECT_EQ(lk3_6ReadVariable(), 5);
         lk3_2WriteEditBuffer("meanwhile");
         lk3_7WriteVariable(6);
         lk3_7WriteInteger(INTEGER1, 3);
         lk3_9WritePointer(nullptr);
         lk3_5RestoreEditBuffer();
       },
       {"x", "y", "z", "w", "v", "u"},
       1,
       10,
       [] {
         EXPECT_EQ(lk3_6ReadVariable(), 5);
         EXPECT_EQ(lk3_6ReadInteger(INTEGER1), 2);
         EXPECT_EQ(lk3_8ReadPointer(), &g_target);
         EXPECT_EQ(gs_look.s_me.s_InterfaceLookSg.s_EditBuffer.a_Entry, nullptr);  // the machine's copy is handed back
       }},
      {"a backup with a gap closes up on restore",
       [] {
         Write({"p", nullptr, "q"});
         lk3_7WriteVariable(1);
         lk3_BackupEditBuffer();
         EXPECT_EQ(gs_InterfaceLookSg.s_EditBuffer.v_Index, 0);  // the current record keeps its texts
         EXPECT_EQ(Texts(3), (std::vector<std::string>{"p", "<null>", "q"}));
         lk3_0InitEditBuffer();
         lk3_2WriteEditBuffer("other");
         lk3_7WriteVariable(2);
         lk3_RestoreBackupEditBuffer();
       },
       {"p", "q", "<null>"},
       2,
       5,
       [] {
         EXPECT_EQ(lk3_6ReadVariable(), 2);  // the backup's values are not copied back
         EXPECT_EQ(gs_BackupInterfaceLookSg.s_EditBuffer.a_Entry, nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.act();
    EXPECT_EQ(Texts(static_cast<u16>(c.texts.size())), c.texts);
    EXPECT_EQ(gs_InterfaceLookSg.s_EditBuffer.v_Index, c.index);
    EXPECT_EQ(gs_InterfaceLookSg.s_EditBuffer.v_NumEntries, c.count);
    if (c.check) c.check();
  }
}

TEST_F(EditBuffer, DestroyingAMachinesRecordClearsIt) {
  Write({"a", "b"});
  lk3_7WriteVariable(4);
  lk3_4StoreEditBuffer();
  t_me& me = gs_look.s_me;
  ASSERT_NE(me.s_InterfaceLookSg.s_EditBuffer.a_Entry, nullptr);
  lk3_DestroyEditBuffer(&me);
  t_InterfaceLookSg zero{};
  EXPECT_EQ(std::memcmp(&me.s_InterfaceLookSg, &zero, sizeof zero), 0);
}

}  // namespace
