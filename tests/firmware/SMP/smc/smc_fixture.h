// What the table-line store's and the phonebook index's tests share: a cleared store and index,
// the weight tables, the reports reaching the error handler (a blocking one fails the test, each
// non-blocking one must be taken), and names written as UTF-16 literals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "smbfile.h"
#include "smbidx.h"
#include "smc.h"
#include "upv5ucs2.h"

class SmcTest : public ::testing::Test {
 public:
  void SetUp() override {
    InitKernelPoolsForTest();
    upv5_11InitUCSHashTable();
    smc0_0Init();
    smb2_3InitSMPBIT();
    smb2_40SetSettingTables(nullptr, nullptr);
    reports().clear();
    previous_ = p_din3_ReportHook;
    p_din3_ReportHook = [](u8 type, u32 code) {
      if (type == DIN_BLOCKING_ERROR)
        ADD_FAILURE() << "blocking error 0x" << std::hex << code;
      else
        reports().push_back(code);
    };
  }
  void TearDown() override {
    p_din3_ReportHook = previous_;
    for (std::uint32_t c : reports()) ADD_FAILURE() << "non-blocking report 0x" << std::hex << c << " not taken";
  }
  static std::vector<std::uint32_t> Taken() {
    std::vector<std::uint32_t> r;
    r.swap(reports());
    return r;
  }
  static std::vector<std::uint32_t>& reports() {
    static std::vector<std::uint32_t> r;
    return r;
  }

  // A name field {count, UCS-2 big-endian characters} of 42 octets.
  static void Name(const std::u16string& s, u8* pp_Field) {
    std::memset(pp_Field, 0, 42);
    pp_Field[0] = static_cast<u8>(s.size());
    for (std::size_t i = 0; i < s.size() && i < 20; ++i) {
      pp_Field[1 + 2 * i] = static_cast<u8>(s[i] >> 8);
      pp_Field[2 + 2 * i] = static_cast<u8>(s[i]);
    }
  }
  static std::vector<u8> Key(const std::u16string& s) {
    u8 f[42];
    Name(s, f);
    std::vector<u8> k(SMPB_SORT_KEY_SIZE);
    smb2_24ComputeChecksum(f, k.data());
    return k;
  }
  static t_smb_RecordSmartMapi Empty() {
    t_smb_RecordSmartMapi r;
    std::memset(&r, 0, sizeof r);
    for (t_smb_SmartPhoneNumber& n : r.a_Number) {
      n.s_PhoneNum.v_TonNpi = 0xFF;
      n.s_PhoneNum.v_Config = 0xFF;
      n.v_TypeMain = 0xF, n.v_TypeSecond = 0xF;
    }
    r.v_Defaultnumber = 1;
    r.v_CallerGroupSetting = r.v_MelodySetting = r.v_GraphicSetting = 0xFF;
    r.v_MelodyApplicationId = r.v_GraphicApplicationId = 0xFFFF;
    return r;
  }
  static void SetNumber(t_smb_RecordSmartMapi& r, int i, const char* pp_Text, u8 vp_Ton = 0x81) {
    t_upv_PhoneNumber& n = r.a_Number[i].s_PhoneNum;
    std::memset(n.a_PhoneNumber, 0, sizeof n.a_PhoneNumber);
    std::strncpy(n.a_PhoneNumber, pp_Text, sizeof n.a_PhoneNumber - 1);
    n.v_TonNpi = vp_Ton;
    n.v_Config = 1;
    r.a_Number[i].v_TypeMain = 0, r.a_Number[i].v_TypeSecond = 0;
  }
  // An entry added to the store and the index (not sorted); its line number.
  static u16 Add(const t_smb_RecordSmartMapi& r) {
    t_smc_TableLine l;
    smb2_21ComputeSPCTLine(&r, r.v_LUID, 100, &l);
    u16 line = SMC_NO_LINE;
    EXPECT_EQ(smc0_1CreateSPCT(&l, &line), SMC_DONE);
    EXPECT_TRUE(smb2_1AddSMPBITIndex(line));
    return line;
  }
  static u16 AddName(const std::u16string& name, u16 luid, const std::u16string& first = u"") {
    t_smb_RecordSmartMapi r = Empty();
    Name(name, r.a_Name);
    Name(first, r.a_FirstName);
    r.v_LUID = luid;
    return Add(r);
  }
  // The LUIDs of the index in its order.
  static std::vector<u16> Order() {
    std::vector<u16> o;
    for (u16 p = 0; p < v_smb_NbIndex; ++p) o.push_back(a_smc_SPCT[a_smb_SMPBIT[p]].v_LUID);
    return o;
  }

 private:
  t_din3_ReportHook previous_ = nullptr;
};
