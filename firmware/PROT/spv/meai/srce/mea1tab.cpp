// The application table of the volume manager and its direct functions
// (content types, extensions, volume names, directory creation).
#include "basictypes.h"
#include <algorithm>
#include <cstring>

#include "gfl.h"
#include "meai.h"
#include "rtkgener.h"

// Holds the constant table that ties application ids to content types, file extensions,
// directories and process numbers, with the look-ups over it. Searches run from the first row and
// stop at the first match, so row order is part of the behaviour. Content type and extension
// searches share one case-blind prefix compare, and strings or records handed out are pool copies,
// so callers do not hold pointers into the table. The directory helpers at the end wrap the file
// system calls and supply a default mode.
#define MEA_ROW(type, id, ext, dir, proc) \
  { type, id, (ext) ? u8{1} : u8{0}, {ext, nullptr, nullptr}, dir, proc }
// Fills the table up to MEA_NB_ROWS. Null pointers, id 0 and process 0 make the searches and loops
// pass over such a row.
#define MEA_EMPTY \
  { nullptr, 0, 0, {nullptr, nullptr, nullptr}, nullptr, 0 }

// Ten rows share "text/x-vCard", so a search by type or by "VCF" yields the first, 0x0901. The
// "text/plain" row has id 0 and no directory: its type is recognised, but nothing is created or
// measured for it. Keep parent directories before their children, as start creates them in this
// order.
extern const t_mea_ApplicationContentTypeDefinition a_mea_ApplicationContentTypeDefinition[MEA_NB_ROWS] = {
    MEA_ROW(nullptr, 0x0501, "SMS", "/app/s2", 51),
    MEA_ROW(nullptr, 0x0701, nullptr, "/app/wp", 56),
    MEA_ROW("text/x-vCard", 0x0901, "VCF", "/app/phonebookRecords/sb", 81),
    MEA_ROW("text/x-vCard", 0x1101, "VCF", "/app/phonebookRecords/sb1", 81),
    MEA_ROW("text/x-vCard", 0x1201, "VCF", "/app/phonebookRecords/sb2", 81),
    MEA_ROW("text/x-vCard", 0x1301, "VCF", "/app/phonebookRecords/sb3", 81),
    MEA_ROW("text/x-vCard", 0x1401, "VCF", "/app/phonebookRecords/sb4", 81),
    MEA_ROW("text/x-vCard", 0x1501, "VCF", "/app/phonebookRecords/sb5", 81),
    MEA_ROW("text/x-vCard", 0x1601, "VCF", "/app/phonebookRecords/sb6", 81),
    MEA_ROW("text/x-vCard", 0x1701, "VCF", "/app/phonebookRecords/sb7", 81),
    MEA_ROW("text/x-vCard", 0x1801, "VCF", "/app/phonebookRecords/sb8", 81),
    MEA_ROW("text/x-vCard", 0x1901, "VCF", "/app/phonebookRecords/sb9", 81),
    MEA_ROW("text/x-vCalendar", 0x0A01, "VCS", "/app/so", 80),
    MEA_ROW(nullptr, 0x0B01, "LOG", "/app/ir", 79),
    MEA_ROW("audio/midi", 0x1001, "MID", "/app/md", 51),
    MEA_ROW("text/plain", 0, "TXT", nullptr, 51),
    MEA_ROW(nullptr, 0x0C11, nullptr, "/app/user", 51),
    MEA_ROW(nullptr, 0x0C12, nullptr, "/app/user/sounds", 51),
    MEA_ROW(nullptr, 0x0C13, nullptr, "/app/images", 51),
    MEA_ROW(nullptr, 0x0C14, nullptr, "/app/images/idle", 51),
    MEA_ROW(nullptr, 0x0C15, nullptr, "/app/wap", 56),
    MEA_ROW(nullptr, 0x0C16, nullptr, "/app/wap/images", 56),
    MEA_ROW(nullptr, 0x0C17, nullptr, "/app/wap/sounds", 56),
    MEA_ROW(nullptr, 0x0C18, nullptr, "/app/sms", 51),
    MEA_ROW(nullptr, 0x0C19, nullptr, "/app/sms/animation", 51),
    MEA_ROW(nullptr, 0x0C1A, nullptr, "/app/test", 51),
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
    MEA_EMPTY,
};

namespace {
// Folds A to Z alone; other characters, accented letters included, compare as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// s must not be null. The result is nullptr when the pool has no block.
char* copy_to_pool(const char* s) {
  const std::size_t n = std::strlen(s) + 1;
  auto* p = static_cast<char*>(RtkGetMemory(static_cast<u16>(n)));
  if (p) std::memcpy(p, s, n);
  return p;
}

// Stops at 0xFFFF, so the length fits the u16 that mea1_4ExtractFileExtension takes.
std::size_t ucs2_len(const u16* s) {
  std::size_t n = 0;
  while (s[n] != 0 && n < 0xFFFF) ++n;
  return n;
}

// Compares over the length of the row's type, so trailing parameters do not matter: "text/x-vcard;
// charset=utf-8" finds the vCard row.
const t_mea_ApplicationContentTypeDefinition* by_type(const char* pp_Type) {
  if (!pp_Type) return nullptr;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition)
    if (row.p_ContentType && mea_strncasecmp(row.p_ContentType, pp_Type, std::strlen(row.p_ContentType)) == 0)
      return &row;
  return nullptr;
}

// Takes the extension as a pool string, which is released below whether or not a row matches.
// "card.vcf" gives "vcf" and finds row 0x0901.
const t_mea_ApplicationContentTypeDefinition* by_extension(const u16* pp_Name) {
  if (!pp_Name) return nullptr;
  char* ext = mea1_4ExtractFileExtension(pp_Name, static_cast<u16>(ucs2_len(pp_Name)));
  if (!ext) return nullptr;
  const t_mea_ApplicationContentTypeDefinition* found = nullptr;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition) {
    // Bounded by the row's own count and by the three slots of p_Extension; a count of 0 skips the
    // row.
    for (unsigned i = 0; i < row.v_NbExtension && i < 3 && !found; ++i)
      if (row.p_Extension[i] && mea_strncasecmp(row.p_Extension[i], ext, std::strlen(row.p_Extension[i])) == 0)
        found = &row;
    if (found) break;
  }
  RtkReleaseMemory(ext);
  return found;
}
}  // namespace

int mea_strncasecmp(const char* pp_A, const char* pp_B, std::size_t vp_N) {
  // Goes no further than pp_A's terminator. A shorter pp_B ends the loop too, because its
  // terminator differs from the letter in pp_A: "VCF" against "vc" returns 1.
  const std::size_t n = std::min(vp_N, std::strlen(pp_A) + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const char a = lower(pp_A[i]), b = lower(pp_B[i]);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) break;
  }
  return 0;
}

// Searches backwards for the last dot and returns what follows as a pool string. "a.vcf", length
// 5, stops at i = 1 and copies 5 - 1 - 1 = 3 characters. A name ending in a dot gives an empty
// string, one without a dot nullptr.
char* mea1_4ExtractFileExtension(const u16* pp_Name, u16 vp_Length) {
  if (!pp_Name || vp_Length == 0) return nullptr;
  int i = vp_Length - 1;
  for (; i >= 0; --i) {
    if (pp_Name[i] == '.') break;
    // Such a character does not fit the 8-bit result. Those before the last dot are not examined.
    if (pp_Name[i] > 0xFF) return nullptr;
  }
  if (i < 0) return nullptr;
  const unsigned n = vp_Length - 1 - static_cast<unsigned>(i);
  auto* out = static_cast<char*>(RtkGetMemory(static_cast<u16>(n + 1)));
  if (!out) return nullptr;
  for (unsigned k = 0; k < n; ++k) out[k] = static_cast<char>(pp_Name[i + 1 + k]);
  out[n] = 0;
  return out;
}

// The content type takes precedence; the file name is tried when the type is null or unknown.
// p_ContentType in the result can be nullptr, as for "SMS", whose row has no type.
t_mea_ContentType* mea1_0CheckContentType(const char* pp_Type, const u16* pp_Name) {
  const auto* row = by_type(pp_Type);
  if (!row) row = by_extension(pp_Name);
  if (!row) return nullptr;
  auto* ct = static_cast<t_mea_ContentType*>(RtkGetMemory(sizeof(t_mea_ContentType)));
  if (!ct) return nullptr;
  ct->p_ContentType = row->p_ContentType ? copy_to_pool(row->p_ContentType) : nullptr;
  ct->v_ApplicationId = row->v_ApplicationId;
  return ct;
}

// Uses one criterion, without the fallback of mea1_0CheckContentType. A result of 0 means no match
// or the "text/plain" row, whose id is 0.
u16 mea1_1GetApplicationId(const u16* pp_Name, const char* pp_Type, u8 vp_Mode) {
  const auto* row = vp_Mode == 1 ? by_extension(pp_Name) : by_type(pp_Type);
  return row ? row->v_ApplicationId : 0;
}

// *pp_Length holds the buffer size on entry and the octets written, terminator included, on
// return; 0 means nothing was written. Id 0x0901 needs 13 octets, so a size of 12 returns 0.
void mea1_2GetMimeType(u16 vp_Id, char* pp_Buffer, u32* pp_Length) {
  if (!pp_Length) return;
  for (const auto& row : a_mea_ApplicationContentTypeDefinition) {
    // Id 0 stops at the "text/plain" row, which stands before the empty ones.
    if (row.v_ApplicationId != vp_Id) continue;
    if (!row.p_ContentType || !pp_Buffer) break;
    const u32 n = static_cast<u32>(std::strlen(row.p_ContentType)) + 1;
    if (n > *pp_Length) break;
    std::memcpy(pp_Buffer, row.p_ContentType, n);
    *pp_Length = n;
    return;
  }
  *pp_Length = 0;
}

// The volume number has no influence, as there is one volume. The caller receives a pool copy, or
// nullptr.
char* mea1_3GetVolumeName(u8) { return copy_to_pool("app"); }
char* mea1_5GetVolumeName(u8, u8) { return copy_to_pool("app"); }

// Mode 0 selects the default 0xFF8; any failure of the file system call becomes -1.
int mea_MkDir(const char* pp_Path, u32 vp_Mode) {
  return gfl05_03Mkdir(pp_Path, vp_Mode ? vp_Mode : 0xFF8) == 0 ? 0 : -1;
}

// As mea_MkDir, with a reserved size and a quota for the directory.
int mea_MkDirMinMax(const char* pp_Path, u32 vp_Mode, u32 vp_Reserved, u32 vp_Quota) {
  return gfl05_18MkdirMinMax(pp_Path, vp_Mode ? vp_Mode : 0xFF8, vp_Reserved, vp_Quota) == 0 ? 0 : -1;
}

int mea_IsDirWithStat(const char* pp_Path) { return gfl01_01IsDirWithStat(pp_Path); }
