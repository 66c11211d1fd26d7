/*
 * Runs a scenario in a task bound to PROCESS_FMM, so that requests sent to that process arrive
 * here as mail. Run clears g_taken and starts Body, which snapshots two RAM image sections, sets
 * their defaults, calls the scenario and restores them. Record turns a message into a Mail, which
 * TakeSaves checks and hands out.
 */
#include "wap_settings_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hfd1fmm.h"
#include "hfd1wri.h"
#include "hfd2pro.h"
#include "process_rig.h"

namespace wap_rig {

namespace {

constexpr std::uint8_t kTask = 16;
const t_ProcessDescriptor kProc[] = {{{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_FMM}};
const t_TaskDescriptor kTaskDesc = {kProc, kTask, kTask, 1};

struct Mail {
  u16 op;
  Save save;
};
std::vector<Mail> g_taken;

Mail Record(t_MsgHeader* m) {
  Mail out{m->v_OperationType, {}};
  if (m->v_OperationType == MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ) {
    auto* r = reinterpret_cast<t_fmm_SaveBlockNameRamReq*>(m);
    out.save.block = r->v_BlockName;
    // The high byte of a block name is its section: 0x1300 gives 0x13, section 19.
    const u8 section = static_cast<u8>(r->v_BlockName >> 8);
    const t_hee_BlockName* b = hee_Block(r->v_BlockName);
    if (b != nullptr && r->p_DataToWrite != nullptr && hee_InRamImage(section))
      out.save.data.assign(r->p_DataToWrite, r->p_DataToWrite + b->v_BlockLength);
    // The receiver frees the data buffer even when nothing was copied, and before the message that
    // holds its pointer.
    if (r->p_DataToWrite != nullptr) RtkReleaseMemory(r->p_DataToWrite);
  }
  RtkReleaseMemory(m);
  return out;
}

void Body() {
  {
    u8* s19 = hfd2_30ReadBlockNameInRamImage(0x1300);
    u8* s20 = hfd2_30ReadBlockNameInRamImage(0x1400);
    EXPECT_NE(s19, nullptr);
    EXPECT_NE(s20, nullptr);
    // EXPECT_NE does not return, so a null section skips the scenario but still reaches EndPeers.
    if (s19 != nullptr && s20 != nullptr) {
      const Bytes k19(s19, s19 + hee_SectionSize(0x13)), k20(s20, s20 + hee_SectionSize(0x14));
      hfd2_8SetDefaultRAMValues(0x13);
      hfd2_8SetDefaultRAMValues(0x14);
      proc_rig::g_scenario();
      for (const Save& s : TakeSaves())
        ADD_FAILURE() << "the save of block 0x" << std::hex << s.block << " was never looked at";
      std::copy(k19.begin(), k19.end(), hfd2_30ReadBlockNameInRamImage(0x1300));
      std::copy(k20.begin(), k20.end(), hfd2_30ReadBlockNameInRamImage(0x1400));
    }
  }
  proc_rig::EndPeers(kTask);
}

}  // namespace

void Run(std::function<void()> scenario) {
  g_taken.clear();
  proc_rig::Run(std::move(scenario), {{kTask, 50, Body}}, [] { kh::bind(PROCESS_FMM, &kTaskDesc, 0); });
}

std::vector<Save> TakeSaves() {
  std::vector<Save> out;
  for (Mail& m : proc_rig::TakeMail(kTask, g_taken, Record)) {
    if (m.op == MOBI_FMM_SAVE_BLOCKNAME_RAM_REQ) {
      out.push_back(std::move(m.save));
    } else {
      ADD_FAILURE() << "message 0x" << std::hex << m.op << " to the parameter store";
    }
  }
  return out;
}

// This consumes the saves and drops their bytes, so a later TakeSaves does not return them.
std::vector<u16> TakeSavedBlocks() {
  std::vector<u16> out;
  for (const Save& s : TakeSaves()) out.push_back(s.block);
  return out;
}

// The caller must keep size within the block, as its length is not looked up here.
Bytes Block(u16 name, std::size_t size) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(name);
  return p != nullptr ? Bytes(p, p + size) : Bytes{};
}

}  // namespace wap_rig
