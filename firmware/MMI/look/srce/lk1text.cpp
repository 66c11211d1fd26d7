// The widgets' own texts (see lk1text.h).
#include "lk1text.h"

#include <cstddef>

namespace {
struct Text {
  u16 id;
  const char* text;
};
constexpr u16 kExit[] = {11, 18, 26, 31, 36, 44, 55, 68, 74, 79, 85, 97, 104, 114, 129};
constexpr u16 kOk[] = {17, 23, 29, 39, 54, 72, 75, 80, 84, 102, 108, 115, 131};
constexpr u16 kYes[] = {24, 62, 77, 82, 126, 133, 138};
constexpr u16 kSave[] = {12, 32, 67, 86, 100};
constexpr Text kSofk[] = {{5, "Options"}, {14, "Back"},  {45, "Select"},   {48, "Options"},   {51, "Next"},
                          {69, "Set"},    {128, "Dial"}, {178, "Spkr on"}, {179, "Spkr off"}, {181, "Opt."}};
constexpr Text kLabel[] = {
    {2584, "Max"}, {735, "Recharge battery"}, {819, "Information"}, {820, "Error"}, {821, "Warning"}};

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

template <std::size_t N>
bool In(const u16 (&set)[N], u16 id) {
  for (u16 v : set)
    if (v == id) return true;
  return false;
}
}  // namespace

bool lk_IsExitSofk(u16 id) { return In(kExit, id); }

const u8* lk_get_sofk(u16 id) {
  if (In(kExit, id)) return U("Exit");
  if (In(kOk, id)) return U("OK");
  if (In(kYes, id)) return U("Yes");
  if (In(kSave, id)) return U("Save");
  for (const auto& t : kSofk)
    if (t.id == id) return U(t.text);
  return U("");
}

const u8* lk_get_text(u16 id) {
  for (const auto& t : kLabel)
    if (t.id == id) return U(t.text);
  return U("");
}

const u8* GetString(u16, u16 index) { return lk_get_text(index); }
