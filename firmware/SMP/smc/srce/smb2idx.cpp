// The phonebook index SMPBIT: the entries' table lines in name order, and the searches over it.
#include <cstring>

#include "din3def.h"
#include "smbidx.h"

// Keeps the numbers of the phonebook's table lines in the order of their sort keys and answers
// searches by name, keypad digits, phone number, setting and e-mail address as positions in that
// order. New entries are appended and then sorted; the name search stops at a greater key, so it
// relies on the sort having run. With initials it may rearrange the index itself, and
// smb2_4RestoreSMPBIT must bring the saved order back before the next name search or change.
u16 a_smb_SMPBIT[SMC_NB_LINES];
u16 v_smb_NbIndex = 0;
u16 a_TempSMPBIT_SearchByInitials[SMC_NB_LINES];
u16 a_Temp_SearchIndex[SMC_NB_LINES];
u16 v_CountSearchIndex = 0;

namespace {

constexpr u32 kErrSortLine = 0xC5020000;
constexpr u32 kErrIndexFull = 0xC5020100;
constexpr u32 kErrIndexPosition = 0xC5020200;
u16 v_TempCount = 0;  // the count of the copy

void Report(u32 vp_Code) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Code); }

// Array and count are saved together. smb2_1AddSMPBITIndex doesn't come here, so a restore before
// the next sort would lose a line just added.
void SaveCopy() {
  std::memcpy(a_TempSMPBIT_SearchByInitials, a_smb_SMPBIT, sizeof a_smb_SMPBIT);
  v_TempCount = v_smb_NbIndex;
}

// The line of a position, or null when it cannot be read.
const t_smc_TableLine* LineAt(u16 vp_Position) {
  t_smc_TableLine* l = nullptr;
  if (vp_Position >= v_smb_NbIndex || smc0_3ReadSPCTbyIndex(a_smb_SMPBIT[vp_Position], &l) != SMC_DONE) return nullptr;
  return l;
}
const u8* KeyAt(u16 vp_Position) {
  const t_smc_TableLine* l = LineAt(vp_Position);
  return l == nullptr ? nullptr : smb_Smart(l)->a_Checksum;
}

// The first vp_Bits bits of two keys compared.
int CompareBits(const u8* a, const u8* b, u16 vp_Bits) {
  const u16 whole = vp_Bits / 8;
  const int c = std::memcmp(a, b, whole);
  if (c != 0 || vp_Bits % 8 == 0) return c;
  // For 12 bits, one whole octet is compared and then the upper nibble of the second under mask
  // 0xF0; that is one weight of a weighted key.
  const u8 mask = static_cast<u8>(0xFF << (8 - vp_Bits % 8));
  const u8 x = a[whole] & mask, y = b[whole] & mask;
  return x == y ? 0 : (x < y ? -1 : 1);
}

// A search text as a name {count, characters} of at most 20 characters; false when empty.
bool SearchName(u8 vp_Alphabet, const u8* pp_String, u16 vp_Size, u8* pp_Name) {
  pp_Name[0] = 0;
  if (pp_String == nullptr || vp_Size == 0) return false;
  if (vp_Alphabet == 2) {
    if (vp_Size < 2) return false;
    // The count is held to what the text has room for: 12 octets leave (12 - 2) / 2 = 5
    // characters.
    u16 n = pp_String[1];
    const u16 room = static_cast<u16>((vp_Size - 2) / 2);
    if (n > room) n = room;
    if (n > SMPB_NAME_CHARS) n = SMPB_NAME_CHARS;
    pp_Name[0] = static_cast<u8>(n);
    std::memcpy(pp_Name + 1, pp_String + 2, 2u * n);
  } else {
    smb2_34GSMToUcs2(pp_String, vp_Size, pp_Name);
  }
  return pp_Name[0] != 0;
}

// The index rearranged: the collected positions' lines first, in the order collected, then the
// others in their order.
void PutCollectedFirst() {
  u16 order[SMC_NB_LINES];
  bool taken[SMC_NB_LINES] = {};
  u16 n = 0;
  for (u16 i = 0; i < v_CountSearchIndex; ++i) {
    const u16 p = a_Temp_SearchIndex[i];
    if (p < v_smb_NbIndex && !taken[p]) order[n++] = a_smb_SMPBIT[p], taken[p] = true;
  }
  for (u16 p = 0; p < v_smb_NbIndex; ++p)
    if (!taken[p]) order[n++] = a_smb_SMPBIT[p];
  std::memcpy(a_smb_SMPBIT, order, sizeof(u16) * n);
}

}  // namespace

void smb2_3InitSMPBIT() {
  std::memset(a_smb_SMPBIT, 0xFF, sizeof a_smb_SMPBIT);
  v_smb_NbIndex = 0;
  v_CountSearchIndex = 0;
  SaveCopy();
}

void smb2_0SortSMPBIT() {
  for (u16 i = 1; i < v_smb_NbIndex; ++i) {
    const u8* key = KeyAt(i);
    // An unreadable line is reported and left in its place; the lines after it don't move past it.
    if (key == nullptr) {
      Report(kErrSortLine);
      continue;
    }
    const u16 line = a_smb_SMPBIT[i];
    u16 k = i;
    while (k > 0) {
      const u8* above = KeyAt(static_cast<u16>(k - 1));
      // Stopping at an equal key leaves entries of the same name in the order they had.
      if (above == nullptr || std::memcmp(key, above, SMPB_SORT_KEY_SIZE) >= 0) break;
      a_smb_SMPBIT[k] = a_smb_SMPBIT[k - 1];
      --k;
    }
    a_smb_SMPBIT[k] = line;
  }
  SaveCopy();
}

bool smb2_1AddSMPBITIndex(u16 vp_Line) {
  if (v_smb_NbIndex >= SMC_NB_LINES) {
    Report(kErrIndexFull);
    return false;
  }
  a_smb_SMPBIT[v_smb_NbIndex++] = vp_Line;
  return true;
}

bool smb2_2DelSMPBITIndex(u16 vp_Position) {
  if (vp_Position >= v_smb_NbIndex) {
    Report(kErrIndexPosition);
    return false;
  }
  // For the last position nothing is moved. The slot freed then gets 0xFFFF, as all slots beyond
  // the count should have; the table line itself isn't deleted here.
  std::memmove(a_smb_SMPBIT + vp_Position, a_smb_SMPBIT + vp_Position + 1,
               sizeof(u16) * (v_smb_NbIndex - vp_Position - 1));
  a_smb_SMPBIT[--v_smb_NbIndex] = SMC_NO_LINE;
  SaveCopy();
  return true;
}

void smb2_4RestoreSMPBIT() {
  std::memcpy(a_smb_SMPBIT, a_TempSMPBIT_SearchByInitials, sizeof a_smb_SMPBIT);
  v_smb_NbIndex = v_TempCount;
}

u16 smb2_5PositionOfLine(u16 vp_Line) {
  for (u16 p = 0; p < v_smb_NbIndex; ++p)
    if (a_smb_SMPBIT[p] == vp_Line) return p;
  return SMB_NOT_FOUND;
}

u16 smb4_200ManageAlphaResearch(u8 vp_ResearchType, u8 vp_Alphabet, const u8* pp_String, u16 vp_StringSize,
                                const u8* pp_Initials, u16 vp_InitialsSize, u16 vp_Start) {
  if (vp_ResearchType < 2 || vp_ResearchType > 7) return SMB_NOT_FOUND;
  u8 name[1 + 2 * SMPB_NAME_CHARS], initials[1 + 2 * SMPB_NAME_CHARS];
  if (!SearchName(vp_Alphabet, pp_String, vp_StringSize, name)) return SMB_NOT_FOUND;
  const bool withInitials = SearchName(vp_Alphabet, pp_Initials, vp_InitialsSize, initials);
  u8 key[SMPB_SORT_KEY_SIZE], initialsKey[SMPB_SORT_KEY_SIZE];
  const bool weighted = smb2_24ComputeChecksum(name, key) == SMB_KEY_WEIGHTED;
  if (withInitials) smb2_24ComputeChecksum(initials, initialsKey);
  // Saved before anything is rearranged, so that smb2_4RestoreSMPBIT can undo this search.
  SaveCopy();
  v_CountSearchIndex = 0;
  const u16 n = name[0];
  const u8 t = vp_ResearchType;
  for (u16 p = vp_Start; p < v_smb_NbIndex; ++p) {
    const t_smc_TableLine* l = LineAt(p);
    if (l == nullptr) continue;
    const u8* entry = smb_Smart(l)->a_Checksum;
    bool candidate = false;
    if (t == 3) {
      const bool zoom = (smb_Smart(l)->v_Flags & (SMB_FLAG_NAME_ZOOM | SMB_FLAG_FIRST_NAME_ZOOM)) != 0;
      // A weight takes 12 bits, so a 3-character text compares 36 bits. A raw key against an entry
      // marked for zoom goes by octets instead: 2 in front and 2 for each character, so that 19
      // characters fill the 40.
      const int c = weighted || !zoom ? CompareBits(entry, key, static_cast<u16>(12 * n))
                                      : std::memcmp(entry, key, 2u * (n < 19 ? n : 19) + 2);
      // Keys rise through the index, so behind a greater one no name can begin with the text.
      if (c > 0) return SMB_NOT_FOUND;
      candidate = c == 0;
    } else if (!withInitials) {
      const int c = std::memcmp(entry, key, SMPB_SORT_KEY_SIZE);
      if (c == 0) return p;
      if (c > 0) {
        if (t == 4 || t == 5) return p;
        // The answer is the entry before the first greater one, even if it lies before vp_Start.
        // When the entry at position 0 is already greater, type 6 wraps round to the last entry
        // and type 7 finds nothing.
        if (t == 6 || t == 7)
          return p > 0 ? static_cast<u16>(p - 1) : (t == 6 && v_smb_NbIndex > 0 ? v_smb_NbIndex - 1 : SMB_NOT_FOUND);
        return SMB_NOT_FOUND;
      }
    } else {
      // With initials, the whole key mustn't be below the text's and the first 12 bits have to
      // agree; the second word is then tested on its first 12 bits too.
      candidate = std::memcmp(entry, key, SMPB_SORT_KEY_SIZE) >= 0 && CompareBits(entry, key, 12) == 0;
    }
    if (!candidate) continue;
    if (!withInitials) return p;
    if (t == 3) continue;
    if (CompareBits(l->v_SmartSortedChecksum, initialsKey, 12) == 0 && v_CountSearchIndex < SMC_NB_LINES)
      a_Temp_SearchIndex[v_CountSearchIndex++] = p;
  }
  if (withInitials && v_CountSearchIndex != 0) {
    PutCollectedFirst();
    return 0;
  }
  // Reached when no entry decided the search: type 4 wraps round to the first entry, types 6 and 7
  // take the last, and the others find nothing.
  if (v_smb_NbIndex == 0) return SMB_NOT_FOUND;
  if (t == 4) return 0;
  if (t == 6 || t == 7) return static_cast<u16>(v_smb_NbIndex - 1);
  return SMB_NOT_FOUND;
}

// Digits are packed two to an octet with F in the open nibble, so 256 becomes 25 6F, and are
// compared with the key from octet 30 on, where the keypad nibbles start.
u16 smb4_201ManageDigitResearch(const char* pp_Digits, u16 vp_Start) {
  u8 packed[10];
  std::memset(packed, 0xFF, sizeof packed);
  u16 count = 0;
  for (; count < 20 && pp_Digits[count] >= '0' && pp_Digits[count] <= '9'; ++count) {
    const u8 d = static_cast<u8>(pp_Digits[count] - '0');
    u8& o = packed[count / 2];
    o = (count % 2) == 0 ? static_cast<u8>(d << 4 | 0x0F) : static_cast<u8>((o & 0xF0) | d);
  }
  if (count == 0) return SMB_NOT_FOUND;
  const u16 bytes = static_cast<u16>((count + 1) / 2);
  auto matches = [&](u16 p) {
    const u8* k = KeyAt(p);
    if (k == nullptr) return false;
    u8 got[10];
    std::memcpy(got, k + 30, bytes);
    // With an odd count the entry's last nibble is set to F as well, so 256 also matches nibbles
    // that go on as 2567.
    if (count % 2 != 0) got[bytes - 1] = static_cast<u8>(got[bytes - 1] | 0x0F);
    return std::memcmp(got, packed, bytes) == 0;
  };
  for (u16 p = vp_Start; p < v_smb_NbIndex; ++p)
    if (matches(p)) return p;
  for (u16 p = 0; vp_Start != 0 && p < vp_Start && p < v_smb_NbIndex; ++p)
    if (matches(p)) return p;
  return SMB_NOT_FOUND;
}

u16 smb4_202ManagePhoneResearch(const char* pp_Number, u16 vp_Start, u8* pp_Found) {
  // Numbers ending in 47 have the code 0x74, so a hit says that the last two digits agree, not
  // that the numbers are the same.
  const u8 code = smb2_32LastTwoDigitBCD(pp_Number);
  for (u8 i = 0; i < SMPB_NUMBERS; ++i) pp_Found[i] = 0xFF;
  if (code == 0xFF) return SMB_NOT_FOUND;
  for (u16 p = vp_Start; p < v_smb_NbIndex; ++p) {
    const t_smc_TableLine* l = LineAt(p);
    if (l == nullptr) continue;
    bool any = false;
    for (u8 i = 0; i < SMPB_NUMBERS; ++i) {
      const bool hit = smb_Smart(l)->a_PhoneNumbersLastDigits[i] == code;
      // All three marks are rewritten for each line, so on return they belong to the entry found.
      pp_Found[i] = hit ? 1 : 0xFF;
      any = any || hit;
    }
    if (any) return p;
  }
  for (u8 i = 0; i < SMPB_NUMBERS; ++i) pp_Found[i] = 0xFF;
  return SMB_NOT_FOUND;
}

u16 smb4_205SearchBySettingValue(u8 vp_Type, u8 vp_Setting, u16 vp_ApplicationId, const char* pp_FileName,
                                 u16 vp_RecordId, u16* pp_Count, u8* pp_Cause) {
  *pp_Count = 0;
  u16 wanted = 0;
  if (vp_Type == SMB_BY_MELODY || vp_Type == SMB_BY_PICTURE) {
    const u16 id = smb2_41SettingId(vp_Type == SMB_BY_MELODY ? SMB_TABLE_MELODY : SMB_TABLE_PICTURE, pp_FileName,
                                    vp_ApplicationId, 0);
    if (id == SMB_NO_SETTING_ID) {
      *pp_Cause = 1;
      return SMB_NOT_FOUND;
    }
    // Built in the form the table line uses: id 0x012 is looked for as 0xF012.
    wanted = static_cast<u16>(0xF000 | (id & 0x0FFF));
  } else if (vp_Type != SMB_BY_GROUP) {
    *pp_Cause = 1;
    return SMB_NOT_FOUND;
  }
  u16 found = SMB_NOT_FOUND;
  for (u16 p = 0; p < v_smb_NbIndex; ++p) {
    const t_smc_TableLine* l = LineAt(p);
    if (l == nullptr) continue;
    const bool hit = vp_Type == SMB_BY_GROUP    ? l->v_GroupSetting == vp_Setting
                     : vp_Type == SMB_BY_MELODY ? l->v_MelodySetting == wanted
                                                : l->v_GraphicSetting == wanted;
    if (!hit) continue;
    ++*pp_Count;
    // The loop goes on after the match so that pp_Count becomes the total: hits at 3, 8 and 11
    // with vp_RecordId 2 return 8 and count 3.
    if (*pp_Count == vp_RecordId) found = p;
  }
  // A record id of 0 asks for no match: it finds nothing.
  if (found == SMB_NOT_FOUND) *pp_Cause = 0;
  return found;
}

u16 smb4_210SearchByEmail(u16 vp_Start, u8 vp_EmailId, const u8* pp_Address, u16 vp_Size, u8* pp_Cause) {
  *pp_Cause = 1;
  // The cause stays 1 until the request has passed all tests. The table line has a checksum for
  // the first address alone, hence vp_EmailId must be 1.
  if (vp_Start == 0 || vp_Start > v_smb_NbIndex || vp_EmailId != 1 || pp_Address == nullptr || vp_Size < 2)
    return SMB_NOT_FOUND;
  u16 len = pp_Address[0];
  if (len > vp_Size - 1) len = static_cast<u16>(vp_Size - 1);
  if (len > SMPB_EMAIL_SIZE - 1) len = SMPB_EMAIL_SIZE - 1;
  if (len == 0) return SMB_NOT_FOUND;
  const u32 crc = smb2_25ComputeChecksum32(pp_Address + 1, len);
  *pp_Cause = 0;
  for (u16 p = static_cast<u16>(vp_Start - 1); p < v_smb_NbIndex; ++p) {
    const t_smc_TableLine* l = LineAt(p);
    if (l != nullptr && l->v_Email1Checksum == crc) return p;
  }
  return SMB_NOT_FOUND;
}

// ---- The phonebook store's access to its table lines ----------------------------------------------

u8 smb2_9AddRecordSMC(const t_smc_TableLine* pp_Line, u16* pp_LineNumber) {
  // Every refusal becomes SMB_SMC_FULL, also that of an empty line. The new line still has to
  // enter the index through smb2_1AddSMPBITIndex and a sort.
  return smc0_1CreateSPCT(pp_Line, pp_LineNumber) == SMC_DONE ? SMB_SMC_DONE : SMB_SMC_FULL;
}

u8 smb2_22ReadRecordSMCByIndex(u16 vp_LineNumber, t_smc_TableLine** pp_Line) {
  if (smc0_3ReadSPCTbyIndex(vp_LineNumber, pp_Line) == SMC_DONE) return SMB_SMC_DONE;
  Report(0xC5021600);
  return SMB_SMC_FAILED;
}

u8 smb2_8ReadRecordSMCByLUID(u16 vp_LUID, t_smc_TableLine** pp_Line, u16* pp_LineNumber) {
  u16 line = SMC_NO_LINE;
  if (smc0_2ReadSPCTbyLUID(vp_LUID, pp_Line, &line) != SMC_DONE) {
    Report(0xC5020800);
    return SMB_SMC_FAILED;
  }
  // Every entry but the own card (LUID 0) is in the index.
  if (vp_LUID != 0 && smb2_5PositionOfLine(line) == SMB_NOT_FOUND) {
    Report(0xC5020801);
    return SMB_SMC_FAILED;
  }
  if (pp_LineNumber != nullptr) *pp_LineNumber = line;
  return SMB_SMC_DONE;
}

// Doesn't sort: when the sort key changes, smb2_0SortSMPBIT has to follow, or name searches may
// stop too early.
u8 smb2_23ModifySPCTLine(u16 vp_LineNumber, const t_smc_TableLine* pp_Line) {
  if (smc0_4UpdateSPCT(vp_LineNumber, pp_Line) == SMC_DONE) return SMB_SMC_DONE;
  Report(0xC5021700);
  return SMB_SMC_FAILED;
}

// Deletes the table line alone; its index entry is removed by smb2_2DelSMPBITIndex.
u8 smb2_10DelRecordSMC(u16 vp_LineNumber) {
  if (smc0_5DeleteSPCT(vp_LineNumber) == SMC_DONE) return SMB_SMC_DONE;
  Report(0xC5020A00);
  return SMB_SMC_FAILED;
}
