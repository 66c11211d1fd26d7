// The phonebook record file: encoder, bounded decoder, names, directories and the start-up
// classification.
#include <cstdio>
#include <cstring>

#include "din3def.h"
#include "smbfile.h"
#include "smbidx.h"
#include "strlib.h"

// Turns a phonebook record into the octets of its file and back, and derives the file's table
// line, name and directory. Encoder and decoder walk the same sequence (mark, LUID, default
// number, both names, numbers, e-mail addresses, note, group, melody, picture), so a change to one
// needs the same change in the other. Writer and Reader carry the position from field to field and
// check the bounds. The table-line conversion and the start-up classification both go through the
// decoder, which counts the files it refuses.
u16 v_smb_RefusedFiles = 0;
u16 a_smb_FileName[11];
u16 v_smb_CurrentFileNumber = 0;

namespace {

constexpr u8 kMagic[4] = {'S', 'M', 'P', 'B'};
constexpr u32 kErrRefusedFile = 0xC5021300;
constexpr u8 kEmailChars = SMPB_EMAIL_SIZE - 1;

// The encoder's output, never past the buffer's SMB_ENCODE_BUFFER_SIZE octets.
struct Writer {
  u8* p;
  u16 n;
  void Put(u8 b) {
    // Octets past the limit are dropped and n stops there, so the size the encoder hands back
    // can't exceed the buffer.
    if (n < SMB_ENCODE_BUFFER_SIZE) p[n++] = b;
  }
  void Put(const u8* b, u16 k) {
    for (u16 i = 0; i < k; ++i) Put(b[i]);
  }
};

// A UCS-2 text {count, characters} of at most vp_Max characters: 0xFF counts as empty, longer
// counts are cut (in the record too).
void PutText(Writer& w, u8* pp_Text, u8 vp_Max) {
  if (pp_Text[0] == 0xFF) pp_Text[0] = 0;
  if (pp_Text[0] > vp_Max) pp_Text[0] = vp_Max;
  // The length in the file counts octets, not characters: a 5-character name writes 10 and then
  // its 10 octets. GetText halves it again.
  w.Put(static_cast<u8>(2 * pp_Text[0]));
  w.Put(pp_Text + 1, static_cast<u16>(2 * pp_Text[0]));
}

// k counts the converted number with its own length octet. That octet is left out and the type
// octet is added at the end, so k is also the field's length: with k = 7 the field is 7, six
// octets from bcd[1] on, then the type octet. An empty number is a single 0.
void PutNumber(Writer& w, const t_smb_SmartPhoneNumber& pp_Number) {
  u8 bcd[SMB_NUMBER_FIELD_MAX];
  const u8 k = upv3_21PhoneNumToBcd(&pp_Number.s_PhoneNum, bcd, sizeof bcd);
  if (k < 2) {
    w.Put(0);
    return;
  }
  // The field: TON/NPI and the digit octets as converted, then the type octet.
  w.Put(k);
  w.Put(bcd + 1, static_cast<u16>(k - 1));
  w.Put(static_cast<u8>(pp_Number.v_TypeMain << 4 | pp_Number.v_TypeSecond));
}

void PutEmail(Writer& w, const char* pp_Address) {
  const u8 n = static_cast<u8>(strnlen(pp_Address, kEmailChars));
  w.Put(n);
  w.Put(reinterpret_cast<const u8*>(pp_Address), n);
}

// A setting takes two octets: built-in 3 gives 03 FF, a file with setting id 0x012 gives F0 12,
// and no setting or an unknown file gives FF FF. GetSetting tells these forms apart by the top
// nibble.
void PutSetting(Writer& w, u8 vp_Setting, u8 vp_Table, const char* pp_File, u16 vp_Application, u8 vp_Register) {
  if (vp_Setting != SMPB_NO_SETTING) {
    w.Put(vp_Setting);
    w.Put(0xFF);
    return;
  }
  char file[SMPB_FILE_NAME_SIZE];
  std::memcpy(file, pp_File, sizeof file);
  file[sizeof file - 1] = '\0';
  const u16 id = smb2_41SettingId(vp_Table, file, vp_Application, vp_Register);
  if (id == SMB_NO_SETTING_ID) {
    w.Put(0xFF);
    w.Put(0xFF);
    return;
  }
  w.Put(static_cast<u8>(0xF0 | ((id >> 8) & 0x0F)));
  w.Put(static_cast<u8>(id));
}

// The decoder's input: every read checked against the octets left.
struct Reader {
  const u8* p;
  u16 size;
  u16 at;
  bool ok;
  // A read past the end clears ok, which nothing sets again, so a caller may read several octets
  // in a row and test ok once afterwards.
  u8 Byte() {
    if (at >= size) {
      ok = false;
      return 0;
    }
    return p[at++];
  }
  // A variable field of at most vp_Max octets: its octets, null when it does not fit.
  const u8* Field(u8 vp_Max, u8* pp_Length) {
    const u8 n = Byte();
    // The position already stands behind the length octet, so size - at is what the field may
    // take. An empty field still returns a non-null pointer, which lets callers tell it from a
    // failure.
    if (!ok || n > vp_Max || n > size - at) {
      ok = false;
      return nullptr;
    }
    const u8* f = p + at;
    at = static_cast<u16>(at + n);
    *pp_Length = n;
    return f;
  }
};

bool GetText(Reader& r, u8* pp_Text, u16 vp_FieldSize, u8 vp_MaxChars) {
  u8 n = 0;
  const u8* f = r.Field(static_cast<u8>(2 * vp_MaxChars), &n);
  if (f == nullptr || n % 2 != 0) return false;
  std::memset(pp_Text, 0, vp_FieldSize);
  pp_Text[0] = static_cast<u8>(n / 2);
  std::memcpy(pp_Text + 1, f, n);
  return true;
}

bool GetNumber(Reader& r, t_smb_SmartPhoneNumber* pp_Number) {
  u8 n = 0;
  const u8* f = r.Field(SMB_NUMBER_FIELD_MAX, &n);
  // A length of 1 would leave a type octet without any number, so it is refused.
  if (f == nullptr || n == 1) return false;
  std::memset(&pp_Number->s_PhoneNum, 0xFF, sizeof pp_Number->s_PhoneNum);
  pp_Number->s_PhoneNum.a_PhoneNumber[0] = '\0';
  if (n == 0) {
    pp_Number->v_TypeMain = 0xF, pp_Number->v_TypeSecond = 0xF;
    return true;
  }
  // The number conversion takes {length, TON/NPI, digits}: the field without its type octet.
  u8 bcd[SMB_NUMBER_FIELD_MAX];
  // With n = 7 the length octet becomes 6, six octets follow it, and f[6] holds the two kinds.
  bcd[0] = static_cast<u8>(n - 1);
  std::memcpy(bcd + 1, f, n - 1);
  upv3_20BcdToPhoneNum(bcd, &pp_Number->s_PhoneNum, n);
  pp_Number->v_TypeMain = static_cast<u8>(f[n - 1] >> 4);
  pp_Number->v_TypeSecond = static_cast<u8>(f[n - 1] & 0x0F);
  return true;
}

bool GetEmail(Reader& r, char* pp_Address) {
  u8 n = 0;
  const u8* f = r.Field(kEmailChars, &n);
  if (f == nullptr) return false;
  std::memset(pp_Address, 0, SMPB_EMAIL_SIZE);
  std::memcpy(pp_Address, f, n);
  return true;
}

void GetSetting(u8 b0, u8 b1, u8 vp_Table, u8* pp_Setting, char* pp_File, u16* pp_Application) {
  *pp_Setting = b0;
  std::memset(pp_File, 0, SMPB_FILE_NAME_SIZE);
  *pp_Application = SMPB_NO_APPLICATION;
  const u16 v = static_cast<u16>(b0 << 8 | b1);
  // 03 FF gives 0x03FF, a built-in setting already stored from b0; F0 12 gives 0xF012, the file
  // with id 0x012; FF FF means none although its top nibble is F too.
  if ((v & 0xF000) != 0xF000 || v == 0xFFFF) return;
  char file[SMPB_FILE_NAME_SIZE] = {};
  u16 app = SMPB_NO_APPLICATION;
  if (smb2_42SettingFile(vp_Table, static_cast<u16>(v & 0x0FFF), file, &app) == 0) return;
  file[sizeof file - 1] = '\0';
  *pp_Setting = SMPB_NO_SETTING;
  std::memcpy(pp_File, file, sizeof file);
  *pp_Application = app;
}

u8 Zoom(const u8* pp_Text) {
  const u16 n = pp_Text[0];
  if (n == 0) return 0;
  u16 chars[SMPB_NOTE_CHARS];
  for (u16 i = 0; i < n && i < SMPB_NOTE_CHARS; ++i)
    chars[i] = static_cast<u16>(pp_Text[1 + 2 * i] << 8 | pp_Text[2 + 2 * i]);
  return str08_Ucs2StringNeedZoom(chars, static_cast<u16>(2 * (n < SMPB_NOTE_CHARS ? n : SMPB_NOTE_CHARS))) == 1 ? 1
                                                                                                                 : 0;
}

u8 Refuse() {
  ++v_smb_RefusedFiles;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kErrRefusedFile);
  return SMB_REFUSED;
}

}  // namespace

u8 smb2_14EncodingMapiToFmm(t_smb_RecordSmartMapi* pp_Record, u16* pp_Size, u8* pp_Buffer, u8 vp_Flags) {
  t_smb_RecordSmartMapi& r = *pp_Record;
  const bool noNumber = r.a_Number[0].s_PhoneNum.a_PhoneNumber[0] == '\0' &&
                        r.a_Number[1].s_PhoneNum.a_PhoneNumber[0] == '\0' &&
                        r.a_Number[2].s_PhoneNum.a_PhoneNumber[0] == '\0';
  const bool noAddress = r.a_EmailAdress[0] == '\0' && r.a_EmailAdress2[0] == '\0';
  // Two cases count as no data: both names unset (0xFF), or an unset note with no number and no
  // address, even if there is a name. A note with count 0 isn't unset and passes the second test.
  if ((r.a_Name[0] == 0xFF && r.a_FirstName[0] == 0xFF) || (r.a_Note[0] == 0xFF && noNumber && noAddress))
    return SMB_NO_DATA;
  Writer w{pp_Buffer, 0};
  w.Put(kMagic, sizeof kMagic);
  w.Put(static_cast<u8>(r.v_LUID >> 8));
  w.Put(static_cast<u8>(r.v_LUID));
  w.Put(r.v_Defaultnumber);
  PutText(w, r.a_Name, SMPB_NAME_CHARS);
  PutText(w, r.a_FirstName, SMPB_NAME_CHARS);
  for (const t_smb_SmartPhoneNumber& n : r.a_Number) PutNumber(w, n);
  PutEmail(w, r.a_EmailAdress);
  PutEmail(w, r.a_EmailAdress2);
  PutText(w, r.a_Note, SMPB_NOTE_CHARS);
  w.Put(r.v_CallerGroupSetting);
  PutSetting(w, r.v_MelodySetting, SMB_TABLE_MELODY, r.a_MelodySetting, r.v_MelodyApplicationId,
             vp_Flags & SMB_REGISTER_MELODY);
  PutSetting(w, r.v_GraphicSetting, SMB_TABLE_PICTURE, r.a_GraphicSetting, r.v_GraphicApplicationId,
             (vp_Flags & SMB_REGISTER_PICTURE) >> 1);
  *pp_Size = w.n;
  return SMB_WRITTEN;
}

u8 smb2_13EncodingFmmToMapi(const u8* pp_File, u16 vp_Size, t_smb_RecordSmartMapi* pp_Record) {
  if (pp_File == nullptr || vp_Size < SMB_FILE_MIN_SIZE || vp_Size > SMB_FILE_MAX_SIZE ||
      std::memcmp(pp_File, kMagic, sizeof kMagic) != 0)
    return Refuse();
  // Decoded into a copy: a refused file leaves the caller's record as it was.
  t_smb_RecordSmartMapi r;
  std::memset(&r, 0xFF, sizeof r);
  Reader in{pp_File, vp_Size, 4, true};
  r.v_LUID = static_cast<u16>(in.Byte() << 8);
  r.v_LUID = static_cast<u16>(r.v_LUID | in.Byte());
  r.v_Defaultnumber = in.Byte();
  // The && chain keeps the file's order: each call moves the reader on, and after a failure the
  // later fields aren't read.
  bool ok = GetText(in, r.a_Name, sizeof r.a_Name, SMPB_NAME_CHARS) &&
            GetText(in, r.a_FirstName, sizeof r.a_FirstName, SMPB_NAME_CHARS);
  for (t_smb_SmartPhoneNumber& n : r.a_Number) ok = ok && GetNumber(in, &n);
  ok = ok && GetEmail(in, r.a_EmailAdress) && GetEmail(in, r.a_EmailAdress2) &&
       GetText(in, r.a_Note, sizeof r.a_Note, SMPB_NOTE_CHARS);
  if (!ok) return Refuse();
  r.v_CallerGroupSetting = in.Byte();
  const u8 m0 = in.Byte(), m1 = in.Byte(), g0 = in.Byte(), g1 = in.Byte();
  // One test covers the five octets just read; octets left over behind the picture setting refuse
  // the file as well.
  if (!in.ok || in.at != vp_Size) return Refuse();
  GetSetting(m0, m1, SMB_TABLE_MELODY, &r.v_MelodySetting, r.a_MelodySetting, &r.v_MelodyApplicationId);
  GetSetting(g0, g1, SMB_TABLE_PICTURE, &r.v_GraphicSetting, r.a_GraphicSetting, &r.v_GraphicApplicationId);
  // The zoom marks aren't in the file, so they are worked out from the decoded texts.
  r.v_NameNeedZoom = Zoom(r.a_Name);
  r.v_FirstNameNeedZoom = Zoom(r.a_FirstName);
  r.v_NoteNeedZoom = Zoom(r.a_Note);
  *pp_Record = r;
  return SMB_WRITTEN;
}

// Copies one length-prefixed field without moving the input pointer; the next field starts n + 1
// octets on. A length octet is at most 255, so 0xFFFF can't be mistaken for one.
u16 smb2_31GetNextFmmField(const u8* pp_Field, u16 vp_Left, u8* pp_Out, u16 vp_Room) {
  if (pp_Field == nullptr || vp_Left == 0) return 0xFFFF;
  const u8 n = pp_Field[0];
  if (n > vp_Left - 1 || n > vp_Room) return 0xFFFF;
  std::memcpy(pp_Out, pp_Field + 1, n);
  return n;
}

u8 smb2_19EncodingFmmToSPCT(const u8* pp_File, u16 vp_Size, t_smc_TableLine* pp_Line, u8* pp_Zoom) {
  t_smb_RecordSmartMapi r;
  if (smb2_13EncodingFmmToMapi(pp_File, vp_Size, &r) != SMB_WRITTEN) return SMB_REFUSED;
  smb2_21ComputeSPCTLine(&r, r.v_LUID, vp_Size, pp_Line);
  if (pp_Zoom != nullptr) *pp_Zoom = (r.v_NameNeedZoom | r.v_FirstNameNeedZoom | r.v_NoteNeedZoom) != 0 ? 1 : 0;
  return SMB_WRITTEN;
}

void smb4_304FileNameText(u16 vp_LUID, char* pp_Out) { std::snprintf(pp_Out, 12, "%u.vcf", unsigned{vp_LUID}); }

// The name goes into a shared buffer, so each call replaces the one before. Element 0 is the count
// and every character has its own 16-bit element: LUID 123 gives 7, the characters of 123.vcf,
// then zeros.
void smb4_301GenerateFileName(u16 vp_LUID) {
  char text[12];
  smb4_304FileNameText(vp_LUID, text);
  std::memset(a_smb_FileName, 0, sizeof a_smb_FileName);
  u16 n = 0;
  for (; text[n] != '\0' && n < 10; ++n) a_smb_FileName[1 + n] = static_cast<u8>(text[n]);
  a_smb_FileName[0] = n;
  v_smb_CurrentFileNumber = vp_LUID;
}

// Blocks of 200 LUIDs share a directory and the ten directories repeat every 2000: 1234 gives 617,
// then 6, so directory 6, and LUID 3234 lands there too.
u8 smb4_302DirectoryIndex(u16 vp_LUID) { return static_cast<u8>(((vp_LUID / 2) / 100) % 10); }
u16 smb4_303ApplicationNumber(u16 vp_LUID) { return SMB_APPLICATION_NUMBERS[smb4_302DirectoryIndex(vp_LUID)]; }
const char* smb4_305DirectoryPath(u8 vp_Directory) {
  static const char* const k_Paths[10] = {"/app/phonebookRecords/sb",  "/app/phonebookRecords/sb1",
                                          "/app/phonebookRecords/sb2", "/app/phonebookRecords/sb3",
                                          "/app/phonebookRecords/sb4", "/app/phonebookRecords/sb5",
                                          "/app/phonebookRecords/sb6", "/app/phonebookRecords/sb7",
                                          "/app/phonebookRecords/sb8", "/app/phonebookRecords/sb9"};
  return vp_Directory < 10 ? k_Paths[vp_Directory] : nullptr;
}

u8 smb4_250TestData(const char* pp_FileName, const u8* pp_File, u16 vp_Size) {
  if (pp_File == nullptr || vp_Size == 0) return SMB_FILE_NOTHING;
  if (pp_FileName == nullptr) return SMB_FILE_CORRUPT;
  const bool melody = std::strcmp(pp_FileName, "SMPBMT") == 0, picture = std::strcmp(pp_FileName, "SMPBGT") == 0;
  if (melody || picture) {
    // The size is tested first so that comparing the six leading octets stays inside the file.
    if (vp_Size < 6 || std::memcmp(pp_File, melody ? "SMPBMT" : "SMPBGT", 6) != 0) return SMB_FILE_CORRUPT;
    return melody ? SMB_FILE_MELODY_SETTINGS : SMB_FILE_PICTURE_SETTINGS;
  }
  // "<LUID>.vcf": decimal digits without leading zeros, at most 65535.
  u32 luid = 0;
  u8 digits = 0;
  // Stopping after six digits keeps luid within 32 bits and still lets too long a number show as
  // digits > 5.
  while (pp_FileName[digits] >= '0' && pp_FileName[digits] <= '9' && digits < 6)
    luid = luid * 10 + static_cast<u32>(pp_FileName[digits++] - '0');
  // 0.vcf passes, 007.vcf and 65536.vcf don't.
  if (digits == 0 || digits > 5 || luid > 0xFFFF || (digits > 1 && pp_FileName[0] == '0') ||
      std::strcmp(pp_FileName + digits, ".vcf") != 0)
    return SMB_FILE_CORRUPT;
  t_smb_RecordSmartMapi r;
  // The LUID inside the file must agree with its name: 12.vcf holding LUID 13 is corrupt.
  if (smb2_13EncodingFmmToMapi(pp_File, vp_Size, &r) != SMB_WRITTEN || r.v_LUID != luid) return SMB_FILE_CORRUPT;
  return SMB_FILE_RECORD;
}
