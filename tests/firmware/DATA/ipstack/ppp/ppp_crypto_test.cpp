// The PPP client's own MD4, MD5 and DES against the published vectors (RFC 1320 and 1321
// appendix A.5, the FIPS 81 ECB example, RFC 2433 appendix B) and, for inputs of many lengths,
// against the openssl command line (its legacy provider for MD4 and DES).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../../../../../firmware/DATA/ipstack/srce/enip_crypto.h"
#include "peer_tool.h"

namespace {

// Gives two lowercase digits for each octet and no separators, so a 16-octet digest becomes 32
// characters. The expected strings and the output of xxd -p have the same form, which lets the
// tests compare plain strings.
std::string Hex(const u8* p, std::size_t n) {
  std::string s;
  // Two digits and the terminating NUL that snprintf writes.
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

// Hashes the message in a single update. The length comes from size(), so zero octets inside a
// random message are hashed too.
std::string Md5(const std::string& m) {
  MD5_CTX c;
  MD5Init(&c);
  MD5Update(&c, reinterpret_cast<const u8*>(m.data()), static_cast<u32>(m.size()));
  u8 d[16];
  MD5Final(d, &c);
  return Hex(d, 16);
}

std::string Md4(const std::string& m) {
  MD4_CTX c;
  MD4Init(&c);
  MD4Update(&c, reinterpret_cast<const u8*>(m.data()), static_cast<u32>(m.size()));
  u8 d[16];
  MD4Final(d, &c);
  return Hex(d, 16);
}

// 62 octets: with the 0x80 octet and the 8-octet length that makes 71, so the padding spills into
// a second 64-octet block.
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string kDigits80 = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

TEST(PppCrypto, Md5AndMd4GiveTheirRfcTestSuites) {
  struct Row {
    std::string message, md5, md4;
  };
  const Row rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"a", "0cc175b9c0f1b6a831c399e269772661", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f", "043f8582f241db351ce627e153e7f0e4"},
      {kDigits80, "57edf4a22be3c955ac49da2e2107b67a", "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Md5(r.message), r.md5) << '"' << r.message << '"';
    EXPECT_EQ(Md4(r.message), r.md4) << '"' << r.message << '"';
  }
}

TEST(PppCrypto, UpdatesInPiecesGiveTheDigestOfTheWhole) {
  MD5_CTX c;
  MD5Init(&c);
  // The 64th call completes a block and the last 16 octets stay buffered for MD5Final, so the
  // context must carry partial input between calls.
  for (char ch : kDigits80) MD5Update(&c, reinterpret_cast<const u8*>(&ch), 1);
  u8 d[16];
  MD5Final(d, &c);
  EXPECT_EQ(Hex(d, 16), "57edf4a22be3c955ac49da2e2107b67a");
  MD4_CTX c4;
  MD4Init(&c4);
  MD4Update(&c4, reinterpret_cast<const u8*>(kDigits80.data()), 64);  // one whole block, then the rest
  // Begins exactly on a block boundary, with nothing left over from the first update.
  MD4Update(&c4, reinterpret_cast<const u8*>(kDigits80.data()) + 64, 16);
  MD4Final(d, &c4);
  EXPECT_EQ(Hex(d, 16), "e33b4ddc9c38f2199c3e7b164fcc0536");
}

TEST(PppCrypto, DesEncryptsTheFips81Example) {
  // FIPS 81 appendix B: key 0123456789ABCDEF, "Now is the time for all " in ECB mode.
  const u8 key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const char* text = "Now is the time for all ";
  const char* expected[3] = {"3fa40e8a984d4815", "6a271787ab8883f9", "893d51ec4b563b53"};
  // The 24 characters make three blocks. ECB chains nothing between them, so each is encrypted and
  // checked alone; the last reads octets 16 to 23 and stops before the NUL.
  for (int i = 0; i < 3; ++i) {
    u8 out[8];
    des_encrypt(reinterpret_cast<const u8*>(text) + 8 * i, key, out);
    EXPECT_EQ(Hex(out, 8), expected[i]) << "block " << i;
  }
}

TEST(PppCrypto, OddParityAndTheSevenOctetKeyOfMsChap) {
  u8 key[8] = {0x00, 0x01, 0xFE, 0xFF, 0x10, 0x11, 0x80, 0x7F};
  // The low bit of each octet is chosen to make its count of ones odd: 0xFF has eight and becomes
  // 0xFE, 0x11 has two and becomes 0x10, while 0x7F has seven and stays.
  des_set_odd_parity(key);
  const u8 expected[8] = {0x01, 0x01, 0xFE, 0xFE, 0x10, 0x10, 0x80, 0x7F};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(key[i], expected[i]) << "octet " << i;
}

TEST(PppCrypto, MsChapNtResponseOfRfc2433sExample) {
  // RFC 2433 appendix B: password "MyPw", challenge 10 2D B5 DF 08 5D 30 41.
  const u8 challenge[8] = {0x10, 0x2D, 0xB5, 0xDF, 0x08, 0x5D, 0x30, 0x41};
  u8 nt[24];
  mschap_nt_response(challenge, "MyPw", 4, nt);
  EXPECT_EQ(Hex(nt, 24), "4e9d3c8f9cfd385d5bf4d3246791956ca4c351ab409a3d61");
  MD4_CTX c;
  MD4Init(&c);
  // The password as 16-bit little-endian characters, the form MS-CHAP hashes. Checking this hash
  // separately tells a wrong MD4 from a fault in the later DES steps.
  const u8 unicode[8] = {'M', 0, 'y', 0, 'P', 0, 'w', 0};
  MD4Update(&c, unicode, 8);
  u8 hash[16];
  MD4Final(hash, &c);
  EXPECT_EQ(Hex(hash, 16), "fcb7c5fd03a056abc708d13823f647da") << "the password hash of the example";
}

// ---- Against the openssl command line ----
std::string Openssl(const std::string& args, const std::vector<u8>& input) {
  // A writable array, because mkstemp replaces the X characters in place.
  char path[] = "/tmp/ppp_crypto_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  FILE* f = fdopen(fd, "wb");
  if (!input.empty()) std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);
  // xxd breaks long output into lines, so tr joins them. Errors are discarded: a command that
  // fails yields an empty string, not a message.
  const std::string cmd = "openssl " + args + " < " + path + " 2>/dev/null | xxd -p | tr -d '\\n'";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char b[256];
    while (std::fgets(b, sizeof b, p)) out += b;
    pclose(p);
  }
  // Removed only after pclose has waited for the shell, which opens the file by its name.
  std::remove(path);
  return out;
}

// Naming a provider stops openssl loading the default one by itself, so both are given. A working
// MD4 prints 32 digits; a failure prints none.
bool OpensslLegacy() { return Openssl("dgst -md4 -binary -provider legacy -provider default", {'a'}).size() == 32; }

TEST(PppCrypto, AgreesWithOpensslOnManyLengths) {
  if (!OpensslLegacy()) SKIP_WITHOUT_PEER_TOOL("openssl with its legacy provider (MD4, DES) is not installed");
  // The fixed seed repeats the same messages and keys on every run.
  std::mt19937 rng(83);
  // Lengths around the padding limits: 55 + 1 + 8 fills one block exactly and 56 needs a second;
  // likewise 119 fills two and 120 needs a third.
  const std::size_t lengths[] = {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000};
  for (std::size_t n : lengths) {
    std::vector<u8> m(n);
    for (u8& b : m) b = static_cast<u8>(rng());
    const std::string s(m.begin(), m.end());
    EXPECT_EQ(Md5(s), Openssl("dgst -md5 -binary", m)) << n << " octets";
    EXPECT_EQ(Md4(s), Openssl("dgst -md4 -binary -provider legacy -provider default", m)) << n << " octets";
  }
  for (int i = 0; i < 8; ++i) {
    u8 key[8], block[8], out[8];
    // Parity is left unset: DES ignores the low bit of each key octet, so the results must still
    // agree.
    for (u8& b : key) b = static_cast<u8>(rng());
    for (u8& b : block) b = static_cast<u8>(rng());
    des_encrypt(block, key, out);
    // Without -nopad openssl would append a whole padding block and print 16 octets instead of 8.
    const std::string args = "enc -des-ecb -nopad -provider legacy -provider default -K " + Hex(key, 8);
    EXPECT_EQ(Hex(out, 8), Openssl(args, std::vector<u8>(block, block + 8))) << "key " << Hex(key, 8);
  }
}

}  // namespace
