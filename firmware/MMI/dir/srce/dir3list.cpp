// The merged list: the window's cursors into the two stores' sorted lists, the source choice of a
// line, scrolling both ways with wrap-around, the find-name choice, the name keys, the search by
// initials and the AT index map.
#include "dir3list.h"

#include <cstring>

#include "dir.h"
#include "din3def.h"
#include "dir_priv.h"
#include "smpb.h"

u8 ga_SimPhoneId[DIR_SLOTS];
t_PhoneBookIndex ga_SimIndex[DIR_SLOTS], ga_PhoneIndex[DIR_SLOTS];
u16 ga_DirNameTotal[DIR_SLOTS][DIR_TOTAL_NAME_UNITS];
char ga_DirPhoneNbTotal[DIR_SLOTS][DIR_LINE_NUMBER_SIZE];
char ga_DirSIMName[DIR_SLOTS][DIR_SIM_NAME_SIZE], ga_DirSIMNb[DIR_SLOTS][DIR_LINE_NUMBER_SIZE];
char ga_DirFLASHName[DIR_SLOTS][DIR_FLASH_NAME_SIZE], ga_DirFLASHNb[DIR_SLOTS][DIR_LINE_NUMBER_SIZE];
u8 ga_DirAdnNumTotalLine[DIR_SLOTS];
u16 gv_NbTotalDspIndex, gv_SaveNbTotalDspIndex;
u8 CurrentDirection, SimIncId, SMPBIncId, SimDecId, SMPBDecId, gv_Choice_Search_Result, ga_ScrollOrViewId;
u8 gv_InputEditId, gv_recordItemInit;
u16 v_CountSIMSearchIndex;
u16 SMPBIndex;
t_SMPBIndex SMPBFixedIndex[DIR_AT_ENTRIES + 1];
u16 gv_SMPBFixedTotalIndex;

namespace {

constexpr u32 kEmptyWindow = 0x84020402;
constexpr u8 kDown = 0, kUp = 1;

u16 Count(u8 vp_Src) { return vp_Src == DIR_SRC_SIM ? gv_NbFullRecords : gv_SMPBTotalRecord; }
t_PhoneBookIndex& Cursor(u8 vp_Line, u8 vp_Src) {
  return vp_Src == DIR_SRC_SIM ? ga_SimIndex[vp_Line] : ga_PhoneIndex[vp_Line];
}
const char* Candidate(u8 vp_Line, u8 vp_Src) {
  return vp_Src == DIR_SRC_SIM ? ga_DirSIMName[vp_Line] : ga_DirFLASHName[vp_Line];
}
u8 Built(u8 vp_Line) { return (ga_SimPhoneId[vp_Line] & 0xF0) == DIR_BUILT_UP ? kUp : kDown; }
u8 Shown(u8 vp_Line) { return ga_SimPhoneId[vp_Line] & 0x0F; }

// One step of a cursor in a direction, wrapping over its store (an empty store keeps index 0).
void Step(u8 vp_Line, u8 vp_Src, u8 vp_Dir) {
  t_PhoneBookIndex& c = Cursor(vp_Line, vp_Src);
  const u16 n = Count(vp_Src);
  c.mode = DIR_CUR_CANDIDATE;
  if (n == 0) {
    c.Index = 0;
  } else if (vp_Dir == kDown) {
    c.Index = c.Index >= n ? 1 : static_cast<u16>(c.Index + 1);
  } else {
    c.Index = c.Index <= 1 || c.Index > n ? n : static_cast<u16>(c.Index - 1);
  }
  u8& flag =
      vp_Src == DIR_SRC_SIM ? (vp_Dir == kDown ? SimIncId : SimDecId) : (vp_Dir == kDown ? SMPBIncId : SMPBDecId);
  flag = 1;
}
bool AtEnd(u8 vp_Line, u8 vp_Src, u8 vp_Dir) {
  const u16 i = Cursor(vp_Line, vp_Src).Index;
  return vp_Dir == kDown ? i >= Count(vp_Src) : i <= 1;
}

int KeyCmp(const char* pp_A, const char* pp_B) {
  u8 a[DIR_KEY_SIZE], b[DIR_KEY_SIZE];
  GetPhbCheckSum(pp_A, a, DIR_KEY_SIZE);
  GetPhbCheckSum(pp_B, b, DIR_KEY_SIZE);
  return PhoneBookCheckSumCmp(a, b, DIR_KEY_SIZE);
}

void CopySlot(u8 vp_To, u8 vp_From) {
  ga_SimPhoneId[vp_To] = ga_SimPhoneId[vp_From];
  ga_SimIndex[vp_To] = ga_SimIndex[vp_From];
  ga_PhoneIndex[vp_To] = ga_PhoneIndex[vp_From];
  std::memcpy(ga_DirNameTotal[vp_To], ga_DirNameTotal[vp_From], sizeof ga_DirNameTotal[0]);
  std::memcpy(ga_DirPhoneNbTotal[vp_To], ga_DirPhoneNbTotal[vp_From], sizeof ga_DirPhoneNbTotal[0]);
  std::memcpy(ga_DirSIMName[vp_To], ga_DirSIMName[vp_From], sizeof ga_DirSIMName[0]);
  std::memcpy(ga_DirSIMNb[vp_To], ga_DirSIMNb[vp_From], sizeof ga_DirSIMNb[0]);
  std::memcpy(ga_DirFLASHName[vp_To], ga_DirFLASHName[vp_From], sizeof ga_DirFLASHName[0]);
  std::memcpy(ga_DirFLASHNb[vp_To], ga_DirFLASHNb[vp_From], sizeof ga_DirFLASHNb[0]);
  ga_DirAdnNumTotalLine[vp_To] = ga_DirAdnNumTotalLine[vp_From];
}

// The advance rule for the line being left in direction vp_Dir: which cursors of line vp_Line
// step so that it names the next entry of the merged order. A line built in the direction of
// travel has its other store's candidate still ahead; a line built the other way has it behind.
void Advance(u8 vp_Line, u8 vp_Dir) {
  const u8 r = Shown(vp_Line), o = r == DIR_SRC_SIM ? DIR_SRC_PHONE : DIR_SRC_SIM;
  t_PhoneBookIndex &rc = Cursor(vp_Line, r), &oc = Cursor(vp_Line, o);
  const bool rEnd = AtEnd(vp_Line, r, vp_Dir), oEnd = AtEnd(vp_Line, o, vp_Dir);
  if (Count(o) == 0) {
    Step(vp_Line, r, vp_Dir);
  } else if (Built(vp_Line) == vp_Dir) {
    if (oc.mode == DIR_CUR_CANDIDATE && rEnd) {
      rc.mode = DIR_CUR_EXHAUSTED;
    } else if (oc.mode == DIR_CUR_EXHAUSTED && rEnd) {
      Step(vp_Line, r, vp_Dir);
      Step(vp_Line, o, vp_Dir);
    } else {
      Step(vp_Line, r, vp_Dir);
    }
  } else if (oc.mode == DIR_CUR_SHOWN) {
    Step(vp_Line, r, vp_Dir);
  } else if (oc.mode == DIR_CUR_CANDIDATE) {
    if (oEnd && !rEnd) {
      Step(vp_Line, r, vp_Dir);
      oc.mode = DIR_CUR_EXHAUSTED;
    } else if (rEnd && !oEnd) {
      Step(vp_Line, o, vp_Dir);
      rc.mode = DIR_CUR_EXHAUSTED;
    } else {
      Step(vp_Line, r, vp_Dir);
      Step(vp_Line, o, vp_Dir);
    }
  } else if (!rEnd) {
    oc.mode = DIR_CUR_CANDIDATE;
    Step(vp_Line, r, vp_Dir);
  } else {
    oc.mode = DIR_CUR_CANDIDATE;
    rc.mode = DIR_CUR_EXHAUSTED;
  }
}

void Scroll(u8 vp_Dir) {
  SimIncId = SMPBIncId = SimDecId = SMPBDecId = 0;
  const u8 lines = dir3_Lines();
  if (lines == 0) {
    // Nothing to show: the empty list stays as it is.
    din3_0GeneralDefense(2, kEmptyWindow);
    return;
  }
  u16 hl = gv_NbTotalDspIndex < lines ? gv_NbTotalDspIndex : 0;
  const u16 n = static_cast<u16>(gv_NbFullRecords + gv_SMPBTotalRecord);
  if (ga_ScrollOrViewId != 0) {
    ga_ScrollOrViewId = 0;
    hl = 0;
    Advance(0, vp_Dir);
    ga_SimPhoneId[0] = static_cast<u8>((vp_Dir == kDown ? DIR_BUILT_DOWN : DIR_BUILT_UP) | Shown(0));
  } else if (n < 4) {
    hl = vp_Dir == kDown ? static_cast<u16>((hl + 1) % lines) : static_cast<u16>(hl == 0 ? lines - 1 : hl - 1);
  } else if (vp_Dir == kDown && hl + 1 < lines) {
    ++hl;
  } else if (vp_Dir == kUp && hl > 0) {
    --hl;
  } else if (vp_Dir == kDown) {
    CopySlot(0, 1);
    CopySlot(1, 2);
    Advance(2, kDown);
    ga_SimPhoneId[2] = static_cast<u8>(DIR_BUILT_DOWN | Shown(2));
    hl = 2;
  } else {
    CopySlot(2, 1);
    CopySlot(1, 0);
    Advance(0, kUp);
    ga_SimPhoneId[0] = static_cast<u8>(DIR_BUILT_UP | Shown(0));
    hl = 0;
  }
  gv_NbTotalDspIndex = hl;
  CurrentDirection = vp_Dir;
  gv_SaveNbTotalDspIndex = hl;
  gv_recordItemInit = 1;
}

void NextLine(u8 vp_Dir) {
  const u8 lines = dir3_Lines();
  if (lines == 0) return;
  const u8 prev = static_cast<u8>(gv_NbTotalDspIndex < lines ? gv_NbTotalDspIndex : 0);
  const u8 line =
      vp_Dir == kDown ? static_cast<u8>((prev + 1) % lines) : static_cast<u8>(prev == 0 ? lines - 1 : prev - 1);
  if (line != prev) CopySlot(line, prev);
  const u8 r = Shown(line), o = r == DIR_SRC_SIM ? DIR_SRC_PHONE : DIR_SRC_SIM;
  t_PhoneBookIndex &rc = Cursor(line, r), &oc = Cursor(line, o);
  if (!AtEnd(line, r, vp_Dir) || Count(o) == 0) {
    Step(line, r, vp_Dir);
  } else if (oc.mode == DIR_CUR_CANDIDATE) {
    rc.mode = DIR_CUR_EXHAUSTED;
  } else if (oc.mode == DIR_CUR_SHOWN) {
    rc.mode = DIR_CUR_EXHAUSTED;
    Step(line, o, vp_Dir);
  } else {
    Step(line, r, vp_Dir);
    Step(line, o, vp_Dir);
  }
  ga_SimPhoneId[line] = static_cast<u8>((vp_Dir == kDown ? DIR_BUILT_DOWN : DIR_BUILT_UP) | r);
  gv_NbTotalDspIndex = line;
  CurrentDirection = vp_Dir;
}

// The line takes the chosen store's candidate.
void Take(u8 vp_Line, u8 vp_Src, u8 vp_Dir) {
  const char* name = Candidate(vp_Line, vp_Src);
  const u16 n = dir_Utf8ToUcs2(name, ga_DirNameTotal[vp_Line], DIR_TOTAL_NAME_UNITS - 1, false);
  ga_DirNameTotal[vp_Line][n] = 0;
  dir_Copy(ga_DirPhoneNbTotal[vp_Line], DIR_LINE_NUMBER_SIZE,
           vp_Src == DIR_SRC_SIM ? ga_DirSIMNb[vp_Line] : ga_DirFLASHNb[vp_Line]);
  ga_SimPhoneId[vp_Line] = static_cast<u8>((vp_Dir == kDown ? DIR_BUILT_DOWN : DIR_BUILT_UP) | vp_Src);
  Cursor(vp_Line, vp_Src).mode = DIR_CUR_SHOWN;
  gv_Choice_Search_Result = vp_Src;
  gv_ScrollDown = gv_ScrollUp = 0;
}

}  // namespace

u8 dir3_Lines() {
  const u32 n = static_cast<u32>(gv_NbFullRecords) + gv_SMPBTotalRecord;
  return static_cast<u8>(n < DIR_LINES ? n : DIR_LINES);
}

void dir3_StartTop() {
  std::memset(ga_SimIndex, 0, sizeof ga_SimIndex);
  std::memset(ga_PhoneIndex, 0, sizeof ga_PhoneIndex);
  gv_NbTotalDspIndex = gv_SaveNbTotalDspIndex = 0;
  CurrentDirection = kDown;
  ga_ScrollOrViewId = 0;
  ga_SimIndex[0].Index = gv_NbFullRecords != 0 ? 1 : 0;
  ga_PhoneIndex[0].Index = gv_SMPBTotalRecord != 0 ? 1 : 0;
  ga_SimPhoneId[0] = DIR_BUILT_DOWN | DIR_SRC_SIM;
}

void CaseTASK_DIR_SIM_SMPB_SELECTION() {
  const u8 lines = dir3_Lines();
  if (lines == 0) return;
  const u8 l = static_cast<u8>(gv_NbTotalDspIndex < lines ? gv_NbTotalDspIndex : 0);
  const u8 dir = Built(l);
  const t_PhoneBookIndex &s = ga_SimIndex[l], &p = ga_PhoneIndex[l];
  u8 src;
  if (gv_SMPBTotalRecord == 0) {
    src = DIR_SRC_SIM;
  } else if (gv_NbFullRecords == 0) {
    src = DIR_SRC_PHONE;
  } else if (p.mode == DIR_CUR_EXHAUSTED) {
    src = DIR_SRC_SIM;
  } else if (s.mode == DIR_CUR_EXHAUSTED) {
    src = DIR_SRC_PHONE;
  } else if ((v_CountSIMSearchIndex != 0 || v_CountSearchIndex != 0) &&
             (s.Index <= v_CountSIMSearchIndex) != (p.Index <= v_CountSearchIndex)) {
    // Entries matching the search come before all others.
    const bool simMatches = s.Index <= v_CountSIMSearchIndex;
    src = (dir == kDown) == simMatches ? DIR_SRC_SIM : DIR_SRC_PHONE;
  } else {
    const bool simFirst = KeyCmp(ga_DirSIMName[l], ga_DirFLASHName[l]) <= 0;
    src = (dir == kDown) == simFirst ? DIR_SRC_SIM : DIR_SRC_PHONE;
  }
  Take(l, src, dir);
}

void CaseTASK_DIR_SMPB_SCROLL_DOWN_NEW() { Scroll(kDown); }
void CaseTASK_DIR_SMPB_SCROLL_UP_NEW() { Scroll(kUp); }
void TotalNextDownScroll() { NextLine(kDown); }
void TotalNextUpScroll() { NextLine(kUp); }

u8 dir3_FoundChoice(const char* pp_Typed) {
  if (gv_SMPBTotalRecord == 0) return DIR_SRC_SIM;
  if (gv_NbFullRecords == 0) return DIR_SRC_PHONE;
  u8 s[DIR_KEY_SIZE], p[DIR_KEY_SIZE], t[DIR_KEY_SIZE];
  GetPhbCheckSum(ga_DirSIMName[DIR_FOUND_SLOT], s, DIR_KEY_SIZE);
  GetPhbCheckSum(ga_DirFLASHName[DIR_FOUND_SLOT], p, DIR_KEY_SIZE);
  GetPhbCheckSum(pp_Typed, t, DIR_KEY_SIZE);
  const bool sUp = PhoneBookCheckSumCmp(s, t, DIR_KEY_SIZE) >= 0, pUp = PhoneBookCheckSumCmp(p, t, DIR_KEY_SIZE) >= 0;
  const bool sFirst = PhoneBookCheckSumCmp(s, p, DIR_KEY_SIZE) <= 0;
  if ((sUp && !pUp) || (sUp == pUp && sFirst)) return DIR_SRC_SIM;
  return DIR_SRC_PHONE;
}

void CaseTASK_DIR_SIM_SMPB_SELECTION_BY_READ(const char* pp_Typed) {
  const u8 src = dir3_FoundChoice(pp_Typed);
  const u8 other = src == DIR_SRC_SIM ? DIR_SRC_PHONE : DIR_SRC_SIM;
  const u8 lines = dir3_Lines();
  if (lines == 0) return;
  const u16 found = Cursor(DIR_FOUND_SLOT, src).Index;
  for (u8 l = 0; l < lines; ++l) {
    if (Shown(l) == src && Cursor(l, src).Index == found && Cursor(l, src).mode == DIR_CUR_SHOWN) {
      gv_NbTotalDspIndex = gv_SaveNbTotalDspIndex = l;
      gv_InputEditId = 1;
      return;
    }
  }
  gv_InputEditId = 0;
  CopySlot(0, DIR_FOUND_SLOT);
  CurrentDirection = kDown;
  gv_NbTotalDspIndex = gv_SaveNbTotalDspIndex = 0;
  ga_SimIndex[0].mode = ga_PhoneIndex[0].mode = DIR_CUR_CANDIDATE;
  // The other store answered its first entry when none is at or after the typed text: it has
  // nothing more in this pass, its first entry comes after the wrap.
  u8 t[DIR_KEY_SIZE], c[DIR_KEY_SIZE], f[DIR_KEY_SIZE];
  GetPhbCheckSum(pp_Typed, t, DIR_KEY_SIZE);
  GetPhbCheckSum(Candidate(0, other), c, DIR_KEY_SIZE);
  GetPhbCheckSum(Candidate(0, src), f, DIR_KEY_SIZE);
  if (Count(other) != 0 && PhoneBookCheckSumCmp(c, t, DIR_KEY_SIZE) < 0 &&
      PhoneBookCheckSumCmp(f, t, DIR_KEY_SIZE) >= 0) {
    Cursor(0, other).Index = Count(other);
    Cursor(0, other).mode = DIR_CUR_EXHAUSTED;
  }
  Take(0, src, kDown);
}

// ---- Names ----------------------------------------------------------------------------------------
void GetPhbCheckSum(const char* pp_Name, u8* pp_Key, u16 vp_Length) {
  char cut[61];
  dir_Copy(cut, sizeof cut, pp_Name != nullptr ? pp_Name : "");
  u16 units[SMPB_NAME_CHARS + 1];
  const u16 n = dir_Utf8ToUcs2(cut, units, SMPB_NAME_CHARS, false);
  u8 name[42] = {};
  name[0] = static_cast<u8>(n);
  for (u16 i = 0; i < n; ++i) {
    name[1 + 2 * i] = static_cast<u8>(units[i] >> 8);
    name[2 + 2 * i] = static_cast<u8>(units[i]);
  }
  u8 key[SMPB_SORT_KEY_SIZE];
  smb2_24ComputeChecksum(name, key);
  bool empty = true;
  for (const u8 b : key) empty = empty && b == 0;
  if (empty) std::memset(key, 0xFF, sizeof key);
  std::memcpy(pp_Key, key, vp_Length < sizeof key ? vp_Length : sizeof key);
}

int PhoneBookCheckSumCmp(const u8* pp_A, const u8* pp_B, u16 vp_Length) {
  for (u16 i = 0; i < vp_Length; ++i)
    if (pp_A[i] != pp_B[i]) return pp_A[i] < pp_B[i] ? -1 : 1;
  return 0;
}

int PhoneBookStrcmpUCS(const u16* pp_A, const u16* pp_B) {
  u16 i = 0;
  for (; pp_A[i] != 0 && pp_B[i] != 0; ++i)
    if (pp_A[i] != pp_B[i]) return pp_A[i] < pp_B[i] ? -1 : 1;
  if (pp_A[i] == pp_B[i]) return 0;
  return pp_A[i] == 0 ? -1 : 1;
}

bool CheckNoName(const u8* pp_Text, u16 vp_Size) {
  for (u16 i = 0; i < vp_Size && pp_Text[i] != 0; ++i)
    if (pp_Text[i] != 0xFF) return false;
  return true;
}
bool CheckNoNameUcs2(const u16* pp_Text, u16 vp_Units) {
  for (u16 i = 0; i < vp_Units && pp_Text[i] != 0; ++i)
    if (pp_Text[i] != 0xFFFF) return false;
  return true;
}

// ---- Search by initials ----------------------------------------------------------------------------
namespace {
// The octets of the UTF-8 character at p (1 for a stray octet, 0 at the end).
u8 CharLen(const u8* p) {
  if (*p == 0) return 0;
  const u8 n = *p < 0x80 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : 1;
  for (u8 i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 1;
  return n;
}
}  // namespace

void SearchByInitial_Insert_Initials(char* pp_Searched, u8* pp_Initials) {
  std::memset(pp_Initials, 0, 40);
  auto* p = reinterpret_cast<u8*>(pp_Searched);
  const u8 first = CharLen(p);
  if (first == 0) return;
  const u8 second = CharLen(p + first);
  if (second != 0) {
    char one[4] = {};
    std::memcpy(one, p + first, second);
    u16 c = 0;
    if (dir_Utf8ToUcs2(one, &c, 1, true) == 1) {
      pp_Initials[0] = 0x80;
      pp_Initials[1] = 1;
      pp_Initials[2] = static_cast<u8>(c >> 8);
      pp_Initials[3] = static_cast<u8>(c);
    }
  }
  p[first] = 0;
}

// ---- The AT index map ------------------------------------------------------------------------------
namespace {
bool g_MapBuilt = false;
u16 TempLogicalId[DIR_AT_ENTRIES + 1];
u16 Total() { return gv_SMPBFixedTotalIndex < DIR_AT_ENTRIES ? gv_SMPBFixedTotalIndex : DIR_AT_ENTRIES; }
}  // namespace

u16 GetPhysicalIdOfSMPB(u16 vp_Position) {
  if (vp_Position < 1 || vp_Position > DIR_AT_ENTRIES) return DIR_AT_NONE;
  return smb_PhysicalAtPosition(vp_Position);
}
u16 GetLogicalIdOfSMPB(u16 vp_PhysicalId) {
  if (vp_PhysicalId < 1 || vp_PhysicalId > DIR_AT_ENTRIES) return DIR_AT_NONE;
  return smb_PositionOfPhysical(vp_PhysicalId);
}

void dir_InitialIzeSMPBIndex(u8 vp_Force) {
  if (vp_Force == 1 && g_MapBuilt) return;
  std::memset(SMPBFixedIndex, 0, sizeof SMPBFixedIndex);
  for (u16 k = 1; k <= Total(); ++k) SMPBFixedIndex[k] = {k, 1, k, GetPhysicalIdOfSMPB(k)};
  g_MapBuilt = true;
}

void CheckAllList() {
  for (u16 i = 1; i <= DIR_AT_ENTRIES; ++i) SMPBFixedIndex[i].Active = 0;
  std::memset(TempLogicalId, 0, sizeof TempLogicalId);
  // First every record that still has an index keeps it, then the new records take free ones.
  for (u16 k = 1; k <= Total(); ++k) {
    const u16 phys = GetPhysicalIdOfSMPB(k);
    for (u16 i = 1; i <= DIR_AT_ENTRIES && phys != DIR_AT_NONE; ++i) {
      t_SMPBIndex& e = SMPBFixedIndex[i];
      if (e.Index != 0 && e.Active == 0 && e.PhysicalId == phys) {
        e = {i, 1, k, phys};
        TempLogicalId[k] = i;
        break;
      }
    }
  }
  for (u16 k = 1; k <= Total(); ++k) {
    const u16 phys = GetPhysicalIdOfSMPB(k);
    if (TempLogicalId[k] != 0 || phys == DIR_AT_NONE) continue;
    for (u16 i = 1; i <= DIR_AT_ENTRIES; ++i) {
      if (SMPBFixedIndex[i].Active == 0) {
        SMPBFixedIndex[i] = {i, 1, k, phys};
        TempLogicalId[k] = i;
        break;
      }
    }
  }
  for (u16 i = 1; i <= DIR_AT_ENTRIES; ++i)
    if (SMPBFixedIndex[i].Active == 0) SMPBFixedIndex[i] = {};
}

u16 dir_GetLogicalIdOfSMPBATP(u16 vp_AtIndex) {
  if (vp_AtIndex < 1 || vp_AtIndex > DIR_AT_ENTRIES || SMPBFixedIndex[vp_AtIndex].Active == 0) return DIR_AT_NONE;
  return SMPBFixedIndex[vp_AtIndex].LogicalId;
}
u16 dir_GetPhysicalIdOfSMPBATP(u16 vp_Position) {
  for (u16 i = 1; i <= DIR_AT_ENTRIES; ++i)
    if (SMPBFixedIndex[i].Active != 0 && SMPBFixedIndex[i].LogicalId == vp_Position) return i;
  return DIR_AT_NONE;
}
