// The AT index map: an AT index stays on its record while records added to the handset's store
// change the store's name order; a deleted record's index is given to the next new one.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dir3list.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "smpb.h"

namespace {

constexpr std::uint8_t PC = PROCESS_IRMC;  // a requester that records what it receives

struct Store {
  Store() { power_rig::record_process(PC); }
  // Saves a new record (the first free physical identifier) and answers that identifier.
  u16 add(const std::string& name) {
    t_smb_SaveReq r = {};
    r.v_ListType = SMPB_LIST_PHONEBOOK, r.v_ResearchType = SMPB_RESEARCH_RECORD, r.v_RecordId = 0;
    smb_EmptyRecord(&r.s_Record);
    r.s_Record.a_Name[0] = static_cast<u8>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) r.s_Record.a_Name[2 + 2 * i] = static_cast<u8>(name[i]);
    return send(MAPI_SMPB_SAVE_REQ, r, MAPI_SMPB_SAVE_CNF);
  }
  void remove(u16 physical) {
    // The PC form's record is the stand-in's logical identifier, its index by identifier.
    InitialIzeSMPBIndex();
    send(MAPI_SMPB_DELETE_REQ,
         t_smb_DeleteReq{SMPB_LIST_PHONEBOOK, SMPB_RESEARCH_RECORD, GetLogicalIdOfSMPBATP(physical)},
         MAPI_SMPB_DELETE_CNF);
  }
  template <class T>
  u16 send(u16 op, const T& body, u16 want) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&body);
    std::vector<std::uint8_t> b(4, 0);
    b.insert(b.end(), p, p + sizeof body);
    rig.clear();
    rig.send(PC, PROCESS_SMPB, op, b);
    rig.run_for(board::from_ms(200));
    for (const auto& r : rig.received())
      if (r.process == PC && r.from == PROCESS_SMPB) {
        EXPECT_EQ(r.type, want);
        return static_cast<u16>(r.full[4] | r.full[5] << 8);
      }
    ADD_FAILURE() << "no answer";
    return 0;
  }
  power_rig::Rig rig;
};

// The physical record each AT index names, checked against the identifiers the saves gave.
std::map<u16, u16> AtToPhysical() {
  std::map<u16, u16> m;
  for (u16 at = 1; at <= DIR_AT_ENTRIES; ++at) {
    const u16 pos = dir_GetLogicalIdOfSMPBATP(at);
    if (pos == DIR_AT_NONE) continue;
    EXPECT_EQ(dir_GetPhysicalIdOfSMPBATP(pos), at) << "the two directions agree";
    m[at] = GetPhysicalIdOfSMPB(pos);
  }
  return m;
}

TEST(DirAtIndex, AnIndexStaysOnItsRecordAcrossResorts) {
  Store s;
  std::map<std::string, u16> physical;
  for (const char* n : {"Mia", "Tom", "Bob"}) physical[n] = s.add(n);
  gv_SMPBFixedTotalIndex = SMPBTotalRecord();
  dir_InitialIzeSMPBIndex(0);
  // Built from the name order: 1 Bob, 2 Mia, 3 Tom.
  std::map<u16, u16> first = AtToPhysical();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[1], physical["Bob"]);
  EXPECT_EQ(first[2], physical["Mia"]);
  EXPECT_EQ(first[3], physical["Tom"]);
  EXPECT_EQ(GetLogicalIdOfSMPB(physical["Tom"]), 3);

  // Records that sort before and between the others: each index still names its record, the new
  // ones take the free indexes in name order.
  for (const char* n : {"Al", "Nina"}) physical[n] = s.add(n);
  gv_SMPBFixedTotalIndex = SMPBTotalRecord();
  CheckAllList();
  std::map<u16, u16> after = AtToPhysical();
  ASSERT_EQ(after.size(), 5u);
  for (const auto& [at, id] : first) EXPECT_EQ(after[at], id) << "AT index " << at;
  EXPECT_EQ(after[4], physical["Al"]);
  EXPECT_EQ(after[5], physical["Nina"]);
  EXPECT_EQ(dir_GetLogicalIdOfSMPBATP(1), 2) << "Bob is second in name order now";

  // A delete frees its index for the next record; the others stay.
  s.remove(physical["Mia"]);
  physical["Abe"] = s.add("Abe");
  gv_SMPBFixedTotalIndex = SMPBTotalRecord();
  CheckAllList();
  std::map<u16, u16> last = AtToPhysical();
  ASSERT_EQ(last.size(), 5u);
  EXPECT_EQ(last[1], physical["Bob"]);
  EXPECT_EQ(last[2], physical["Abe"]) << "the freed index";
  EXPECT_EQ(last[3], physical["Tom"]);
  EXPECT_EQ(last[4], physical["Al"]);
  EXPECT_EQ(last[5], physical["Nina"]);

  // The once-build does nothing the second time; a forced rebuild follows the name order again.
  dir_InitialIzeSMPBIndex(1);
  EXPECT_EQ(AtToPhysical(), last);
  dir_InitialIzeSMPBIndex(0);
  EXPECT_EQ(AtToPhysical()[1], physical["Abe"]);
  // Out of range: none.
  EXPECT_EQ(dir_GetLogicalIdOfSMPBATP(0), DIR_AT_NONE);
  EXPECT_EQ(dir_GetLogicalIdOfSMPBATP(301), DIR_AT_NONE);
  EXPECT_EQ(dir_GetPhysicalIdOfSMPBATP(6), DIR_AT_NONE);
  EXPECT_EQ(GetPhysicalIdOfSMPB(0), DIR_AT_NONE);
  EXPECT_EQ(GetLogicalIdOfSMPB(301), DIR_AT_NONE);
}

}  // namespace
