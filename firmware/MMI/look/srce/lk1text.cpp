// Label and soft-key lookup in the current language, and the language names.
#include "lk1text.h"

#include <cstring>

#include "hfd2pro.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"

u8 gv_TextLanguage = 0;
const char NULL_STR[] = "*ERROR*";

const char TextLang[LK_NB_LANG_NAMES][LK_LANG_NAME_SIZE] = {
    "Deutsch",
    "English",
    "Italiano",
    "Français",
    "Español",
    "Nederlands",
    "Svenska",
    "Dansk",
    "Português",
    "Suomi",
    "Norsk",
    "Ελληνικα",
    "Türkçe",
    "Magyar",
    "Polski",
    "Česky",
    "Русский",
    "Eesti",
    "Latviešu",
    "Lietuvių",
    "Български",
    "Slovenščina",
    "Slovenčina",
    "Română",
    "Hrvatski",
    "Українська",
    "Tiếng Việt",
    "Indonesia",
    "Malay",
    "Tagalog (Philippines)",
    "Arabic",
    "Hebrew",
    "हिन्दी",
    "ภาษาไทย",
    "Chinese (Mainland)",
    "Chinese (Kwangdong)",
};
const u8 kit_text_LangIndex[LK_NB_TEXT_LANG] = {1, 27, 26, 33};

namespace {
// The soft-key numbers whose "Exit" the soft-key bar shows as its exit position.
constexpr u16 kExit[] = {11, 18, 26, 31, 36, 44, 55, 68, 74, 79, 85, 97, 104, 114, 129};
constexpr u16 kPhoneSettingsBlock = 0x0F09;

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }
// The language as the tables are indexed: its writers hold it in range, a
// stray value reads English rather than another table.
u8 Lang() { return gv_TextLanguage < LK_NB_TEXT_LANG ? gv_TextLanguage : 0; }
}  // namespace

bool lk_IsExitSofk(u16 id) {
  for (u16 v : kExit)
    if (v == id) return true;
  return false;
}

const u8* lk_get_text(u16 id) {
  switch (id) {
    case LK_LABEL_ST_PROMPT:
      return U(ga_StPromptLabel);
    case LK_LABEL_ST_SUB_PROMPT:
      return U(ga_StSubPromptLabel);
    case LK_LABEL_ST_PROMPT_TEXT:
      return U(ga_StPromptText);
    case LK_LABEL_ST_POPUP_TEXT:
      return U(ga_StpopupText);
    default:
      break;
  }
  if (id >= LK_NB_LABELS) return U(NULL_STR);
  return U(lk_Text[Lang()][id]);
}

const u8* lk_get_sofk(u16 id) { return id < LK_NB_SOFTKEYS ? U(lk_SoftKey[Lang()][id]) : nullptr; }

const u8* GetString(u16, u16 index) { return lk_get_text(index); }

u8 lk_GetNbTextLang() { return LK_NB_TEXT_LANG; }

u8 lk_GetTextLangIndex() { return kit_text_LangIndex[Lang()]; }

const char* lk_GetTextLangName(u8 lang, char* buffer) {
  if (lang >= LK_NB_TEXT_LANG) return nullptr;
  const char* name = TextLang[kit_text_LangIndex[lang]];
  if (buffer != nullptr) std::memcpy(buffer, name, std::strlen(name));
  return name;
}

void lk_LoadTextLanguage() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(kPhoneSettingsBlock);
  const u8 v = p != nullptr ? p[HEE_TEXT_LANGUAGE_IN_BLOCK] : 0;
  gv_TextLanguage = v < LK_NB_TEXT_LANG ? v : 0;
}
