// LAPDm against a scripted network peer: frames as GSM 04.06 codes them
// (address, control, length octets; fill 0x2B), primitives as RR receives them.
#include <gtest/gtest.h>

#include <vector>

#include "dsp.h"
#include "lapdm_rig.h"

using namespace lapdm_rig;
using Bytes = std::vector<std::uint8_t>;

namespace {

// LOCATION UPDATING REQUEST (GSM 04.08 9.2.15), 17 octets: normal updating, key 7,
// LAI 262-01 LAC 0x1234, classmark 1, TMSI identity.
const Bytes kLuReq = {0x05, 0x08, 0x70, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x33,
                      0x05, 0xF4, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00};

// Builds the body of a request that names its channel: the channel type in the high four bits of
// the first octet, the SAPI in the low four, then a one-octet length and the message. The length
// is cast to one octet, so a message must stay within 255 octets.
Bytes ChnMsg(std::uint8_t chan, const Bytes& msg, std::uint8_t sapi = 0) {
  Bytes b = {static_cast<std::uint8_t>(chan << 4 | sapi), static_cast<std::uint8_t>(msg.size())};
  b.insert(b.end(), msg.begin(), msg.end());
  return b;
}
// Same layout as ChnMsg with a first octet of 0, as the data requests on instance 0 use it; the
// SAPI 3 test writes its own body with a leading 3.
Bytes L3(const Bytes& msg) {
  Bytes b = {0, static_cast<std::uint8_t>(msg.size())};
  b.insert(b.end(), msg.begin(), msg.end());
  return b;
}
// Consecutive values make a lost, repeated or swapped octet show up in a comparison: Octets(45,
// 0x10) runs from 0x10 to 0x3C. Values wrap past 255.
Bytes Octets(std::size_t n, std::uint8_t first = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

// Compares operation, body and order, but not the sending instance. ToRr() empties the record, so
// a second call sees just what was sent since. The size is asserted before the loop indexes got; a
// failed assertion leaves this helper, while the calling test runs on.
void ExpectPrims(Rig& rig, const std::vector<std::pair<std::uint16_t, Bytes>>& want) {
  const auto got = rig.ToRr();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].op, want[i].first) << "primitive " << i;
    EXPECT_EQ(got[i].body, want[i].second) << "primitive " << i;
  }
}

// SAPI 0 on SDCCH, established with the LU REQUEST in the SABM and its UA.
void Establish(Rig& rig, std::uint8_t chan = L2M_SDCCH) {
  // Instance 1 is connected as well, though the link is set up on instance 0. On return the SABM
  // and the confirmation have been taken, so a test starts with no frame queued and no primitive
  // waiting.
  rig.Send(0, DL_CONNECT_REQ);
  rig.Send(1, DL_CONNECT_REQ);
  rig.Send(0, DL_ESTABLISH_REQ, ChnMsg(chan, kLuReq));
  const UpFrame sabm = rig.TakeOne(0);
  ASSERT_EQ(sabm.ctrl(), 0x3F);
  // Rsp() builds frames without information, so the UA is made with Cmd() and its address octet
  // then changed from 0x03 to 0x01, which clears C/R. The information must repeat the SABM's
  // message for the establishment to be confirmed.
  Bytes ua = Cmd(0, 0x73, kLuReq);
  ua[0] = 0x01;  // response
  rig.Receive(chan, ua);
  ExpectPrims(rig, {{DL_ESTABLISH_CNF, {0}}});
  ASSERT_EQ(rig.State(0), s_l2m_MFES);
}

}  // namespace

TEST(Lapdm, EstablishmentCarriesTheMessageAndChecksTheUa) {
  Rig rig;
  // A nonzero start value, so that the 0 checked after the two requests shows that LAPDm's
  // handling cleared it.
  v_dsp_hando_inprogress = 7;
  rig.Send(0, DL_CONNECT_REQ);
  EXPECT_EQ(rig.State(0), s_l2m_IDLE);
  rig.Send(0, DL_ESTABLISH_REQ, ChnMsg(L2M_SDCCH, kLuReq));
  EXPECT_EQ(rig.State(0), s_l2m_EIP);
  EXPECT_EQ(v_dsp_hando_inprogress, 0);
  const UpFrame sabm = rig.TakeOne(0);
  EXPECT_EQ(sabm.chan, L2M_SDCCH);
  EXPECT_EQ(sabm.f[0], 0x01);    // SAPI 0, command from the handset: C/R 0, EA 1
  EXPECT_EQ(sabm.ctrl(), 0x3F);  // SABM, P = 1
  // L sits in the upper six bits, above M and the extension bit: 17 * 4 + 1 = 0x45, that is L 17,
  // M 0, EL 1.
  EXPECT_EQ(sabm.len_octet(), 17 * 4 + 1);
  EXPECT_EQ(sabm.info(), kLuReq);
  // Three header octets and 17 of information fill f[0] to f[19], so f[20] is the first fill
  // octet.
  EXPECT_EQ(sabm.f[20], 0x2B);
  // The high octet is the instance, 0, and the low octet the timer generation, 0xF0. The value of
  // 48 TDMA frames is about 221 ms.
  EXPECT_EQ(sabm.t200_ref, 0x00F0);
  EXPECT_EQ(sabm.t200_val, 48);
  Bytes ua = Cmd(0, 0x73, kLuReq);
  ua[0] = 0x01;
  rig.Receive(L2M_SDCCH, ua);
  ExpectPrims(rig, {{DL_ESTABLISH_CNF, {0}}});
  EXPECT_EQ(rig.State(0), s_l2m_MFES);
}

TEST(Lapdm, UaWithOneOctetDifferentFailsContentionResolution) {
  Rig rig;
  rig.Send(0, DL_CONNECT_REQ);
  rig.Send(0, DL_ESTABLISH_REQ, ChnMsg(L2M_SDCCH, kLuReq));
  rig.TakeOne(0);
  Bytes other = kLuReq;
  // Changes 0x34 to 0x35 inside the TMSI. The length stays 17, so a check of the length alone
  // would accept this UA; the octets themselves have to be compared.
  other[12] ^= 0x01;
  Bytes ua = Cmd(0, 0x73, other);
  ua[0] = 0x01;
  rig.Receive(L2M_SDCCH, ua);
  ExpectPrims(rig, {{MDL_ERROR_IND, {0, 16}}, {DL_RELEASE_IND, {0}}});
  EXPECT_EQ(rig.State(0), s_l2m_IDLE);
}

TEST(Lapdm, SabmSentSixTimesThenReleased) {
  Rig rig;
  rig.Send(0, DL_CONNECT_REQ);
  rig.Send(0, DL_ESTABLISH_REQ, ChnMsg(L2M_SDCCH, kLuReq));
  int sabms = 0;
  UpFrame f{};
  // The loop ends when an expiry queues no further frame. The first SABM and five retransmissions
  // make six, and the sixth expiry brings the error and the release instead. The literal 0xF0
  // works for each round because the generation stays the same.
  while (rig.Take(0, &f)) {
    ++sabms;
    EXPECT_EQ(f.ctrl(), 0x3F);
    EXPECT_EQ(f.info(), kLuReq);    // every retransmission carries the message
    EXPECT_EQ(f.t200_ref, 0x00F0);  // under the same generation
    rig.T200(0, 0xF0);
  }
  EXPECT_EQ(sabms, 6);
  ExpectPrims(rig, {{MDL_ERROR_IND, {0, 1}}, {DL_RELEASE_IND, {0}}});
  EXPECT_EQ(rig.State(0), s_l2m_IDLE);
}

TEST(Lapdm, FortyFiveOctetsOnSdcchGoAsTwentyTwentyFive) {
  Rig rig;
  Establish(rig);
  const Bytes msg = Octets(45, 0x10);
  rig.Send(0, DL_DATA_REQ, L3(msg));
  // 45 = 20 + 20 + 5: the first two segments fill the 20 octets an SDCCH frame can carry and have
  // M = 1 for more to follow, and the last has M = 0.
  const std::uint8_t lens[] = {20, 20, 5}, ms[] = {1, 1, 0};
  Bytes joined;
  for (std::uint8_t i = 0; i < 3; ++i) {
    const UpFrame f = rig.TakeOne(0);
    EXPECT_EQ(f.f[0], 0x01);
    EXPECT_EQ(f.ctrl(), Ictrl(i, 0));
    EXPECT_EQ(f.l(), lens[i]);
    EXPECT_EQ(f.m(), ms[i]);
    const Bytes info = f.info();
    joined.insert(joined.end(), info.begin(), info.end());
    UpFrame extra{};
    EXPECT_FALSE(rig.Take(0, &extra)) << "one frame outstanding";
    // The next segment is held back until this acknowledgement arrives. For i = 0 the control
    // octet is 1 << 5 | 0x01 = 0x21.
    rig.Receive(L2M_SDCCH, Rsp(0, static_cast<std::uint8_t>(((i + 1) & 7) << 5 | 0x01)));  // RR N(R) = i+1
  }
  EXPECT_EQ(joined, msg);
  EXPECT_EQ(rig.State(0), s_l2m_MFES);
}

// Received frames that GSM 04.06 rejects: MDL-ERROR cause, state kept.
TEST(Lapdm, FrameErrorsGiveTheirCause) {
  struct Case {
    const char* what;
    std::uint8_t chan;
    Bytes frame;
    std::uint8_t cause;
  };
  // 19 octets exceed the 18 that fit on SACCH, giving cause 11. On SDCCH they fit, but with M = 1
  // a segment has to fill all 20, giving cause 10.
  Bytes i19 = Cmd(0, Ictrl(0, 0), Octets(19));
  Bytes i19m = Cmd(0, Ictrl(0, 0), Octets(19), 1);
  // Each of the next three frames starts out valid and has one octet replaced: address 0x01 clears
  // C/R in a command, address 0x02 clears EA, and length octet 0x00 clears EL.
  Bytes sabm_cr0 = Cmd(0, 0x3F);
  sabm_cr0[0] = 0x01;
  Bytes ea0 = Cmd(0, 0x01);
  ea0[0] = 0x02;
  Bytes el0 = Rsp(0, 0x01);
  el0[2] = 0x00;
  // In 0x0D the two lowest bits, 01, mark an S frame and the next two, 11, are the function. The
  // RR with a length has length octet 0x05, which is L 1 with EL 1.
  const Case cases[] = {
      {"19-octet I frame on SACCH", L2M_SACCH, i19, 11},
      {"I frame with M = 1 shorter than N201", L2M_SDCCH, i19m, 10},
      {"SABM with C/R 0", L2M_SDCCH, sabm_cr0, 12},
      {"EA 0", L2M_SDCCH, ea0, 12},
      {"EL 0", L2M_SDCCH, el0, 12},
      {"S frame function 11", L2M_SDCCH, Rsp(0, 0x0D), 12},
      {"unknown U frame", L2M_SDCCH, Cmd(0, 0x87), 12},
      {"RR with a length", L2M_SDCCH, Bytes{0x01, 0x01, 0x05, 0x00}, 9},
      {"DISC with a length", L2M_SDCCH, Cmd(0, 0x53, {0x01}), 8},
      {"I frame with L 0", L2M_SDCCH, Cmd(0, Ictrl(0, 0)), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig per case gives each frame a freshly established link, and its destructor checks
    // for leftovers before the next case starts.
    Rig rig;
    Establish(rig);
    rig.Receive(c.chan, c.frame);
    ExpectPrims(rig, {{MDL_ERROR_IND, {0, c.cause}}});
    EXPECT_EQ(rig.State(0), s_l2m_MFES);
    EXPECT_TRUE(rig.TakeAll(0).empty());
  }
}

TEST(Lapdm, NineteenOctetsOnSdcchAreValidWithMZero) {
  Rig rig;
  Establish(rig);
  const Bytes msg = Octets(19);
  rig.Receive(L2M_SDCCH, Cmd(0, Ictrl(0, 0), msg));
  // The indication's body is a leading 0, the length and the message, the layout L3() gives a
  // request.
  Bytes ind = {0, 19};
  ind.insert(ind.end(), msg.begin(), msg.end());
  ExpectPrims(rig, {{DL_DATA_IND, ind}});
  const UpFrame rr = rig.TakeOne(0);
  EXPECT_EQ(rr.f[0], 0x03);    // response
  EXPECT_EQ(rr.ctrl(), 0x21);  // RR N(R) 1, F 0
}

TEST(Lapdm, DuplicateIFrameWithPollGetsRrNotRej) {
  Rig rig;
  Establish(rig);
  // N(S) 7 is one behind the expected 0, counting modulo 8, so the frame reads as a repeat. It is
  // answered because it polls, but its information must not reach RR a second time.
  rig.Receive(L2M_SDCCH, Cmd(0, Ictrl(7, 0, 1), {0x05, 0x01}));
  const UpFrame f = rig.TakeOne(0);
  EXPECT_EQ(f.f[0], 0x03);
  EXPECT_EQ(f.ctrl(), 0x11);  // RR, F = 1, N(R) = 0
  EXPECT_TRUE(rig.ToRr().empty());
}

TEST(Lapdm, OutOfSequenceIFrameGetsRej) {
  Rig rig;
  Establish(rig);
  // N(S) 2 arrives while 0 is expected, so REJ asks for a restart from 0. The information must not
  // be delivered: the test takes no primitives, and the rig's destructor would report one.
  rig.Receive(L2M_SDCCH, Cmd(0, Ictrl(2, 0, 0), {0x05, 0x01}));
  const UpFrame f = rig.TakeOne(0);
  EXPECT_EQ(f.ctrl(), 0x09);  // REJ, F = 0, N(R) = 0
}

TEST(Lapdm, SdcchIFrameRetransmittedTwentyThreeTimesThenLinkKept) {
  Rig rig;
  Establish(rig);
  rig.Send(0, DL_DATA_REQ, L3({0x05, 0x24, 0x11}));
  const UpFrame first = rig.TakeOne(0);
  EXPECT_EQ(first.ctrl(), Ictrl(0, 0));
  std::uint8_t gen = first.t200_ref & 0xFF;
  int retrans = 0;
  for (;;) {
    rig.T200(0, gen);
    // This check has to come before the frames are taken: the expiry that ends the retransmissions
    // queues no frame, and the size assertion below would fail on it. ToRr() also consumes the
    // primitive, so the destructor does not report it.
    if (!rig.ToRr().empty()) {
      break;
    }
    std::vector<UpFrame> v = rig.TakeAll(0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].ctrl(), Ictrl(0, 0, 1));  // P = 1 in timer recovery
    // The generation is read again from each retransmission, since an expiry under an outdated one
    // is ignored. The limit of 40 below keeps the loop from running on if the error is not sent.
    gen = v[0].t200_ref & 0xFF;
    ++retrans;
    ASSERT_LT(retrans, 40);
  }
  EXPECT_EQ(retrans, 23);
  EXPECT_EQ(rig.State(0), s_l2m_MFES);
}

TEST(Lapdm, SdcchIFrameRetransmissionEndsInMdlErrorOne) {
  Rig rig;
  Establish(rig);
  rig.Send(0, DL_DATA_REQ, L3({0x05, 0x24, 0x11}));
  std::uint8_t gen = rig.TakeOne(0).t200_ref & 0xFF;
  for (int i = 0; i < 23; ++i) {
    rig.T200(0, gen);
    gen = rig.TakeOne(0).t200_ref & 0xFF;
  }
  // The 24th expiry, after 23 retransmissions, brings the error alone. Unlike a failed
  // establishment there is no DL_RELEASE_IND, and the state stays s_l2m_MFES.
  rig.T200(0, gen);
  ExpectPrims(rig, {{MDL_ERROR_IND, {0, 1}}});
  EXPECT_TRUE(rig.TakeAll(0).empty());
  EXPECT_EQ(rig.State(0), s_l2m_MFES);
}

TEST(Lapdm, StaleT200GenerationIgnored) {
  Rig rig;
  Establish(rig);
  rig.Send(0, DL_DATA_REQ, L3({0x05, 0x24, 0x11}));
  const UpFrame f = rig.TakeOne(0);
  const std::uint8_t gen = f.t200_ref & 0xFF;
  // Picks a generation other than the running one: gen - 1, or 0xF3 when gen is 0xF0. Its timer ID
  // differs too, so the frame's own T200 is not stopped and the real expiry below must still
  // retransmit.
  rig.T200(0, static_cast<std::uint8_t>(gen == 0xF0 ? 0xF3 : gen - 1));
  EXPECT_TRUE(rig.TakeAll(0).empty());
  EXPECT_TRUE(rig.ToRr().empty());
  rig.T200(0, gen);
  EXPECT_EQ(rig.TakeOne(0).ctrl(), Ictrl(0, 0, 1));
}

TEST(Lapdm, IFrameReplacesQueuedRrResponse) {
  Rig rig;
  Establish(rig);
  rig.Receive(L2M_SDCCH, Cmd(0, Ictrl(0, 0), {0x06, 0x15}));
  ExpectPrims(rig, {{DL_DATA_IND, {0, 2, 0x06, 0x15}}});
  // The RR response is still queued when the DL_DATA_REQ arrives.
  rig.Send(0, DL_DATA_REQ, L3({0x06, 0x16, 0x01}));
  const auto v = rig.TakeAll(0);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].ctrl(), Ictrl(0, 1));  // carries N(R) = 1
  EXPECT_EQ(v[0].info(), (Bytes{0x06, 0x16, 0x01}));
}

TEST(Lapdm, OverlongReassemblyDroppedLinkKept) {
  Rig rig;
  Establish(rig);
  std::uint8_t ns = 0;
  // 13 segments of 20 (260 octets) then one of 3: dropped.
  for (int i = 0; i < 14; ++i) {
    const bool last = i == 13;
    rig.Receive(L2M_SDCCH, Cmd(0, Ictrl(ns, 0), last ? Octets(3) : Octets(20), last ? 0 : 1));
    // N(S) counts modulo 8, so after 14 frames ns is 6. That the next short message is delivered
    // under N(S) 6 shows that the dropped segments were still counted as received.
    ns = (ns + 1) & 7;
    rig.TakeAll(0);
  }
  // Reported() removes one matching entry, so a second report of the same code would fail the test
  // in the rig's destructor.
  EXPECT_TRUE(rig.Reported(0x0F0A0F03));
  EXPECT_TRUE(rig.ToRr().empty());
  rig.Receive(L2M_SDCCH, Cmd(0, Ictrl(ns, 0), {0x05, 0x02}));
  ExpectPrims(rig, {{DL_DATA_IND, {0, 2, 0x05, 0x02}}});
  rig.TakeAll(0);
  EXPECT_EQ(rig.State(0), s_l2m_MFES);
}

TEST(Lapdm, TwentyFirstWaitingRequestIsFreed) {
  Rig rig;
  Establish(rig);
  // None of these is acknowledged yet, so they pile up. The payload octet i numbers them; the loop
  // below expects 0 to 19, which means the last request is the one dropped and the order is kept.
  for (int i = 0; i < 21; ++i) rig.Send(0, DL_DATA_REQ, L3({0x05, static_cast<std::uint8_t>(i)}));
  EXPECT_TRUE(rig.Reported(0x0F0A1004));
  EXPECT_TRUE(g_Blocking.empty());
  // Twenty messages go out one after the other.
  for (std::uint8_t i = 0; i < 20; ++i) {
    const UpFrame f = rig.TakeOne(0);
    EXPECT_EQ(f.info(), (Bytes{0x05, i}));
    // N(R) wraps with the sequence numbers: for i = 7 it is 8 & 7 = 0 and the control octet is
    // 0x01.
    rig.Receive(L2M_SDCCH, Rsp(0, static_cast<std::uint8_t>(((i + 1) & 7) << 5 | 0x01)));
  }
  EXPECT_TRUE(rig.TakeAll(0).empty());
}

TEST(Lapdm, RejWithNrOutsideWindowIsAnNrError) {
  Rig rig;
  Establish(rig);
  // With V(A) = V(S) = 0 the sole valid N(R) is 0. No frame may be sent in answer either, or the
  // destructor would find it in the queue.
  rig.Receive(L2M_SDCCH, Cmd(0, 0x49));  // REJ command N(R) = 2 with V(A) = V(S) = 0
  ExpectPrims(rig, {{MDL_ERROR_IND, {0, 7}}});
  EXPECT_EQ(rig.State(0), s_l2m_MFES);
}

TEST(Lapdm, SuspendAgainAndUnaskedUaAreIgnored) {
  Rig rig;
  Establish(rig);
  rig.Send(0, DL_SUSPEND_REQ);
  ExpectPrims(rig, {{DL_SUSPEND_CNF, {}}});
  EXPECT_EQ(rig.State(0), s_l2m_SUSPEND);
  rig.Send(0, DL_SUSPEND_REQ);
  EXPECT_TRUE(rig.Reported(0x0F050709));
  EXPECT_TRUE(g_Blocking.empty());
  EXPECT_EQ(rig.State(0), s_l2m_SUSPEND);
  // Sets the state directly instead of sending DL_RESUME_REQ, so no SABM is outstanding and the UA
  // that follows answers nothing.
  rig.SetState(0, s_l2m_RESUME);
  rig.Receive(L2M_SDCCH, Rsp(0, 0x73));
  EXPECT_TRUE(rig.Reported(0x0F060109));
  EXPECT_TRUE(g_Blocking.empty());
  EXPECT_TRUE(rig.ToRr().empty());
  EXPECT_EQ(rig.State(0), s_l2m_RESUME);
}

TEST(Lapdm, ResumptionOnFacchCarriesHandoverComplete) {
  Rig rig;
  Establish(rig);
  rig.Send(0, DL_SUSPEND_REQ);
  ExpectPrims(rig, {{DL_SUSPEND_CNF, {}}});
  v_dsp_hando_inprogress = 1;
  const Bytes hc = {0x06, 0x2C, 0x00};  // HANDOVER COMPLETE, cause normal
  rig.Send(0, DL_RESUME_REQ, ChnMsg(L2M_FACCH_F, hc));
  const UpFrame sabm = rig.TakeOne(0);
  EXPECT_EQ(sabm.chan, L2M_FACCH_F);
  EXPECT_EQ(sabm.ctrl(), 0x3F);
  EXPECT_EQ(sabm.len_octet(), 0x01);
  EXPECT_EQ(sabm.t200_val, 36);
  rig.Receive(L2M_FACCH_F, Rsp(0, 0x73));
  ExpectPrims(rig, {{DL_RESUME_CNF, {0}}});
  EXPECT_EQ(rig.State(0), s_l2m_MFES);
  const UpFrame i = rig.TakeOne(0);
  EXPECT_EQ(i.ctrl(), Ictrl(0, 0));
  EXPECT_EQ(i.info(), hc);
  rig.Receive(L2M_FACCH_F, Rsp(0, 0x21));  // RR N(R) = 1
  EXPECT_EQ(v_dsp_hando_inprogress, 40);
}

TEST(Lapdm, NormalRelease) {
  Rig rig;
  Establish(rig);
  // The second octet selects the kind of release: 0 sends a DISC and waits in s_l2m_RELEASE for
  // the UA, while 1, in the state table below, confirms at once without a frame.
  rig.Send(0, DL_RELEASE_REQ, {0, 0});
  const UpFrame disc = rig.TakeOne(0);
  EXPECT_EQ(disc.f[0], 0x01);
  EXPECT_EQ(disc.ctrl(), 0x53);
  EXPECT_EQ(rig.State(0), s_l2m_RELEASE);
  rig.Receive(L2M_SDCCH, Rsp(0, 0x73));
  ExpectPrims(rig, {{DL_RELEASE_CNF, {0}}});
  EXPECT_EQ(rig.State(0), s_l2m_IDLE);
}

TEST(Lapdm, InstanceHookSortsBlocks) {
  Rig rig;
  Ph_DataInd_t d{};
  // The expected value 255 means that no instance takes the block and layer 1 frees it. The
  // address octet holds the SAPI above C/R and EA: 0x03 is SAPI 0, 0x07 SAPI 1 and 0x0F SAPI 3. A
  // UI frame counts as empty by its length octet: 0x01 is L 0, 0x09 is L 2.
  const struct {
    std::uint8_t chan;
    Bytes f;
    std::uint8_t inst;
  } cases[] = {
      {L2M_SDCCH, {0x03, 0x03, 0x01, 0x2B}, 255},  // empty UI with fill: the network's idle frame
      {L2M_SACCH, {0x03, 0x03, 0x01, 0x2B}, 255}, {L2M_SDCCH, {0x03, 0x3F, 0x01, 0x2B}, 0},
      {L2M_SDCCH, {0x0F, 0x3F, 0x01, 0x2B}, 1},   {L2M_SDCCH, {0x07, 0x3F, 0x01, 0x2B}, 255},  // SAPI 1
      {L2M_SDCCH, {0x03, 0x03, 0x09, 0x05}, 0},                                                // UI with information
  };
  for (const auto& c : cases) {
    // The block is shared by the cases, so it is refilled to keep one case's octets out of the
    // next. On SACCH the frame starts two octets in.
    std::memset(d.Data, 0x2B, sizeof d.Data);
    d.DataChanType = c.chan;
    std::memcpy(d.Data + (c.chan == L2M_SACCH ? 2 : 0), c.f.data(), c.f.size());
    EXPECT_EQ(p_l1s_CalcInstance(&d), c.inst);
  }
}

// (state, frame or primitive) -> (frames, primitive, state).
TEST(Lapdm, StateTable) {
  // When frame is true, in is delivered as a downlink block and op is not used; otherwise in is
  // the body of primitive op.
  struct Case {
    const char* what;
    int setup;  // 0 IDLE, 1 MFES
    bool frame;
    Bytes in;  // frame, or primitive body
    std::uint16_t op;
    Bytes up_ctrl;  // control octets of the frames sent
    std::vector<std::pair<std::uint16_t, Bytes>> prims;
    const t_OperationDescriptor* state;
  };
  // The unit data indication states length 2 but carries 18 octets after it, the rest being the
  // received fill. In the control octets, 0x73 is UA and 0x1F is DM, both with F = 1, and 0x41 is
  // RR with N(R) 2.
  const Case cases[] = {
      {"IDLE: network SABM P 1 for SAPI 0", 0, true, Cmd(0, 0x3F), 0, {0x73}, {{DL_ESTABLISH_IND, {0}}}, s_l2m_MFES},
      {"IDLE: SABM P 0 ignored", 0, true, Cmd(0, 0x2F), 0, {}, {}, s_l2m_IDLE},
      {"IDLE: DISC -> DM", 0, true, Cmd(0, 0x53), 0, {0x1F}, {}, s_l2m_IDLE},
      {"IDLE: I with P 1 -> DM F 1", 0, true, Cmd(0, Ictrl(0, 0, 1), {1}), 0, {0x1F}, {}, s_l2m_IDLE},
      {"IDLE: UI -> DL_UNIT_DATA_IND",
       0,
       true,
       Cmd(0, 0x03, {0x06, 0x1D}),
       0,
       {},
       {{DL_UNIT_DATA_IND, {0,    2,    0x06, 0x1D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
                            0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B}}},
       s_l2m_IDLE},
      {"IDLE: DL_RELEASE_REQ", 0, false, {0, 0}, DL_RELEASE_REQ, {}, {{DL_RELEASE_CNF, {0}}}, s_l2m_IDLE},
      {"IDLE: MDL_RELEASE_REQ", 0, false, {}, MDL_RELEASE_REQ, {}, {}, s_l2m_NULL},
      {"MFES: DISC -> UA, released", 1, true, Cmd(0, 0x53), 0, {0x73}, {{DL_RELEASE_IND, {0}}}, s_l2m_IDLE},
      {"MFES: UA -> 3", 1, true, Rsp(0, 0x73), 0, {}, {{MDL_ERROR_IND, {0, 3}}}, s_l2m_MFES},
      {"MFES: DM F 0 -> 5", 1, true, Rsp(0, 0x0F), 0, {}, {{MDL_ERROR_IND, {0, 5}}}, s_l2m_MFES},
      {"MFES: DM F 1 -> 4", 1, true, Rsp(0, 0x1F), 0, {}, {{MDL_ERROR_IND, {0, 4}}}, s_l2m_MFES},
      {"MFES: RR response F 1 -> 6", 1, true, Rsp(0, 0x11), 0, {}, {{MDL_ERROR_IND, {0, 6}}}, s_l2m_MFES},
      {"MFES: RR command P 1 -> RR F 1", 1, true, Cmd(0, 0x11), 0, {0x11}, {}, s_l2m_MFES},
      {"MFES: RR N(R) beyond V(S) -> 7", 1, true, Rsp(0, 0x41), 0, {}, {{MDL_ERROR_IND, {0, 7}}}, s_l2m_MFES},
      {"MFES: SABM P 1 -> UA, re-established", 1, true, Cmd(0, 0x3F), 0, {0x73}, {{DL_ESTABLISH_IND, {0}}}, s_l2m_MFES},
      {"MFES: local release", 1, false, {0, 1}, DL_RELEASE_REQ, {}, {{DL_RELEASE_CNF, {0}}}, s_l2m_IDLE},
      {"MFES: MDL_RELEASE_REQ", 1, false, {}, MDL_RELEASE_REQ, {}, {{DL_RELEASE_IND, {0}}}, s_l2m_NULL},
      {"MFES: local re-establishment",
       1,
       false,
       {L2M_SDCCH << 4, 0},
       DL_ESTABLISH_REQ,
       {},
       {{DL_ESTABLISH_CNF, {0}}},
       s_l2m_MFES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    if (c.setup == 0) {
      rig.Send(0, DL_CONNECT_REQ);
    } else {
      Establish(rig);
    }
    if (c.frame) {
      rig.Receive(L2M_SDCCH, c.in);
    } else {
      rig.Send(0, c.op, c.in);
    }
    // Frames and primitives are both taken in every case, so an unexpected one shows up in the
    // comparison, where the case's name is traced.
    const auto frames = rig.TakeAll(0);
    Bytes ctrls;
    for (const auto& f : frames) ctrls.push_back(f.ctrl());
    EXPECT_EQ(ctrls, c.up_ctrl);
    ExpectPrims(rig, c.prims);
    EXPECT_EQ(rig.State(0), c.state);
  }
}

TEST(Lapdm, NetworkEstablishesSapi3) {
  Rig rig;
  rig.Send(0, DL_CONNECT_REQ);
  rig.Send(1, DL_CONNECT_REQ);
  rig.Receive(L2M_SDCCH, Cmd(3, 0x3F));  // SABM, SAPI 3, P = 1
  const UpFrame ua = rig.TakeOne(1);
  // C/R has the opposite sense in the two directions: the handset's response has it set, 3 << 2 |
  // 0x03 = 0x0F, and its command below has it clear, 0x0D.
  EXPECT_EQ(ua.f[0], 0x0F);  // SAPI 3, response
  EXPECT_EQ(ua.ctrl(), 0x73);
  EXPECT_EQ(ua.t200_ref & 0xFF, 0xFF);  // no timer for a response
  EXPECT_EQ(ua.t200_val, 0xABCD);
  // Read directly rather than through ExpectPrims, which does not compare the sending instance.
  const auto prims = rig.ToRr();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, DL_ESTABLISH_IND);
  EXPECT_EQ(prims[0].instance, 1);
  EXPECT_EQ(prims[0].body, Bytes{3});
  EXPECT_EQ(rig.State(1), s_l2m_MFES);
  EXPECT_EQ(rig.State(0), s_l2m_IDLE);
  // An SMS CP-DATA start on SAPI 3 goes out with the SAPI 3 timer value of SDCCH.
  rig.Send(1, DL_DATA_REQ, {3, 2, 0x09, 0x01});
  const UpFrame i = rig.TakeOne(1);
  EXPECT_EQ(i.f[0], 0x0D);
  // SAPI 0 uses 48 on the same channel; 98 TDMA frames are about 452 ms.
  EXPECT_EQ(i.t200_val, 98);
}
