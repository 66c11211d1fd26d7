// WAP settings of parameter sections 19 and 20, read and written by setting
// code, the push-acceptance rule and the escape functions of download names.
//
// Every read answers within the block it names: a text field that the image
// holds without its end (a damaged image) is ended at its last byte first.
#include "wap1eep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "din3def.h"
#include "hfd2pro.h"
#include "rtkconf.h"
#include "spvmsgi.h"
#include "upv2tra.h"

u8 gv_CurrentProfile = 0;
u8 gv_wap_DNSIP1[4] = {}, gv_wap_DNSIP2[4] = {};

namespace {

constexpr u32 kErrIndex = 0x8E010000;  // | code << 8 | index: a bookmark or profile that does not exist
constexpr u8 kGsmEscape = 0x1B;        // GSM 03.38 extension table escape

u8 g_Cell = 0;       // single-byte result
char g_Address[16];  // "%d.%d.%d.%d"
char g_Port[6];      // "%d"
const u8 kEmpty[1] = {0};

// ---- fields ---------------------------------------------------------------------------------------

enum Kind : u8 { kNone, kText, kAddress, kPort, kBits, kByte };

// Where a code's value lives.
struct Field {
  Kind kind = kNone;
  u16 block = 0;   // the block saved whole after a change
  u16 offset = 0;  // in the block
  u16 width = 0;   // bytes of a text or address field
  u8 low = 0;      // bit fields: the lowest bit (bit 0 least significant) of a 32-bit word
  u8 bits = 0;     // and its width
  bool writable = true;
};

Field ProfileText(u8 i, u16 offset, u16 width) {
  return {kText, static_cast<u16>(WAP_BLOCK_PROFILE + i), offset, width};
}
Field ProfileBits(u8 i, u8 low, u8 bits) {
  return {kBits, static_cast<u16>(WAP_BLOCK_PROFILE + i), wap_profile::s_hee_OperatorFeaturesBis, 4, low, bits};
}
Field ProfileByte(u8 i, u16 offset) { return {kByte, static_cast<u16>(WAP_BLOCK_PROFILE + i), offset, 1}; }
Field ProfileAddress(u8 i, u16 offset) { return {kAddress, static_cast<u16>(WAP_BLOCK_PROFILE + i), offset, 4}; }
Field ProfilePort(u8 i, u16 offset) { return {kPort, static_cast<u16>(WAP_BLOCK_PROFILE + i), offset, 6}; }
Field UserBits(u8 low, u8 bits, bool writable = true) {
  Field f{kBits, WAP_BLOCK_USER_FEATURES, 0, 4, low, bits};
  f.writable = writable;
  return f;
}
Field Byte(u16 block, bool writable = true) {
  Field f{kByte, block, 0, 1};
  f.writable = writable;
  return f;
}

bool ProfileCode(u8 c) {
  switch (c) {
    case TPW_HOMEPAGE_URL:
    case TPW_ISP_NUMBER:
    case TPW_IP_ADDRESS:
    case TPW_CSD_PROXY_URL:
    case TPW_IP_PORT:
    case TPW_DATA_CALL_TYPE:
    case TPW_ISP_LOGIN:
    case TPW_ISP_PASSWORD:
    case TPW_AUTHENTICATION:
    case TPW_APN:
    case TPW_GPRS_IP_ADDRESS:
    case TPW_GPRS_PROXY_URL:
    case TPW_GPRS_IP_PORT:
    case TPW_GPRS_LOGIN:
    case TPW_GPRS_PASSWORD:
    case TPW_BEARER_PREF:
    case TPW_PROFILE_NAME:
    case TPW_PROXY_USE:
    case TPW_GPRS_DNS1:
    case TPW_GPRS_DNS2:
    case TPW_GSM_DNS1:
    case TPW_GSM_DNS2:
      return true;
    default:
      return false;
  }
}
bool BookmarkCode(u8 c) { return c == TPW_BOOKMARK_NAMES || c == TPW_BOOKMARK_URLS || c == TPW_BOOKMARK_DELETE; }

// The field of a code (kind kNone: no stored field). The QoS codes take the
// minimum-acceptable class with `minimal`.
Field FieldOf(u8 c, u8 i, bool minimal) {
  using namespace wap_profile;
  switch (c) {
    case TPW_HOMEPAGE_URL:
      return ProfileText(i, a_hee_HomePageURL, 141);
    case TPW_ISP_NUMBER:
      return ProfileText(i, a_hee_ISPNumber, 42);
    case TPW_IP_ADDRESS:
      return ProfileAddress(i, a_hee_UPLink);
    case TPW_CSD_PROXY_URL:
      return ProfileText(i, a_hee_Csd_ProxyURL, 141);
    case TPW_IP_PORT:
      return ProfilePort(i, a_hee_UPLink);
    case TPW_DATA_CALL_TYPE:
      return ProfileBits(i, 1, 1);
    case TPW_ISP_LOGIN:
      return ProfileText(i, a_hee_ISPLogin, 33);
    case TPW_ISP_PASSWORD:
      return ProfileText(i, a_hee_ISPPassword, 21);
    case TPW_IMAGE_DOWNLOAD:
      return UserBits(0, 1);
    case TPW_AUTHENTICATION:
      return ProfileByte(i, v_hee_AuthType);
    case TPW_APN:
      return ProfileText(i, a_hee_GprsAPN, 101);
    case TPW_GPRS_IP_ADDRESS:
      return ProfileAddress(i, a_hee_GprsUPLink);
    case TPW_GPRS_PROXY_URL:
      return ProfileText(i, a_hee_Gprs_ProxyURL, 141);
    case TPW_GPRS_IP_PORT:
      return ProfilePort(i, a_hee_GprsUPLink);
    case TPW_GPRS_LOGIN:
      return ProfileText(i, a_hee_GprsLogin, 33);
    case TPW_GPRS_PASSWORD:
      return ProfileText(i, a_hee_GprsPassword, 21);
    case TPW_BEARER_PREF:
      return ProfileBits(i, 2, 2);
    case TPW_PRECEDENCE:
      return minimal ? UserBits(15, 2) : UserBits(3, 2);
    case TPW_RELIABILITY:
      return minimal ? UserBits(20, 3) : UserBits(8, 3);
    case TPW_DELAY:
      return minimal ? UserBits(17, 3) : UserBits(5, 3);
    case TPW_PEAK_THROUGHPUT:
      return minimal ? UserBits(23, 4) : UserBits(11, 4);
    case TPW_MEAN_THROUGHPUT:
      return Byte(minimal ? WAP_BLOCK_QOS_MIN_MEAN : WAP_BLOCK_QOS_MEAN);
    case TPW_MIN_PRECEDENCE:
      return UserBits(15, 2, false);
    case TPW_MIN_RELIABILITY:
      return UserBits(20, 3, false);
    case TPW_MIN_DELAY:
      return UserBits(17, 3, false);
    case TPW_MIN_PEAK_THROUGHPUT:
      return UserBits(23, 4, false);
    case TPW_MIN_MEAN_THROUGHPUT:
      return Byte(WAP_BLOCK_QOS_MIN_MEAN, false);
    case TPW_PROFILE_NAME:
      return ProfileText(i, a_hee_WapProfileName, 32);
    case TPW_PROFILE_SELECTED:
      return Byte(WAP_BLOCK_SELECTED);
    case TPW_PROXY_USE:
      return ProfileByte(i, v_hee_proxyUse);
    case TPW_GPRS_DNS1:
      return ProfileAddress(i, a_hee_GPRSUPDNS1);
    case TPW_GPRS_DNS2:
      return ProfileAddress(i, a_hee_GPRSUPDNS2);
    case TPW_GSM_DNS1:
      return ProfileAddress(i, a_hee_UPDNS1);
    case TPW_GSM_DNS2:
      return ProfileAddress(i, a_hee_UPDNS2);
    case TPW_WAP_PUSH_MESSAGE:
      return Byte(WAP_BLOCK_PUSH);
    case TPW_WAP_CURRENT_PROFILE_SETTED:
      return Byte(WAP_BLOCK_PROFILE_SETTED);
    case TPW_BOOKMARK_NAMES:
      return {kText, WAP_BLOCK_BOOKMARKS, static_cast<u16>(i * WAP_BOOKMARK_SIZE + wap_bookmark::a_hee_Name),
              wap_bookmark::NAME_SIZE};
    case TPW_BOOKMARK_URLS:
      return {kText, WAP_BLOCK_BOOKMARKS, static_cast<u16>(i * WAP_BOOKMARK_SIZE + wap_bookmark::a_hee_Url),
              wap_bookmark::URL_SIZE};
    default:
      return {};
  }
}

u16 BlockLength(u16 block) {
  switch (block) {
    case WAP_BLOCK_BOOKMARKS:
      return WAP_NB_BOOKMARKS * WAP_BOOKMARK_SIZE;
    case WAP_BLOCK_USER_FEATURES:
    case WAP_BLOCK_OPERATOR_FEATURES:
      return 4;
    case WAP_BLOCK_PUSH_CENTRE:
      return WAP_PUSH_CENTRE_SIZE;
    case WAP_BLOCK_UAPROF:
      return WAP_UAPROF_SIZE;
    case WAP_BLOCK_QOS_MEAN:
    case WAP_BLOCK_QOS_MIN_MEAN:
    case WAP_BLOCK_PUSH:
    case WAP_BLOCK_PROFILE_SETTED:
    case WAP_BLOCK_SELECTED:
      return 1;
    default:
      return block >= WAP_BLOCK_PROFILE && block < WAP_BLOCK_PROFILE + WAP_NB_PROFILES ? WAP_PROFILE_SIZE : 0;
  }
}

u32 GetU32(const u8* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }
void PutU32(u8* p, u32 v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<u8>(v >> (24 - 8 * k));
}

// A text field ended within its width (the image may come from a damaged flash).
const u8* EndedText(u8* pp_Field, u16 vp_Width) {
  if (std::memchr(pp_Field, 0, vp_Width) == nullptr) pp_Field[vp_Width - 1] = 0;
  return pp_Field;
}

// Texts of addresses and ports are read up to this many characters.
constexpr std::size_t kNumberText = 64;

// "a.b.c.d": the first four pieces, each 1-255 or else 0.
void ParseAddress(const char* pp_Text, u8 (&out)[4]) {
  std::fill(std::begin(out), std::end(out), u8{0});
  if (pp_Text == nullptr) return;
  char text[kNumberText + 1] = {};
  std::memcpy(text, pp_Text, strnlen(pp_Text, kNumberText));
  const char* p = text;
  for (int k = 0; k < 4 && p != nullptr; ++k) {
    const char* end = std::strchr(p, '.');
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
    u32 v = 0;
    bool number = n > 0 && n <= 3;
    for (std::size_t j = 0; number && j < n; ++j) {
      if (p[j] < '0' || p[j] > '9') number = false;
      v = v * 10 + static_cast<u32>(p[j] - '0');
    }
    out[k] = number && v >= 1 && v <= 255 ? static_cast<u8>(v) : 0;
    p = end != nullptr ? end + 1 : nullptr;
  }
}

// A decimal port, 65535 at most; empty or not a number: 0.
u16 ParsePort(const char* pp_Text) {
  if (pp_Text == nullptr || *pp_Text == 0) return 0;
  u32 v = 0;
  const std::size_t n = strnlen(pp_Text, kNumberText);
  for (std::size_t k = 0; k < n; ++k) {
    const char c = pp_Text[k];
    if (c < '0' || c > '9') return 0;
    v = std::min<u32>(v * 10 + static_cast<u32>(c - '0'), 65535u + 1);
  }
  return static_cast<u16>(std::min<u32>(v, 65535));
}

// Copies a text into a field of `width` bytes: at most width - 1 bytes, never
// ending on a GSM escape without the character it introduces; the rest of the
// field zero.
void PutText(u8* pp_Field, u16 vp_Width, const u8* pp_Text) {
  std::size_t n = pp_Text != nullptr ? strnlen(reinterpret_cast<const char*>(pp_Text), vp_Width - 1u) : 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (pp_Text[k] != kGsmEscape) continue;
    if (k + 1 >= n) {
      n = k;
      break;
    }
    ++k;  // the character it introduces
  }
  std::memset(pp_Field, 0, vp_Width);
  if (n > 0) std::memcpy(pp_Field, pp_Text, n);
}

void Save(u16 vp_Block, const u8* pp_Image) {
  u8 copy[WAP_NB_BOOKMARKS * WAP_BOOKMARK_SIZE];
  const u16 n = BlockLength(vp_Block);
  if (n == 0 || n > sizeof copy) return;
  std::memcpy(copy, pp_Image, n);
  hfd2_31SaveBlockNameInRamImage(vp_Block, copy);
}

bool IndexOk(u8 vp_Code, u8 vp_Index) {
  if (ProfileCode(vp_Code)) return vp_Index < WAP_NB_PROFILES;
  if (BookmarkCode(vp_Code)) return vp_Index < WAP_NB_BOOKMARKS;
  return true;
}

}  // namespace

const u8* wap1_0ReadEeprom(u8 vp_Code, u8 vp_Index) {
  g_Cell = 0;
  if (!IndexOk(vp_Code, vp_Index)) return kEmpty;
  switch (vp_Code) {
    case TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER:
    case TPW_WAP_USER_AGENT_PROFILE: {
      const u16 b = vp_Code == TPW_WAP_USER_AGENT_PROFILE ? WAP_BLOCK_UAPROF : WAP_BLOCK_PUSH_CENTRE;
      u8* p = hfd2_30ReadBlockNameInRamImage(b);
      return p != nullptr ? EndedText(p, BlockLength(b)) : kEmpty;
    }
    case TPW_WAP_BEARER: {
      const u8* sel = hfd2_30ReadBlockNameInRamImage(WAP_BLOCK_SELECTED);
      if (sel == nullptr || *sel >= WAP_NB_PROFILES) return &g_Cell;
      return wap1_0ReadEeprom(TPW_BEARER_PREF, *sel);
    }
    case TPW_BOOKMARK_DELETE:
    case TPW_WAP_USER_AGENT:
      return kEmpty;
    default:
      break;
  }
  const Field f = FieldOf(vp_Code, vp_Index, false);
  if (f.kind == kNone) return &g_Cell;
  u8* b = hfd2_30ReadBlockNameInRamImage(f.block);
  if (b == nullptr) return f.kind == kText ? kEmpty : &g_Cell;
  u8* p = b + f.offset;
  switch (f.kind) {
    case kText:
      if (vp_Code == TPW_HOMEPAGE_URL && p[0] == 0) std::memcpy(p, WAP_EMPTY_URL, sizeof WAP_EMPTY_URL);
      return EndedText(p, f.width);
    case kAddress:
      if (vp_Code == TPW_GPRS_DNS1 || vp_Code == TPW_GSM_DNS1) std::memcpy(gv_wap_DNSIP1, p, 4);
      if (vp_Code == TPW_GPRS_DNS2 || vp_Code == TPW_GSM_DNS2) std::memcpy(gv_wap_DNSIP2, p, 4);
      std::snprintf(g_Address, sizeof g_Address, "%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
      return reinterpret_cast<const u8*>(g_Address);
    case kPort:
      std::snprintf(g_Port, sizeof g_Port, "%d", p[4] << 8 | p[5]);
      return reinterpret_cast<const u8*>(g_Port);
    case kBits:
      g_Cell = static_cast<u8>((GetU32(p) >> f.low) & ((1u << f.bits) - 1u));
      return &g_Cell;
    case kByte:
      g_Cell = *p;
      return &g_Cell;
    case kNone:
      break;
  }
  return &g_Cell;
}

void wap1_1WriteEeprom(u8 vp_Code, u8 vp_Index, const u8* pp_Value, u8 vp_Minimal) {
  if (!IndexOk(vp_Code, vp_Index)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kErrIndex | u32{vp_Code} << 8 | vp_Index);
    return;
  }
  const u16 block = wap1_5PutInImage(vp_Code, vp_Index, pp_Value, vp_Minimal);
  if (block == 0) return;
  if (u8* b = hfd2_30ReadBlockNameInRamImage(block)) Save(block, b);
}

u16 wap1_5PutInImage(u8 vp_Code, u8 vp_Index, const u8* pp_Value, u8 vp_Minimal) {
  if (!IndexOk(vp_Code, vp_Index)) return 0;
  if (vp_Code == TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER || vp_Code == TPW_WAP_USER_AGENT_PROFILE) {
    const u16 block = vp_Code == TPW_WAP_USER_AGENT_PROFILE ? WAP_BLOCK_UAPROF : WAP_BLOCK_PUSH_CENTRE;
    u8* b = hfd2_30ReadBlockNameInRamImage(block);
    if (b == nullptr || pp_Value == nullptr) return 0;
    std::memcpy(b, pp_Value, BlockLength(block));
    return block;
  }
  if (vp_Code == TPW_BOOKMARK_DELETE) {
    u8* b = hfd2_30ReadBlockNameInRamImage(WAP_BLOCK_BOOKMARKS);
    if (b == nullptr) return 0;
    u8* m = b + vp_Index * WAP_BOOKMARK_SIZE;
    std::memset(m + wap_bookmark::a_hee_Name, 0, wap_bookmark::NAME_SIZE);
    PutText(m + wap_bookmark::a_hee_Url, wap_bookmark::URL_SIZE, reinterpret_cast<const u8*>(WAP_EMPTY_URL));
    return WAP_BLOCK_BOOKMARKS;
  }
  const Field f = FieldOf(vp_Code, vp_Index, vp_Minimal == 1);
  if (f.kind == kNone || !f.writable) return 0;
  u8* b = hfd2_30ReadBlockNameInRamImage(f.block);
  if (b == nullptr) return 0;
  u8* p = b + f.offset;
  const char* text = reinterpret_cast<const char*>(pp_Value);
  switch (f.kind) {
    case kText:
      PutText(p, f.width, pp_Value);
      break;
    case kAddress: {
      u8 a[4];
      ParseAddress(text, a);
      std::memcpy(p, a, 4);
      break;
    }
    case kPort: {
      const u16 port = ParsePort(text);
      p[4] = static_cast<u8>(port >> 8);
      p[5] = static_cast<u8>(port);
      break;
    }
    case kBits: {
      if (pp_Value == nullptr) return 0;
      const u32 mask = ((1u << f.bits) - 1u) << f.low;
      PutU32(p, (GetU32(p) & ~mask) | ((u32{*pp_Value} << f.low) & mask));
      break;
    }
    case kByte:
      if (pp_Value == nullptr) return 0;
      *p = *pp_Value;
      break;
    case kNone:
      return 0;
  }
  return f.block;
}

void wap1_4Init() { spm9_SetWapPushFilter(wap1_60CheckSpamPushMessage); }

void wap1_2SetCurrentProxy() { gv_CurrentProfile = wap1_3GetCurrentProxy(); }

u8 wap1_3GetCurrentProxy() {
  const u8* p = hfd2_30ReadBlockNameInRamImage(WAP_BLOCK_SELECTED);
  return p != nullptr ? *p : 0;
}

const char* wap_34GetOptionalServiceCenterNumber() {
  static char s_Centre[WAP_PUSH_CENTRE_SIZE + 2];
  const char* stored = reinterpret_cast<const char*>(wap1_0ReadEeprom(TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER, 0));
  if (stored[0] != 0) {
    std::snprintf(s_Centre, sizeof s_Centre, "%s", stored);
  } else if (!spm9_ServiceCentreInUse(s_Centre, sizeof s_Centre)) {
    s_Centre[0] = 0;
  }
  return s_Centre;
}

bool wap1_60CheckSpamPushMessage(const char* pp_Sender) {
  const u8 mode = *wap1_0ReadEeprom(TPW_WAP_PUSH_MESSAGE, 0);
  if (mode == WAP_PUSH_MESSAGE_OPTIONAL) {
    const char* accepted = wap_34GetOptionalServiceCenterNumber();
    if (pp_Sender == nullptr || std::strcmp(pp_Sender, accepted) != 0) {
      upv2_1SpvTrace(PROCESS_MMI, "WHITE: WAP_PUSH_MESSAGE_OPTIONAL&SMSCNumNOTEqual!!");
      return true;
    }
  } else if (mode == WAP_PUSH_MESSAGE_NEVER) {
    upv2_1SpvTrace(PROCESS_MMI, "WHITE: WAP_PUSH_MESSAGE_NEVER");
    return true;
  }
  upv2_1SpvTrace(PROCESS_MMI, "WHITE: WAP_PUSH_MESSAGE_ALWAYS or WAP_PUSH_MESSAGE_OPTIONAL&SMSCNumEqual!!");
  return false;
}

// ---- escapes --------------------------------------------------------------------------------------

u8 wap1_58EscapeStrToHex(const char* pp_Text) {
  auto digit = [](char c) -> u8 {
    if (c >= '0' && c <= '9') return static_cast<u8>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<u8>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<u8>(c - 'A' + 10);
    return 0;
  };
  if (pp_Text == nullptr || pp_Text[0] == 0) return 0;
  return static_cast<u8>(digit(pp_Text[0]) * 16 + digit(pp_Text[1]));
}

void wap1_57EscapeUrlStrConv(char* pp_Text) {
  if (pp_Text == nullptr) return;
  std::size_t len = std::strlen(pp_Text);
  char* p = std::strchr(pp_Text, '%');
  while (p != nullptr) {
    const std::size_t at = static_cast<std::size_t>(p - pp_Text);
    if (len - at < 3) return;  // fewer than two characters after the '%'
    *p = static_cast<char>(wap1_58EscapeStrToHex(p + 1));
    std::memmove(p + 1, p + 3, len - at - 2);  // the rest with its end
    len -= 2;
    // Again from the decoded byte itself (a decoded '%' is decoded once more).
    p = *p == 0 ? nullptr : std::strchr(p, '%');
  }
}

void wap1_56SaveChangeFileName(char* pp_Text, u32 vp_Size) {
  if (pp_Text == nullptr || vp_Size == 0) return;
  pp_Text[vp_Size - 1] = 0;
  wap1_57EscapeUrlStrConv(pp_Text);
  for (char* p = pp_Text; *p != 0; ++p) {
    const u8 c = static_cast<u8>(*p);
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) *p = '_';
  }
  if (pp_Text[0] == 0 || std::strcmp(pp_Text, ".") == 0 || std::strcmp(pp_Text, "..") == 0)
    std::snprintf(pp_Text, vp_Size, "%s", WAP_DEFAULT_FILE_NAME);
}
