// The three published algorithms the PPP client's authentication needs, as the stack's own
// code: MD4 (RFC 1320), MD5 (RFC 1321) and DES (FIPS 46, one block in electronic-codebook
// mode), and the MS-CHAP version 1 NT response built from them (RFC 2433).
#pragma once

#include "basictypes.h"

struct MD5_CTX {
  u32 state[4];
  u32 count[2];  // octets hashed, low word first
  u8 buffer[64];
};
void MD5Init(MD5_CTX* pp_Ctx);
void MD5Update(MD5_CTX* pp_Ctx, const u8* pp_Data, u32 vp_Length);  // length in octets
void MD5Final(u8 pp_Digest[16], MD5_CTX* pp_Ctx);
void MD5Transform(u32 pp_State[4], const u8 pp_Block[64]);
void MD5Encode(u8* pp_Out, const u32* pp_In, u32 vp_Length);  // words to little-endian octets

struct MD4_CTX {
  u32 state[4];
  u32 count[2];
  u8 buffer[64];
};
void MD4Init(MD4_CTX* pp_Ctx);
void MD4Update(MD4_CTX* pp_Ctx, const u8* pp_Data, u32 vp_Length);  // length in octets
void MD4Final(u8 pp_Digest[16], MD4_CTX* pp_Ctx);
void MDblock(u32 pp_State[4], const u8 pp_Block[64]);

// DES: a key schedule of 16 round keys of 48 bits (kept in the low bits).
struct des_key_schedule {
  u64 k[16];
};
// Sets the low bit of each key octet so that the octet has an odd number of one bits.
void des_set_odd_parity(u8 pp_Key[8]);
void des_set_key(const u8 pp_Key[8], des_key_schedule* pp_Schedule);  // parity bits ignored
void des_ecb_encrypt_device(const u8 pp_In[8], u8 pp_Out[8], const des_key_schedule* pp_Schedule);
// Encrypts one block under an 8-octet key.
void des_encrypt(const u8 pp_In[8], const u8 pp_Key[8], u8 pp_Out[8]);

// MS-CHAP (RFC 2433): the 56 bits of a 7-octet key spread over 8 octets with odd parity,
// then the challenge's 8 octets encrypted under it.
void mschap_DES_encrypt(const u8 pp_Challenge[8], const u8 pp_SevenOctetKey[7], u8 pp_Out[8]);
// The NT response: MD4 over the password as UTF-16LE, padded to 21 octets, as three DES keys
// over the 8-octet challenge: 24 octets.
void mschap_nt_response(const u8 pp_Challenge[8], const char* pp_Password, u32 vp_PasswordLen, u8 pp_Out[24]);
