// Fuzz target: user data of any content in a packet of any first octet and DCS, classified (the
// header, its ports and indications, the callback URL, the SOS header and token), and its text
// as a header's source for the builders. No restart, no read past the packet, no write past the
// 140 octets of user data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "error_probe.h"
#include "smssos.h"
#include "smsudh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 300) return 0;
  SMS_PACKET p;
  std::memset(&p, 0xFF, sizeof p);
  p.a_Tpdu[0] = data[0];
  p.a_Tpdu[SMS_PACKET_TPDU_DCS_AT] = data[1];
  p.a_Tpdu[SMS_PACKET_TPDU_UDL_AT] = data[2];
  const std::size_t n = size - 3 < SMS_ME_UD_SIZE ? size - 3 : SMS_ME_UD_SIZE;
  std::memcpy(p.a_Tpdu + SMS_PACKET_TPDU_UD_AT, data + 3, n);
  sms2_35DecodeMessageType(&p);
  sms2_36CheckCompatibleMessage(&p);
  sms2_33DecodeMessageCheckSOS(&p);
  t_SmsUdhDecode h;
  sms_ParseHeader(data + 3, static_cast<u16>(n), &h);
  std::vector<u8> ud(data + 2, data + size);
  sms3_185CheckSOSMsg2(ud.data(), static_cast<u16>(ud.size()));
  sms_IsSosHeader(data + 3, static_cast<u16>(n));
  // The input as text and as the numbers of a header to build.
  std::vector<char> text(data + 3, data + size);
  text.push_back('\0');
  SOS_password(nullptr, text.data(), SOS_MODE_CHECK_FORM);
  char date[SOS_TOKEN_TEXT_SIZE] = "26122923";
  SOS_password(date, text.data(), SOS_MODE_CHECK_DATE);
  totalDay(text.data());
  std::vector<u8> out(SMS_ME_UD_SIZE);
  t_SmsUdhDecode b;
  std::memset(&b, 0, sizeof b);
  b.port_number = static_cast<u16>(data[0] << 8 | data[1]);
  b.originator_port_number = static_cast<u16>(data[1] << 8 | data[2]);
  b.max_of_fragments = data[2];
  b.sequence_number = data[0];
  sms3_100WriteDataHeader(out.data(), static_cast<u16>(data[1] % (SMS_ME_UD_SIZE + 1)), &b);
  for (bool eight : {false, true})
    sms3_101EncodeExtendedMessage(text.data(), out.data(), &b, static_cast<u16>(text.size() - 1), eight);
  return 0;
}
