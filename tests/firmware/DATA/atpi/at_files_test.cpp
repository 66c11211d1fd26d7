// The PC tool's media file commands on the AT line, with the image and melody module played
// by the stand-in of at_imgmel.h (its files in a directory of the host). The file contents
// travel in the packet protocol; zlib's crc32 is the reference for every CRC-32.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "at_imgmel.h"
#include "atpctm.h"
#include "rtkgener.h"

namespace {

using namespace at_pc;
using namespace at_imgmel;

std::uint32_t zcrc(const Bytes& b) {
  return static_cast<std::uint32_t>(crc32(0L, b.data(), static_cast<uInt>(b.size())));
}
std::string str(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + at, b.begin() + at + n);
}

// One packet as the protocol frames it: length "%6d", number "%4d", the octets, "#OK#".
std::string packet(const std::string& data, int number) {
  char head[32];
  std::snprintf(head, sizeof head, "+FSFR: %6d,%4d,", static_cast<int>(data.size()), number);
  return "\r\n" + std::string(head) + data + "#OK#\r\n";
}
const std::string k_Dates = "\"2026/12/01,10:00:00\",\"2026/12/02,11:00:00\",\"2026/12/03,12:00:00\"";
std::string fsfr_head(int id, const std::string& name, std::size_t size, std::uint32_t crc) {
  return "\r\n+FSFR: " + std::to_string(id) + ",\"" + name + "\",3,\"pic\",1," + std::to_string(size) + ",0," +
         k_Dates + "," + std::to_string(crc) + "#OK#\r\n";
}
const std::string k_Next = "##>";
const std::string k_Prompt = "\r\n##>\r\n";

struct Files {
  AtLine line;
  Module module;
  Pc pc{line, module};
  explicit Files(const std::string& name) : module(name) {
    power_rig::record_process(PROCESS_MMI);
    line.rig.settle();
    run_steps(line, {{"AT+CMEE=1", OK}});
    line.rig.clear();
  }
  std::size_t requests(std::uint16_t op) const {
    return static_cast<std::size_t>(std::count(module.requests.begin(), module.requests.end(), op));
  }
};

// Downloads: the header with the CRC-32, then one packet per "##>", the one after the last
// ends with OK.
TEST(AtFiles, DownloadsComeInPacketsOf512WithTheFilesCrc) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> packets;
  };
  Files f("down");
  for (const Case& c : {Case{1024, {512, 512}}, Case{1000, {512, 488}}, Case{100, {100}}, Case{0, {}}}) {
    SCOPED_TRACE(c.size);
    const Bytes content = file_bytes(c.size, static_cast<std::uint32_t>(c.size));
    f.module.put("a.bin", content);
    EXPECT_EQ(f.pc.command("AT+FSFR=1,\"a.bin\""), fsfr_head(1, "a.bin", c.size, zcrc(content)));
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.packets.size(); ++i) {
      EXPECT_EQ(f.pc.talk(k_Next), packet(str(content, at, c.packets[i]), static_cast<int>(i)));
      at += c.packets[i];
    }
    EXPECT_EQ(f.pc.talk(k_Next), OK);
    // The line takes commands again.
    EXPECT_EQ(f.pc.command("AT"), OK);
  }
  // A file the module does not have: its error, and the line takes commands (and echoes) again.
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"none.bin\""), cme(604));
  EXPECT_EQ(f.pc.command("AT"), OK);
}

TEST(AtFiles, EndWordStopsATransferEitherWay) {
  Files f("end");
  const Bytes content = file_bytes(2000, 7);
  f.module.put("a.bin", content);
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"a.bin\""), fsfr_head(1, "a.bin", 2000, zcrc(content)));
  EXPECT_EQ(f.pc.talk(k_Next), packet(str(content, 0, 512), 0));
  EXPECT_EQ(f.pc.talk("#END>"), OK);
  // The control word may come in pieces.
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"a.bin\""), fsfr_head(1, "a.bin", 2000, zcrc(content)));
  EXPECT_EQ(f.pc.talk("#E"), "");
  EXPECT_EQ(f.pc.talk("ND>"), OK);
  // Another five-character word ends it too.
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"a.bin\""), fsfr_head(1, "a.bin", 2000, zcrc(content)));
  EXPECT_EQ(f.pc.talk("xxxxx"), OK);
  // An upload: cancelled, nothing stored.
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"b.bin\",3,\"pic\",1000," + std::to_string(zcrc(content)) + ""), k_Prompt);
  EXPECT_EQ(f.pc.talk(str(content, 0, 512)), k_Prompt);
  EXPECT_EQ(f.pc.talk("#END>"), OK);
  EXPECT_FALSE(f.module.has("b.bin"));
  EXPECT_EQ(f.pc.command("AT"), OK);
}

// Uploads: "##>" for every 512 octets that do not end the file; stored only with the right
// CRC-32 and exactly the announced size.
TEST(AtFiles, UploadsAreCheckedBeforeTheyAreStored) {
  struct Case {
    const char* what;
    std::size_t size;
    bool good_crc;
    std::vector<std::size_t> chunks;  // as the PC sends them
    std::vector<std::string> answers;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"two packets and a bit", 1300, true, {512, 512, 276}, {k_Prompt, k_Prompt, OK}, true},
      {"small chunks", 600, true, {300, 212, 88}, {"", k_Prompt, OK}, true},
      {"exactly one packet", 512, true, {512}, {OK}, true},
      {"wrong crc", 1000, false, {512, 488}, {k_Prompt, cme(105)}, false},
      // The chunk that crosses the announced size is refused whole; nothing past the buffer.
      {"past the size", 700, true, {512, 300}, {k_Prompt, cme(24)}, false},
  };
  Files f("up");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.module.requests.clear();
    const Bytes content = file_bytes(c.size + 300, 99);
    const Bytes file(content.begin(), content.begin() + static_cast<long>(c.size));
    const std::uint32_t crc = c.good_crc ? zcrc(file) : zcrc(file) ^ 1u;
    EXPECT_EQ(f.pc.command("AT+FSFW=0,\"up.bin\",3,\"pic\"," + std::to_string(c.size) + "," + std::to_string(crc)),
              k_Prompt);
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_EQ(f.pc.talk(str(content, at, c.chunks[i])), c.answers[i]) << "chunk " << i;
      at += c.chunks[i];
    }
    EXPECT_EQ(f.module.has("up.bin"), c.stored);
    if (c.stored) {
      EXPECT_EQ(f.module.get("up.bin"), file);
      f.module.erase("up.bin");
    }
    EXPECT_EQ(f.requests(APPI_IMGMEL_EXEC_FSFW_REQ), c.stored ? 2u : 1u) << "the contents went to the module";
    EXPECT_EQ(f.pc.command("AT"), OK);
  }
}

// A PC tool whose size is off: one chunk of 515 octets for a file announced with 10, its CRC-32
// that of the first 10, and command lines inside the rest. However the chunk falls into the serial
// link's receive polls (the PC starts writing at several moments of a poll period), nothing is
// stored, no command of the chunk runs (no manufacturer, no serial number, no echo), the upload
// ends with +CME ERROR: 24 alone, and the line answers the PC's next AT.
TEST(AtFiles, AChunkLongerThanAnnouncedStoresNothingAndRunsNothing) {
  Files f("over");
  Bytes chunk(515, 'x');
  const std::string lines = "\rAT+CGMI;+CGSN\r";
  for (std::size_t at : {20u, 250u, 490u}) std::copy(lines.begin(), lines.end(), chunk.begin() + static_cast<long>(at));
  const std::uint32_t crc = zcrc(Bytes(chunk.begin(), chunk.begin() + 10));
  for (int phase = 0; phase < 9; ++phase) {
    SCOPED_TRACE(phase);
    f.module.requests.clear();
    EXPECT_EQ(f.pc.command("AT+FSFW=0,\"over.jpg\",106,\"\",10," + std::to_string(crc)), k_Prompt);
    f.line.rig.run_for(board::from_us(2500u * static_cast<unsigned>(phase)));
    EXPECT_EQ(f.pc.talk(std::string(chunk.begin(), chunk.end())), cme(24));
    EXPECT_FALSE(f.module.has("over.jpg"));
    EXPECT_EQ(f.requests(APPI_IMGMEL_EXEC_FSFW_REQ), 1u) << "the contents went to the module";
    EXPECT_EQ(f.pc.command("AT"), OK);
  }
}

// The same chunk when one receive poll of the serial link ends exactly at the announced size (its
// first 10 octets, the rest a few milliseconds later, as a chunk the link hands on in two pieces):
// the 10 octets with the right CRC-32 are still not stored, for the chunk goes on past them.
TEST(AtFiles, AChunkCrossingTheSizeIsNotStoredWhereverThePollsCutIt) {
  Files f("cross");
  Bytes chunk(515, 'x');
  const std::string lines = "\rAT+CGMI;+CGSN\r";
  std::copy(lines.begin(), lines.end(), chunk.begin() + 10);
  const std::string head(chunk.begin(), chunk.begin() + 10), rest(chunk.begin() + 10, chunk.end());
  const std::uint32_t crc = zcrc(Bytes(chunk.begin(), chunk.begin() + 10));
  for (unsigned gap_ms : {1u, 5u, 10u, 15u, 20u}) {
    SCOPED_TRACE(gap_ms);
    f.module.requests.clear();
    EXPECT_EQ(f.pc.command("AT+FSFW=0,\"cross.jpg\",106,\"\",10," + std::to_string(crc)), k_Prompt);
    at_pc::g_pc.clear();
    board::sys().uart0.feed(Bytes(head.begin(), head.end()));
    f.line.rig.run_for(board::from_ms(gap_ms));
    EXPECT_EQ(at_pc::g_pc, "") << "no answer yet";
    EXPECT_EQ(f.pc.talk(rest), cme(24));
    EXPECT_FALSE(f.module.has("cross.jpg"));
    EXPECT_EQ(f.requests(APPI_IMGMEL_EXEC_FSFW_REQ), 1u) << "the contents went to the module";
    EXPECT_EQ(f.pc.command("AT"), OK);
  }
  // The 10 octets alone are the file: stored once the line is quiet.
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"cross.jpg\",106,\"\",10," + std::to_string(crc)), k_Prompt);
  EXPECT_EQ(f.pc.talk(head), OK);
  EXPECT_EQ(f.module.get("cross.jpg"), Bytes(chunk.begin(), chunk.begin() + 10));
}

// After a transfer the PC's octets end ("#END>", the "##>" after the last packet, a chunk too
// long for a control word), the rest of the same chunk is dropped: its command lines never run.
TEST(AtFiles, TheRestOfTheChunkThatEndsATransferIsDropped) {
  Files f("rest");
  const Bytes content = file_bytes(100, 5);
  f.module.put("a.bin", content);
  const std::string lines = "\rAT+CGMI;+CGSN\r" + std::string(300, 'y') + "\rAT+CGSN\r";
  // An upload cancelled.
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"b.bin\",3,\"pic\",1000,1"), k_Prompt);
  EXPECT_EQ(f.pc.talk("#END>" + lines), OK);
  EXPECT_FALSE(f.module.has("b.bin"));
  EXPECT_EQ(f.pc.command("AT"), OK);
  // A download cancelled, then one ended by its last "##>".
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"a.bin\""), fsfr_head(1, "a.bin", 100, zcrc(content)));
  EXPECT_EQ(f.pc.talk("#END>" + lines), OK);
  EXPECT_EQ(f.pc.command("AT"), OK);
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"a.bin\""), fsfr_head(1, "a.bin", 100, zcrc(content)));
  EXPECT_EQ(f.pc.talk(k_Next), packet(str(content, 0, 100), 0));
  EXPECT_EQ(f.pc.talk(k_Next + lines), OK);
  EXPECT_EQ(f.pc.command("AT"), OK);
}

TEST(AtFiles, UploadTooLargeForThePoolIsRefused) {
  Files f("pool");
  // Pool 27 holds 300,000 octets.
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"big.bin\",3,\"pic\",400000,1"), cme(20));
  EXPECT_EQ(f.requests(APPI_IMGMEL_EXEC_FSFW_REQ), 0u);
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"big.bin\",3,\"pic\",4294967295,1"), cme(20));
  // A size or CRC beyond 32 bits is no number.
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"big.bin\",3,\"pic\",4294967296,1"), cme(3));
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"big.bin\",3,\"pic\",10,4294967296"), cme(3));
}

// Listings: five files an answer, the last line of a batch ends "#OK#"; "##>" asks for more.
TEST(AtFiles, ListingsComeInBatchesOfFive) {
  Files f("list");
  EXPECT_EQ(f.pc.command("AT+FSDL=\"\""), OK) << "an empty directory";
  for (int i = 0; i < 12; ++i) f.module.put("f" + std::string(i < 10 ? "0" : "") + std::to_string(i), Bytes(i, 1));
  auto entry = [](int i) {
    const std::string name = "f" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    return "+FSDL: " + std::to_string(i + 1) + ",\"" + name + "\",3,\"pic\",1,0," + std::to_string(i) + ",0," + k_Dates;
  };
  auto batch = [&](int from, int n) {
    std::string s;
    for (int i = from; i < from + n; ++i) s += "\r\n" + entry(i) + (i == from + n - 1 ? "#OK#\r\n" : "");
    return s;
  };
  EXPECT_EQ(f.pc.command("AT+FSDL=\"\""), batch(0, 5));
  EXPECT_EQ(f.pc.talk(k_Next), batch(5, 5));
  EXPECT_EQ(f.pc.talk(k_Next), batch(10, 2));
  EXPECT_EQ(f.pc.talk(k_Next), OK);
  EXPECT_EQ(f.pc.command("AT"), OK);
}

// Paths and names that would leave the module's tree never reach it.
TEST(AtFiles, PathsStayInsideTheModulesTree) {
  Files f("paths");
  const std::string long_name(50, 'n');
  for (const std::string line :
       {"AT+FSFR=1,\"../x\"", "AT+FSFR=1,\"/x\"", "AT+FSFR=1,\"a/b\"", "AT+FSFR=1,\"..\"", "AT+FSFR=1,\"\"",
        "AT+FSFR=1,\"a*b\"", "AT+FSFR=1,\"a\\b\"", "AT+FSFE=1,\"../x\"", "AT+FSDL=\"../x\"", "AT+FSDL=\"/x\"",
        "AT+FSDL=\"a//b\"", "AT+FSDL=\"a/\"", "AT+FSDL=\"a/../../b\"", "AT+FSCD=\"..\"", "AT+FSCI=\"/\"",
        "AT+FSDI=\"a:b\"", "AT+FSSL=1,\"../x\",0,1,\"pw\"", "AT+FSFW=0,\"../x\",3,\"pic\",10,0"}) {
    EXPECT_EQ(f.pc.command(line), cme(50)) << line;
  }
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"" + long_name + "\""), cme(50));
  EXPECT_TRUE(f.module.requests.empty()) << "nothing reached the module";
  // A name of 49 characters and a path below the root pass.
  f.module.put("d/" + std::string(49, 'n'), Bytes(3, 7));
  EXPECT_EQ(f.pc.command("AT+FSCD=\"d\""), OK);
  EXPECT_EQ(f.pc.command("AT+FSCD?"), info("+FSCD: \"d\"") + OK);
  EXPECT_EQ(f.pc.command("AT+FSFR=1,\"" + std::string(49, 'n') + "\"").substr(0, 12), "\r\n+FSFR: 1,\"");
  EXPECT_EQ(f.pc.talk("#END>"), OK);
}

TEST(AtFiles, InformationEraseAndLock) {
  Files f("info");
  f.module.put("pics/a.jpg", Bytes(10, 1));
  f.module.put("pics/sub/b.jpg", Bytes(10, 1));
  EXPECT_EQ(f.pc.command("AT+FSIF"), info("+FSIF: 1,300000,512,49,9,\"\\:*?<>|\",0,0,1,1,47,4,60,9,\"\\:*?<>|\"") + OK);
  EXPECT_EQ(f.pc.command("AT+FSCI=\"pics\""),
            info("+FSCI: 2,\"pics\",1,\"dir\",7,200000,100,\"jpg,png,mid\",49,1,0," + k_Dates) + OK);
  EXPECT_EQ(f.pc.command("AT+FSDI=\"pics\""), info("+FSDI: \"sub\",\"d\",1,1,0,\"2026/12/01,10:00:00\"") + OK);
  EXPECT_EQ(f.pc.command("AT+FSCD=\"nowhere\""), cme(604)) << "the module's own error";
  EXPECT_EQ(f.pc.command("AT+FSFE=1,\"a.jpg\""), cme(604));
  EXPECT_EQ(f.pc.command("AT+FSCD=\"pics\""), OK);
  EXPECT_EQ(f.pc.command("AT+FSSL=1,\"a.jpg\",2,1,\"secret\""), OK);
  ASSERT_GE(f.module.last_fssl.size(), 2u + ATP_FS_NAME_SIZE + 2 + ATP_FS_PASSWORD_SIZE);
  EXPECT_EQ(field(f.module.last_fssl, 2, ATP_FS_NAME_SIZE), "a.jpg");
  EXPECT_EQ(f.module.last_fssl[2 + ATP_FS_NAME_SIZE], 2);
  EXPECT_EQ(f.module.last_fssl[3 + ATP_FS_NAME_SIZE], 1);
  EXPECT_EQ(field(f.module.last_fssl, 4 + ATP_FS_NAME_SIZE, ATP_FS_PASSWORD_SIZE), "secret");
  EXPECT_EQ(f.pc.command("AT+FSSL=1,\"a.jpg\",2,1,\"" + std::string(15, 'p') + "\""), cme(24));
  EXPECT_EQ(f.pc.command("AT+FSFE=1,\"a.jpg\""), OK);
  EXPECT_FALSE(f.module.has("pics/a.jpg"));
}

// The link going away in the middle of an upload frees the buffer and stores nothing.
TEST(AtFiles, LinkLossEndsATransfer) {
  Files f("loss");
  const std::uint32_t free_before = Rtk50_13AvailableDynPoolSize(ATP_FS_POOL);
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"c.bin\",3,\"pic\",100000,0"), k_Prompt);
  EXPECT_LT(Rtk50_13AvailableDynPoolSize(ATP_FS_POOL), free_before - 100000 + 1) << "the buffer is taken";
  EXPECT_EQ(f.pc.talk(std::string(512, 'x')), k_Prompt);
  board::sys().set_dtr(false);
  f.line.rig.run_for(board::from_s(3));
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_INIT);
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(ATP_FS_POOL), free_before) << "the buffer is back";
  EXPECT_FALSE(f.module.has("c.bin"));
  EXPECT_EQ(f.requests(APPI_IMGMEL_EXEC_FSFW_REQ), 1u);
}

// A PC that goes silent in the middle of an upload: the transfer ends after 180 s, its buffer
// freed, nothing stored, and the line takes commands again.
TEST(AtFiles, SilentPcEndsTheTransfer) {
  Files f("silent");
  const std::uint32_t free_before = Rtk50_13AvailableDynPoolSize(ATP_FS_POOL);
  EXPECT_EQ(f.pc.command("AT+FSFW=0,\"s.bin\",3,\"pic\",2000,0"), k_Prompt);
  EXPECT_EQ(f.pc.talk(std::string(512, 's')), k_Prompt);
  g_pc.clear();
  f.line.rig.run_for(board::from_s(179));
  EXPECT_EQ(g_pc, "") << "still waiting";
  f.line.rig.run_for(board::from_s(2));
  EXPECT_EQ(g_pc, cme(100));
  EXPECT_EQ(Rtk50_13AvailableDynPoolSize(ATP_FS_POOL), free_before);
  EXPECT_FALSE(f.module.has("s.bin"));
  EXPECT_EQ(f.pc.command("AT"), OK);
}

}  // namespace
