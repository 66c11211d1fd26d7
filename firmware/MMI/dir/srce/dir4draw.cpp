// The merged list's rows: the three lines at 18-pixel steps with the highlighted one on the list's
// active colour, names fitted to the row, "No name" for a line without a name, and the scroll bar
// of the highlighted entry's place in the merged list.
#include <cstring>

#include "Unicode.h"
#include "dir.h"
#include "dir3list.h"
#include "dsc0low.h"
#include "lk1text.h"
#include "lk7draw.h"

namespace {
constexpr u16 kNoNameText = 342;
constexpr u8 kListFont = 7;
constexpr u16 kNameWidth = 121, kLongName = 9;
constexpr s16 kFirstRow = 40, kRowStep = 18, kRowHeight = 18, kHighlightHeight = 17;
constexpr s16 kBarX = 125, kBarY = 38, kBarWidth = 3, kBarHeight = 54;

void DrawRow(u8 vp_Line) {
  u8 text[3 * DIR_TOTAL_NAME_UNITS + 4] = {};
  const u16* name = ga_DirNameTotal[vp_Line];
  u16 units = 0;
  while (units < DIR_TOTAL_NAME_UNITS - 1 && name[units] != 0) ++units;
  if (units == 0 || CheckNoNameUcs2(name, units)) {
    const u8* none = lk_get_text(kNoNameText);
    if (none != nullptr)
      std::strncpy(reinterpret_cast<char*>(text), reinterpret_cast<const char*>(none), sizeof text - 1);
  } else {
    UCS2toUTF8byLen(name, units, text, sizeof text - 1);
    if (units > kLongName) CountImagLimitPhb(text, kNameWidth, kListFont);
  }
  // One line in the list's font, drawn straight into screen memory as the look's rows are.
  u16 codes[DIR_TOTAL_NAME_UNITS + 4] = {};
  const u16 n = UTF8toUCS2byLen(text, static_cast<u16>(std::strlen(reinterpret_cast<const char*>(text))), codes,
                                DIR_TOTAL_NAME_UNITS + 3);
  dsc0_DisplayString(3, static_cast<u16>(kFirstRow + kRowStep * vp_Line), kNameWidth, kRowHeight,
                     FontSizeTable[kListFont], FontStyleTable[kListFont], 0, 0, codes, 0, n);
}
}  // namespace

void CaseTASK_DIR_SMPB_DSP_NAME() {
  gv_NbTotalDspIndex = gv_SaveNbTotalDspIndex;
  const u8 lines = dir3_Lines();
  if (gv_NbTotalDspIndex >= lines) gv_NbTotalDspIndex = 0;
  FillBoxColor(0, kFirstRow - 1, 128, static_cast<s16>(kRowStep * DIR_LINES), ListNormalColor);
  for (u8 l = 0; l < lines; ++l) {
    if (l == gv_NbTotalDspIndex)
      FillBoxColor(0, static_cast<s16>(kFirstRow - 1 + kRowStep * l), 128, kHighlightHeight, ListActiveColor);
    DrawRow(l);
  }
  // The scroll bar: the highlighted entry's place (both cursors) among all entries, 3 lines a page.
  const u16 total = static_cast<u16>(gv_NbFullRecords + gv_SMPBTotalRecord);
  if (total == 0 || lines == 0) return;
  const u8 hl = static_cast<u8>(gv_NbTotalDspIndex);
  u16 place = static_cast<u16>(ga_SimIndex[hl].Index + ga_PhoneIndex[hl].Index);
  if (place > total) place = total;
  if (place == 0) place = 1;
  const s16 thumb = static_cast<s16>(total <= DIR_LINES ? kBarHeight : kBarHeight * DIR_LINES / total);
  const s16 h = thumb < 4 ? 4 : thumb;
  const s16 y = static_cast<s16>(kBarY + (total <= 1 ? 0 : (kBarHeight - h) * (place - 1) / (total - 1)));
  FillBoxColor(kBarX, kBarY, kBarWidth, kBarHeight, ListNormalColor);
  FillBoxColor(kBarX, y, kBarWidth, h, ListActiveColor);
}
