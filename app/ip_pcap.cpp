/*
 * Copies the IP datagrams found in the trace port's output into a pcap file. Parsing the option
 * stores the path; while that is empty, attaching succeeds without doing anything. Otherwise
 * attaching opens the file and passes each byte UART1 transmits through the trace log to the pcap
 * writer. Finishing comes after the run, as it flushes the file and prints the final count.
 */
#include "ip_pcap.h"

#include <cstring>
#include <memory>

#include "board/board.h"
#include "board/host_file.h"
#include "trace.h"
#include "tracecodec/command.h"
#include "tracecodec/ip_pcap.h"
#include "tracecodec/stream.h"

namespace app {
namespace {

std::string g_path;
std::FILE* g_file = nullptr;
std::unique_ptr<tracecodec::IpPcapWriter> g_writer;
std::unique_ptr<tracecodec::TraceLog> g_log;

}  // namespace

void ip_pcap_usage(std::FILE* f) {
  std::fputs(
      "  --ip-pcap FILE  write every IP datagram the IP stack sends or receives (its frame traces:\n"
      "                  the first 64 octets of each) as a pcap of raw IP; switches the trace link on\n",
      f);
}

// True means the option was recognised, not that it was valid: a missing or empty name also
// returns true, with *error set. On success `i` is left on the value.
bool ip_pcap_parse_option(int argc, char** argv, int& i, std::string* error) {
  if (std::strcmp(argv[i], "--ip-pcap") != 0) return false;
  if (i + 1 >= argc) return *error = "--ip-pcap needs a file name", true;
  g_path = argv[++i];
  if (g_path.empty()) *error = "--ip-pcap: empty file name";
  return true;
}

bool ip_pcap_attach() {
  if (g_path.empty()) return true;
  std::string why;
  g_file = board::open_host_output(g_path, false, &why);
  if (!g_file) {
    std::fprintf(stderr, "handset: --ip-pcap %s: %s\n", g_path.c_str(), why.c_str());
    return false;
  }
  g_writer = std::make_unique<tracecodec::IpPcapWriter>(g_file);
  g_log = std::make_unique<tracecodec::TraceLog>([](const std::string&) {});
  // Records that yield no datagram are skipped.
  g_log->on_record = [](const tracecodec::Record& r) {
    if (auto d = tracecodec::ip_datagram(r)) g_writer->write(*d);
  };
  board::Board& b = board::the_board();
  // The listener outlives this call, so the log and writer it reaches are globals.
  b.uart1.add_tx_listener([](std::uint8_t x) { g_log->feed(std::span(&x, 1)); });
  trace_link_on_after_start();  // the frame traces need the trace link
  // The stack's application traces on: the command waits on the line until the link opens.
  b.uart1.feed(tracecodec::command_frame(*tracecodec::build_command("appl-on PPP", nullptr)));
  return true;
}

void ip_pcap_finish() {
  // Null when the option was not given or the file did not open.
  if (!g_file) return;
  std::fflush(g_file);
  std::printf("ip-pcap: %zu datagram(s) written to %s\n", g_writer->written(), g_path.c_str());
}

}  // namespace app
