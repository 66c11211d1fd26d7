// MD4 (RFC 1320), MD5 (RFC 1321), DES (FIPS 46) and the MS-CHAP version 1 NT response
// (RFC 2433) for the PPP client's authentication.
#include "enip_crypto.h"

#include <cstring>

namespace {
u32 Rotl(u32 x, u32 n) { return (x << n) | (x >> (32 - n)); }

void Decode(u32* pp_Out, const u8* pp_In, u32 vp_Words) {
  for (u32 i = 0; i < vp_Words; ++i)
    pp_Out[i] = static_cast<u32>(pp_In[4 * i]) | static_cast<u32>(pp_In[4 * i + 1]) << 8 |
                static_cast<u32>(pp_In[4 * i + 2]) << 16 | static_cast<u32>(pp_In[4 * i + 3]) << 24;
}

// The common Merkle-Damgard frame of MD4 and MD5: 64-octet blocks, the bit length appended
// little-endian behind the 0x80 pad.
template <typename Ctx>
void HashInit(Ctx* c) {
  c->state[0] = 0x67452301;
  c->state[1] = 0xEFCDAB89;
  c->state[2] = 0x98BADCFE;
  c->state[3] = 0x10325476;
  c->count[0] = c->count[1] = 0;
}

template <typename Ctx, typename Block>
void HashUpdate(Ctx* c, const u8* pp_Data, u32 vp_Length, Block block) {
  u32 have = c->count[0] & 63;
  const u32 low = c->count[0] + vp_Length;
  if (low < c->count[0]) ++c->count[1];
  c->count[0] = low;
  while (vp_Length > 0) {
    const u32 take = (64 - have) < vp_Length ? (64 - have) : vp_Length;
    std::memcpy(c->buffer + have, pp_Data, take);
    have += take;
    pp_Data += take;
    vp_Length -= take;
    if (have == 64) {
      block(c->state, c->buffer);
      have = 0;
    }
  }
}

template <typename Ctx, typename Block>
void HashFinal(u8 pp_Digest[16], Ctx* c, Block block) {
  u8 length[8];
  const u32 bits[2] = {c->count[0] << 3, (c->count[1] << 3) | (c->count[0] >> 29)};
  MD5Encode(length, bits, 8);
  static const u8 pad[64] = {0x80};
  const u32 have = c->count[0] & 63;
  HashUpdate(c, pad, have < 56 ? 56 - have : 120 - have, block);
  HashUpdate(c, length, 8, block);
  MD5Encode(pp_Digest, c->state, 16);
  std::memset(c, 0, sizeof *c);
}

constexpr u32 kMd5T[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};
constexpr u8 kMd5S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
}  // namespace

// ---- MD5 -----------------------------------------------------------------------------------------
void MD5Encode(u8* pp_Out, const u32* pp_In, u32 vp_Length) {
  for (u32 i = 0; i < vp_Length; ++i) pp_Out[i] = static_cast<u8>(pp_In[i / 4] >> (8 * (i % 4)));
}

void MD5Transform(u32 pp_State[4], const u8 pp_Block[64]) {
  u32 x[16];
  Decode(x, pp_Block, 16);
  u32 a = pp_State[0], b = pp_State[1], c = pp_State[2], d = pp_State[3];
  for (u32 i = 0; i < 64; ++i) {
    u32 f, g;
    const u32 round = i / 16;
    if (round == 0) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (round == 1) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (round == 2) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const u32 t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kMd5T[i] + x[g], kMd5S[round][i % 4]);
    a = t;
  }
  pp_State[0] += a;
  pp_State[1] += b;
  pp_State[2] += c;
  pp_State[3] += d;
}

void MD5Init(MD5_CTX* pp_Ctx) { HashInit(pp_Ctx); }
void MD5Update(MD5_CTX* pp_Ctx, const u8* pp_Data, u32 vp_Length) {
  HashUpdate(pp_Ctx, pp_Data, vp_Length, MD5Transform);
}
void MD5Final(u8 pp_Digest[16], MD5_CTX* pp_Ctx) { HashFinal(pp_Digest, pp_Ctx, MD5Transform); }

// ---- MD4 -----------------------------------------------------------------------------------------
void MDblock(u32 pp_State[4], const u8 pp_Block[64]) {
  u32 x[16];
  Decode(x, pp_Block, 16);
  u32 a = pp_State[0], b = pp_State[1], c = pp_State[2], d = pp_State[3];
  static const u8 s1[4] = {3, 7, 11, 19}, s2[4] = {3, 5, 9, 13}, s3[4] = {3, 9, 11, 15};
  static const u8 o2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  static const u8 o3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (u32 i = 0; i < 48; ++i) {
    u32 v;
    u8 s;
    if (i < 16) {
      v = a + ((b & c) | (~b & d)) + x[i];
      s = s1[i % 4];
    } else if (i < 32) {
      v = a + ((b & c) | (b & d) | (c & d)) + x[o2[i - 16]] + 0x5A827999;
      s = s2[i % 4];
    } else {
      v = a + (b ^ c ^ d) + x[o3[i - 32]] + 0x6ED9EBA1;
      s = s3[i % 4];
    }
    a = d;
    d = c;
    c = b;
    b = Rotl(v, s);
  }
  pp_State[0] += a;
  pp_State[1] += b;
  pp_State[2] += c;
  pp_State[3] += d;
}

void MD4Init(MD4_CTX* pp_Ctx) { HashInit(pp_Ctx); }
void MD4Update(MD4_CTX* pp_Ctx, const u8* pp_Data, u32 vp_Length) { HashUpdate(pp_Ctx, pp_Data, vp_Length, MDblock); }
void MD4Final(u8 pp_Digest[16], MD4_CTX* pp_Ctx) { HashFinal(pp_Digest, pp_Ctx, MDblock); }

// ---- DES -----------------------------------------------------------------------------------------
namespace {
// Bit positions count from 1 at the most significant bit, as the standard's tables do.
constexpr u8 kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                        14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                        27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
constexpr u8 kFP[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
                        62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
                        51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
constexpr u8 kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                       16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr u8 kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                       2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr u8 kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                         35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                         46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr u8 kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                         26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                         51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr u8 kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr u8 kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

// Picks the table's bits (positions 1.. from the top of an vp_InBits-bit value) into a new value.
u64 Permute(u64 vp_In, const u8* pp_Table, u32 vp_OutBits, u32 vp_InBits) {
  u64 out = 0;
  for (u32 i = 0; i < vp_OutBits; ++i) out = (out << 1) | ((vp_In >> (vp_InBits - pp_Table[i])) & 1);
  return out;
}

u64 Load64(const u8* p) {
  u64 v = 0;
  for (u32 i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

u32 Feistel(u32 vp_R, u64 vp_K) {
  const u64 x = Permute(vp_R, kE, 48, 32) ^ vp_K;
  u32 s = 0;
  for (u32 i = 0; i < 8; ++i) {
    const u32 six = static_cast<u32>(x >> (42 - 6 * i)) & 0x3F;
    const u32 row = ((six & 0x20) >> 4) | (six & 1), col = (six >> 1) & 0xF;
    s = (s << 4) | kS[i][row * 16 + col];
  }
  return static_cast<u32>(Permute(s, kP, 32, 32));
}
}  // namespace

void des_set_odd_parity(u8 pp_Key[8]) {
  for (u32 i = 0; i < 8; ++i) {
    u8 ones = 0;
    for (u32 b = 1; b < 8; ++b) ones = static_cast<u8>(ones + ((pp_Key[i] >> b) & 1));
    pp_Key[i] = static_cast<u8>((pp_Key[i] & 0xFE) | ((ones & 1) ? 0 : 1));
  }
}

void des_set_key(const u8 pp_Key[8], des_key_schedule* pp_Schedule) {
  const u64 cd = Permute(Load64(pp_Key), kPC1, 56, 64);
  u32 c = static_cast<u32>(cd >> 28) & 0x0FFFFFFF, d = static_cast<u32>(cd) & 0x0FFFFFFF;
  for (u32 r = 0; r < 16; ++r) {
    for (u32 s = 0; s < kShifts[r]; ++s) {
      c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
    }
    pp_Schedule->k[r] = Permute((static_cast<u64>(c) << 28) | d, kPC2, 48, 56);
  }
}

void des_ecb_encrypt_device(const u8 pp_In[8], u8 pp_Out[8], const des_key_schedule* pp_Schedule) {
  const u64 ip = Permute(Load64(pp_In), kIP, 64, 64);
  u32 l = static_cast<u32>(ip >> 32), r = static_cast<u32>(ip);
  for (u32 i = 0; i < 16; ++i) {
    const u32 t = r;
    r = l ^ Feistel(r, pp_Schedule->k[i]);
    l = t;
  }
  const u64 out = Permute((static_cast<u64>(r) << 32) | l, kFP, 64, 64);
  for (u32 i = 0; i < 8; ++i) pp_Out[i] = static_cast<u8>(out >> (56 - 8 * i));
}

void des_encrypt(const u8 pp_In[8], const u8 pp_Key[8], u8 pp_Out[8]) {
  des_key_schedule ks;
  des_set_key(pp_Key, &ks);
  des_ecb_encrypt_device(pp_In, pp_Out, &ks);
  std::memset(&ks, 0, sizeof ks);
}

// ---- MS-CHAP version 1 ---------------------------------------------------------------------------
void mschap_DES_encrypt(const u8 pp_Challenge[8], const u8 pp_SevenOctetKey[7], u8 pp_Out[8]) {
  u8 key[8];
  u64 bits = 0;
  for (u32 i = 0; i < 7; ++i) bits = (bits << 8) | pp_SevenOctetKey[i];
  for (u32 i = 0; i < 8; ++i) key[i] = static_cast<u8>(((bits >> (49 - 7 * i)) & 0x7F) << 1);
  des_set_odd_parity(key);
  des_encrypt(pp_Challenge, key, pp_Out);
  std::memset(key, 0, sizeof key);
}

void mschap_nt_response(const u8 pp_Challenge[8], const char* pp_Password, u32 vp_PasswordLen, u8 pp_Out[24]) {
  MD4_CTX md4;
  MD4Init(&md4);
  for (u32 i = 0; i < vp_PasswordLen; ++i) {
    const u8 unit[2] = {static_cast<u8>(pp_Password[i]), 0};
    MD4Update(&md4, unit, 2);
  }
  u8 hash[21] = {};
  MD4Final(hash, &md4);
  for (u32 i = 0; i < 3; ++i) mschap_DES_encrypt(pp_Challenge, hash + 7 * i, pp_Out + 8 * i);
  std::memset(hash, 0, sizeof hash);
}
