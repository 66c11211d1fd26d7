// The texts of the handset: label tables and soft-key tables of the four text
// languages (0 English, 1 Indonesian, 2 Vietnamese, 3 Thai), looked up in the
// current language, the names of the languages the language settings know,
// and the four labels that name the SIM toolkit's run-time text buffers.
#pragma once

#include "basictypes.h"

inline constexpr u8 LK_NB_TEXT_LANG = 4;
inline constexpr u16 LK_NB_LABELS = 3359, LK_NB_SOFTKEYS = 184;
inline constexpr u8 LK_NB_LANG_NAMES = 50, LK_LANG_NAME_SIZE = 40;

inline constexpr u16 LK_SOFK_OPTIONS = 5, LK_SOFK_BACK = 14, LK_SOFK_SELECT = 45, LK_SOFK_OPTIONS2 = 48,
                     LK_SOFK_NEXT = 51, LK_SOFK_SPKR_ON = 178, LK_SOFK_SPKR_OFF = 179, LK_SOFK_OPT = 181;
inline constexpr u16 LK_LABEL_LONG_NUMBER_UNIT = 256, LK_LABEL_MAX = 2584, LK_LABEL_RECHARGE_BATTERY = 735,
                     LK_LABEL_INFORMATION = 819, LK_LABEL_ERROR = 820, LK_LABEL_WARNING = 821;
inline constexpr u16 LK_LABEL_UNKNOWN_ERROR = 686;
// The labels whose text is a SIM-toolkit buffer, whatever the language.
inline constexpr u16 LK_LABEL_ST_PROMPT = 1867, LK_LABEL_ST_SUB_PROMPT = 1872, LK_LABEL_ST_PROMPT_TEXT = 1870,
                     LK_LABEL_ST_POPUP_TEXT = 1869;

// The tables (generated from data/text_*.txt): [language][number], UTF-8.
extern const char* const lk_Text[LK_NB_TEXT_LANG][LK_NB_LABELS];
extern const char* const lk_SoftKey[LK_NB_TEXT_LANG][LK_NB_SOFTKEYS];
// The current text language (0 to 3); its writers keep it below lk_GetNbTextLang ().
extern u8 gv_TextLanguage;
// The text of a label out of range.
extern const char NULL_STR[];
// The language names of the language settings (entries 36 to 49 empty) and,
// per text language, its entry there.
extern const char TextLang[LK_NB_LANG_NAMES][LK_LANG_NAME_SIZE];
extern const u8 kit_text_LangIndex[LK_NB_TEXT_LANG];

// The label text of number `id` in the current language ("*ERROR*" past the table; never null).
const u8* lk_get_text(u16 id);
// The soft-key text of number `id` in the current language; null for 184 or more.
const u8* lk_get_sofk(u16 id);
// The label of `index`; sg is not used.
const u8* GetString(u16 sg, u16 index);
// True when soft-key number `id` is one of the "Exit" labels the bar shows as the exit position.
bool lk_IsExitSofk(u16 id);

u8 lk_GetNbTextLang();
// The TextLang entry of the current language.
u8 lk_GetTextLangIndex();
// The name of text language `lang` (null for 4 or more); with a buffer its
// characters are also copied there, without the terminating NUL.
const char* lk_GetTextLangName(u8 lang, char* buffer);
// Takes the text language from the stored phone settings (block 0x0F09); a
// stored value that names no text language gives English.
void lk_LoadTextLanguage();
