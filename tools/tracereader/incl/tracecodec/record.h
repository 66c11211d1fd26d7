// Records of the handset's trace service as they travel in trace frames, their
// decoding and their one-line rendering.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tracecodec/frame.h"

namespace tracecodec {

// Operation types of the trace family.
namespace op {
inline constexpr std::uint16_t kSysOnReq = 0x3B00, kSelectEventReq = 0x3B08, kSysOffReq = 0x3B10, kOffReq = 0x3B18;
inline constexpr std::uint16_t kSaveReq = 0x3B20, kConfInitReq = 0x3B28, kApplOnReq = 0x3B30, kApplOffReq = 0x3B38;
inline constexpr std::uint16_t kSaturationInd = 0x3B4B, kSysSendToPc = 0x3B50, kApplSendToPc = 0x3B58;
inline constexpr std::uint16_t kErrSendToPc = 0x3B60, kTimeoutSendToPc = 0x3B68, kStartErrorFrame = 0x3B70;
inline constexpr std::uint16_t kSendFrameToPcReq = 0x3B78, kStartBlockingBufferFrame = 0x3B83, kSysApplOnReq = 0x3B88;
inline constexpr std::uint16_t kVersionReq = 0x3B90, kVersionRsp = 0x3B98, kGlobalVarCfg = 0x3BA0;
inline constexpr std::uint16_t kGlobalVarEnable = 0x3BA8, kGlobalVarDisable = 0x3BB0, kTargConfig = 0x3BC0;
inline constexpr std::uint16_t kStartProcTrace = 0x3BC8, kEndProcTrace = 0x3BD0, kIsProcTrace = 0x3BD8;
inline constexpr std::uint16_t kProgCntSendToPc = 0x3BF0, kLnkCntSendToPc = 0x3BF8;
// The parameter store's test-tool section access (save to memory, update a section).
inline constexpr std::uint16_t kTatSaveReq = 0x2320, kTatUpdateSectionReq = 0x2300;
// Separators between the polled records of a blocking error (the last one ends them).
inline constexpr std::uint16_t kSeparator = 0x0077, kLastSeparator = 0x0075;
inline constexpr std::uint16_t kSeparator77 = 0x0077, kSeparator75 = 0x0075;
}  // namespace op

inline constexpr std::uint16_t kTraceProcess = 59;  // TD_SC
inline constexpr std::uint16_t kPcProcess = 63;     // TD_PC: sender of the PC's commands
inline constexpr unsigned kProcessCount = 123;

enum class Kind { Rx, Tx, Timer, Appl, Error, Lost, Version, Config, ProcTrace, PostMortem, Other };
const char* kind_name(Kind k);
std::optional<Kind> kind_from_name(const std::string& s);

// Short process name ("MMI", "TD_SC", "TATSC_VIRTUAL"); "P<n>" when unknown.
std::string process_name(unsigned number);
// Process number for a name or a number in text; nullopt when unknown.
std::optional<unsigned> process_from_name(const std::string& s);
// Name of an operation type: the trace family and the firmware's message
// families (APPI_SMS_RECEIVE_MSG_IND) by name, others by provider, index and kind.
std::string op_name(std::uint16_t op);
// The name of a message of the firmware's families (APPI_*, MOBI_*, MAPI_*), or
// nullptr; message_name_or_unknown gives "unknown 0x%04x" for the rest, as
// libosmocore's get_value_string does.
const char* message_name(std::uint16_t op);
std::string message_name_or_unknown(std::uint16_t op);

// Byte order of a record: the frame, the kernel message header and the fields
// the handset's trace service composes (frame number, levels, identities,
// codes) are big-endian; the bodies it carries without knowing their layout
// (the traced message's body in `data` of a system trace, the data part of an
// application trace) are as they lay in the handset's memory, little-endian.
inline std::uint16_t body_u16(std::span<const std::uint8_t> b, std::size_t at) {
  return at + 2 <= b.size() ? static_cast<std::uint16_t>(b[at] | b[at + 1] << 8) : 0;
}
inline std::uint32_t body_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return at + 4 <= b.size()
             ? static_cast<std::uint32_t>(body_u16(b, at)) | static_cast<std::uint32_t>(body_u16(b, at + 2)) << 16
             : 0;
}

struct Record {
  Kind kind = Kind::Other;
  std::uint16_t msg_length = 0, transmitter = 0, op = 0;
  std::uint8_t seq_hi = 0, seq_lo = 0;
  std::uint32_t seq = 0;  // decoded sequence number
  std::uint32_t frame_number = 0;
  bool truncated = false;  // shorter than its kind's layout
  // system traces
  std::uint8_t out_point_level = 0;
  std::uint16_t traced_tx = 0, traced_rx = 0, traced_op = 0;
  // timer
  std::uint32_t timer_id = 0;
  // application trace
  std::uint8_t code = 0;
  std::uint8_t appl_process = 0, appl_instance = 0;
  std::vector<std::uint8_t> text, data;
  // error / program counter
  std::uint8_t error_type = 0;
  std::uint32_t value = 0;
  // lost-message record
  std::uint32_t first_fn = 0, last_fn = 0;
  std::int32_t lost_count = 0, lost_size = 0;
  // process trace
  std::uint16_t proc_identity = 0;
  std::vector<std::uint32_t> entries;
  // target configuration: per process the nibble (bit 0 in, 1 out, 2 appl, 3 marked)
  std::vector<std::uint8_t> nibbles;
  std::vector<std::uint8_t> body;  // bytes after the 8-byte header
  bool short_fill = false;
  std::uint16_t fill = 0;
  // Processes this record concerns (for filters).
  std::set<unsigned> processes() const;
};

// Decodes one trace-frame payload. Never fails: unknown layouts become Kind::Other.
Record decode_record(std::span<const std::uint8_t> payload, bool short_fill = false);

struct FormatOptions {
  bool color = false;
  bool hex_body = true;      // message bodies in hex (capped)
  std::size_t max_hex = 32;  // bytes of body shown
};
// One readable line, without a trailing newline.
std::string format_record(const Record& r, std::uint64_t frame_index, const FormatOptions& o);

}  // namespace tracecodec
