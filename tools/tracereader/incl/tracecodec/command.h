// Trace-control commands from the PC: kernel messages to the trace process
// (TD_SC, 59), sent in a link frame on the trace port.
//
// Command text (process = name or number; levels 0 off, 1 header, 2 body, 3 truncated):
//   version                         ask for the version and the trace table
//   sys-on PROC IN OUT [MAXIN [MAXOUT]]   system traces at reception / sending
//   sys-off PROC                    system traces off for PROC
//   appl-on PROC [MAXWORDS]         application traces on (length in 4-byte words, 0 = no limit)
//   appl-off PROC                   application traces off
//   select PROC include|exclude OP... (at most five operation types)
//   all-on IN OUT                   every process: system traces and application traces on
//   off                             whole table off
//   proc-start PROC...              mark processes for process traces
//   proc-end                        end process traces
//   raw OP [HEXBYTES]               any request with a hex body
//   trace-store on|off              the stored trace switch in the settings RAM image (test-tool poke;
//                                   block 0x0F71's first byte: 0 the trace link on, 1 off)
//   tat-save ADDRESS HEXBYTES       the bytes into a section's RAM image at the test tool's address
//                                   of it (at most kTatSaveMax; the store refuses what leaves the image)
//   tat-update INDEX                write a section's RAM image to flash (settings: index 13)
//
// trace-store and tat-update go to the parameter store (process 35), which
// serves them in the test starts (the customer-mode start 0xB0 included, where
// the trace link is open): a fresh flash image, whose stored switch is off, gets
// its traces back for every later start with
//   trace-store on, then tat-update 13.
//
// Byte order: the kernel message header is big-endian; the body goes to the
// handset as it must lie in the handset's memory, little-endian and with the
// request record's alignment (select: five bytes, one alignment byte, five u16
// little-endian). A raw body is sent as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tracecodec {

// Where the handset's parameter store shows the settings section's RAM image
// to the test tool, and the trace switch's place in it (block 0x0F71).
inline constexpr std::uint32_t kSettingsRamAddress = 0x100F0000;
inline constexpr std::uint32_t kTraceSwitchOffset = 3218;
inline constexpr std::uint16_t kParameterStoreProcess = 35;
// The bytes one tat-save carries (a message of the kernel's pool stays well under its largest block).
inline constexpr std::size_t kTatSaveMax = 64;

// The kernel message (big-endian header, body in the handset's order) for a command, or nullopt with `error` set.
std::optional<std::vector<std::uint8_t>> build_command(const std::string& text, std::string* error);
// Kernel message for an operation and body, from the PC (63) to the trace process (59).
std::vector<std::uint8_t> kernel_message(std::uint16_t op, const std::vector<std::uint8_t>& body,
                                         std::uint16_t receiver = 59, std::uint16_t transmitter = 63);
// The complete link frame carrying a kernel message.
std::vector<std::uint8_t> command_frame(const std::vector<std::uint8_t>& message);

}  // namespace tracecodec
