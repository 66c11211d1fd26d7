// Block tables of every section, section information and the constant
// default records.
#include "basictypes.h"
#include <array>

#include "hfd2pro.h"

namespace {

// A run of like blocks: `count` consecutive indices from `first`, each `length`
// bytes, the first at `offset` and each next one right behind it.
struct BlockRun {
  u8 first;
  u8 count;
  u16 offset;
  u16 length;
};

template <std::size_t N, std::size_t R>
constexpr std::array<t_hee_BlockName, N> make_table(u16 size, const BlockRun (&runs)[R]) {
  std::array<t_hee_BlockName, N> t{};
  t[0] = {0, size};
  for (const BlockRun& r : runs)
    for (std::size_t i = 0; i < r.count; ++i) t[r.first + i] = {static_cast<u16>(r.offset + i * r.length), r.length};
  return t;
}
template <std::size_t N>
constexpr std::array<t_hee_BlockName, N> make_table(u16 size) {
  std::array<t_hee_BlockName, N> t{};
  t[0] = {0, size};
  return t;
}

constexpr BlockRun r0[] = {{0x01, 29, 8, 2}, {0x1E, 1, 66, 2}, {0x1F, 1, 68, 2}};
constexpr BlockRun r5[] = {{0x01, 1, 86, 1}};
constexpr BlockRun r7[] = {{0x01, 1, 12, 4}, {0x02, 1, 28, 12}, {0x03, 1, 40, 8}, {0x04, 2, 0, 0}};
constexpr BlockRun r9[] = {{0x01, 1, 12, 4},      {0x02, 1, 28, 8},      {0x03, 1, 36, 48},   {0x04, 12, 84, 96},
                           {0x10, 10, 1236, 152}, {0x1A, 20, 2756, 100}, {0x2E, 1, 4756, 96}, {0x2F, 1, 4852, 4}};
constexpr BlockRun r10[] = {{0x01, 1, 8, 100}, {0x02, 1, 108, 132}, {0x03, 1, 240, 13}, {0x04, 3, 253, 1},
                            {0x07, 5, 256, 2}, {0x0C, 1, 496, 40},  {0x0D, 1, 536, 8}};
constexpr BlockRun r11[] = {{0x01, 1, 8, 7840}};
constexpr BlockRun r12[] = {{0x01, 1, 8, 240}, {0x02, 60, 248, 40}};
constexpr BlockRun r14[] = {{0x01, 1, 8, 4}, {0x02, 15, 12, 8}, {0x11, 2, 132, 4}, {0x13, 1, 140, 40}};
constexpr BlockRun r15[] = {
    {0x01, 1, 8, 92},      {0x02, 3, 100, 4},    {0x05, 1, 112, 12},  {0x06, 3, 124, 4},    {0x09, 1, 136, 78},
    {0x0A, 3, 216, 4},     {0x0D, 17, 228, 4},   {0x1E, 1, 296, 8},   {0x1F, 1, 304, 20},   {0x20, 1, 324, 32},
    {0x21, 2, 356, 2},     {0x23, 8, 360, 14},   {0x2B, 8, 472, 13},  {0x33, 2, 576, 28},   {0x35, 4, 632, 1},
    {0x39, 1, 636, 192},   {0x3A, 1, 860, 2},    {0x3B, 1, 862, 40},  {0x3C, 7, 902, 2},    {0x43, 7, 916, 1},
    {0x4A, 1, 923, 73},    {0x4B, 1, 996, 1},    {0x4C, 1, 997, 8},   {0x4D, 1, 1005, 3},   {0x4E, 3, 1008, 1},
    {0x51, 1, 1011, 24},   {0x52, 6, 1035, 1},   {0x58, 2, 1041, 23}, {0x5A, 3, 1087, 1},   {0x5D, 2, 1092, 4},
    {0x5F, 10, 1100, 142}, {0x69, 1, 2520, 12},  {0x6A, 1, 2532, 4},  {0x6B, 1, 2536, 300}, {0x6C, 2, 2836, 68},
    {0x6E, 3, 2972, 82},   {0x71, 2, 3218, 1},   {0x73, 1, 3220, 4},  {0x74, 1, 3224, 45},  {0x75, 1, 3269, 1},
    {0x76, 1, 4260, 4},    {0x77, 5, 4264, 68},  {0x7C, 1, 4604, 4},  {0x7D, 1, 4608, 16},  {0x7E, 2, 4624, 24},
    {0x80, 2, 4672, 48},   {0x82, 1, 4768, 8},   {0x83, 1, 5188, 6},  {0x84, 4, 5194, 1},   {0x88, 1, 5200, 4},
    {0x89, 2, 5204, 264},  {0x8B, 20, 4776, 20}, {0x9F, 1, 3272, 88}, {0xA0, 30, 3360, 30}, {0xBE, 1, 5176, 10},
    {0xBF, 1, 5186, 1}};
constexpr BlockRun r17[] = {{0x01, 1, 8, 4},   {0x02, 1, 12, 6},   {0x03, 1, 18, 4},   {0x04, 8, 22, 1},
                            {0x0C, 1, 30, 3},  {0x0D, 1, 36, 4},   {0x0E, 8, 40, 1},   {0x16, 3, 48, 12},
                            {0x19, 1, 84, 28}, {0x1A, 2, 112, 40}, {0x1C, 1, 192, 208}};
constexpr BlockRun r19[] = {{0x01, 1, 8, 4},    {0x02, 5, 12, 2},     {0x07, 1, 22, 15},    {0x08, 1, 37, 120},
                            {0x09, 2, 157, 1},  {0x0B, 1, 160, 1800}, {0x0C, 2, 1960, 164}, {0x0E, 2, 2288, 2},
                            {0x10, 2, 2292, 1}, {0x12, 1, 2294, 21},  {0x13, 1, 2315, 1},   {0x14, 1, 0, 0}};
constexpr BlockRun r20[] = {{0x01, 1, 8, 4},    {0x02, 5, 12, 800}, {0x07, 5, 4012, 800},
                            {0x0C, 1, 4012, 1}, {0x0D, 1, 4013, 8}, {0x0E, 1, 4024, 129}};
constexpr BlockRun r21[] = {{0x01, 6, 8, 4}, {0x07, 1, 32, 2}};
constexpr BlockRun r22[] = {{0x01, 2, 8, 4},   {0x03, 1, 16, 2}, {0x04, 1, 18, 9},
                            {0x05, 1, 27, 14}, {0x06, 3, 41, 1}, {0x09, 1, 44, 2}};
constexpr BlockRun r23[] = {{0x01, 1, 240, 8}};
constexpr BlockRun r24[] = {{0x01, 1, 84, 104}};
constexpr BlockRun r25[] = {{0x01, 1, 8, 28},   {0x02, 3, 36, 14},    {0x05, 105, 78, 24},
                            {0x6E, 1, 2600, 4}, {0x6F, 3, 2604, 200}, {0x72, 1, 3204, 1024}};
constexpr BlockRun r26[] = {{0x01, 25, 8, 320}};
constexpr BlockRun r27[] = {{0x01, 20, 8, 52}, {0x15, 20, 1048, 52}, {0x29, 20, 2088, 52}};
constexpr BlockRun r28[] = {{0x01, 20, 8, 54}, {0x15, 20, 1088, 54}, {0x29, 20, 2168, 54}};

}  // namespace

constexpr auto a_hee_AddressSectionTable = make_table<32>(68, r0);
constexpr auto a_hee_IMEISectionTable = make_table<1>(24);
constexpr auto a_hee_RadioSectionTable = make_table<1>(4528);
constexpr auto a_hee_BatterySectionTable = make_table<1>(320);
constexpr auto a_hee_AudioSectionTable = make_table<1>(568);
constexpr auto a_hee_OandMSectionTable = make_table<2>(120, r5);
constexpr auto a_hee_SAVSectionTable = make_table<1>(120);
constexpr auto a_hee_SetupSectionTable = make_table<6>(56, r7);
constexpr auto a_hee_HotkeySectionTable = make_table<48>(4856, r9);
constexpr auto a_hee_MelodySectionTable = make_table<14>(544, r10);
constexpr auto a_hee_CBSectionTable = make_table<2>(7848, r11);
constexpr auto a_hee_CallListSectionTable = make_table<62>(2648, r12);
constexpr auto a_hee_TraceSectionTable = make_table<1>(104);
constexpr auto a_hee_DebugSectionTable = make_table<20>(180, r14);
constexpr auto a_hee_SettingsSectionTable = make_table<192>(5732, r15);
constexpr auto a_hee_KeyboardSectionTable = make_table<1>(40);
constexpr auto a_hee_DataSectionTable = make_table<29>(400, r17);
constexpr auto a_hee_PatternSectionTable = make_table<1>(124);
constexpr auto a_hee_WapDataSectionTable = make_table<21>(2316, r19);
constexpr auto a_hee_WapEcdDataSectionTable = make_table<15>(4156, r20);
constexpr auto a_hee_GprsAppliSectionTable = make_table<8>(36, r21);
constexpr auto a_hee_GprsStackSectionTable = make_table<10>(48, r22);
constexpr auto a_hee_ProductionSectionTable = make_table<2>(248, r23);
constexpr auto a_hee_RRSectionTable = make_table<2>(188, r24);
constexpr auto a_hee_OrganizerAlarmetcSectionTable = make_table<115>(4228, r25);
constexpr auto a_hee_OrganizerCallSectionTable = make_table<26>(8008, r26);
constexpr auto a_hee_CallNameSectionTable = make_table<61>(3128, r27);
constexpr auto a_hee_CallRecordSectionTable = make_table<61>(3248, r28);

// Spot checks of the catalogue against the layout the modules rely on.
static_assert(a_hee_CallListSectionTable[0x3D].v_BlockOffset == 2608 &&
              a_hee_CallListSectionTable[0x3D].v_BlockLength == 40);
static_assert(a_hee_SettingsSectionTable[0x1D].v_BlockOffset == 292);
static_assert(a_hee_SettingsSectionTable[0x2A].v_BlockOffset == 458 &&
              a_hee_SettingsSectionTable[0x2A].v_BlockLength == 14);
static_assert(a_hee_SettingsSectionTable[0x32].v_BlockOffset == 563 &&
              a_hee_SettingsSectionTable[0x32].v_BlockLength == 13);
static_assert(a_hee_SettingsSectionTable[0x73].v_BlockOffset == 3220);
static_assert(a_hee_SettingsSectionTable[0x9E].v_BlockOffset == 5156);
static_assert(a_hee_SettingsSectionTable[0xBD].v_BlockOffset == 4230);
static_assert(a_hee_HotkeySectionTable[0x2D].v_BlockOffset == 4656);
static_assert(a_hee_OrganizerAlarmetcSectionTable[0x6D].v_BlockOffset == 2574);
static_assert(a_hee_CallRecordSectionTable[0x3C].v_BlockOffset == 3194);
static_assert(a_hee_CallNameSectionTable[0x3C].v_BlockOffset == 3076);
static_assert(a_hee_DebugSectionTable[0x10].v_BlockOffset == 124);
static_assert(a_hee_WapEcdDataSectionTable[0x07].v_BlockOffset == 4012);

const t_hee_SectionTable a_hee_BlockNameSectionsTables[HEE_NB_SECTIONS] = {
    {a_hee_AddressSectionTable.data(), 32},
    {a_hee_IMEISectionTable.data(), 1},
    {a_hee_RadioSectionTable.data(), 1},
    {a_hee_BatterySectionTable.data(), 1},
    {a_hee_AudioSectionTable.data(), 1},
    {a_hee_OandMSectionTable.data(), 2},
    {a_hee_SAVSectionTable.data(), 1},
    {a_hee_SetupSectionTable.data(), 6},
    {nullptr, 0},
    {a_hee_HotkeySectionTable.data(), 48},
    {a_hee_MelodySectionTable.data(), 14},
    {a_hee_CBSectionTable.data(), 2},
    {a_hee_CallListSectionTable.data(), 62},
    {a_hee_TraceSectionTable.data(), 1},
    {a_hee_DebugSectionTable.data(), 20},
    {a_hee_SettingsSectionTable.data(), 192},
    {a_hee_KeyboardSectionTable.data(), 1},
    {a_hee_DataSectionTable.data(), 29},
    {a_hee_PatternSectionTable.data(), 1},
    {a_hee_WapDataSectionTable.data(), 21},
    {a_hee_WapEcdDataSectionTable.data(), 15},
    {a_hee_GprsAppliSectionTable.data(), 8},
    {a_hee_GprsStackSectionTable.data(), 10},
    {a_hee_ProductionSectionTable.data(), 2},
    {a_hee_RRSectionTable.data(), 2},
    {a_hee_OrganizerAlarmetcSectionTable.data(), 115},
    {a_hee_OrganizerCallSectionTable.data(), 26},
    {a_hee_CallNameSectionTable.data(), 61},
    {a_hee_CallRecordSectionTable.data(), 61},
};

const u8 a_hee_SectionVersion[HEE_NB_SECTIONS] = {13, 1, 8,  5, 57, 4,  5, 39, 0, 9, 9, 1, 1, 3, 0,
                                                  50, 9, 15, 1, 23, 30, 2, 4,  1, 2, 1, 1, 1, 1};

u16 hee_SectionSize(u8 vp_Section) {
  if (vp_Section >= HEE_NB_SECTIONS || a_hee_BlockNameSectionsTables[vp_Section].p_Blocks == nullptr) return 0;
  return a_hee_BlockNameSectionsTables[vp_Section].p_Blocks[0].v_BlockLength;
}

const t_hee_BlockName* hee_Block(u16 vp_BlockName) {
  u8 s = static_cast<u8>(vp_BlockName >> 8);
  u8 i = static_cast<u8>(vp_BlockName);
  if (s >= HEE_NB_SECTIONS) return nullptr;
  const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[s];
  if (t.p_Blocks == nullptr || i >= t.v_NbBlocks) return nullptr;
  return &t.p_Blocks[i];
}

// ---- Constant default records ------------------------------------------------------

namespace {

template <std::size_t N>
struct Image {
  std::array<u8, N> b{};
  constexpr void put16(std::size_t o, u16 v) {
    b[o] = static_cast<u8>(v >> 8);
    b[o + 1] = static_cast<u8>(v);
  }
  constexpr void put32(std::size_t o, u32 v) {
    put16(o, static_cast<u16>(v >> 16));
    put16(o + 2, static_cast<u16>(v));
  }
  constexpr void fill(std::size_t o, std::size_t n, u8 v) {
    for (std::size_t i = 0; i < n; ++i) b[o + i] = v;
  }
  constexpr void text(std::size_t o, const char* s) {
    for (std::size_t i = 0; s[i] != 0; ++i) b[o + i] = static_cast<u8>(s[i]);
  }
  // Header with version and size, signature, and the checksum over bytes 1..N-1.
  constexpr Image& seal(u8 version) {
    b[1] = version;
    put16(2, static_cast<u16>(N));
    put32(4, HEE_SIGNATURE);
    u8 sum = 0;
    for (std::size_t i = 1; i < N; ++i) sum = static_cast<u8>(sum + b[i]);
    b[0] = sum;
    return *this;
  }
};

template <std::size_t N>
constexpr std::array<u8, N> plain(u8 version) {
  Image<N> im;
  return im.seal(version).b;
}

constexpr std::array<u8, 56> setup_default() {
  Image<56> im;
  // s_hee_Features: the bands of the board's transceiver, E-GSM 900 (bit 14) and
  // DCS 1800 (bit 15); a store without them lets the handset search no band at all.
  im.b[14] = 0xC0;
  // s_hee_CodecPriorityStr: full rate version 1, then the end of the list (9).
  im.b[25] = im.b[26] = im.b[27] = 9;
  im.b[28] = 'A';
  im.b[29] = 'T';
  return im.seal(39).b;
}

constexpr std::array<u8, 544> melody_default() {
  Image<544> im;
  im.fill(8, 100, 0xFF);  // a_hee_UserMelody
  im.put16(256, 0x1500);
  im.put16(258, 0x3000);
  im.put16(260, 0x5000);
  im.put16(262, 0x1000);
  im.put16(264, 0x7FFF);
  im.fill(496, 40, 0xFF);  // a_hee_IndexVoiceKey
  return im.seal(9).b;
}

constexpr std::array<u8, 5732> settings_default() {
  Image<5732> im;
  im.fill(304, 20, 0xFF);      // s_hee_CBMIR
  im.fill(324, 32, 0xFF);      // s_hee_CBMI
  im.fill(360, 8 * 14, 0xFF);  // s_hee_CcpE
  im.fill(472, 8 * 13, 0xFF);  // s_hee_ExtE
  im.put16(902, 0xFFFF);       // v_hee_MCC
  im.put16(904, 0xFFFF);       // v_hee_MNC
  im.put16(906, 50);           // v_hee_District
  im.put16(908, 0x5555);       // v_hee_CFU
  im.put16(910, 0x5555);       // v_hee_VMWI
  im.put16(912, 16);           // v_hee_MaxCountEscalatingTimer
  im.b[919] = 2;               // v_hee_ValidityPeriodeValue
  im.b[1005] = 0x11;           // a_hee_EmergencyNumber: 112
  im.b[1006] = 0xF2;
  im.b[1007] = 0xFF;
  im.b[1010] = 1;     // v_hee_DefaultLanguage
  im.b[1036] = 10;    // v_hee_MaxMcPerMi
  im.b[1037] = 1;     // v_hee_DefaultPollingSTK
  im.b[1088] = 36;    // v_hee_BackupBatChargeCounter
  im.b[1089] = 1;     // v_hee_GprsFdnChk
  im.b[1092] = 1;     // v_hee_LcdPattern of s_hee_OrganizerFormat: the light skin
  im.b[3218] = 1;     // v_hee_uart1_tx_setting
  im.put32(3220, 0);  // v_hee_RamDumpOn
  return im.seal(50).b;
}

constexpr std::array<u8, 400> data_default() {
  Image<400> im;
  im.put32(8, 0x40AD5000);  // s_hee_DataBitFields: address type 129, bearer fields, reports off
  im.put16(12, 0x0200);     // s_hee_DataBitFields2: SMS text mode
  const u8 rlp[] = {0, 7, 61, 61, 48, 6};
  for (int i = 0; i < 6; ++i) im.b[22 + i] = rlp[i];
  im.b[30] = 'S';
  im.b[31] = 'M';
  im.put32(36, 0xB1900000);                        // s_hee_DataBitFields1: E1 Q0 V1 X4 &D1 &C1
  const u8 sreg[] = {0, 0, 13, 10, 8, 50, 2, 14};  // S0 S1 S3 S4 S5 S7 S8 S10
  for (int i = 0; i < 8; ++i) im.b[40 + i] = sreg[i];
  for (int p = 0; p < 2; ++p) {  // the stored profiles: the 0x110D word, then the S-registers
    im.put32(48 + 12 * p, 0xB1900000);
    for (int i = 0; i < 8; ++i) im.b[52 + 12 * p + i] = sreg[i];
  }
  im.fill(72, 12, 0xFF);  // a_atp_ScAddress
  im.b[84 + 1] = 24;      // s_atp_CSMPCmd: a relative validity of 24 hours
  im.b[84 + 24] = 17;     // first octet
  return im.seal(15).b;
}

// The browser's general settings (section 19; fields at 8 + their offset behind the header):
// image download, headers and a minimum reliability class 5; UTF-8; the ten bookmarks empty
// (no name, "http://"); a 60 KB cache.
constexpr std::array<u8, 2316> wap_default() {
  Image<2316> im;
  im.put32(8, 0x00500003);
  for (std::size_t i = 0; i < 10; ++i) im.text(160 + 180 * i + 32, "http://");
  im.put16(12, 106);
  im.put16(14, 2000);
  im.put16(16, 1500);
  im.put16(18, 1000);
  im.put16(20, 120);
  im.b[157] = 0;
  im.b[158] = 31;
  im.b[2292] = 60;
  return im.seal(23).b;
}

// The five WAP connection profiles (section 20), all alike: linger 120 s (CSD) and 180 s
// (GPRS), home page "http://", gateways 0.0.0.0 port 8080, the gateway key area erased, the
// transport and proxy selectors 1, multimedia option 3, bearer GPRS only; the operator features,
// profile 0 selected, the unlock code and the user-agent profile URL.
constexpr std::array<u8, 4156> wap_profiles_default() {
  Image<4156> im;
  im.put32(8, 0x0000021D);
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t p = 12 + 800 * i;
    im.put16(p + 0, 120);
    im.put16(p + 2, 180);
    im.text(p + 132, "http://");
    im.put16(p + 273 + 4, 8080);
    im.fill(p + 428, 43, 0xFF);
    im.put16(p + 626 + 4, 8080);
    im.b[p + 781] = 1;
    im.b[p + 782] = 1;
    im.b[p + 790] = 3;
    im.put32(p + 796, 0x00000008);
  }
  im.text(4013, "61616161");
  im.text(4024, "http://uaprof.handset.example/uaprof/TLM-K204.xml");
  return im.seal(30).b;
}

constexpr std::array<u8, 36> gprs_appli_default() {
  Image<36> im;
  im.put32(8, 1);
  im.put32(12, 0xFFFFFFFF);
  im.put32(24, 2);
  im.put32(28, 0xFFFFFFFF);
  return im.seal(2).b;
}

constexpr std::array<u8, 48> gprs_stack_default() {
  Image<48> im;
  im.put32(8, 1);
  im.fill(18, 8, 0xFF);
  im.b[26] = 0x07;
  im.fill(27, 11, 0xFF);
  im.b[38] = 0xFE;
  im.b[39] = 0xFF;
  im.b[40] = 0x01;
  im.b[41] = 0;
  im.b[42] = 189;
  im.b[43] = 63;
  im.put16(44, 0xFFFF);
  return im.seal(4).b;
}

// The address map: each EEPROM section's start address (entry k-1 for EEPROM
// section k). Its header carries the record's true checksum (0x54), like every
// other default record, so a check of the image finds it consistent.
constexpr std::array<u8, 68> address_map_default() {
  constexpr u16 kAddress[29] = {0x0000, 0x0060, 0x0080, 0x1240, 0x13A0, 0x15E0, 0x1660, 0x16E0, 0x1720, 0x1B20,
                                0x2E20, 0x3060, 0x4F20, 0x5980, 0x5A00, 0x5AC0, 0x7140, 0x7180, 0x7320, 0x73A0,
                                0x7CC0, 0x8D00, 0x8D40, 0x8D80, 0x8E80, 0x8F40, 0xA020, 0xBFA0, 0x0000};
  Image<68> im;
  for (std::size_t k = 0; k < 29; ++k) im.put16(8 + 2 * k, kAddress[k]);
  return im.seal(13).b;
}

// The IMEI record of a fresh image: a test IMEI (reporting body 00, 3GPP TS 23.003 6.2.1)
// 001010 01 000001, check digit 4 (the Luhn formula over the 14 digits): v_hee_Tac (3 octets),
// v_hee_Fac, v_hee_Snr (3 octets) in BCD, the first digit in the high half of each octet, then
// v_hee_CheckDigit; the production line writes the handset's own.
constexpr std::array<u8, 24> imei_default() {
  Image<24> im;
  constexpr u8 a_Imei[8] = {0x00, 0x10, 0x10, 0x01, 0x00, 0x00, 0x01, 4};
  for (std::size_t i = 0; i < 8; ++i) im.b[8 + i] = a_Imei[i];
  return im.seal(1).b;
}

// The production record of a fresh image: the production identification text at octet 30
// (what +INFO and AT+TEST show) names a test handset.
constexpr std::array<u8, 248> production_default() {
  Image<248> im;
  constexpr char a_Ident[] = "TEST00001";
  for (std::size_t i = 0; i + 1 < sizeof a_Ident; ++i) im.b[30 + i] = static_cast<u8>(a_Ident[i]);
  return im.seal(1).b;
}

constexpr auto k0 = address_map_default();
constexpr auto k1 = imei_default();
constexpr auto k3 = plain<320>(5);
constexpr auto k4 = plain<568>(57);
constexpr auto k7 = setup_default();
constexpr auto k9 = plain<4856>(9);
constexpr auto k10 = melody_default();
constexpr auto k11 = plain<7848>(1);
constexpr auto k13 = plain<104>(3);
constexpr auto k15 = settings_default();
// Keypad record: used code per physical code, controller configuration 0x0C.
constexpr std::array<u8, 40> kbd_default() {
  Image<40> im;
  constexpr u8 a_Conf[28] = {29, 16, 18, 6, 3,  0,  2,  19, 9,  7,  4,  1,  8,  12,
                             10, 20, 28, 5, 21, 13, 11, 25, 23, 24, 22, 15, 29, 29};
  for (std::size_t i = 0; i < 28; ++i) im.b[8 + i] = a_Conf[i];
  im.b[36] = 0x0C;
  return im.seal(9).b;
}
constexpr auto k16 = kbd_default();
constexpr auto k17 = data_default();
constexpr auto k18 = plain<124>(1);
constexpr auto k19 = wap_default();
constexpr auto k20 = wap_profiles_default();
constexpr auto k21 = gprs_appli_default();
constexpr auto k22 = gprs_stack_default();
constexpr auto k23 = production_default();
constexpr auto k24 = plain<188>(2);
constexpr auto k25 = plain<4228>(1);
constexpr auto k26 = plain<8008>(1);
constexpr auto k27 = plain<3128>(1);
constexpr auto k28 = plain<3248>(1);

}  // namespace

// Flags: special writer, special checksum, special verify, special copy,
// no action if corrupted, RAM default only, flash default from the RAM image.
const std::array<u8, 40> s_hee_DefaultKbdParam = k16;

const t_hee_SectionInformation v_hee_SectionInformation[HEE_NB_SECTIONS] = {
    {k0.data(), 0, 0, 0, 0, 0, 1, 0},  {k1.data(), 0, 0, 0, 0, 0, 0, 0},  {nullptr, 1, 0, 0, 0, 0, 0, 0},
    {k3.data(), 0, 0, 0, 0, 0, 0, 0},  {k4.data(), 0, 0, 0, 0, 0, 0, 0},  {nullptr, 0, 0, 0, 0, 0, 0, 1},
    {nullptr, 0, 0, 0, 0, 0, 0, 1},    {k7.data(), 0, 0, 0, 0, 0, 0, 0},  {nullptr, 0, 0, 0, 0, 1, 0, 0},
    {k9.data(), 0, 0, 0, 0, 0, 0, 0},  {k10.data(), 0, 0, 0, 0, 0, 0, 0}, {k11.data(), 0, 0, 0, 0, 0, 0, 0},
    {nullptr, 1, 0, 0, 0, 0, 0, 0},    {k13.data(), 0, 0, 0, 0, 0, 0, 0}, {nullptr, 1, 0, 0, 0, 0, 0, 0},
    {k15.data(), 0, 0, 0, 0, 0, 0, 0}, {k16.data(), 0, 0, 0, 0, 0, 0, 0}, {k17.data(), 0, 0, 0, 0, 0, 0, 0},
    {k18.data(), 0, 0, 0, 0, 0, 0, 0}, {k19.data(), 0, 0, 0, 0, 0, 0, 0}, {k20.data(), 0, 0, 0, 0, 0, 0, 0},
    {k21.data(), 0, 0, 0, 0, 0, 0, 0}, {k22.data(), 0, 0, 0, 0, 0, 0, 0}, {k23.data(), 0, 0, 0, 0, 0, 0, 0},
    {k24.data(), 0, 0, 0, 0, 0, 0, 0}, {k25.data(), 0, 0, 0, 0, 0, 0, 0}, {k26.data(), 0, 0, 0, 0, 0, 0, 0},
    {k27.data(), 0, 0, 0, 0, 0, 0, 0}, {k28.data(), 0, 0, 0, 0, 0, 0, 0},
};
