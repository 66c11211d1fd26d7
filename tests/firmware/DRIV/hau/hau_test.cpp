// Audio path manager on the booted kernel: direction arithmetic, sessions and
// their queue (a call under a melody, a second call), closings with the codec's
// confirmation, organ changes with the microphone and receiver mute timers,
// the equaliser timer, volume steps, the handsfree wait, audio switch paths
// and the amplifier bytes they write. The DSP driver's part of a closing (the
// closing words at its frame and the confirmation) is played by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bai.h"
#include "din0init.h"
#include "dpcpmu.h"
#include "dsp.h"
#include "hau.h"
#include "hfd2pro.h"
#include "hfm.h"
#include "power_rig.h"
#include "settings.h"

namespace {

using power_rig::Rig;
constexpr std::uint8_t HAU = 13, MEL = 12, UI = 51;
constexpr std::uint8_t EARPIECE = 2, HEADSET = 5, HANDSFREE = 6, LOUDSPEAKER = 14;

// Copies the object's raw bytes so that a whole struct can travel as a message body. Pointers
// inside it travel as plain values, so what they point at must still exist when HAU handles the
// message.
std::vector<std::uint8_t> bytes_of(const void* p, std::size_t n) {
  auto* b = static_cast<const std::uint8_t*>(p);
  return std::vector<std::uint8_t>(b, b + n);
}

// melody_start() is handed to HAU as a plain function pointer and can capture nothing, so it
// leaves its arguments in these globals. AudioRig clears the call count alone; the command and the
// notes pointer keep their last values between tests.
int g_dsp_calls = 0;
std::uint8_t g_dsp_command = 0;
u16* g_dsp_notes = nullptr;
void melody_start(u8 command, u16* notes) {
  ++g_dsp_calls;
  g_dsp_command = command;
  g_dsp_notes = notes;
}
// It has static storage because its address is sent inside the open request and compared after the
// melody has started.
u16 g_notes[4] = {1, 2, 3, 4};

// The speaker volume is bits 4..2 of the first (big-endian) word of block 0x0F01.
void store_speaker_volume(std::uint8_t v) {
  std::uint8_t* p = hfd2_30ReadBlockNameInRamImage(0x0F01);
  ASSERT_NE(p, nullptr);
  // Byte 3 is the low byte of the big-endian word and 0x1C covers bits 4..2, so the other bits
  // survive. The new value is not masked and must be 0 to 7: volume 4 becomes 0x10.
  p[3] = static_cast<std::uint8_t>((p[3] & ~0x1C) | (v << 2));
}
std::uint8_t stored_speaker_volume() { return (hfd2_30ReadBlockNameInRamImage(0x0F01)[3] >> 2) & 7; }

// A rig with HAU's surroundings in a known state, plus helpers that each send one request and run
// two ticks so that HAU has handled it when they return. A closing stays pending until dsp_frame()
// plays the driver's part. Records written for the DSP pile up until rewind().
struct AudioRig : Rig {
  AudioRig() {
    g_dsp_calls = 0;
    // These globals outlive a rig, and a test may leave them set, as the flip flag test does, so
    // each rig clears them before its own test starts.
    v_hau_Call_Active = 0;
    Flip_On_Off_Flag = 0;
    rewind();
    BAI0_0InitCodecRegisters();
    store_speaker_volume(4);
    // The second rewind drops whatever the codec initialisation wrote, so the first record of a
    // test starts at the head of the transmit buffer.
    rewind();
  }
  // The DSP driver hands its buffers over every frame.
  void rewind() {
    p_dsp_SciBuffPtr = a_dsp_SciBuffer;
    // Records start at word 10. Tests that read the buffer by index rely on this: the fourth word
    // of the first record is a_dsp_TxBuffer[13].
    p_dsp_TxBuffPtr = a_dsp_TxBuffer + 10;
    v_bai_nb_sci_later = 0;
  }
  // Opens a session as its usual owner would: the melody process for a melody, the UI otherwise.
  // The prepared configuration holds microphone status 2, which a call replaces with mic, where 0
  // is unmuted and 1 muted. Volume 255 is the value the melody configuration already has. Other
  // types are sent as prepared.
  void open(std::uint8_t type, std::uint8_t mic = 0, std::uint8_t volume = 255) {
    t_AudioConfig c{};
    hau4_1InitOpenConfig(type, &c);
    if (type == HAU_COMMUNICATION) c.u_Config.st_CommConfig.v_OpenMicroStatus = mic;
    if (type == HAU_MELODY) {
      c.u_Config.st_MelConfig.p_DSPFunctionToCall = melody_start;
      c.u_Config.st_MelConfig.p_MeloNotes = g_notes;
      c.u_Config.st_MelConfig.v_OpenVolumeLevel = volume;
    }
    send(type == HAU_MELODY ? MEL : UI, HAU, MOBI_HAU_OPEN_REQ, bytes_of(&c, sizeof c));
    run_ticks(2);
  }
  void close(std::uint8_t type) {
    send(type == HAU_MELODY ? MEL : UI, HAU, MOBI_HAU_CLOSE_REQ, {type});
    run_ticks(2);
  }
  // The DSP's frame: the closing words, then the confirmation to HAU.
  void dsp_frame() {
    // Runs in interrupt context, like the driver it stands for. Only a request value of 2 is a
    // closing waiting for the frame. The confirmation comes last, since it lets HAU go on to the
    // requests it kept meanwhile. With nothing pending, the call just runs two ticks and rewinds.
    at_interrupt([] {
      if (v_bai_AudioClosingRequest == 2) {
        v_bai_AudioClosingRequest = 0;
        BAI1_2CtrlSetAudioOFFBis(v_bai_save_AudioRequested);
        hau4_6SendHwlReadyInd();
      }
    });
    run_ticks(2);
    rewind();
  }
  void organ(std::uint8_t o) {
    // The organ is the second byte of the request; the first is sent as 0.
    send(UI, HAU, MOBI_HAU_CHANGE_ORGAN_REQ, {0, o});
    run_ticks(2);
  }
  // Gives the first two body bytes of each matching indication, in order of arrival. For openings
  // and closings they are the session type and the organ; for an organ change the first byte is
  // the organ. It reads both bytes unchecked, so it suits only indications of at least two bytes.
  std::vector<std::vector<std::uint8_t>> indications(std::uint16_t type) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : received_by(UI))
      if (r.type == type && r.from == HAU) out.push_back({r.body[0], r.body[1]});
    return out;
  }
  // HAU sends this request to itself at a codec opening, so the count shows whether the codec was
  // opened again even when no other state changes.
  std::size_t equaliser_requests() const {
    std::size_t n = 0;
    for (const auto& r : received_by(HAU)) n += r.type == MOBI_HAU_SET_EQUALIZER_REQ;
    return n;
  }
  std::vector<std::uint8_t>& amp() { return i2c().amplifier.received; }
  bool downlink_open() const { return (v_bai_AudioManage_state & BAI_DOWNLINK) != 0; }
  bool uplink_open() const { return (v_bai_AudioManage_state & BAI_UPLINK) != 0; }
};

bool mic_muted() { return (v_dsp_AudioMuted & DSP_MUTED_UPLINK) != 0; }
bool receiver_muted() { return (v_dsp_AudioMuted & DSP_MUTED_DOWNLINK) != 0; }

// ---- Direction arithmetic -------------------------------------------------------------------------------

TEST(HauDirections, SessionDirectionFromMicrophoneAndLoudspeaker) {
  // An argument of 0 means that way is in use. The microphone adds 1 and the loudspeaker 2, so
  // both give 3 and neither gives 0.
  EXPECT_EQ(hau4_4ComputeHauDir(0, 0), 3);
  EXPECT_EQ(hau4_4ComputeHauDir(0, 1), 1);
  EXPECT_EQ(hau4_4ComputeHauDir(1, 0), 2);
  EXPECT_EQ(hau4_4ComputeHauDir(1, 1), 0);
}

TEST(HauDirections, OpenAndCloseCommandsForEveryPairOfDirections) {
  struct Cmd {
    int open, close;  // codec requested-audio code, 0 = none
  };
  // Rows are the direction open now, columns the direction wanted. The opening covers the ways
  // that are new, the closing those no longer wanted. Codec codes swap the two single ways: going
  // from 1 to 2 opens code 1 and closes code 2, while going from 3 to 1 only closes code 1.
  const Cmd table[4][4] = {
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}},
      {{0, 2}, {0, 0}, {1, 2}, {1, 0}},
      {{0, 1}, {2, 1}, {0, 0}, {2, 0}},
      {{0, 3}, {0, 1}, {0, 2}, {0, 0}},
  };
  for (int o = 0; o < 4; ++o)
    for (int n = 0; n < 4; ++n) {
      t_hau_OpenAndCloseCmd c = hau4_2ComputeOpenAndClosingDir(static_cast<u8>(o), static_cast<u8>(n));
      // A request field counts only when its flag is set; otherwise it is read as 0, the table's
      // mark for no command.
      EXPECT_EQ(c.v_SendOpen ? c.v_OpenReq : 0, table[o][n].open) << o << " -> " << n;
      EXPECT_EQ(c.v_SendClose ? c.v_CloseReq : 0, table[o][n].close) << o << " -> " << n;
    }
}

TEST(HauDirections, CodecRequestOfADirection) {
  AudioRig rig;
  EXPECT_EQ(hau4_3ComputeBAIOpenDir(1), 2);
  EXPECT_EQ(hau4_3ComputeBAIOpenDir(2), 1);
  EXPECT_EQ(hau4_3ComputeBAIOpenDir(3), 3);
  // Direction 0 has no codec request: the function answers 255 and files a report.
  EXPECT_EQ(hau4_3ComputeBAIOpenDir(0), 255);
  EXPECT_TRUE(rig.has_report(0x4A040300));
}

TEST(HauConfig, OpenConfigurationsPerType) {
  t_AudioConfig c{};
  hau4_1InitOpenConfig(HAU_COMMUNICATION, &c);
  // Status 2 is neither of the values 0 and 1 that open() sends, so a caller has to choose one
  // itself.
  EXPECT_EQ(c.u_Config.st_CommConfig.v_OpenMicroStatus, 2);
  hau4_1InitOpenConfig(HAU_MELODY, &c);
  EXPECT_EQ(c.u_Config.st_MelConfig.v_OpenVolumeLevel, 255);
  // The default is a real procedure, not a null pointer.
  EXPECT_EQ(c.u_Config.st_MelConfig.p_DSPFunctionToCall, &hau4_5NullProcedure);
  hau4_1InitOpenConfig(HAU_SR, &c);
  EXPECT_EQ(c.u_Config.st_SRConfig.v_OpenMicroStatus, 2);
  EXPECT_EQ(c.u_Config.st_SRConfig.v_OpenVolumeLevel, 255);
}

// ---- Sessions ----------------------------------------------------------------------------------------------

TEST(HauSessions, CallOnTheEarpieceOpensBothWaysAtTheStoredVolumeMinusOne) {
  AudioRig rig;
  rig.open(HAU_COMMUNICATION);
  EXPECT_EQ(v_bai_AudioMode, 0);
  EXPECT_EQ(v_bai_level, 3) << "stored volume 4, level 3";
  EXPECT_TRUE(rig.downlink_open());
  EXPECT_TRUE(rig.uplink_open());
  EXPECT_EQ(v_hau_ActiveSessions, 1);
  EXPECT_EQ(rig.indications(MOBI_HAU_OPEN_IND), (std::vector<std::vector<std::uint8_t>>{{0, EARPIECE}}));
  EXPECT_EQ(hau2_20IsThereAnyActiveSession() & HAU_ACTIVE_COMM, HAU_ACTIVE_COMM);
  // The receive volume went to the DSP: a record 0x107 at 0xB121 among the frame's records.
  bool volume = false;
  // The low byte of a record's first word is its length in words, so 0x107 is seven words long and
  // the next record starts seven words on. A length of 0 ends the walk, which would otherwise
  // never advance.
  for (const std::uint16_t* p = a_dsp_TxBuffer + 10; p < p_dsp_TxBuffPtr && (*p & 0xFF) != 0; p += *p & 0xFF)
    volume = volume || (p[0] == 0x107 && p[3] == 0xB121);
  EXPECT_TRUE(volume);
}

TEST(HauSessions, MutedMicrophoneAtOpenIsMutedInTheDsp) {
  AudioRig rig;
  rig.open(HAU_COMMUNICATION, 1);
  EXPECT_TRUE(mic_muted());
  EXPECT_EQ(hau3_4GetUserMicroStatus(), 1);
  // The user's microphone setting can change while the call is open, and it reaches both the DSP
  // mute and the status HAU reports.
  rig.send(UI, HAU, MOBI_HAU_SET_USER_MICRO_REQ, {0});
  rig.run_ticks(2);
  EXPECT_FALSE(mic_muted());
  EXPECT_EQ(hau3_4GetUserMicroStatus(), 0);
}

TEST(HauSessions, MelodyOpensTheDownlinkAndStartsItsDspFunction) {
  AudioRig rig;
  rig.open(HAU_MELODY, 0, 6);
  // The function is called once, with command 10 and the very notes pointer of the request, not a
  // copy of the notes.
  EXPECT_EQ(g_dsp_calls, 1);
  EXPECT_EQ(g_dsp_command, 10);
  EXPECT_EQ(g_dsp_notes, g_notes);
  EXPECT_EQ(v_bai_level, 6) << "the request's volume";
  EXPECT_TRUE(rig.downlink_open());
  EXPECT_FALSE(rig.uplink_open()) << "no call: downlink only";
  EXPECT_EQ(rig.indications(MOBI_HAU_OPEN_IND), (std::vector<std::vector<std::uint8_t>>{{1, EARPIECE}}));
}

TEST(HauSessions, CallUnderAMelodyWaitsAndTakesThePathWhenTheMelodyCloses) {
  AudioRig rig;
  rig.open(HAU_MELODY, 0, 6);
  // No frame is played between the two openings, so the buffer pointers are put back by hand.
  rig.rewind();
  rig.open(HAU_COMMUNICATION);
  EXPECT_EQ(v_hau_ActiveSessions, 2);
  EXPECT_EQ(v_hau_CurrentSession, HAU_MELODY) << "the melody keeps the path";
  EXPECT_EQ(v_bai_level, 6);
  EXPECT_FALSE(rig.uplink_open());
  EXPECT_EQ(rig.indications(MOBI_HAU_OPEN_IND).size(), 2u);
  // The melody ends: the call becomes current and the codec opens for it.
  rig.close(HAU_MELODY);
  EXPECT_EQ(v_hau_CurrentSession, HAU_COMMUNICATION);
  EXPECT_EQ(v_hau_ActiveSessions, 1);
  EXPECT_EQ(v_bai_AudioMode, 0);
  EXPECT_EQ(v_bai_level, 3) << "the call's level";
  EXPECT_TRUE(rig.uplink_open());
  EXPECT_TRUE(rig.downlink_open());
  EXPECT_EQ(rig.indications(MOBI_HAU_CLOSE_IND), (std::vector<std::vector<std::uint8_t>>{{1, EARPIECE}}));
}

TEST(HauSessions, MelodyDuringACallKeepsTheCallQueuedAndGivesItBack) {
  AudioRig rig;
  rig.open(HAU_COMMUNICATION);
  // Whichever session opens first, the melody becomes the current one. Here the call was first, so
  // its uplink is open and stays so, unlike when a melody is opened alone.
  rig.open(HAU_MELODY, 0, 6);
  EXPECT_EQ(v_hau_CurrentSession, HAU_MELODY);
  EXPECT_EQ(g_dsp_calls, 1);
  EXPECT_TRUE(rig.uplink_open()) << "the call's path stays open under the melody";
  rig.close(HAU_MELODY);
  EXPECT_EQ(v_hau_CurrentSession, HAU_COMMUNICATION);
  EXPECT_TRUE(rig.uplink_open());
  EXPECT_TRUE(rig.downlink_open());
  EXPECT_EQ(v_hau_ActiveSessions, 1);
}

TEST(HauSessions, SecondCallQueuesNothingAndOpensTheCodecAgain) {
  AudioRig rig;
  rig.open(HAU_COMMUNICATION);
  // Taken after the first opening, which has already asked once, so that only the second opening
  // is measured.
  const std::size_t eq = rig.equaliser_requests();
  rig.open(HAU_COMMUNICATION);
  EXPECT_EQ(v_hau_ActiveSessions, 1) << "not counted";
  EXPECT_EQ(rig.equaliser_requests(), eq + 1) << "the codec was opened again (each opening asks for the equaliser)";
  EXPECT_EQ(rig.indications(MOBI_HAU_OPEN_IND).size(), 2u);
  // One close ends it.
  rig.close(HAU_COMMUNICATION);
  EXPECT_EQ(v_hau_ActiveSessions, 0);
}

TEST(HauSessions, ClosingTheCallClosesBothWaysAndWaitsForTheCodec) {
  AudioRig rig;
  rig.open(HAU_COMMUNICATION);
  rig.close(HAU_COMMUNICATION);
  EXPECT_EQ(v_bai_AudioClosingRequest, 2) << "the closing is left to the DSP's frame";
  // Code 3 is both ways. It is saved because the frame needs to know later which ways to close.
  EXPECT_EQ(v_bai_save_AudioRequested, 3);
  EXPECT_EQ(rig.indications(MOBI_HAU_CLOSE_IND), (std::vector<std::vector<std::uint8_t>>{{0, EARPIECE}}));
  // A request meanwhile is kept until the codec confirms.
  rig.organ(HEADSET);
  EXPECT_EQ(v_hau_CurrentOrgan, EARPIECE);
  // The confirmation at this frame is what releases the kept organ request; without it the organ
  // would stay on the earpiece.
  rig.dsp_frame();
  EXPECT_FALSE(rig.downlink_open());
  EXPECT_FALSE(rig.uplink_open());
  rig.run_ticks(2);
  EXPECT_EQ(v_hau_CurrentOrgan, HEADSET) << "served after the confirmation";
}

TEST(HauSessions, CloseOfASessionThatIsNotOpenIsReportedAndChangesNothing) {
  AudioRig rig;
  rig.close(HAU_MELODY);
  EXPECT_TRUE(rig.has_report(0x4A010502));
  EXPECT_EQ(v_hau_ActiveSessions, 0);
  // Type 7 is not a session type and gets a report of its own, 0x4A010500, while a known type that
  // is not open gives 0x4A010502.
  rig.close(7);
  EXPECT_TRUE(rig.has_report(0x4A010500));
}

TEST(HauSessions, ShortOrUnknownOpenRequestsOpenNothing) {
  AudioRig rig;
  // An empty body holds no session type to read. It is reported before any session is counted, and
  // no indication goes to the sender.
  rig.send(UI, HAU, MOBI_HAU_OPEN_REQ, {});
  rig.run_ticks(2);
  EXPECT_TRUE(rig.has_report(0x4A0100FF));
  t_AudioConfig c{};
  c.v_AudioType = 3;
  rig.send(UI, HAU, MOBI_HAU_OPEN_REQ, bytes_of(&c, sizeof c));
  rig.run_ticks(2);
  EXPECT_TRUE(rig.has_report(0x4A040001));
  EXPECT_EQ(v_hau_ActiveSessions, 0);
  EXPECT_TRUE(rig.indications(MOBI_HAU_OPEN_IND).empty());
}

TEST(HauSessions, OrganWithoutCodecModeOpensOnTheEarpiece) {
  AudioRig rig;
  rig.organ(12);  // the accessory alone, taken while no session is open
  EXPECT_EQ(v_hau_CurrentOrgan, 12);
  rig.open(HAU_COMMUNICATION);
  EXPECT_TRUE(rig.has_report(0x4A010401));
  EXPECT_EQ(v_hau_CurrentOrgan, EARPIECE);
  // The refused organ is remembered as the previous one, though the call was never heard on it.
  EXPECT_EQ(v_hau_PreviousOrgan, 12);
  EXPECT_TRUE(rig.downlink_open()) << "the call has a path";
}

// ---- Organ changes --------------------------------------------------------------------------------------

struct OrganCase {
  // One organ change during a call. The result is kept apart from the organ asked for, because HAU
  // may settle on another one.
  std::uint8_t from, to;
  std::uint8_t mode;    // codec mode after the change
  bool mic_mute;        // microphone muted for 87 ticks
  bool receiver_mute;   // receiver muted for 109 ticks
  std::uint8_t result;  // organ current afterwards
};

TEST(HauOrgans, ChangeMatrixWithMuteTimers) {
  // Changes between earpiece and headset mute the microphone in both directions. Going from the
  // loudspeaker to the headset mutes the receiver instead, and the other two changes mute nothing.
  // Earpiece and loudspeaker share codec mode 0 here, so the mode alone does not tell them apart.
  const OrganCase cases[] = {
      {HEADSET, EARPIECE, 0, true, false, EARPIECE},         {EARPIECE, HEADSET, 1, true, false, HEADSET},
      {LOUDSPEAKER, HEADSET, 1, false, true, HEADSET},       {LOUDSPEAKER, EARPIECE, 0, false, false, EARPIECE},
      {EARPIECE, LOUDSPEAKER, 0, false, false, LOUDSPEAKER},
  };
  for (const OrganCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
    AudioRig rig;
    // Chosen before the call opens, so the starting organ leaves no mute timer running, which the
    // check below confirms.
    rig.organ(c.from);
    rig.open(HAU_COMMUNICATION);
    rig.rewind();
    ASSERT_FALSE(mic_muted());
    rig.organ(c.to);
    EXPECT_EQ(v_hau_CurrentOrgan, c.result);
    EXPECT_EQ(v_bai_AudioMode, c.mode);
    EXPECT_EQ(mic_muted(), c.mic_mute);
    EXPECT_EQ(receiver_muted(), c.receiver_mute);
    ASSERT_FALSE(rig.indications(MOBI_HAU_CHANGE_ORGAN_IND).empty());
    EXPECT_EQ(rig.indications(MOBI_HAU_CHANGE_ORGAN_IND).back()[0], c.result);
    // organ() has already run 2 ticks, so 2 + 83 is 85, just short of 87. Five more pass the
    // microphone's limit, and 21 more make 111, past the receiver's 109.
    rig.run_ticks(83);  // 85 ticks after the change
    EXPECT_EQ(mic_muted(), c.mic_mute) << "the microphone stays muted until tick 87";
    rig.run_ticks(5);  // 90
    EXPECT_FALSE(mic_muted());
    EXPECT_EQ(receiver_muted(), c.receiver_mute) << "the receiver stays muted until tick 109";
    rig.run_ticks(21);  // 111
    EXPECT_FALSE(receiver_muted());
  }
}

TEST(HauOrgans, LoudspeakerTakesMode11WithTheFlipFlag) {
  AudioRig rig;
  // With the flag at 0 the same change gives mode 0, as in the matrix above.
  Flip_On_Off_Flag = 1;
  rig.open(HAU_COMMUNICATION);
  rig.organ(LOUDSPEAKER);
  EXPECT_EQ(v_bai_AudioMode, 11);
  EXPECT_EQ(v_hau_CurrentOrgan, LOUDSPEAKER);
}

TEST(HauOrgans, SecondChangeRunsAPendingMuteTimerAtOnce) {
  AudioRig rig;
  rig.organ(HEADSET);
  rig.open(HAU_COMMUNICATION);
  rig.organ(EARPIECE);
  EXPECT_TRUE(mic_muted());
  // Only a few of the 87 ticks have passed, so the unmute seen next cannot come from the timer
  // running out. A change has to finish the pending one first, or the microphone could stay muted
  // on an organ that needs no mute.
  rig.organ(LOUDSPEAKER);
  EXPECT_FALSE(mic_muted()) << "the pending unmute ran at the next change";
}

TEST(HauOrgans, DefaultOrganAndOrgan9) {
  AudioRig rig;
  rig.send(10, HAU, MOBI_HAU_SET_DEFAULT_ORGAN_REQ, {HEADSET});
  rig.run_ticks(2);
  EXPECT_EQ(v_hau_DefaultOrgan, HEADSET);
  // With no session open, the current organ follows a new default at once.
  EXPECT_EQ(v_hau_CurrentOrgan, HEADSET);
  rig.organ(EARPIECE);
  rig.organ(9);
  EXPECT_EQ(v_hau_CurrentOrgan, HEADSET) << "organ 9 takes the default organ";
}

TEST(HauOrgans, UnsupportedOrganDuringASessionFallsBackToTheEarpiece) {
  AudioRig rig;
  rig.organ(HEADSET);
  rig.open(HAU_COMMUNICATION);
  // The fallback is the earpiece, not the headset that was in use before the request.
  rig.organ(3);
  EXPECT_TRUE(rig.has_report(0x4A020402));
  EXPECT_EQ(v_hau_CurrentOrgan, EARPIECE);
}

TEST(HauOrgans, CallOnTheHeadsetPutsTheAmplifierInEarMode) {
  AudioRig rig;
  gv_Lm4946_receiver_ear = 0x11;
  rig.organ(HEADSET);
  // The organ change may have written to the amplifier too; clearing here leaves only the bytes of
  // the opening.
  rig.amp().clear();
  rig.open(HAU_COMMUNICATION);
  // The receiver gain goes out with its top bit set, 0x11 becoming 0x91, followed by the output
  // command 10.
  EXPECT_EQ(rig.amp(), (std::vector<std::uint8_t>{0x80 | 0x11, 10}));
  EXPECT_EQ(v_LM4845_OnOff_State, 1);
  EXPECT_EQ(v_LM4946CtrlMode, 2);
  gv_Lm4946_receiver_ear = 0;
}

// ---- Handsfree ---------------------------------------------------------------------------------------------

TEST(HauHandsfree, OpeningOnHandsfreeWaitsSixTicksAndKeepsRequests) {
  AudioRig rig;
  rig.organ(HANDSFREE);
  // Sent by hand because open() runs two ticks, and the mode is to be checked after the first.
  rig.send(UI, HAU, MOBI_HAU_OPEN_REQ, [] {
    t_AudioConfig c{};
    hau4_1InitOpenConfig(HAU_COMMUNICATION, &c);
    c.u_Config.st_CommConfig.v_OpenMicroStatus = 0;
    return bytes_of(&c, sizeof c);
  }());
  rig.run_ticks(1);
  EXPECT_EQ(v_bai_AudioMode, 5);
  EXPECT_EQ(v_bai_level, 5) << "handsfree volume set to 5";
  rig.send(UI, HAU, HAU_SET_VOLUME_REQ, {3, HAU_COMMUNICATION});
  // Three ticks have now passed of the six HAU waits. The next five make eight, so the kept volume
  // request has been served by then.
  rig.run_ticks(2);
  EXPECT_EQ(v_bai_level, 5) << "kept while waiting";
  rig.run_ticks(5);
  EXPECT_EQ(v_bai_level, 2) << "served after the powered timer: volume 3, level 2";
}

// ---- Equaliser, volume, voice clarity ---------------------------------------------------------------------------

TEST(HauEqualiser, SentOnceForSeveralModeChangesAndNotWhenUnchanged) {
  AudioRig rig;
  v_dsp_equalizer_normal = 0x21;
  v_dsp_equalizer_headset = 0x35;
  rig.organ(HEADSET);
  rig.open(HAU_COMMUNICATION);  // mode 1
  rig.organ(EARPIECE);          // mode 0, within 17 ticks
  // Cleared so that the value seen later must have been written by the timer. The organ change ran
  // 2 ticks, 10 more make 12, short of 17, and another 10 make 22, past it.
  v_dsp_EqualizerValue = 0;
  rig.run_ticks(10);
  EXPECT_EQ(v_dsp_EqualizerValue, 0) << "the timer is still running";
  rig.run_ticks(10);
  EXPECT_EQ(v_dsp_EqualizerValue, 0x21) << "the last mode's value";
  // A marker that neither mode uses: if it is still there after the timer, nothing was written.
  v_dsp_EqualizerValue = 0xEEEE;
  rig.send(HAU, HAU, MOBI_HAU_SET_EQUALIZER_REQ, {0});
  rig.run_ticks(20);
  EXPECT_EQ(v_dsp_EqualizerValue, 0xEEEE) << "the same value is not sent again";
}

TEST(HauVolume, StepsStayInsideTheStoredRange) {
  struct Case {
    std::uint8_t stored, mode, config;
    std::uint8_t result, error;
    bool sent;
  };
  // Modes 0 and 2 step up and down and tell HAU; at 7 and at 1 they report an error and send
  // nothing. Mode 1 steps up without telling HAU, and mode 4 only reads. Mode 3 takes the given
  // value, cut to 7 when 9 is asked, and returns error 1 even though the volume is stored and
  // sent.
  const Case cases[] = {
      {6, 0, 0, 7, 0, true},  {7, 0, 0, 7, 1, false}, {3, 2, 0, 2, 0, true}, {1, 2, 0, 1, 1, false},
      {4, 1, 0, 5, 0, false}, {2, 3, 6, 6, 1, true},  {2, 3, 9, 7, 1, true}, {5, 4, 0, 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << int(c.stored) << " mode " << int(c.mode));
    AudioRig rig;
    store_speaker_volume(c.stored);
    t_NewVolume r{};
    // The call runs in the UI's task, not here, and r is filled by reference, so it may be read
    // only after the ticks below.
    rig.call_in(UI, [&] { r = hau3_3SetVolume(c.mode, c.config); });
    rig.run_ticks(3);
    EXPECT_EQ(r.v_UserVolumeLevel, c.result);
    EXPECT_EQ(r.v_Error, c.error);
    EXPECT_EQ(r.v_VolumeStep, 10);
    EXPECT_EQ(r.v_Organ, EARPIECE);
    EXPECT_EQ(stored_speaker_volume(), c.result);
    const power_rig::Received* m = rig.last_to(HAU, HAU_SET_VOLUME_REQ);
    EXPECT_EQ(m != nullptr, c.sent);
    if (m != nullptr) {
      EXPECT_EQ(m->body[0], c.result);
    }
  }
}

TEST(HauVolume, HandsfreeVolumeStepsUpToTen) {
  // From 9 the step reaches 10 without an error. From 10 it stays, sets the error and sends
  // nothing.
  for (std::uint8_t stored : {9, 10}) {
    SCOPED_TRACE(int(stored));
    AudioRig rig;
    rig.organ(HANDSFREE);
    hfd2_30ReadBlockNameInRamImage(0x0F07)[2] = stored;  // bits 15..8 of the big-endian word
    t_NewVolume r{};
    rig.call_in(UI, [&] { r = hau3_3SetVolume(0, 0); });
    rig.run_ticks(3);
    EXPECT_EQ(r.v_Organ, HANDSFREE);
    EXPECT_EQ(r.v_UserVolumeLevel, 10);
    EXPECT_EQ(r.v_Error, stored == 10 ? 1 : 0);
    EXPECT_EQ(rig.last_to(HAU, HAU_SET_VOLUME_REQ) != nullptr, stored == 9) << "nothing sent at the limit";
    EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F07)[2], 10);
  }
}

TEST(HauVolume, UnknownModeIsReported) {
  AudioRig rig;
  t_NewVolume r{};
  rig.call_in(UI, [&] { r = hau3_3SetVolume(9, 0); });
  rig.run_ticks(3);
  EXPECT_EQ(r.v_Error, 1);
  EXPECT_TRUE(rig.has_report(0x4A030300));
}

TEST(HauVolume, VolumeRequestSetsTheCodecLevel) {
  AudioRig rig;
  rig.open(HAU_COMMUNICATION);
  rig.send(UI, HAU, HAU_SET_VOLUME_REQ, {6, HAU_COMMUNICATION});
  rig.run_ticks(2);
  // The codec level is one below the user's volume: 6 gives level 5.
  EXPECT_EQ(v_bai_level, 5);
}

TEST(HauVoiceClarity, OnOffConfirmedOtherValuesRefused) {
  AudioRig rig;
  rig.send(UI, HAU, MOBI_HAU_CHANGE_SONOCLEAR_REQ, power_rig::u32s({1}));
  rig.run_ticks(2);
  EXPECT_EQ(v_dsp_VoiceClarity, 1);
  EXPECT_EQ(power_rig::u32_at(rig.last_to(UI, MOBI_HAU_CHANGE_SONOCLEAR_CNF), 0), 1u);
  rig.send(UI, HAU, MOBI_HAU_CHANGE_SONOCLEAR_REQ, power_rig::u32s({7}));
  rig.run_ticks(2);
  // A refused value is still confirmed, with 0 in the answer, and the setting made before stays.
  EXPECT_EQ(power_rig::u32_at(rig.last_to(UI, MOBI_HAU_CHANGE_SONOCLEAR_CNF), 0), 0u);
  EXPECT_EQ(v_dsp_VoiceClarity, 1);
}

// ---- Audio switch paths and the amplifier -------------------------------------------------------------------------

TEST(HauSwitch, MelodyStartAndEndPathsPerOrgan) {
  struct Case {
    std::uint8_t organ, command, priority, path;
  };
  // Command 0 starts a melody and 1 ends it. At a start, both high priorities, 0x80 and 200, lead
  // to path 4 on the earpiece as well as on the headset, while priority 0 gives each organ a path
  // of its own.
  const Case cases[] = {
      {EARPIECE, 0, 0, 2},    {EARPIECE, 0, 0x80, 4}, {HEADSET, 0, 0, 3}, {HEADSET, 0, 200, 4},
      {LOUDSPEAKER, 0, 0, 6}, {EARPIECE, 1, 0, 0},    {HEADSET, 1, 0, 1}, {LOUDSPEAKER, 1, 0, 5},
      {EARPIECE, 2, 0, 9},    {LOUDSPEAKER, 2, 0, 8}, {HEADSET, 3, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "organ " << int(c.organ) << " command " << int(c.command));
    AudioRig rig;
    rig.organ(c.organ);
    rig.send(MEL, HAU, MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ, {c.command, c.priority, 0, 0});
    rig.run_ticks(2);
    EXPECT_EQ(v_hau_AudioSwitchPath, c.path);
  }
}

TEST(HauSwitch, MelodyOnTheEarpieceSwitchesTheAmplifierToTheLoudspeakerOutput) {
  AudioRig rig;
  gv_Lm4946_melody_main = 0x0A;
  rig.amp().clear();
  rig.send(MEL, HAU, MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ, {0, 0, 0, 0});
  rig.run_ticks(2);
  // The melody gain 0x0A is written with its top bit set, then 9 selects the output.
  EXPECT_EQ(rig.amp(), (std::vector<std::uint8_t>{0x8A, 9}));
  EXPECT_EQ(v_LM4845_OnOff_State, 1);
  // The end: path 0 writes the receiver gain and the loudspeaker output, then (no session) off.
  rig.amp().clear();
  rig.send(MEL, HAU, MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ, {1, 0, 0, 0});
  rig.run_ticks(2);
  // The gain byte is 0x80 because the receiver gain is 0. The final 8 switches the amplifier off,
  // since no session needs it.
  EXPECT_EQ(rig.amp(), (std::vector<std::uint8_t>{8, 0x80, 9, 8}));
  EXPECT_EQ(v_LM4845_OnOff_State, 0);
  gv_Lm4946_melody_main = 0;
}

TEST(HauSwitch, OrganChangeTableAndItsReports) {
  // From path 3 (melody on the headset) to the earpiece: path 2; from path 0 to the earpiece: reported.
  AudioRig rig;
  rig.organ(HEADSET);
  rig.send(MEL, HAU, MOBI_HAU_CHANGE_AUDIO_SWITCH_REQ, {0, 0, 0, 0});
  rig.run_ticks(2);
  ASSERT_EQ(v_hau_AudioSwitchPath, 3);
  // The melody process is built: a placeholder task (the test tool's) makes the calls.
  rig.call_in(60, [] { hau2_10AudioSwitchControl(EARPIECE); });
  rig.run_ticks(2);
  EXPECT_EQ(v_hau_AudioSwitchPath, 2);
  // Set by hand to reach a path from which the earpiece has no entry. The change is then reported
  // and the path left as it was.
  v_hau_AudioSwitchPath = 0;
  rig.call_in(60, [] { hau2_10AudioSwitchControl(EARPIECE); });
  rig.run_ticks(2);
  EXPECT_TRUE(rig.has_report(0x4A020A02));
  EXPECT_EQ(v_hau_AudioSwitchPath, 0);
}

TEST(HauSwitch, ActiveSessionBits) {
  AudioRig rig;
  EXPECT_EQ(hau2_20IsThereAnyActiveSession(), 0);
  rig.open(HAU_MELODY, 0, 4);
  EXPECT_EQ(hau2_20IsThereAnyActiveSession(), HAU_ACTIVE_MELODY);
  v_hau_Call_Active = 1;
  // The three sources are independent bits combined in one value. The radio status is cleared at
  // the end because AudioRig does not reset it.
  gv_FmRadioStatus = 3;
  EXPECT_EQ(hau2_20IsThereAnyActiveSession(), HAU_ACTIVE_MELODY | HAU_ACTIVE_CALL | HAU_ACTIVE_FM);
  gv_FmRadioStatus = 0;
  v_hau_Call_Active = 0;
}

// ---- Audio mute, mode change, delayed path, whisper, keytone path ------------------------------------------------

TEST(HauMute, AudioMuteClosesTheCallPathOrSuspendsTheCodec) {
  {
    AudioRig rig;
    rig.open(HAU_COMMUNICATION);
    // Value 1 mutes the receiver and leaves a closing of both ways to the DSP's frame. Value 0,
    // tried on a second rig below, suspends the codec and asks for no closing.
    rig.send(UI, HAU, MOBI_HAU_AUDIO_MUTE_REQ, {1});
    rig.run_ticks(2);
    EXPECT_TRUE(receiver_muted());
    EXPECT_EQ(v_bai_AudioClosingRequest, 2);
    EXPECT_EQ(v_bai_save_AudioRequested, 3);
    rig.dsp_frame();
    EXPECT_FALSE(rig.downlink_open());
  }
  {
    AudioRig rig;
    rig.open(HAU_COMMUNICATION);
    rig.send(UI, HAU, MOBI_HAU_AUDIO_MUTE_REQ, {0});
    rig.run_ticks(2);
    EXPECT_EQ(v_bai_AudioClosingRequest, 0) << "suspended, not closed";
    // Codec changes are ignored until the call closes.
    rig.organ(HEADSET);
    EXPECT_EQ(v_bai_AudioMode, 0);
    rig.close(HAU_COMMUNICATION);
    rig.dsp_frame();
    rig.open(HAU_COMMUNICATION);
    EXPECT_EQ(v_bai_AudioMode, 1) << "the next call opens the codec again";
  }
}

TEST(HauMode, ChangeModeRequestReopensTheCodecInTheRequestedMode) {
  AudioRig rig;
  rig.open(HAU_MELODY, 0, 4);
  rig.send(MEL, HAU, MOBI_HAU_CHANGE_MODE_REQ, {HAU_MELODY, 15});
  rig.run_ticks(2);
  EXPECT_EQ(v_bai_AudioMode, 15);
  // The level survives the reopening; the request carries just the session type and the mode.
  EXPECT_EQ(v_bai_level, 4);
}

TEST(HauMode, MelodyVolumeUsesTheMelodyTable) {
  AudioRig rig;
  rig.open(HAU_MELODY, 0, 4);
  // Entry 2 is the level for volume 3.
  a_bai_RXVOL_level_melodyspk[2] = 0x1B;
  // Puts the next record at word 10, so its address is at word 13 and its value at word 16.
  rig.rewind();
  rig.send(MEL, HAU, HAU_SET_VOLUME_REQ, {3, HAU_MELODY});
  rig.run_ticks(2);
  EXPECT_EQ(v_bai_level, 2);
  // The receive volume of mode 15's table went to the DSP: (volume << 9) | 2 at 0xB121.
  EXPECT_EQ(a_dsp_TxBuffer[13], 0xB121);
  // 0x1B shifted left by 9 with bit 1 set is 0x3602.
  EXPECT_EQ(a_dsp_TxBuffer[16], (0x1B << 9) | 2);
}

TEST(HauPath, DelayedAudioPathInSecondsAndMilliseconds) {
  struct Case {
    std::uint16_t delay;
    std::uint32_t ticks;  // delay x 1,000,000 / 9,230 + 1, or (delay x 1,000 / 4,615) / 2 + 1
  };
  // Delays 1 and 2 count as seconds, 10 and 500 as milliseconds. One second is 1,000,000 / 9,230 =
  // 108, plus 1, so 109 ticks; 500 ms is 500,000 / 4,615 = 108, halved to 54, plus 1, so 55. Each
  // division drops its remainder.
  for (Case c : {Case{1, 109}, Case{2, 217}, Case{500, 55}, Case{10, 2}}) {
    SCOPED_TRACE(c.delay);
    AudioRig rig;
    gv_Lm4946_receiver_main = 0x05;
    rig.amp().clear();
    rig.call_in(60, [&] { hau2_15SetAudioPath(0, c.delay, 0); });  // a placeholder task (MEL is built)
    // Stops one tick early to prove that nothing is written yet; the two ticks that follow reach
    // one past the due time.
    rig.run_ticks(c.ticks - 1);
    EXPECT_TRUE(rig.amp().empty()) << "not before " << c.ticks << " ticks";
    rig.run_ticks(2);
    EXPECT_EQ(rig.amp(), (std::vector<std::uint8_t>{0x85, 9, 8})) << "path 0 applied, then off without a session";
    gv_Lm4946_receiver_main = 0;
  }
}

TEST(HauPath, MelodyModeRequestedForAPriorityPath) {
  AudioRig rig;
  rig.open(HAU_MELODY, 0, 4);
  // With a delay of 0 the request takes effect within the three ticks, and the open melody ends in
  // mode 15.
  rig.call_in(60, [] { hau2_15SetAudioPath(1, 0, 4); });
  rig.run_ticks(3);
  EXPECT_EQ(v_bai_AudioMode, 15);
}

TEST(HauWhisper, DuringACallTheOrgansTransmitGainOrTheWhisperGain) {
  AudioRig rig;
  v_bai_Gains_normal.v_TXPGA = 0x18;
  v_hau_Call_Active = 1;
  v_Hau_Wisper_OnOff = 1;
  rig.send(UI, HAU, HAU_TIM_WHISPER);
  // The handler reads both flags at the moment the timer message arrives, so the test sets them
  // first and sends the message itself.
  rig.run_ticks(2);
  EXPECT_EQ(v_Hau_Wisper_TxPGA, 0x18u);
  v_Hau_Wisper_OnOff = 0;
  rig.send(UI, HAU, HAU_TIM_WHISPER);
  rig.run_ticks(2);
  EXPECT_EQ(v_Hau_Wisper_TxPGA, 63u);
  v_hau_Call_Active = 0;
  // The earlier steps left 63 here; without clearing it, an untouched value could not be told from
  // a written one.
  v_Hau_Wisper_TxPGA = 0;
  rig.send(UI, HAU, HAU_TIM_WHISPER);
  rig.run_ticks(2);
  EXPECT_EQ(v_Hau_Wisper_TxPGA, 0u) << "nothing outside a call";
}

TEST(HauKeytone, AmplifierOffOnlyWhenNoSessionIsActive) {
  AudioRig rig;
  // Marked on by hand, since no session is open to have switched it on.
  v_LM4845_OnOff_State = 1;
  rig.amp().clear();
  rig.call_in(UI, [] { hau2_22LM4946KeytonePath(1, 44, 51); });
  rig.run_ticks(2);
  EXPECT_TRUE(rig.amp().empty()) << "mode 1 keeps it";
  rig.call_in(UI, [] { hau2_22LM4946KeytonePath(0, 44, 51); });
  rig.run_ticks(2);
  EXPECT_EQ(rig.amp(), std::vector<std::uint8_t>{8});
  EXPECT_EQ(v_LM4845_OnOff_State, 0);
}

// The PMU's main-light changes run the path HAU registered at its start; with none registered
// the light still goes off and the amplifier is left alone.
TEST(HauKeytone, TheMainLightsFullOffRunsThePathRegisteredAtHausStart) {
  AudioRig rig;
  v_LM4845_OnOff_State = 1;
  rig.amp().clear();
  // Same effect as calling the keytone path with mode 0: one byte, 8, and the state goes to off.
  rig.call_in(UI, [] { dpc_62MainlightFullOff(44, 51); });
  rig.run_ticks(2);
  EXPECT_EQ(rig.amp(), std::vector<std::uint8_t>{8});
  EXPECT_EQ(v_LM4845_OnOff_State, 0);
  // Removes the registered path, so the second half shows that the light's own state change does
  // not depend on it.
  dpc_63SetKeytonePath(nullptr);
  v_LM4845_OnOff_State = 1;
  // Starts from a value other than 4, so the check below sees a real change.
  v_din_LcdlightOn = 1;
  rig.amp().clear();
  rig.call_in(UI, [] { dpc_62MainlightFullOff(44, 51); });
  rig.run_ticks(2);
  EXPECT_EQ(v_din_LcdlightOn, 4);
  EXPECT_TRUE(rig.amp().empty());
  EXPECT_EQ(v_LM4845_OnOff_State, 1);
}

TEST(HauOrgans, EarpieceAsDefaultDuringALoudspeakerCallKeepsTheLoudspeaker) {
  AudioRig rig;
  rig.send(10, HAU, MOBI_HAU_SET_DEFAULT_ORGAN_REQ, {HEADSET});
  rig.run_ticks(2);
  rig.open(HAU_COMMUNICATION);
  rig.organ(LOUDSPEAKER);
  // Set by the test, because opening the audio session does not stand for an active call. It is in
  // force when the new default arrives.
  v_hau_Call_Active = 1;
  // The headset is pulled during the call: the earpiece becomes default, the call stays on the loudspeaker.
  rig.send(10, HAU, MOBI_HAU_SET_DEFAULT_ORGAN_REQ, {EARPIECE});
  rig.run_ticks(2);
  EXPECT_EQ(v_hau_DefaultOrgan, EARPIECE);
  EXPECT_EQ(v_hau_CurrentOrgan, LOUDSPEAKER);
  // At the call's end the path goes back to the default organ.
  rig.close(HAU_COMMUNICATION);
  EXPECT_EQ(v_hau_CurrentOrgan, EARPIECE);
  // The closing names the loudspeaker, the organ the call was using, although the current organ
  // has already gone back to the default.
  EXPECT_EQ(rig.indications(MOBI_HAU_CLOSE_IND).back(), (std::vector<std::uint8_t>{0, LOUDSPEAKER}));
  v_hau_Call_Active = 0;
}

}  // namespace
