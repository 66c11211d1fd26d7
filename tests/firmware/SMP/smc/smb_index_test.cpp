// The phonebook's keys and index: the sort key against the weights' telling rows, the order it
// gives, the last-digits codes, the e-mail CRC-32 against python3-crcmod, and every search.
#include <algorithm>

#include "smc_fixture.h"

namespace {

using KeyBytes = std::vector<u8>;
class SmbIndex : public SmcTest {};

KeyBytes Weighted(std::initializer_list<u16> weights) {
  KeyBytes k(40, 0);
  u16 i = 0;
  for (u16 w : weights) {
    for (u8 b = 0; b < 12; ++b) {
      const u16 bit = static_cast<u16>(12 * i + b);
      if ((w >> (11 - b)) & 1) k[bit / 8] = static_cast<u8>(k[bit / 8] | (0x80 >> (bit % 8)));
    }
    k[30 + i / 2] = static_cast<u8>(k[30 + i / 2] | ((i % 2) == 0 ? (w >> 12) << 4 : (w >> 12)));
    ++i;
  }
  return k;
}

// Keys built by hand from the weights' telling rows ("A" 0x2800, "B" 0x2822, "D" 0x3831,
// "Z" 0x9920, "0" 0x0200, "9" 0x9209, space 0x01FE).
TEST_F(SmbIndex, SortKeyPacksTwelveBitWeightsAndKeypadNibbles) {
  EXPECT_EQ(Key(u"AB"), (KeyBytes{0x80, 0x08, 0x22, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Key(u"DZ"), Weighted({0x3831, 0x9920}));
  EXPECT_EQ(Key(u"D Z"), Weighted({0x3831, 0x01FE, 0x9920}));
  EXPECT_EQ(Key(u"09"), Weighted({0x0200, 0x9209}));
  EXPECT_EQ(Key(u"ab"), Key(u"AB"));
  EXPECT_EQ(Key(u""), KeyBytes(40, 0xFF));
  // A first character of a script range: the range value, then the characters as they are.
  KeyBytes raw(40, 0);
  raw[0] = 0x01, raw[1] = 0x10, raw[2] = 0x05, raw[3] = 0xD0, raw[4] = 0x00, raw[5] = 'A';
  EXPECT_EQ(Key(u"\u05D0A"), raw);
  u8 f[42];
  Name(u"\u05D0A", f);
  u8 k[40];
  EXPECT_EQ(smb2_24ComputeChecksum(f, k), SMB_KEY_RAW);
  Name(u"AB", f);
  EXPECT_EQ(smb2_24ComputeChecksum(f, k), SMB_KEY_WEIGHTED);
  Name(u"", f);
  EXPECT_EQ(smb2_24ComputeChecksum(f, k), SMB_KEY_EMPTY);
}

// The index's order: case shared, shorter first, raw before weighted (by range value), Cyrillic
// between digits and Latin, empty last, equal keys in the order of insertion, only 20 characters.
TEST_F(SmbIndex, SortOrdersTheIndexStably) {
  struct Entry {
    std::u16string name;
    u16 luid;
  };
  const Entry in[] = {{u"anna", 1},
                      {u"", 2},
                      {u"Zed", 3},
                      {u"Anna", 4},
                      {u"\u0411\u043E\u0440\u0438\u0441", 5},  // Борис
                      {u"ANNA", 6},
                      {u"\u05E9\u05DC\u05D5\u05DD", 7},  // Hebrew: range 0x0110
                      {u"42", 8},
                      {u"Ann", 9},
                      {u"\u738B", 10},        // CJK: range 0x0000
                      {u"\u0E01\u0E02", 11},  // Thai: range 0x0100
                      {u"ABCDEFGHIJKLMNOPQRSTx", 12},
                      {u"ABCDEFGHIJKLMNOPQRSTa", 13},
                      {u"Bob", 14}};
  for (const Entry& e : in) AddName(e.name, e.luid);
  smb2_0SortSMPBIT();
  EXPECT_EQ(Order(), (std::vector<u16>{10, 11, 7, 8, 5, 12, 13, 9, 1, 4, 6, 14, 3, 2}));
  // The copy follows every sort.
  EXPECT_EQ(std::memcmp(a_TempSMPBIT_SearchByInitials, a_smb_SMPBIT, sizeof a_smb_SMPBIT), 0);
  // Removing a position moves those behind it up; the last place becomes free.
  ASSERT_TRUE(smb2_2DelSMPBITIndex(0));
  EXPECT_EQ(Order().front(), 11);
  EXPECT_EQ(a_smb_SMPBIT[13], 0xFFFF);
  EXPECT_FALSE(smb2_2DelSMPBITIndex(13));
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{0xC5020200}));
}

// The second-word key is that of the text after the first spaces of the full name.
TEST_F(SmbIndex, LineCarriesFullNameKeySecondWordKeyAndFlags) {
  t_smb_RecordSmartMapi r = Empty();
  Name(u"John", r.a_Name);
  Name(u"Smith", r.a_FirstName);
  r.v_Defaultnumber = 3;
  r.v_CallerGroupSetting = 4;
  r.v_MelodySetting = 5;
  std::strcpy(r.a_EmailAdress, "x@y.z");
  t_smc_TableLine l;
  smb2_21ComputeSPCTLine(&r, 44, 61, &l);
  EXPECT_EQ(KeyBytes(smb_Smart(&l)->a_Checksum, smb_Smart(&l)->a_Checksum + 40), Key(u"John Smith"));
  EXPECT_EQ(KeyBytes(l.v_SmartSortedChecksum, l.v_SmartSortedChecksum + 40), Key(u"Smith"));
  EXPECT_EQ(smb_Smart(&l)->v_Flags, 3 << 1);  // weighted, no large font, default number 3
  EXPECT_EQ(l.v_FileNumber, 44);
  EXPECT_EQ(l.v_FileSize, 61);
  EXPECT_EQ(l.v_GroupSetting, 4);
  EXPECT_EQ(l.v_MelodySetting, 0x05FF);
  EXPECT_EQ(l.v_GraphicSetting, 0xFFFF);
  EXPECT_EQ(l.v_Email1Checksum, 0xC92D2BA2u);
  Name(u"Solo", r.a_Name);
  Name(u"", r.a_FirstName);
  smb2_21ComputeSPCTLine(&r, 44, 61, &l);
  EXPECT_EQ(KeyBytes(l.v_SmartSortedChecksum, l.v_SmartSortedChecksum + 40), KeyBytes(40, 0xFF));
  // A Thai name needs the large font and keeps a raw key.
  Name(u"\u0E01\u0E02", r.a_Name);
  smb2_21ComputeSPCTLine(&r, 44, 61, &l);
  EXPECT_EQ(smb_Smart(&l)->v_Flags & (SMB_FLAG_RAW | SMB_FLAG_NAME_ZOOM), SMB_FLAG_RAW | SMB_FLAG_NAME_ZOOM);
}

// Expected values: python3-crcmod, mkCrcFun(0x104C11DB7, initCrc=0, rev=False, xorOut=0).
TEST_F(SmbIndex, EmailChecksumIsTheCrc32OfCrcmod) {
  const struct {
    const char* address;
    u32 crc;
  } k_Cases[] = {{"a", 0xA864DB20},
                 {"anna@example.com", 0xBC905239},
                 {"john.smith@mail.co.uk", 0xE99FD3E3},
                 {"x@y.z", 0xC92D2BA2},
                 {"123456789", 0x89A1897F},
                 {"A.B-c_d+e@sub.domain.org", 0x4F44DDB2},
                 {"01234567890123456789012345678901234567890123456789", 0x24A56CF5}};
  for (const auto& c : k_Cases)
    EXPECT_EQ(
        smb2_25ComputeChecksum32(reinterpret_cast<const u8*>(c.address), static_cast<u16>(std::strlen(c.address))),
        c.crc)
        << c.address;
}

TEST_F(SmbIndex, LastDigitsCodes) {
  const struct {
    const char* number;
    u8 code;
  } k_Cases[] = {{"", 0xFF},     {"0123456789", 0x98}, {"+4989", 0x98},  {"7", 0xF7}, {"12?4", 0x4D},
                 {"*21#", 0xEF}, {"12#89", 0xEF},      {"123P45", 0x32}, {"+", 0xFF}, {"?", 0xFD}};
  for (const auto& c : k_Cases) EXPECT_EQ(smb2_32LastTwoDigitBCD(c.number), c.code) << c.number;
}

// Keypad digits: "52" is J (key 5) then a (key 2); from position 10 the search wraps round.
TEST_F(SmbIndex, DigitSearchFindsJackAndWraps) {
  for (const char16_t* n :
       {u"Aaron", u"Abe", u"Adam", u"Jack", u"Mary", u"Nina", u"Oscar", u"Paul", u"Quinn", u"Rose", u"Sam", u"Tom"})
    AddName(n, static_cast<u16>(n[0]));
  smb2_0SortSMPBIT();
  ASSERT_EQ(Order()[3], 'J');
  EXPECT_EQ(smb4_201ManageDigitResearch("52", 0), 3);
  EXPECT_EQ(smb4_201ManageDigitResearch("52", 10), 3);
  EXPECT_EQ(smb4_201ManageDigitResearch("5225", 0), 3);  // J a c k
  EXPECT_EQ(smb4_201ManageDigitResearch("522", 0), 3);   // odd count
  EXPECT_EQ(smb4_201ManageDigitResearch("2", 3), 0);     // wraps to Aaron
  EXPECT_EQ(smb4_201ManageDigitResearch("53", 0), SMB_NOT_FOUND);
  EXPECT_EQ(smb4_201ManageDigitResearch("", 0), SMB_NOT_FOUND);
}

// A number selects the entries whose numbers end in its last two digits; '*' and '#' select only
// numbers holding '*' or '#'.
TEST_F(SmbIndex, NumberSearchByLastDigits) {
  t_smb_RecordSmartMapi a = Empty(), b = Empty(), c = Empty(), d = Empty();
  Name(u"A", a.a_Name), Name(u"B", b.a_Name), Name(u"C", c.a_Name), Name(u"D", d.a_Name);
  a.v_LUID = 1, b.v_LUID = 2, c.v_LUID = 3, d.v_LUID = 4;
  SetNumber(a, 0, "0123456780");
  SetNumber(b, 2, "5550189");
  SetNumber(c, 0, "*21#");
  SetNumber(d, 1, "12#89");
  for (const auto* r : {&a, &b, &c, &d}) Add(*r);
  smb2_0SortSMPBIT();
  u8 found[3];
  EXPECT_EQ(smb4_202ManagePhoneResearch("0123456789", 0, found), 1);
  EXPECT_EQ(found[0], 0xFF);
  EXPECT_EQ(found[1], 0xFF);
  EXPECT_EQ(found[2], 1);
  EXPECT_EQ(smb4_202ManagePhoneResearch("0123456789", 2, found), SMB_NOT_FOUND);
  EXPECT_EQ(smb4_202ManagePhoneResearch("#31#", 0, found), 2);
  EXPECT_EQ(found[0], 1);
  EXPECT_EQ(smb4_202ManagePhoneResearch("#31#", 3, found), 3);
  EXPECT_EQ(found[1], 1);
  EXPECT_EQ(smb4_202ManagePhoneResearch("", 0, found), SMB_NOT_FOUND);
}

// The name searches: equal (2), beginning (3), first not below (4, 5), last below (6, 7).
TEST_F(SmbIndex, AlphabeticalSearches) {
  for (const char16_t* n : {u"Anna", u"Bob", u"Carl", u"Dora"}) AddName(n, static_cast<u16>(n[0]));
  smb2_0SortSMPBIT();
  auto ucs2 = [](const std::u16string& s) {
    std::vector<u8> v = {0x80, static_cast<u8>(s.size())};
    for (char16_t c : s) v.push_back(static_cast<u8>(c >> 8)), v.push_back(static_cast<u8>(c));
    v.resize(42, 0);
    return v;
  };
  const struct {
    u8 type;
    std::u16string text;
    u16 start;
    u16 answer;
  } k_Cases[] = {{2, u"bob", 0, 1},
                 {2, u"Bo", 0, SMB_NOT_FOUND},
                 {3, u"Ca", 0, 2},
                 {3, u"Cx", 0, SMB_NOT_FOUND},
                 {3, u"an", 1, SMB_NOT_FOUND},
                 {4, u"Bz", 0, 2},
                 {4, u"Zz", 0, 0},
                 {5, u"Zz", 0, SMB_NOT_FOUND},
                 {5, u"B", 0, 1},
                 {6, u"Bz", 0, 1},
                 {6, u"A", 0, 3},
                 {7, u"A", 0, SMB_NOT_FOUND},
                 {7, u"Zz", 0, 3},
                 {6, u"Zz", 0, 3}};
  for (const auto& c : k_Cases) {
    const std::vector<u8> s = ucs2(c.text);
    EXPECT_EQ(smb4_200ManageAlphaResearch(c.type, 2, s.data(), 42, nullptr, 0, c.start), c.answer)
        << int{c.type} << " " << std::string(c.text.begin(), c.text.end());
  }
  // GSM default-alphabet text works the same.
  const u8 gsm[] = {'c', 'a', 'r', 'l', 0};
  EXPECT_EQ(smb4_200ManageAlphaResearch(2, 4, gsm, sizeof gsm, nullptr, 0, 0), 2);
}

// Initials: the entries beginning like the text whose second word begins like the initials come
// first, in index order; the rest keeps its order; a list status restores the index.
TEST_F(SmbIndex, InitialsSearchPutsMatchesFirst) {
  AddName(u"Anna", 1);
  AddName(u"John", 2, u"Smith");
  AddName(u"John", 3, u"Adams");
  AddName(u"Johanna", 4, u"Stone");
  AddName(u"Jack", 5, u"Sparrow");
  AddName(u"Zed", 6, u"Stein");
  smb2_0SortSMPBIT();
  const std::vector<u16> sorted = Order();
  ASSERT_EQ(sorted, (std::vector<u16>{1, 5, 4, 3, 2, 6}));
  const u8 text[] = {'J', 0}, initials[] = {'S', 0};
  EXPECT_EQ(smb4_200ManageAlphaResearch(4, 4, text, sizeof text, initials, sizeof initials, 0), 0);
  EXPECT_EQ(v_CountSearchIndex, 3);
  EXPECT_EQ(Order(), (std::vector<u16>{5, 4, 2, 1, 3, 6}));
  smb2_4RestoreSMPBIT();
  EXPECT_EQ(Order(), sorted);
  // Research type 3 takes no initials candidate.
  EXPECT_EQ(smb4_200ManageAlphaResearch(3, 4, text, sizeof text, initials, sizeof initials, 0), SMB_NOT_FOUND);
  EXPECT_EQ(Order(), sorted);
}

TEST_F(SmbIndex, SearchByEmailAndBySetting) {
  const char* k_Mail[] = {"anna@example.com", "", "x@y.z", "anna@example.com"};
  for (u16 i = 0; i < 4; ++i) {
    t_smb_RecordSmartMapi r = Empty();
    Name(std::u16string(1, static_cast<char16_t>('A' + i)), r.a_Name);
    std::strcpy(r.a_EmailAdress, k_Mail[i]);
    r.v_CallerGroupSetting = static_cast<u8>(i % 2 == 0 ? 3 : 0xFF);
    r.v_LUID = i;
    Add(r);
  }
  smb2_0SortSMPBIT();
  const std::string a = std::string(1, 16) + "anna@example.com";
  const u8* q = reinterpret_cast<const u8*>(a.data());
  u8 cause = 9;
  EXPECT_EQ(smb4_210SearchByEmail(1, 1, q, static_cast<u16>(a.size()), &cause), 0);
  EXPECT_EQ(smb4_210SearchByEmail(2, 1, q, static_cast<u16>(a.size()), &cause), 3);
  const std::string none = std::string(1, 3) + "a@b";
  EXPECT_EQ(smb4_210SearchByEmail(1, 1, reinterpret_cast<const u8*>(none.data()), 4, &cause), SMB_NOT_FOUND);
  EXPECT_EQ(cause, 0);
  for (u16 start : {u16{0}, u16{5}}) {
    EXPECT_EQ(smb4_210SearchByEmail(start, 1, q, static_cast<u16>(a.size()), &cause), SMB_NOT_FOUND);
    EXPECT_EQ(cause, 1);
  }
  EXPECT_EQ(smb4_210SearchByEmail(1, 2, q, static_cast<u16>(a.size()), &cause), SMB_NOT_FOUND);
  EXPECT_EQ(cause, 1);
  const u8 empty[] = {0};
  EXPECT_EQ(smb4_210SearchByEmail(1, 1, empty, 1, &cause), SMB_NOT_FOUND);
  EXPECT_EQ(cause, 1);
  u16 count = 0;
  EXPECT_EQ(smb4_205SearchBySettingValue(SMB_BY_GROUP, 3, 0, "", 2, &count, &cause), 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(smb4_205SearchBySettingValue(SMB_BY_GROUP, 3, 0, "", 3, &count, &cause), SMB_NOT_FOUND);
  EXPECT_EQ(cause, 0);
  EXPECT_EQ(smb4_205SearchBySettingValue(SMB_BY_MELODY, 0xFF, 0x10, "tune.mid", 1, &count, &cause), SMB_NOT_FOUND);
  EXPECT_EQ(cause, 1);  // no such setting file
  EXPECT_EQ(smb4_205SearchBySettingValue(20, 3, 0, "", 1, &count, &cause), SMB_NOT_FOUND);
  EXPECT_EQ(cause, 1);
}

TEST_F(SmbIndex, FullIndexRefusesTheNextEntry) {
  for (u16 i = 0; i < SMC_NB_LINES; ++i) ASSERT_TRUE(smb2_1AddSMPBITIndex(i));
  EXPECT_FALSE(smb2_1AddSMPBITIndex(0));
  EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{0xC5020100}));
}

}  // namespace
