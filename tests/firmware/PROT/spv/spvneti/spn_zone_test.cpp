// The network supervisor's home-zone indication: the zone files of 7F43 for the home
// network 262/07, the cell broadcast page 221 with the cell's coordinates, the caches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rtkconf.h"
#include "spn_rig.h"
#include "spvneti.h"

namespace {

using spn_rig::Bytes;

const std::string kAdm = " read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=";
const std::string kUser = " read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm data=";
const Bytes k26207 = {0x62, 0xF2, 0x70};
const std::string kHomeImsi = "262071234567890";

struct Zone {
  std::uint8_t type;  // 1 home zone, 3 city zone, 0 inactive
  std::uint32_t x, y, r2;
  std::string label;
};

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The zone description file: 16 octets, then four records of 26 (X, Y, radius squared
// from octet 2, the type at 14, the label from 15).
std::string zone_file(const std::vector<Zone>& zones) {
  Bytes f(16 + 4 * 26, 0xFF);
  for (std::size_t z = 0; z < zones.size(); ++z) {
    const std::size_t at = 16 + 26 * z;
    f[at] = static_cast<std::uint8_t>(z + 1);
    put32(f, at + 1, zones[z].x);
    put32(f, at + 5, zones[z].y);
    put32(f, at + 9, zones[z].r2);
    f[at + 13] = zones[z].type;
    std::memcpy(f.data() + at + 14, zones[z].label.data(), zones[z].label.size());
  }
  return "ef 3f00/7f43/6f60 transparent" + kAdm + sim_rig::str(f) + "\n";
}
// Zone n's cache of known cells: linear, 4-octet records.
std::string cache_file(int zone, const std::string& records_hex) {
  return "ef 3f00/7f43/6f6" + std::to_string(zone) + " linear 4" + kUser + records_hex + "\n";
}

// A cell broadcast page as the access process passes it on.
Bytes page(const std::string& text, std::uint16_t id = 221) {
  t_spn_SmscbPage p = {};
  p.v_SerialNumber = 0x0010;
  p.v_MessageId = id;
  p.v_Dcs = 0;
  p.v_Page = 0x11;
  p.v_Length = static_cast<std::uint8_t>(text.size());
  std::memcpy(p.a_Text, text.data(), text.size());
  Bytes b(sizeof p);
  std::memcpy(b.data(), &p, sizeof p);
  return b;
}

t_spn_AppiRegistrationCnf last_indication(spn_rig::Rig& rig) {
  return spn_rig::registration(rig.appi(PROCESS_ATPCTM, APPI_NET_REGISTRATION_IND));
}

const std::vector<std::uint8_t> kInits = {SPN_INIT_ZONAL};

// A card whose home network is not 262/07 never reads the zone files: no command for
// 7F43, no page asked for, the indicators stay 255.
TEST(SpnZone, AnotherHomeNetworkReadsNothing) {
  spn_rig::Rig rig(spn_rig::profile(zone_file({{1, 100000, 200000, 1000000, "Home"}}), "001010000000001"));
  rig.card.apdus.clear();
  rig.start(2, kInits);
  for (const std::string& a : rig.card.apdus) EXPECT_EQ(a.find("a0a40000027f43"), std::string::npos) << a;
  EXPECT_EQ(rig.count(PROCESS_ACC, SPV_NET_LISTEN_FILTER_REQ), 0u);
  rig.mm_state(0, 0, 2, {0x00, 0xF1, 0x10});
  rig.run();
  const t_spn_AppiRegistrationCnf ind = last_indication(rig);
  EXPECT_EQ(ind.v_Line1ZonalIndicator, 255);
  EXPECT_EQ(ind.v_Line2ZonalIndicator, 255);
}

// A cell inside both a city zone and a home zone shows the home zone, whose cache gets
// the cell in its first empty record; a page of 11 characters then clears the indicator
// and takes the cell out of the cache again.
TEST(SpnZone, HomeBeatsCityAndAnElevenCharacterPageClears) {
  const std::string extra = zone_file({{3, 100000, 200000, 4000000, "City"}, {1, 100500, 200500, 4000000, "Home"}}) +
                            cache_file(2, "0009000a" + std::string(8, 'f'));
  spn_rig::Rig rig(spn_rig::profile(extra, kHomeImsi));
  rig.start(2, kInits);
  const Bytes filter = rig.appi(PROCESS_ACC, SPV_NET_LISTEN_FILTER_REQ);
  EXPECT_EQ(Bytes(filter.begin(), filter.begin() + 6), (Bytes{0x00, 0x10, 0x00, 0xDD, 0x00, 0x11}));
  rig.mm_state(0, 0, 2, k26207, 0x0001, 0x0002);
  rig.run();
  EXPECT_EQ(last_indication(rig).v_Line1ZonalIndicator, 0) << "a cell no cache knows";
  rig.clear();
  rig.from_acc(SPV_NET_SMSCB_DATA_IND, page("100100200100"));
  rig.run();
  t_spn_AppiRegistrationCnf ind = last_indication(rig);
  EXPECT_EQ(ind.v_Line1ZonalIndicator, (2 << 4) | 2) << "zone 2, a home zone";
  EXPECT_STREQ(ind.a_Line1ZonalLabel, "Home");
  EXPECT_EQ(rig.card.card->files().ef(0x7F43, 0x6F62)->data, (Bytes{0x00, 0x09, 0x00, 0x0a, 0x00, 0x01, 0x00, 0x02}))
      << "the cell in the first empty record";
  // The cache now knows the cell: the next state indication shows the zone at once.
  rig.mm_state(0, 0, 2, k26207, 0x0001, 0x0002);
  rig.run();
  EXPECT_EQ(last_indication(rig).v_Line1ZonalIndicator, (2 << 4) | 2);

  rig.clear();
  rig.from_acc(SPV_NET_SMSCB_DATA_IND, page("10010020010"));
  rig.run();
  EXPECT_EQ(last_indication(rig).v_Line1ZonalIndicator, 0);
  EXPECT_EQ(rig.card.card->files().ef(0x7F43, 0x6F62)->data, (Bytes{0x00, 0x09, 0x00, 0x0a, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Another page is reported and clears the indicator.
  rig.from_acc(SPV_NET_SMSCB_DATA_IND, page("100100200100", 50));
  rig.run();
  EXPECT_TRUE(rig.card.rig.has_report(SPN_ERR_SMSCB_PAGE));
  EXPECT_EQ(last_indication(rig).v_Line1ZonalIndicator, 0);
}

// A home-zone cache without an empty record takes the new cell in record 1; with five
// cells known in city zones the sixth replaces the first.
TEST(SpnZone, FullCachesReplaceTheFirstEntry) {
  const std::string extra = zone_file({{3, 100000, 200000, 4000000, "City"}, {1, 100000, 200000, 4000000, "Home"}}) +
                            cache_file(2, "0009000a0009000b");
  spn_rig::Rig rig(spn_rig::profile(extra, kHomeImsi));
  rig.start(2, kInits);
  for (std::uint16_t cell = 1; cell <= 6; ++cell) {
    rig.mm_state(0, 0, 2, k26207, 0x0001, cell);
    rig.from_acc(SPV_NET_SMSCB_DATA_IND, page("100000200000"));
    rig.run();
  }
  EXPECT_EQ(rig.card.card->files().ef(0x7F43, 0x6F62)->data, (Bytes{0x00, 0x01, 0x00, 0x06, 0x00, 0x09, 0x00, 0x0b}))
      << "record 1 each time (no empty record)";
  // Back in cell 1 (its city-zone slot went to cell 6) and in cell 2: only cell 2 is known
  // inside the city zone; the home zone's cache knows neither.
  rig.mm_state(0, 0, 2, k26207, 0x0001, 1);
  rig.run();
  EXPECT_EQ(last_indication(rig).v_Line1ZonalIndicator, 0);
  rig.mm_state(0, 0, 2, k26207, 0x0001, 2);
  rig.run();
  EXPECT_EQ(last_indication(rig).v_Line1ZonalIndicator, (1 << 4) | 3) << "zone 1, a city zone";
}

}  // namespace
