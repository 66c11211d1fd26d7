// The new-message alert on the look's simulated clock: the vibrator (bit 3 of the port register
// 0xFFFF840A) and the melody requests by the alert settings of block 0x0F5E, the beep during a
// call, the memory-full tone and the repetition every 13,002 ticks while a message is unread.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "hfd2pro.h"
#include "hmel.h"
#include "hw.h"
#include "lk1look.h"
#include "lk9mcfn.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "sms.h"
#include "smsalert.h"
#include "smsbox.h"
#include "spvmsgi.h"

namespace sms_alert_test {

using look_rig::g_stages;

bool VibratorOn() { return (hw_read16(LK_VIBRATOR_PORT) & LK_VIBRATOR_BIT) != 0; }

// The melody files of the start requests sent to the melody process since the last call (a
// message tone, of priority 132, goes as a polyphonic request naming its file).
std::vector<int> Melodies() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<int> ids;
  for (const look_rig::Sent& m : look_rig::TakeSent())
    if (m.to == PROCESS_MEL && m.body.size() >= kFile + 2) ids.push_back(m.body[kFile] | m.body[kFile + 1] << 8);
  return ids;
}

// The lengths (in ticks) of the vibrator's runs over `ticks`, from its first change on.
std::vector<u32> VibratorRuns(u32 ticks) {
  std::vector<u32> runs;
  bool last = VibratorOn();
  u32 since = Rtk80_14GetTickCounterValue();
  g_stages.after_rout = [&] {
    if (VibratorOn() == last) return;
    const u32 t = Rtk80_14GetTickCounterValue();
    runs.push_back(t - since);
    since = t;
    last = VibratorOn();
  };
  look_rig::Wait(ticks);
  g_stages.after_rout = nullptr;
  return runs;
}

// The alert settings and the handset's state for a case: an unread message on the card.
void Prepare(u8 vp_Type, u8 vp_Tone, u8 vp_Repetition) {
  g_stages.engine_rout = true;
  gs_look.v_State = MMI_STATE_OPERATIONAL;
  u8* a = hfd2_30ReadBlockNameInRamImage(0x0F5E);
  ASSERT_NE(a, nullptr);
  a[SMS_ALERT_TONE] = vp_Tone;
  a[SMS_ALERT_TYPE] = vp_Type;
  a[SMS_ALERT_REPETITION] = vp_Repetition;
  // The ring level (setting 0: bits 19 to 17 of block 0x0F01's first word) at 3.
  u8* sound = hfd2_30ReadBlockNameInRamImage(0x0F01);
  ASSERT_NE(sound, nullptr);
  sound[1] = static_cast<u8>((sound[1] & ~0x0E) | 3 << 1);
  mmi_quiet_mode_onoff = 0;
  mmi_sms_vib_counter = 0;
  mmi_vib_on_flag = 0;
  gv_SmsAlertInCallFlag = 0;
  gs_look.v_flag &= ~0x4u;
  std::memset(a_spm_RecordImage, 0, sizeof a_spm_RecordImage);
  std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
  v_spm_NbSmsRecords = 10;
  sms3_67InitMenuTable(1);
  a_spm_RecordImage[0].v_Status = SPM_STATUS_TO_BE_READ;
  std::strcpy(a_spm_RecordImage[0].u_SmsTPDU.u_MsgTPDU.s_DeliverMessage.s_OriAdd.a_PhoneNumber, "+4912");
  sms3_23InsertSimMsg(&a_spm_RecordImage[0], 1);
  look_rig::TakeSent();
}

// A one-shot timer restarted while its expiry is handled comes n + 1 ticks later (the kernel
// counts the tick it is started in).
constexpr u32 kStep = 17 + 1;

TEST(SmsAlert, VibrationGivesSixCyclesOfSeventeenTicksThenTheToneWhenAsked) {
  struct C {
    u8 type;
    std::vector<int> after;  // melodies once the vibration is over
  } cases[] = {{SMS_ALERT_VIBRATION, {}}, {SMS_ALERT_VIBRATION_THEN_TONE, {SMS_MELODY_TONE_BASE + 2}}};
  for (const C& c : cases) {
    SCOPED_TRACE(int(c.type));
    look_rig::Run([&c] {
      Prepare(c.type, 2, 0);
      sms2_47CtrlSmsAlert(0);
      EXPECT_TRUE(VibratorOn());
      const std::vector<u32> runs = VibratorRuns(13 * kStep + 20);
      // On, off six times: eleven runs between the twelve switchings after the first.
      EXPECT_EQ(runs, std::vector<u32>(11, kStep));
      EXPECT_FALSE(VibratorOn());
      EXPECT_EQ(mmi_sms_vib_counter, 6);
      EXPECT_EQ(Melodies(), c.after);
    });
  }
}

TEST(SmsAlert, TonesByTypeStoresAndCall) {
  struct C {
    const char* name;
    u8 type;
    bool stores_full, in_call, alerts_on_call;
    std::vector<int> first, second;  // melodies of a first and a second alert
  } cases[] = {
      {"tone", SMS_ALERT_TONE_ONLY, false, false, false, {114}, {114}},
      {"silent", SMS_ALERT_SILENT, false, false, false, {}, {}},
      {"both stores full", SMS_ALERT_TONE_ONLY, true, false, false, {SMS_MELODY_MEMORY_FULL}, {SMS_MELODY_MEMORY_FULL}},
      {"in a call, alerts during calls on", SMS_ALERT_VIBRATION, false, true, true, {SMS_MELODY_IN_CALL}, {}},
      {"in a call, alerts during calls off", SMS_ALERT_TONE_ONLY, false, true, false, {}, {}},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Prepare(c.type, 2, 0);
      if (c.stores_full) {
        for (u8 r = 0; r < v_spm_NbSmsRecords; ++r)
          if (a_spm_RecordImage[r].v_Status == 0) a_spm_RecordImage[r].v_Status = SPM_STATUS_READ;
        std::memset(ga_sms_MeStatus, SPM_STATUS_READ, sizeof ga_sms_MeStatus);
      }
      u8* call = hfd2_30ReadBlockNameInRamImage(0x0F06);
      ASSERT_NE(call, nullptr);
      call[3] = static_cast<u8>(c.alerts_on_call ? (call[3] | 0x08) : (call[3] & ~0x78));
      if (c.in_call) gs_look.v_flag |= 0x4u;
      sms2_47CtrlSmsAlert(0);
      EXPECT_EQ(Melodies(), c.first);
      EXPECT_FALSE(VibratorOn());  // no vibration for a tone, in a call or silent
      sms2_47CtrlSmsAlert(0);
      EXPECT_EQ(Melodies(), c.second);
      lk_StopTimer(TIMER_SMS_ALERT);
      gs_look.v_flag &= ~0x4u;
      std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
    });
  }
}

TEST(SmsAlert, TheAlertRepeatsEveryThirteenThousandTwoTicksUntilTheMessageIsRead) {
  for (u8 repetition : {1, 0}) {
    SCOPED_TRACE(int(repetition));
    look_rig::Run([repetition] {
      Prepare(SMS_ALERT_TONE_ONLY, 3, repetition);
      sms2_47CtrlSmsAlert(0);
      EXPECT_EQ(Melodies(), std::vector<int>{115});
      look_rig::Wait(13000);
      EXPECT_TRUE(Melodies().empty()) << "not before 13,002 ticks";
      look_rig::Wait(140);  // the timer's precision: 131 ticks
      EXPECT_EQ(Melodies(), repetition == 1 ? std::vector<int>{115} : std::vector<int>{});
      // Read: the next expiry gives nothing and starts no timer again.
      a_spm_RecordImage[0].v_Status = SPM_STATUS_READ;
      look_rig::Wait(13200);
      EXPECT_TRUE(Melodies().empty());
      EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_SMS_ALERT)), 0u);
      std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
    });
  }
}

}  // namespace sms_alert_test
