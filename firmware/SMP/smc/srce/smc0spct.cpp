// Table-line store: 302 lines of 112 octets in RAM, the lowest free line taken first.
#include <cstring>

#include "smc.h"

// Keeps the table lines together with a count of free ones and the index of the lowest free one;
// creating and deleting must move all three in step. smc0_0Init has to run first, because a
// zero-filled table does not read as free. Reads hand out pointers into the table itself, so a
// change made through one bypasses the checks in smc0_4UpdateSPCT.
t_smc_TableLine a_smc_SPCT[SMC_NB_LINES];
u16 v_smc_NBFR = SMC_NB_LINES;
u16 v_smc_FFI = 0;

namespace {

bool IsFree(const t_smc_TableLine& l) { return l.v_FileNumber == SMC_FREE && l.v_FileSize == SMC_FREE; }

// The lowest free line from vp_From on, SMC_NO_LINE when none.
u16 NextFree(u16 vp_From) {
  for (u16 i = vp_From; i < SMC_NB_LINES; ++i)
    if (IsFree(a_smc_SPCT[i])) return i;
  return SMC_NO_LINE;
}

u8 CheckLine(u16 vp_LineNumber) {
  if (vp_LineNumber >= SMC_NB_LINES) return SMC_BAD_LINE;
  return smc0_7IsEmptyLine(&a_smc_SPCT[vp_LineNumber]) ? SMC_LINE_EMPTY : SMC_DONE;
}

}  // namespace

// Broader than IsFree: a line with a size and a LUID but no file number is hidden from readers,
// yet is not counted as free.
bool smc0_7IsEmptyLine(const t_smc_TableLine* pp_Line) {
  return pp_Line->v_FileNumber == SMC_FREE && (pp_Line->v_FileSize == SMC_FREE || pp_Line->v_LUID != SMC_FREE);
}

void smc0_0Init() {
  std::memset(a_smc_SPCT, 0xFF, sizeof a_smc_SPCT);
  v_smc_NBFR = SMC_NB_LINES;
  v_smc_FFI = 0;
}

u8 smc0_1CreateSPCT(const t_smc_TableLine* pp_Line, u16* pp_LineNumber) {
  if (pp_Line == nullptr || IsFree(*pp_Line)) return SMC_LINE_EMPTY;
  if (v_smc_NBFR == 0 || v_smc_FFI >= SMC_NB_LINES) return SMC_FULL;
  const u16 v_Line = v_smc_FFI;
  a_smc_SPCT[v_Line] = *pp_Line;
  --v_smc_NBFR;
  // Searching upwards is enough, since every line below the one just taken is in use.
  v_smc_FFI = NextFree(static_cast<u16>(v_Line + 1));
  if (pp_LineNumber != nullptr) *pp_LineNumber = v_Line;
  return SMC_DONE;
}

u8 smc0_2ReadSPCTbyLUID(u16 vp_LUID, t_smc_TableLine** pp_Line, u16* pp_LineNumber) {
  for (u16 i = 0; i < SMC_NB_LINES; ++i) {
    t_smc_TableLine& l = a_smc_SPCT[i];
    if (l.v_LUID != vp_LUID || smc0_7IsEmptyLine(&l)) continue;
    if (pp_Line != nullptr) *pp_Line = &l;
    if (pp_LineNumber != nullptr) *pp_LineNumber = i;
    return SMC_DONE;
  }
  return SMC_LUID_NOT_FOUND;
}

u8 smc0_3ReadSPCTbyIndex(u16 vp_LineNumber, t_smc_TableLine** pp_Line) {
  const u8 r = CheckLine(vp_LineNumber);
  if (r == SMC_DONE && pp_Line != nullptr) *pp_Line = &a_smc_SPCT[vp_LineNumber];
  return r;
}

u8 smc0_4UpdateSPCT(u16 vp_LineNumber, const t_smc_TableLine* pp_Line) {
  const u8 r = CheckLine(vp_LineNumber);
  if (r != SMC_DONE) return r;
  // A line that would read as free is not written: the count of free lines would be wrong.
  if (pp_Line == nullptr || IsFree(*pp_Line)) return SMC_LINE_EMPTY;
  a_smc_SPCT[vp_LineNumber] = *pp_Line;
  return SMC_DONE;
}

u8 smc0_5DeleteSPCT(u16 vp_LineNumber) {
  const u8 r = CheckLine(vp_LineNumber);
  if (r != SMC_DONE) return r;
  t_smc_TableLine& l = a_smc_SPCT[vp_LineNumber];
  // Only the identifying fields are reset; the other contents remain until smc0_1CreateSPCT copies
  // a whole line over them.
  l.v_FileNumber = SMC_FREE, l.v_FileSize = SMC_FREE, l.v_LUID = SMC_FREE;
  ++v_smc_NBFR;
  if (v_smc_FFI == SMC_NO_LINE || vp_LineNumber < v_smc_FFI) v_smc_FFI = vp_LineNumber;
  return SMC_DONE;
}

u16 smc0_6GetNBFR() { return v_smc_NBFR; }
