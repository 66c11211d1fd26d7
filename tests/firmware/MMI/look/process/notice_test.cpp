// The notice instruction: a label or the edit buffer's first text in the
// notice popup, drawn at once, and the chain goes on without a wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "kre1text.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk3ebuf.h"
#include "lk7draw.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using namespace script_ops;
constexpr u16 kFrameBody = 0xE71C;  // the popup frame's body colour (tools/artwork/look_art.py)

// The text glyphs of the notice's area (10, 73, 108, 35): white on the frame's body on the dark skin.
std::string NoticeText() {
  const u8 font = kreFontIdTable[KRE_FONTSIZE_16 * DSC_NB_FONT_STYLE];
  std::vector<int> tops;
  for (int y = 73; y < 108; ++y) tops.push_back(y);
  std::string s;
  for (const auto& g : look_rig::FindGlyphsInColours(
           font, u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", tops, DSC_WHITE, kFrameBody))
    s += static_cast<char>(g.code);
  return s;
}

TEST(LookNotice, ALabelOrTheEditBufferAndNoWait) {
  static const t_mcc label[] = {Op(MCC_NOTICE, 0, 0, 686), Mark(1), Op(MCC_GETKEY)};
  static const t_mcc edit[] = {Op(MCC_NOTICE, 0, 0, 0xFFFF), Mark(2), Op(MCC_GETKEY)};
  look_rig::Run([] {
    gv_TextLanguage = 0;
    GetMenuColor();
    LcdPattern = 0;
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    look_rig::Arm(label);
    look_rig::Post(kSomeInd);
    EXPECT_TRUE(Marked(1));  // on at once, to the key wait after it
    EXPECT_EQ(NoticeText(), "Unknownerror");
    look_rig::TakeSent();
    lk3_2WriteEditBuffer("Saved 3");
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    look_rig::Arm(edit);
    look_rig::Post(kSomeInd);
    EXPECT_TRUE(Marked(2));
    EXPECT_EQ(NoticeText(), "Saved3");
    // The whole screen refreshed.
    bool whole = false;
    for (const auto& s : look_rig::TakeSent())
      whole |= s.to == PROCESS_HSC && s.op == 0x2060 && s.body.size() >= 8 && s.body[0] == 0 && s.body[2] == 0 &&
               s.body[4] == 128 && s.body[6] == 128;
    EXPECT_TRUE(whole);
    LcdPattern = 1;
  });
}

}  // namespace
