#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "rtkconf.h"
#include "tracecodec/record.h"

namespace tracecodec {
namespace {

// The handset's process names, made from the firmware's one process list
// (rtkconf.h): 0-83 with an implementation, 84-122 virtual senders.
constexpr std::array<const char*, kProcessCount> kNames = {
#define TRACE_PROCESS_NAME(name, number) #name,
    RTK_PROCESS_LIST(TRACE_PROCESS_NAME)
#undef TRACE_PROCESS_NAME
};
static_assert(RTK_PROCESS_LIST_COUNT == kProcessCount, "the trace reader names every listed process");

struct OpName {
  std::uint16_t op;
  const char* name;
};

// The message families of the firmware (APPI_*, MOBI_*, MAPI_*), code -> name
// in code order, made from their definitions by tools/msgcodes.
constexpr OpName kMessages[] = {
#include "tracecodec_msgnames.inc"
};
constexpr OpName kOps[] = {
    {op::kSysOnReq, "TRA_SYS_ON_REQ"},
    {op::kSelectEventReq, "TRA_SELECT_EVENT_REQ"},
    {op::kSysOffReq, "TRA_SYS_OFF_REQ"},
    {op::kOffReq, "TRA_OFF_REQ"},
    {op::kSaveReq, "TRA_SAVE_REQ"},
    {op::kConfInitReq, "TRA_CONF_INIT_REQ"},
    {op::kApplOnReq, "TRA_APPL_ON_REQ"},
    {op::kApplOffReq, "TRA_APPL_OFF_REQ"},
    {op::kSaturationInd, "TRA_SATURATION_IND"},
    {op::kSysSendToPc, "TRA_SYS_SEND_TO_PC"},
    {op::kApplSendToPc, "TRA_APPL_SEND_TO_PC"},
    {op::kErrSendToPc, "TRA_ERR_SEND_TO_PC"},
    {op::kTimeoutSendToPc, "TRA_TIMEOUT_SEND_TO_PC"},
    {op::kStartErrorFrame, "TRA_START_ERROR_FRAME"},
    {op::kSendFrameToPcReq, "TRA_SEND_FRAME_TO_PC_REQ"},
    {op::kStartBlockingBufferFrame, "TRA_START_BLOCKING_BUFFER_FRAME"},
    {op::kSysApplOnReq, "TRA_SYS_APPL_ON_REQ"},
    {op::kVersionReq, "TRA_VERSION_REQ"},
    {op::kVersionRsp, "TRA_VERSION_RSP"},
    {op::kGlobalVarCfg, "TRA_GLOBALVAR_CFG"},
    {op::kGlobalVarEnable, "TRA_GLOBALVAR_ENABLE"},
    {op::kGlobalVarDisable, "TRA_GLOBALVAR_DISABLE"},
    {op::kTargConfig, "TRA_TARG_CONFIG"},
    {op::kStartProcTrace, "TRA_START_PROC_TRACE"},
    {op::kEndProcTrace, "TRA_END_PROC_TRACE"},
    {op::kIsProcTrace, "TRA_IS_PROC_TRACE"},
    {op::kProgCntSendToPc, "TRA_PROG_CNT_SEND_TO_PC"},
    {op::kLnkCntSendToPc, "TRA_LNK_CNT_SEND_TO_PC"},
    {op::kSeparator, "separator"},
    {op::kLastSeparator, "last separator"},
};

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string process_name(unsigned number) {
  if (number < kNames.size()) return kNames[number];
  return "P" + std::to_string(number);
}

std::optional<unsigned> process_from_name(const std::string& s) {
  if (s.empty()) return std::nullopt;
  if (std::isdigit(static_cast<unsigned char>(s[0]))) {
    // A whole number (decimal, 0x hexadecimal or 0 octal), nothing after it;
    // out of range never throws.
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (*end != '\0' || errno != 0 || v >= kProcessCount) return std::nullopt;
    return static_cast<unsigned>(v);
  }
  std::string u = upper(s);
  if (u.rfind("PROCESS_", 0) == 0) u = u.substr(8);
  for (unsigned i = 0; i < kNames.size(); ++i)
    if (u == kNames[i]) return i;
  return std::nullopt;
}

const char* message_name(std::uint16_t v) {
  const OpName* end = std::end(kMessages);
  const OpName* it =
      std::lower_bound(std::begin(kMessages), end, v, [](const OpName& o, std::uint16_t x) { return o.op < x; });
  return it != end && it->op == v ? it->name : nullptr;
}

std::string message_name_or_unknown(std::uint16_t v) {
  if (const char* n = message_name(v)) return n;
  char buf[16];
  std::snprintf(buf, sizeof buf, "unknown 0x%04x", v);
  return buf;
}

std::string op_name(std::uint16_t v) {
  for (const auto& o : kOps)
    if (o.op == v) return o.name;
  if (const char* n = message_name(v)) return n;
  static const char* const kKinds[8] = {"REQ", "CNF", "ERR", "IND", "RSP", "REJ", "TIM", "K7"};
  char buf[64];
  unsigned provider = v >> 8;
  if (provider < kProcessCount && provider != 0) {
    std::snprintf(buf, sizeof buf, "%s#%u.%s", process_name(provider).c_str(), (v >> 3) & 0x1F, kKinds[v & 7]);
  } else {
    std::snprintf(buf, sizeof buf, "op%u", v);
  }
  return buf;
}

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Rx:
      return "rx";
    case Kind::Tx:
      return "tx";
    case Kind::Timer:
      return "timer";
    case Kind::Appl:
      return "appl";
    case Kind::Error:
      return "error";
    case Kind::Lost:
      return "lost";
    case Kind::Version:
      return "version";
    case Kind::Config:
      return "config";
    case Kind::ProcTrace:
      return "proc";
    case Kind::PostMortem:
      return "postmortem";
    case Kind::Other:
      return "other";
  }
  return "other";
}

std::optional<Kind> kind_from_name(const std::string& s) {
  for (Kind k : {Kind::Rx, Kind::Tx, Kind::Timer, Kind::Appl, Kind::Error, Kind::Lost, Kind::Version, Kind::Config,
                 Kind::ProcTrace, Kind::PostMortem, Kind::Other})
    if (s == kind_name(k)) return k;
  return std::nullopt;
}

}  // namespace tracecodec
