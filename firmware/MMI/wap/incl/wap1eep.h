// WAP settings: every persistent setting of the browser in parameter sections
// 19 (general settings and the ten bookmarks) and 20 (the five connection
// profiles, the selected profile and the user-agent profile URL), read and
// written by a setting code (WapTPWCode_t) and, for bookmarks and profiles, an
// index. Also the push-acceptance rule, the current profile and the escape
// functions that make download file names. Plain calls in the caller's task
// (user interface, WAP task, SMS supervisor); the RAM image is shared without a
// lock, each change one copy into the image and a save request.
#pragma once

#include "basictypes.h"

// ---- setting codes ------------------------------------------------------------------------------
enum WapTPWCode_t : u8 {
  TPW_BOOKMARK_NAMES = 0,
  TPW_BOOKMARK_URLS = 1,
  TPW_PROFILE_NUMBER = 2,
  TPW_BOOKMARK_NUMBER = 3,
  TPW_HOMEPAGE_URL = 4,
  TPW_ISP_NUMBER = 5,
  TPW_IP_ADDRESS = 6,
  TPW_CSD_PROXY_URL = 7,
  TPW_IP_PORT = 8,
  TPW_DATA_CALL_TYPE = 9,
  TPW_ISP_LOGIN = 10,
  TPW_ISP_PASSWORD = 11,
  TPW_BROWSER_STATE = 12,
  TPW_NAVIGATION_URL = 13,
  TPW_WML_PHONE_NUMBER = 14,
  TPW_IMAGE_DOWNLOAD = 15,
  TPW_CHAR_SET = 16,
  TPW_AUTHENTICATION = 17,
  TPW_MINIMAL = 18,
  TPW_APN = 19,
  TPW_GPRS_IP_ADDRESS = 20,
  TPW_GPRS_PROXY_URL = 21,
  TPW_GPRS_IP_PORT = 22,
  TPW_OMA_SIZE = 23,
  TPW_MSG_ROAMING_RECEP = 24,
  TPW_TEXT_HIGHLIGHT = 25,
  TPW_GPRS_LOGIN = 26,
  TPW_GPRS_PASSWORD = 27,
  TPW_BEARER_PREF = 28,
  TPW_PRECEDENCE = 29,
  TPW_RELIABILITY = 30,
  TPW_DELAY = 31,
  TPW_PEAK_THROUGHPUT = 32,
  TPW_MEAN_THROUGHPUT = 33,
  TPW_MIN_PRECEDENCE = 34,
  TPW_MIN_RELIABILITY = 35,
  TPW_MIN_DELAY = 36,
  TPW_MIN_PEAK_THROUGHPUT = 37,
  TPW_MIN_MEAN_THROUGHPUT = 38,
  TPW_PROFILE_NAME = 39,
  TPW_PROFILE_SELECTED = 40,
  TPW_BOOKMARK_DELETE = 41,
  TPW_BOOKMARK_EMPTY = 42,
  TPW_WAP_BEARER = 43,
  TPW_WAP_LOCK_DEFAULT_TEXT = 44,
  TPW_WAP_UNLOCK_DEFAULT_TEXT = 45,
  TPW_PROXY_USE = 46,
  TPW_GPRS_DNS1 = 47,
  TPW_GPRS_DNS2 = 48,
  TPW_GSM_DNS1 = 49,
  TPW_GSM_DNS2 = 50,
  TPW_WAP_PUSH_MESSAGE = 51,
  TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER = 52,
  TPW_VIEW_BY_MENU = 53,
  TPW_VIEW_BY_POP_UP = 54,
  TPW_VIEW_BY_POP_UP_NOT_SAVED = 55,
  TPW_SCR_PREV = 56,
  TPW_SCR_NEXT = 57,
  TPW_WAP_SET_PUSH_SUSPENDED = 58,
  TPW_WAP_RESET_PUSH_SUSPENDED = 59,
  TPW_WAP_RETRY_GPRS_BEARER = 60,
  TPW_WAP_PRELISTEN_MELODY_QUEST = 61,
  TPW_WAP_LISTEN_MELODY_QUEST = 62,
  TPW_BROWSER_CONNECT_TIME = 63,
  TPW_WAP_OPTION_MENU_MESSAGE_CUTURL = 64,
  TPW_WAP_STATE_FOR_FORLDER_OFF_PROBLEM = 65,
  TPW_WAP_USER_AGENT = 66,
  TPW_WAP_USER_AGENT_PROFILE = 67,
  TPW_WAP_SETTINGS_OPERATOR_SETTING_GET = 68,
  TPW_WAP_SETTINGS_OPERATOR_SETTING_SET = 69,
  TPW_WAP_SETTINGS_OPERATOR_SETTING_SET_FAILED = 70,
  TPW_WAP_CURRENT_PROFILE_SETTED = 71,
  TPW_WAP_PRE_PROFILE = 72,
  TPW_BROWSER_STATE2 = 73,
  TPW_WAP_PUSH_URL = 74,
  TPW_WAP_PUSH_OVERWRITE = 75,
  TPW_BOOKMARK_CURRENT_URL_OPTION_MENU = 76,
  TPW_BOOKMARK_ORIGINAL_URL_OPTION_MENU = 77,
  TPW_BOOKMARK_CURRENT_NAME_OPTION_MENU = 78,
  TPW_BOOKMARK_ORIGINAL_NAME_OPTION_MENU = 79,
  TPW_WAP_BOOKMARK_SAVE = 80,
  TPW_WAP_END = 81,
};

// Push acceptance (block 0x1311).
enum WapPushMessage_t : u8 {
  WAP_PUSH_MESSAGE_ALL = 0,
  WAP_PUSH_MESSAGE_NEVER = 1,
  WAP_PUSH_MESSAGE_OPTIONAL = 2,
};
// Bearer of a profile (bits 2-3 of its s_hee_OperatorFeaturesBis).
enum WapBearer_t : u8 {
  WAP_BEARER_NONE = 0,
  WAP_GPRS_PREFERRED_IN_PROFILE = 1,
  WAP_GPRS_ONLY_IN_PROFILE = 2,
  WAP_CSD_ONLY_IN_PROFILE = 3,
};
enum WapDataCallType_t : u8 { WAP_ISDN = 0, WAP_ANALOGE = 1 };

// ---- layout ---------------------------------------------------------------------------------------
inline constexpr u8 WAP_NB_PROFILES = 5, WAP_NB_BOOKMARKS = 10;
inline constexpr u16 WAP_BLOCK_USER_FEATURES = 0x1301, WAP_BLOCK_QOS_MEAN = 0x1309, WAP_BLOCK_QOS_MIN_MEAN = 0x130A,
                     WAP_BLOCK_BOOKMARKS = 0x130B, WAP_BLOCK_PUSH = 0x1311, WAP_BLOCK_PUSH_CENTRE = 0x1312,
                     WAP_BLOCK_PROFILE_SETTED = 0x1313, WAP_BLOCK_OPERATOR_FEATURES = 0x1401,
                     WAP_BLOCK_PROFILE = 0x1402, WAP_BLOCK_SELECTED = 0x140C, WAP_BLOCK_UNLOCK = 0x140D,
                     WAP_BLOCK_UAPROF = 0x140E;
inline constexpr u16 WAP_PROFILE_SIZE = 800, WAP_BOOKMARK_SIZE = 180, WAP_PUSH_CENTRE_SIZE = 21, WAP_UAPROF_SIZE = 129;
inline constexpr char WAP_EMPTY_URL[] = "http://";

// Offsets in the 800-byte t_hee_WapProfile.
namespace wap_profile {
inline constexpr u16 v_hee_CSDDisconnect = 0, v_hee_GPRSDisconnect = 2, a_hee_WapProfileName = 4, a_hee_ISPNumber = 36,
                     a_hee_ISPLogin = 78, a_hee_ISPPassword = 111, a_hee_HomePageURL = 132, a_hee_UPLink = 273,
                     a_hee_Csd_ProxyURL = 279, a_hee_UPDNS1 = 420, a_hee_UPDNS2 = 424, a_hee_UPLinkKey = 428,
                     a_hee_GprsAPN = 471, a_hee_GprsLogin = 572, a_hee_GprsPassword = 605, a_hee_GprsUPLink = 626,
                     a_hee_Gprs_ProxyURL = 632, a_hee_GPRSUPDNS1 = 773, a_hee_GPRSUPDNS2 = 777,
                     v_hee_transportProtocol = 781, v_hee_proxyUse = 782, a_hee_Certificate = 783, v_hee_AuthType = 787,
                     v_hee_CertificateSize = 788, v_hee_MmsOmaVerSize = 790, v_hee_MmsReceptionRoaming = 791,
                     v_hee_MmsTamselText = 792, s_hee_OperatorFeaturesBis = 796;
}  // namespace wap_profile
// Offsets in the 180-byte t_hee_Bookmark.
namespace wap_bookmark {
inline constexpr u16 a_hee_Name = 0, a_hee_Url = 32, s_hee_BookmarkBitField = 176;
inline constexpr u16 NAME_SIZE = 32, URL_SIZE = 141;
}  // namespace wap_bookmark

// ---- run-time values ------------------------------------------------------------------------------
// The profile the browser works with (0-4; 5 or more: no real profile).
extern u8 gv_CurrentProfile;
// The name-server addresses left by the last read of codes 47-50.
extern u8 gv_wap_DNSIP1[4], gv_wap_DNSIP2[4];

// ---- access -----------------------------------------------------------------------------------------
// The value of a setting: text fields point into the RAM image (always ended
// within their field); bits and bytes point to one result byte, addresses and
// ports to a text result; a result stays valid until the next read. `vp_Index`
// is the bookmark (0-9) or profile (0-4) of those codes: another index, and a
// code with no stored field, reads as the byte 0 (an empty text).
const u8* wap1_0ReadEeprom(u8 vp_Code, u8 vp_Index);
// Stores one setting and saves its block whole. `pp_Value`: NUL-terminated
// text for texts, addresses and ports; one byte for bits and bytes; a whole
// block image for codes 52 (21 bytes) and 67 (129 bytes). `vp_Minimal` 1 picks
// the minimum-acceptable quality-of-service class for codes 29-33. A bookmark
// or profile index out of range is refused with a non-blocking report.
void wap1_1WriteEeprom(u8 vp_Code, u8 vp_Index, const u8* pp_Value, u8 vp_Minimal);
// The change of wap1_1WriteEeprom in the RAM image alone: the block to save
// (0 when nothing changed: no stored field, an index out of range, no value).
u16 wap1_5PutInImage(u8 vp_Code, u8 vp_Index, const u8* pp_Value, u8 vp_Minimal);
// At the WAP task's start: registers the push-acceptance rule with the SMS
// supervisor, which asks it before it delivers a WAP push.
void wap1_4Init();
void wap1_2SetCurrentProxy();  // gv_CurrentProfile := block 0x140C
u8 wap1_3GetCurrentProxy();    // block 0x140C
// The push-acceptance rule for a push from the service centre `pp_Sender`
// (text): true when it is refused.
bool wap1_60CheckSpamPushMessage(const char* pp_Sender);
// The service-centre number pushes are accepted from in the optional mode when
// block 0x1312 is empty: the short-message service centre in use ("" if none).
const char* wap_34GetOptionalServiceCenterNumber();

// ---- escapes --------------------------------------------------------------------------------------
// The value of the two characters at pp_Text as hexadecimal digits (others count 0).
u8 wap1_58EscapeStrToHex(const char* pp_Text);
// Decodes percent escapes in place; a decoded '%' is decoded again with the
// two characters after it; a '%' with fewer than two characters left stays.
void wap1_57EscapeUrlStrConv(char* pp_Text);
// A download's title made a file name in place, in a buffer of vp_Size bytes:
// escapes decoded, control characters and \ / : * ? " < > | as '_'; a name
// left empty, "." or ".." becomes WAP_DEFAULT_FILE_NAME (cut to the buffer).
inline constexpr char WAP_DEFAULT_FILE_NAME[] = "download";
void wap1_56SaveChangeFileName(char* pp_Text, u32 vp_Size);
