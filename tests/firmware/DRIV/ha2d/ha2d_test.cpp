// ADC request handler: conversions into physical units, the request queue in
// order, duplicates and overflow refused, the first reading discarded, bad requests.
#include <gtest/gtest.h>

#include <cstring>

#include "ha2d.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

using power_rig::Rig;
constexpr std::uint8_t HA2D = 8, P1 = 41, P2 = 44;

TEST(AdcConversion, TemperatureFollowsTheTableAndExtrapolatesBeyondIt) {
  struct Case {
    std::int32_t raw;
    std::int32_t millionths;
  };
  // Straight lines through the table points (-20 C at 815 ... 60 C at 127), truncated to thousandths.
  const Case cases[] = {
      {815, -20'000'000}, {759, -10'000'000}, {681, 0},          {580, 10'000'000},    {127, 60'000'000},
      {620, 6'039'000},   {900, -35'178'000}, {100, 64'285'000}, {2047, -240'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(ha2d1_100AdcParamConvert(c.raw, HA2D_CH_TEMPERATURE), c.millionths) << c.raw;
  EXPECT_EQ(v_hbat_TemperatureADC, 2047);
}

std::vector<std::uint8_t> request(std::uint32_t channel, std::uint16_t id, std::uint8_t requester,
                                  std::uint8_t conversion, std::uint8_t mode) {
  std::vector<std::uint8_t> b(9);
  std::memcpy(b.data(), &channel, 4);
  std::memcpy(b.data() + 4, &id, 2);
  b[6] = requester;
  b[7] = conversion;
  b[8] = mode;
  return b;
}

void ask(Rig& rig, std::uint8_t from, std::uint32_t channel, std::uint16_t id, std::uint8_t conversion,
         std::uint8_t mode) {
  rig.send(from, HA2D, MOBI_HA2D_READ_REQ, request(channel, id, from, conversion, mode));
  rig.run_for(board::from_ms(5));  // well within a conversion's time-out
}

void conversion_ends(Rig& rig, std::uint16_t raw, std::uint8_t channel) {
  rig.at_interrupt([=] { ha2d1_20HwlAdcReadCnf(raw, channel); });
  rig.run_for(board::from_ms(5));
}

struct Cnf {
  std::uint32_t channel;
  std::int32_t value;
  std::uint16_t id;
  std::uint8_t mode;
  bool operator==(const Cnf&) const = default;
};

std::vector<Cnf> cnfs(Rig& rig, std::uint8_t to) {
  std::vector<Cnf> out;
  for (auto& r : rig.received_by(to)) {
    if (r.type != MOBI_HA2D_READ_CNF) continue;
    auto b = power_rig::body(&r, 11);
    if (b.size() < 11) continue;
    Cnf c{};
    std::memcpy(&c.channel, b.data(), 4);
    std::memcpy(&c.value, b.data() + 4, 4);
    std::memcpy(&c.id, b.data() + 8, 2);
    c.mode = b[10];
    out.push_back(c);
  }
  return out;
}

TEST(AdcRequests, QueuedRequestsAreServedInOrderAndDuplicatesRefused) {
  Rig rig;
  ask(rig, P1, HA2D_CH_BATTERY, 7, 1, 1);  // converting
  ask(rig, P2, HA2D_CH_CURRENT, 8, 0, 0);  // queued
  ask(rig, P2, HA2D_CH_CURRENT, 9, 0, 0);  // same requester, channel, mode and flag: dropped
  EXPECT_EQ(rig.count_report(HA2D_ERR_REQUEST), 1u);
  EXPECT_EQ(v_ha2d_QueueCount, 2);
  conversion_ends(rig, 1680, 0);
  EXPECT_EQ(cnfs(rig, P1), (std::vector<Cnf>{{0, 4'200'000, 7, 1}}));  // 2,500 microvolts per count
  EXPECT_EQ(v_ha2d_QueueCount, 1);
  conversion_ends(rig, 0xFFF, 3);  // -1 in 12-bit two's complement, answered raw
  EXPECT_EQ(cnfs(rig, P2), (std::vector<Cnf>{{3, -1, 8, 0}}));
  EXPECT_EQ(v_ha2d_QueueCount, 0);
}

TEST(AdcRequests, TwelfthPendingRequestIsRefused) {
  Rig rig;
  // Twelve requesters that only record what they receive (a real process given an answer it
  // never asked for may stop the handset).
  const std::uint8_t from[12] = {PROCESS_DCM,  PROCESS_DSM, PROCESS_FAX, PROCESS_GSMS, PROCESS_IRMC, PROCESS_MMS,
                                 PROCESS_PPPS, PROCESS_RLP, PROCESS_SMO, PROCESS_SMPB, PROCESS_SPB,  PROCESS_WCTR};
  for (const std::uint8_t p : from) power_rig::record_process(p);
  for (std::uint8_t i = 0; i < 12; ++i) ask(rig, from[i], HA2D_CH_BATTERY, i, 1, 1);
  EXPECT_EQ(v_ha2d_QueueCount, 11);
  EXPECT_EQ(rig.count_report(HA2D_ERR_REQUEST), 1u);
  for (std::uint8_t i = 0; i < 11; ++i) conversion_ends(rig, 100, 0);
  EXPECT_EQ(v_ha2d_QueueCount, 0);
  EXPECT_TRUE(cnfs(rig, from[11]).empty()) << "the refused request is never answered";
  EXPECT_EQ(cnfs(rig, from[10]), (std::vector<Cnf>{{0, 250'000, 10, 1}}));
}

TEST(AdcRequests, BurstVoltageIsAnsweredAsChannelZero) {
  Rig rig;
  ask(rig, P1, HA2D_CH_BATTERY, 3, 1, 2);
  conversion_ends(rig, 1440, 4);
  EXPECT_EQ(cnfs(rig, P1), (std::vector<Cnf>{{0, 3'600'000, 3, 2}}));
}

TEST(AdcRequests, InvalidChannelIsAnsweredWithAnError) {
  Rig rig;
  ask(rig, P1, 7, 5, 1, 0);
  const auto* err = rig.last_to(P1, MOBI_HA2D_READ_ERR);
  EXPECT_EQ(power_rig::u32_at(err, 0), 7u);
  EXPECT_EQ(power_rig::u32_at(err, 4), HA2D_CAUSE_INVALID_CHANNEL);
  EXPECT_EQ(power_rig::u16_at(err, 8), 5u);
  EXPECT_EQ(v_ha2d_QueueCount, 0);
}

TEST(AdcRequests, FirstAccessoryReadingIsDiscarded) {
  Rig rig;
  ask(rig, P1, HA2D_CH_AUDIO, 1, 1, 0);
  conversion_ends(rig, 50, 1);  // the input just switched: not answered
  EXPECT_TRUE(cnfs(rig, P1).empty());
  conversion_ends(rig, 60, 1);
  EXPECT_EQ(cnfs(rig, P1), (std::vector<Cnf>{{1, 60'000, 1, 0}}));
}

TEST(AdcRequests, ConversionThatNeverEndsIsRetriedThenAnsweredWithAnError) {
  Rig rig;
  ask(rig, P1, HA2D_CH_TEMPERATURE, 4, 1, 0);
  ask(rig, P2, HA2D_CH_BATTERY, 5, 1, 1);
  rig.run_ticks(30);  // past one time-out: started again, nothing answered yet
  EXPECT_EQ(rig.last_to(P1, MOBI_HA2D_READ_ERR), nullptr);
  EXPECT_FALSE(rig.has_report(HA2D_ERR_NO_RESULT));
  rig.run_ticks(20);
  const auto* err = rig.last_to(P1, MOBI_HA2D_READ_ERR);
  EXPECT_EQ(power_rig::u32_at(err, 0), HA2D_CH_TEMPERATURE);
  EXPECT_EQ(power_rig::u32_at(err, 4), HA2D_CAUSE_NO_RESULT);
  EXPECT_EQ(power_rig::u16_at(err, 8), 4u);
  EXPECT_EQ(rig.count_report(HA2D_ERR_NO_RESULT), 1u);
  conversion_ends(rig, 1000, 0);  // the next request goes on
  EXPECT_EQ(cnfs(rig, P2), (std::vector<Cnf>{{0, 2'500'000, 5, 1}}));
  EXPECT_EQ(v_ha2d_QueueCount, 0);
}

TEST(AdcRequests, MalformedInputIsRefusedWithoutHarm) {
  Rig rig;
  rig.send(P1, HA2D, MOBI_HA2D_READ_REQ, {2, 1, P1, 1, 0});  // five bytes: too short
  rig.settle();
  rig.send(P1, HA2D, MOBI_HA2D_READ_REQ, request(0, 1, 200, 1, 0));  // no such requester
  rig.settle();
  EXPECT_EQ(rig.count_report(HA2D_ERR_REQUEST), 2u);
  conversion_ends(rig, 1, 0);  // a conversion end nobody asked for
  EXPECT_TRUE(rig.has_report(HA2D_ERR_UNEXPECTED));
  EXPECT_EQ(v_ha2d_QueueCount, 0);
  ask(rig, P1, HA2D_CH_BATTERY, 2, 1, 9);  // unknown mode: reported, still served
  EXPECT_EQ(rig.count_report(HA2D_ERR_REQUEST), 3u);
  conversion_ends(rig, 1000, 0);
  EXPECT_EQ(cnfs(rig, P1), (std::vector<Cnf>{{0, 2'500'000, 2, 9}}));
}

}  // namespace
