// The phonebook record file: golden octets of three records written from the file's layout, the
// round trip over generated records, the encoder's refusals, the decoder's refusals of damaged
// files, the file names and directories, and the classification of the files found at start-up.
#include <random>

#include "smc_fixture.h"
#include "smpb_record_gen.h"

namespace {

using Bytes = std::vector<u8>;
class SmbFile : public SmcTest {
 protected:
  static Bytes Encode(t_smb_RecordSmartMapi r, u8 vp_Result = SMB_WRITTEN) {
    u8 buffer[SMB_ENCODE_BUFFER_SIZE];
    u16 size = 0;
    EXPECT_EQ(smb2_14EncodingMapiToFmm(&r, &size, buffer, 0), vp_Result);
    return vp_Result == SMB_WRITTEN ? Bytes(buffer, buffer + size) : Bytes{};
  }
  static Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }
  static Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  }
};

// Everything empty: the shortest file, 20 octets.
const Bytes k_Empty = {'S',  'M',  'P',  'B',  0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// LUID 1234, default number 2, name "Ann", numbers "+4412" (international, kinds 1 and 2) and
// "123" (national, kinds 3 and 0), address "a@b.c", caller group 3, built-in melody 5.
const Bytes k_Ann = {'S',  'M',  'P',  'B',  0x04, 0xD2, 0x02, 0x06, 0x00, 'A',  0x00, 'n',  0x00,
                     'n',  0x00, 0x04, 0x91, 0x44, 0x21, 0x12, 0x04, 0x81, 0x21, 0xF3, 0x30, 0x00,
                     0x05, 'a',  '@',  'b',  '.',  'c',  0x00, 0x00, 0x03, 0x05, 0xFF, 0xFF, 0xFF};
// LUID 19796 (its octets read "MT"), name "Zoë", first name "Li", number "*21#", note "Hi",
// built-in picture 7.
const Bytes k_Zoe = {'S',  'M',  'P',  'B',  'M',  'T',  0x01, 0x06, 0x00, 'Z',  0x00, 'o',  0x00,
                     0xEB, 0x04, 0x00, 'L',  0x00, 'i',  0x04, 0x81, 0x2A, 0xB1, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x04, 0x00, 'H',  0x00, 'i',  0xFF, 0xFF, 0xFF, 0x07, 0xFF};

t_smb_RecordSmartMapi AnnRecord() {
  t_smb_RecordSmartMapi r = SmcTest::Empty();
  r.v_LUID = 1234, r.v_Defaultnumber = 2;
  SmcTest::Name(u"Ann", r.a_Name);
  SmcTest::SetNumber(r, 0, "+4412", 0x91);
  r.a_Number[0].v_TypeMain = 1, r.a_Number[0].v_TypeSecond = 2;
  SmcTest::SetNumber(r, 1, "123", 0x81);
  r.a_Number[1].v_TypeMain = 3, r.a_Number[1].v_TypeSecond = 0;
  std::strcpy(r.a_EmailAdress, "a@b.c");
  r.v_CallerGroupSetting = 3, r.v_MelodySetting = 5;
  return r;
}
t_smb_RecordSmartMapi ZoeRecord() {
  t_smb_RecordSmartMapi r = SmcTest::Empty();
  r.v_LUID = 19796;
  SmcTest::Name(u"Zo\u00EB", r.a_Name);
  SmcTest::Name(u"Li", r.a_FirstName);
  SmcTest::SetNumber(r, 0, "*21#", 0x81);
  SmcTest::Name(u"Hi", r.a_Note);
  r.v_GraphicSetting = 7;
  return r;
}

TEST_F(SmbFile, GoldenOctets) {
  EXPECT_EQ(Encode(Empty()), k_Empty);
  EXPECT_EQ(Encode(AnnRecord()), k_Ann);
  EXPECT_EQ(Encode(ZoeRecord()), k_Zoe);
  t_smb_RecordSmartMapi r;
  ASSERT_EQ(smb2_13EncodingFmmToMapi(k_Ann.data(), static_cast<u16>(k_Ann.size()), &r), SMB_WRITTEN);
  EXPECT_EQ(r.v_LUID, 1234);
  EXPECT_STREQ(r.a_Number[0].s_PhoneNum.a_PhoneNumber, "+4412");
  EXPECT_EQ(r.a_Number[0].s_PhoneNum.v_TonNpi, 0x91);
  EXPECT_STREQ(r.a_Number[1].s_PhoneNum.a_PhoneNumber, "123");
  // An empty number decodes with no digits, TON/NPI 0xFF and type octet 0xFF.
  EXPECT_STREQ(r.a_Number[2].s_PhoneNum.a_PhoneNumber, "");
  EXPECT_EQ(r.a_Number[2].s_PhoneNum.v_TonNpi, 0xFF);
  EXPECT_EQ(r.a_Number[2].v_TypeMain, 0xF);
  EXPECT_EQ(r.a_Number[2].v_TypeSecond, 0xF);
  // Built-in melody 5 with no file name.
  EXPECT_EQ(r.v_MelodySetting, 5);
  EXPECT_STREQ(r.a_MelodySetting, "");
  EXPECT_EQ(r.v_MelodyApplicationId, 0xFFFF);
  EXPECT_EQ(r.v_GraphicSetting, 0xFF);
  EXPECT_EQ(r.v_NameNeedZoom, 0);
}

// Any accepted record comes back with the same names, numbers, addresses, note and settings.
TEST_F(SmbFile, RoundTripOfGeneratedRecords) {
  std::mt19937 g(176);
  for (int i = 0; i < 3000; ++i) {
    const t_smb_RecordSmartMapi in = smpb_gen::Record(g);
    const Bytes f = Encode(in);
    ASSERT_GE(f.size(), SMB_FILE_MIN_SIZE);
    ASSERT_LE(f.size(), SMB_FILE_MAX_SIZE);
    t_smb_RecordSmartMapi out;
    ASSERT_EQ(smb2_13EncodingFmmToMapi(f.data(), static_cast<u16>(f.size()), &out), SMB_WRITTEN) << i;
    EXPECT_EQ(out.v_LUID, in.v_LUID);
    EXPECT_EQ(out.v_Defaultnumber, in.v_Defaultnumber);
    EXPECT_EQ(std::memcmp(out.a_Name, in.a_Name, 1 + 2 * in.a_Name[0]), 0) << i;
    EXPECT_EQ(std::memcmp(out.a_FirstName, in.a_FirstName, 1 + 2 * in.a_FirstName[0]), 0) << i;
    EXPECT_EQ(std::memcmp(out.a_Note, in.a_Note, 1 + 2 * in.a_Note[0]), 0) << i;
    for (int k = 0; k < 3; ++k) {
      EXPECT_STREQ(out.a_Number[k].s_PhoneNum.a_PhoneNumber, in.a_Number[k].s_PhoneNum.a_PhoneNumber) << i;
      EXPECT_EQ(out.a_Number[k].s_PhoneNum.v_TonNpi, in.a_Number[k].s_PhoneNum.v_TonNpi) << i;
      EXPECT_EQ(out.a_Number[k].v_TypeMain, in.a_Number[k].v_TypeMain) << i;
      EXPECT_EQ(out.a_Number[k].v_TypeSecond, in.a_Number[k].v_TypeSecond) << i;
    }
    EXPECT_STREQ(out.a_EmailAdress, in.a_EmailAdress);
    EXPECT_STREQ(out.a_EmailAdress2, in.a_EmailAdress2);
    EXPECT_EQ(out.v_CallerGroupSetting, in.v_CallerGroupSetting);
    EXPECT_EQ(out.v_MelodySetting, in.v_MelodySetting);
    EXPECT_EQ(out.v_GraphicSetting, in.v_GraphicSetting);
    if (HasFailure()) break;
  }
}

// The encoder's rule: names, and something besides them (a note, a number or an address).
TEST_F(SmbFile, EncoderRefusesRecordsWithoutData) {
  const struct {
    const char* what;
    u8 name, first, note;
    const char* number;
    const char* mail2;
    u8 result;
  } k_Cases[] = {
      {"both names absent", 0xFF, 0xFF, 1, "123", "", SMB_NO_DATA},
      {"name only, note absent", 3, 0, 0xFF, "", "", SMB_NO_DATA},
      {"name, empty note", 3, 0, 0, "", "", SMB_WRITTEN},
      {"only a note", 0, 0, 4, "", "", SMB_WRITTEN},
      {"note absent, a number", 3, 0xFF, 0xFF, "5", "", SMB_WRITTEN},
      {"note absent, second address", 0xFF, 2, 0xFF, "", "q@r", SMB_WRITTEN},
  };
  for (const auto& c : k_Cases) {
    t_smb_RecordSmartMapi r = Empty();
    Name(u"Abcd", r.a_Name), Name(u"Ef", r.a_FirstName), Name(u"Note", r.a_Note);
    r.a_Name[0] = c.name, r.a_FirstName[0] = c.first, r.a_Note[0] = c.note;
    if (c.number[0] != '\0') SetNumber(r, 2, c.number);
    std::strcpy(r.a_EmailAdress2, c.mail2);
    u8 buffer[SMB_ENCODE_BUFFER_SIZE];
    std::memset(buffer, 0xAA, sizeof buffer);
    u16 size = 0;
    EXPECT_EQ(smb2_14EncodingMapiToFmm(&r, &size, buffer, 0), c.result) << c.what;
    if (c.result == SMB_NO_DATA) {
      EXPECT_EQ(buffer[0], 0xAA) << c.what;
    }
  }
  // A name of 25 characters is kept as its first 20; a count of 0xFF is an empty name.
  t_smb_RecordSmartMapi r = Empty();
  Name(u"ABCDEFGHIJKLMNOPQRST", r.a_Name);
  r.a_Name[0] = 25;
  r.a_FirstName[0] = 0xFF;
  u8 buffer[SMB_ENCODE_BUFFER_SIZE];
  u16 size = 0;
  ASSERT_EQ(smb2_14EncodingMapiToFmm(&r, &size, buffer, 0), SMB_WRITTEN);
  const Bytes f(buffer, buffer + size);
  EXPECT_EQ(f[7], 40);
  EXPECT_EQ(f[8 + 40], 0);
  EXPECT_EQ(f.size(), 20u + 40);
  EXPECT_EQ(r.a_Name[0], 20);
  EXPECT_EQ(r.a_FirstName[0], 0);
}

// Damaged files: refused, counted and reported, the record untouched and nothing read past the file.
TEST_F(SmbFile, DecoderRefusesDamagedFiles) {
  auto with = [](std::size_t at, u8 value) {
    Bytes b = k_Ann;
    b[at] = value;
    return b;
  };
  Bytes trailing = k_Ann;
  trailing.push_back(0);
  Bytes oversize = k_Ann;
  oversize.resize(367, 0);
  const struct {
    const char* what;
    Bytes file;
  } k_Cases[] = {
      {"magic", with(3, 'C')},
      {"shorter than 20 octets", Bytes(k_Empty.begin(), k_Empty.end() - 1)},
      {"longer than 366 octets", oversize},
      {"name over 40 octets", with(7, 42)},
      {"name of an odd length", with(7, 5)},
      {"name running past the file", with(7, 40)},
      {"number over 22 octets", with(15, 23)},
      {"number of one octet", with(15, 1)},
      {"address over 50 characters", with(26, 51)},
      {"note running past the file", with(33, 100)},
      {"octets left over", trailing},
      {"last octet missing", Bytes(k_Ann.begin(), k_Ann.end() - 1)},
  };
  u16 refused = v_smb_RefusedFiles;
  for (const auto& c : k_Cases) {
    // The file alone in a buffer of its own size, so a read past it is seen by the sanitizers.
    std::vector<u8> heap(c.file.begin(), c.file.end());
    t_smb_RecordSmartMapi r = AnnRecord();
    const t_smb_RecordSmartMapi before = r;
    EXPECT_EQ(smb2_13EncodingFmmToMapi(heap.data(), static_cast<u16>(heap.size()), &r), SMB_REFUSED) << c.what;
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << c.what;
    EXPECT_EQ(v_smb_RefusedFiles, ++refused) << c.what;
    EXPECT_EQ(Taken(), (std::vector<std::uint32_t>{0xC5021300})) << c.what;
  }
}

TEST_F(SmbFile, NamesAndDirectories) {
  const struct {
    u16 luid;
    u8 directory;
    u16 application;
    const char* name;
  } k_Cases[] = {{0, 0, 0x0901, "0.vcf"},       {198, 0, 0x0901, "198.vcf"},    {199, 0, 0x0901, "199.vcf"},
                 {200, 1, 0x1101, "200.vcf"},   {1998, 9, 0x1901, "1998.vcf"},  {2000, 0, 0x0901, "2000.vcf"},
                 {1234, 6, 0x1601, "1234.vcf"}, {65535, 7, 0x1701, "65535.vcf"}};
  for (const auto& c : k_Cases) {
    EXPECT_EQ(smb4_302DirectoryIndex(c.luid), c.directory) << c.luid;
    EXPECT_EQ(smb4_303ApplicationNumber(c.luid), c.application) << c.luid;
    smb4_301GenerateFileName(c.luid);
    EXPECT_EQ(v_smb_CurrentFileNumber, c.luid);
    const std::string name(c.name);
    ASSERT_EQ(a_smb_FileName[0], name.size());
    for (std::size_t i = 0; i < name.size(); ++i) EXPECT_EQ(a_smb_FileName[1 + i], name[i]) << c.luid;
  }
  EXPECT_STREQ(smb4_305DirectoryPath(0), "/app/phonebookRecords/sb");
  EXPECT_STREQ(smb4_305DirectoryPath(1), "/app/phonebookRecords/sb1");
  EXPECT_STREQ(smb4_305DirectoryPath(9), "/app/phonebookRecords/sb9");
  EXPECT_EQ(smb4_305DirectoryPath(10), nullptr);
}

// By name first: a record whose LUID octets read "MT" or "GT" stays a record.
TEST_F(SmbFile, StartUpClassification) {
  t_smb_RecordSmartMapi gt = ZoeRecord();
  gt.v_LUID = 18260;  // "GT"
  const Bytes gtFile = Encode(gt);
  ASSERT_EQ(Bytes(gtFile.begin(), gtFile.begin() + 6), Ascii("SMPBGT"));
  const Bytes melody = Cat({Ascii("SMPBMT"), Bytes(30, 0)}), picture = Cat({Ascii("SMPBGT"), Bytes(30, 0)});
  const struct {
    const char* name;
    Bytes file;
    u8 kind;
    bool counted;  // a record file that does not decode
  } k_Cases[] = {
      {"SMPBMT", melody, SMB_FILE_MELODY_SETTINGS, false},
      {"SMPBGT", picture, SMB_FILE_PICTURE_SETTINGS, false},
      {"19796.vcf", k_Zoe, SMB_FILE_RECORD, false},
      {"18260.vcf", gtFile, SMB_FILE_RECORD, false},
      {"1234.vcf", k_Ann, SMB_FILE_RECORD, false},
      {"1235.vcf", k_Ann, SMB_FILE_CORRUPT, false},   // not its name's LUID
      {"01234.vcf", k_Ann, SMB_FILE_CORRUPT, false},  // not a name the store gives
      {"1234.txt", k_Ann, SMB_FILE_CORRUPT, false},
      {"SMPBMT", picture, SMB_FILE_CORRUPT, false},
      {"5.vcf", Cat({Ascii("XXXX"), Bytes(20, 0)}), SMB_FILE_CORRUPT, true},
      {"1234.vcf", Bytes(k_Ann.begin(), k_Ann.end() - 2), SMB_FILE_CORRUPT, true},
      {"5.vcf", Bytes{}, SMB_FILE_NOTHING, false},
      {"SMPBMT", Bytes{}, SMB_FILE_NOTHING, false},
  };
  for (const auto& c : k_Cases) {
    EXPECT_EQ(smb4_250TestData(c.name, c.file.empty() ? nullptr : c.file.data(), static_cast<u16>(c.file.size())),
              c.kind)
        << c.name;
    EXPECT_EQ(Taken().size(), c.counted ? 1u : 0u) << c.name;
  }
}

// The summary line made from a file at start-up is the one made from its record.
TEST_F(SmbFile, LineFromFileMatchesLineFromRecord) {
  t_smc_TableLine fromFile, fromRecord;
  u8 zoom = 9;
  ASSERT_EQ(smb2_19EncodingFmmToSPCT(k_Ann.data(), static_cast<u16>(k_Ann.size()), &fromFile, &zoom), SMB_WRITTEN);
  EXPECT_EQ(zoom, 0);
  t_smb_RecordSmartMapi r = AnnRecord();
  smb2_21ComputeSPCTLine(&r, 1234, static_cast<u16>(k_Ann.size()), &fromRecord);
  EXPECT_EQ(std::memcmp(&fromFile, &fromRecord, sizeof fromFile), 0);
  EXPECT_EQ(fromFile.v_FileNumber, 1234);
  EXPECT_EQ(fromFile.v_MelodySetting, 0x05FF);
  EXPECT_EQ(smb_Smart(&fromFile)->a_PhoneNumbersLastDigits[0], 0x21);
  EXPECT_EQ(smb_Smart(&fromFile)->a_PhoneNumbersLastDigits[1], 0x32);  // "123": 3, then 2
  EXPECT_EQ(smb_Smart(&fromFile)->a_PhoneNumbersLastDigits[2], 0xFF);
}

}  // namespace

namespace {

// One variable field copied within the octets left and the room given.
TEST_F(SmbFile, NextFieldStaysWithinFileAndDestination) {
  const u8 field[] = {3, 'a', 'b', 'c', 'd'};
  u8 out[4] = {};
  EXPECT_EQ(smb2_31GetNextFmmField(field, sizeof field, out, sizeof out), 3);
  EXPECT_EQ(Bytes(out, out + 3), Ascii("abc"));
  EXPECT_EQ(smb2_31GetNextFmmField(field, 3, out, sizeof out), 0xFFFF);    // runs past the octets left
  EXPECT_EQ(smb2_31GetNextFmmField(field, sizeof field, out, 2), 0xFFFF);  // larger than the room
  EXPECT_EQ(smb2_31GetNextFmmField(field, 0, out, sizeof out), 0xFFFF);
}

}  // namespace
