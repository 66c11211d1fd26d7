#include "tracecodec/command.h"

#include <sstream>

#include "tracecodec/frame.h"
#include "tracecodec/record.h"

namespace tracecodec {

std::vector<std::uint8_t> kernel_message(std::uint16_t op, const std::vector<std::uint8_t>& body,
                                         std::uint16_t receiver, std::uint16_t transmitter) {
  std::vector<std::uint8_t> m;
  auto put16 = [&m](unsigned v) {
    m.push_back(static_cast<std::uint8_t>(v >> 8));
    m.push_back(static_cast<std::uint8_t>(v));
  };
  put16(static_cast<unsigned>(8 + body.size()));
  put16(transmitter);
  put16(receiver);
  put16(op);
  m.insert(m.end(), body.begin(), body.end());
  return m;
}

std::vector<std::uint8_t> command_frame(const std::vector<std::uint8_t>& message) {
  return encode_frame(kTraceType, message);
}

std::optional<std::vector<std::uint8_t>> build_command(const std::string& text, std::string* error) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  auto fail = [&](const std::string& e) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (w.empty()) return fail("empty command");
  auto num = [&](std::size_t i, unsigned max, unsigned def) -> std::optional<unsigned> {
    if (i >= w.size()) return def;
    try {
      unsigned long v = std::stoul(w[i], nullptr, 0);
      if (v > max) return std::nullopt;
      return static_cast<unsigned>(v);
    } catch (...) {
      return std::nullopt;
    }
  };
  auto proc = [&](std::size_t i) -> std::optional<std::uint8_t> {
    if (i >= w.size()) return std::nullopt;
    auto p = process_from_name(w[i]);
    if (!p) return std::nullopt;
    return static_cast<std::uint8_t>(*p);
  };
  const std::string& c = w[0];
  if (c == "version") return kernel_message(op::kVersionReq, {});
  if (c == "off") return kernel_message(op::kOffReq, {});
  if (c == "proc-end") return kernel_message(op::kEndProcTrace, {});
  if (c == "sys-on") {
    auto p = proc(1);
    auto lin = num(2, 3, 2), lout = num(3, 3, 2), maxin = num(4, 255, 0), maxout = num(5, 255, 0);
    if (!p || !lin || !lout || !maxin || !maxout)
      return fail("usage: sys-on PROC IN OUT [MAXIN [MAXOUT]] (levels 0-3)");
    std::uint8_t flags = static_cast<std::uint8_t>(*lin | *lout << 2);
    return kernel_message(op::kSysOnReq,
                          {*p, 0, 1, flags, static_cast<std::uint8_t>(*maxin), static_cast<std::uint8_t>(*maxout)});
  }
  if (c == "sys-off" || c == "appl-off") {
    auto p = proc(1);
    if (!p) return fail("usage: " + c + " PROC");
    return kernel_message(c == "sys-off" ? op::kSysOffReq : op::kApplOffReq, {*p, 0, 1});
  }
  if (c == "appl-on") {
    auto p = proc(1);
    auto max = num(2, 255, 0);
    if (!p || !max) return fail("usage: appl-on PROC [MAXWORDS]");
    return kernel_message(op::kApplOnReq,
                          {*p, 0, 1, static_cast<std::uint8_t>(*max != 0), static_cast<std::uint8_t>(*max)});
  }
  if (c == "select") {
    auto p = proc(1);
    if (!p || w.size() < 4 || (w[2] != "include" && w[2] != "exclude") || w.size() > 8)
      return fail("usage: select PROC include|exclude OP... (one to five operation types)");
    // t_tra_SelectEventReq as it lies in the handset's memory: five bytes, one
    // alignment byte, five u16 little-endian (a command's body is not turned).
    std::vector<std::uint8_t> body{*p, 0, 1, static_cast<std::uint8_t>(w[2] == "exclude"), 0, 0};
    for (std::size_t i = 3; i < 8; ++i) {
      auto v = num(i, 0xFFFF, 0);
      if (!v) return fail("bad operation type '" + w[i] + "'");
      body.push_back(static_cast<std::uint8_t>(*v));
      body.push_back(static_cast<std::uint8_t>(*v >> 8));
    }
    return kernel_message(op::kSelectEventReq, body);
  }
  if (c == "all-on") {
    auto lin = num(1, 3, 2), lout = num(2, 3, 2);
    if (!lin || !lout) return fail("usage: all-on IN OUT (levels 0-3)");
    std::vector<std::uint8_t> body;
    for (unsigned i = 0; i < kProcessCount; ++i) {
      body.push_back(static_cast<std::uint8_t>(*lin | *lout << 2 | 0x10));
      body.push_back(0);
      body.push_back(0);
      body.push_back(0);
    }
    return kernel_message(op::kSysApplOnReq, body);
  }
  if (c == "proc-start") {
    std::vector<std::uint8_t> body;
    for (std::size_t i = 1; i < w.size(); ++i) {
      auto p = proc(i);
      if (!p) return fail("unknown process '" + w[i] + "'");
      body.push_back(*p);
    }
    if (body.empty()) return fail("usage: proc-start PROC...");
    return kernel_message(op::kStartProcTrace, body);
  }
  // The parameter store's test-tool section access (served in the test starts,
  // the customer-mode start included): the trace switch in the settings RAM
  // image, then the settings section written to flash.
  if (c == "trace-store") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("usage: trace-store on|off");
    std::vector<std::uint8_t> body;
    auto put32 = [&body](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(kSettingsRamAddress + kTraceSwitchOffset);
    put32(1);
    body.push_back(0);  // target: RAM image
    // The block's first byte 0 opens the trace link; any other value gives UART1 to the DCD mode.
    body.push_back(w[1] == "on" ? 0 : 1);
    return kernel_message(op::kTatSaveReq, body, kParameterStoreProcess);
  }
  if (c == "tat-save") {
    // A poke into a section's RAM image: address (u32), size (u32), target 0 (RAM image), the bytes.
    auto address = num(1, 0xFFFFFFFFu, 0);
    if (w.size() < 3 || !address) return fail("usage: tat-save ADDRESS HEXBYTES");
    std::string hex;
    for (std::size_t i = 2; i < w.size(); ++i) hex += w[i];
    if (hex.empty() || hex.size() % 2) return fail("tat-save: an even number of hex digits, at least two");
    if (hex.size() / 2 > kTatSaveMax) return fail("tat-save: at most " + std::to_string(kTatSaveMax) + " bytes");
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const std::string two = hex.substr(i, 2);
      if (two.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return fail("bad hex '" + two + "'");
      data.push_back(static_cast<std::uint8_t>(std::stoul(two, nullptr, 16)));
    }
    std::vector<std::uint8_t> body;
    auto put32 = [&body](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(*address);
    put32(static_cast<std::uint32_t>(data.size()));
    body.push_back(0);  // target: RAM image
    body.insert(body.end(), data.begin(), data.end());
    return kernel_message(op::kTatSaveReq, body, kParameterStoreProcess);
  }
  if (c == "tat-update") {
    auto index = num(1, 63, 0);
    if (w.size() != 2 || !index) return fail("usage: tat-update INDEX (0-63; the settings are 13)");
    std::vector<std::uint8_t> body = {static_cast<std::uint8_t>(*index), 0, 1, 0};  // RAM image to flash
    return kernel_message(op::kTatUpdateSectionReq, body, kParameterStoreProcess);
  }
  if (c == "raw") {
    auto o = num(1, 0xFFFF, 0);
    if (w.size() < 2 || !o) return fail("usage: raw OP [HEXBYTES]");
    std::vector<std::uint8_t> body;
    std::string hex;
    for (std::size_t i = 2; i < w.size(); ++i) hex += w[i];
    if (hex.size() % 2) return fail("odd number of hex digits");
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      try {
        body.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
      } catch (...) {
        return fail("bad hex '" + hex.substr(i, 2) + "'");
      }
    }
    return kernel_message(static_cast<std::uint16_t>(*o), body);
  }
  return fail("unknown command '" + c +
              "' (version, sys-on, sys-off, appl-on, appl-off, select, all-on, off, "
              "proc-start, proc-end, trace-store, tat-save, tat-update, raw)");
}

}  // namespace tracecodec
