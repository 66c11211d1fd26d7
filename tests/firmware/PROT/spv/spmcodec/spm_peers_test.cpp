// The short-message codec against independent peers: every message it encodes is handed to
// tshark inside an RP-DATA (GSM 04.11 7.3.1: MS to network for a SUBMIT, network to MS for a
// DELIVER or STATUS-REPORT) and read by its gsm_a_rp and gsm_sms dissectors, field by field,
// with nothing malformed; the 7-bit packing, with and without the fill bits of a header, is
// libosmogsm's.
#include <string>
#include <vector>

#include "../upvi/upv_reports.h"
#include "spm_codec_cases.h"
#include "tshark.h"

namespace {

using namespace spm_cases;

class SpmPeers : public UpvTest {};

// The RP-DATA carrying an encoded length-led PDU.
Bytes RpData(const u8* pdu) {
  const u8 sc = pdu[1];
  const Bytes sca(pdu + 1, pdu + 2 + sc);
  const Bytes tpdu(pdu + 2 + sc, pdu + 1 + pdu[0]);
  Bytes rp;
  if ((tpdu[0] & 0x03) == SPM_MTI_SUBMIT) {
    rp = {0x00, 0x01, 0x00};  // RP-DATA MS to network: no originator, the centre as destination
    rp.insert(rp.end(), sca.begin(), sca.end());
  } else {
    rp = {0x01, 0x01};  // network to MS: the centre as originator, no destination
    rp.insert(rp.end(), sca.begin(), sca.end());
    rp.push_back(0x00);
  }
  rp.push_back(static_cast<u8>(tpdu.size()));
  rp.insert(rp.end(), tpdu.begin(), tpdu.end());
  return rp;
}

TEST_F(SpmPeers, EncodedMessagesDecodeInTsharkWithTheirFields) {
  if (!tshark::present()) return;
  struct Case {
    const char* what;
    t_spm_Sms msg;
    std::string fields, expected;
  };
  std::vector<Case> cases;
  {
    t_spm_Sms m = Submit(Number(0x81, "1234"), SPM_ALPHABET_7_BIT, SPM_VPF_RELATIVE);
    spm2_19DecodeRelativeTime(167, &m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.u_VP.s_RelTime);
    spm4_005EncodeUDHAndUDFromBasicFormat(m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.a_UserData, SPM_ALPHABET_7_BIT, nullptr,
                                          Text("hello"));
    cases.push_back({"SUBMIT, 7-bit, relative validity", m,
                     "-e gsm_sms.tp-mti -e gsm_sms.tp-mr -e gsm_sms.tp-da -e gsm_sms.vp.validity_period -e "
                     "gsm_sms.sms_text",
                     "1\t42\t1234\t167\thello"});
  }
  {
    t_spm_Sms m = Submit(Number(0x91, "+4915112345678"), SPM_ALPHABET_7_BIT, SPM_VPF_ABSOLUTE);
    t_spm_SubmitMessageTPDU& s = m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage;
    s.v_BitFieldByte1.v_Octet |= SPM_B1_UDHI | SPM_B1_SRR;
    SetTime(&s.u_VP.s_AbsTime);
    const u8 udh[6] = {5, 0, 3, 0x12, 3, 1};  // 8-bit reference 0x12, part 1 of 3
    spm4_006EncodeUserDataWithHeader(s.a_UserData, SPM_ALPHABET_7_BIT, udh, 6, Text("part one"));
    cases.push_back({"SUBMIT, concatenation header, absolute validity", m,
                     "-e gsm_sms.tp-da -e gsm_sms.tp-srr -e gsm_sms.udh.mm.msg_id -e gsm_sms.udh.mm.msg_parts -e "
                     "gsm_sms.udh.mm.msg_part -e gsm_sms.sms_text",
                     "4915112345678\t1\t18\t3\t1\tpart one"});
  }
  {
    // The enhanced format (GSM 03.40 9.2.3.12.3): 7 octets, here the functionality indicator 0x02
    // (relative, integer seconds) with 60 s, then padding; TP-UDL follows the seventh octet.
    t_spm_Sms m = Submit(Number(0x81, "1234"), SPM_ALPHABET_7_BIT, SPM_VPF_ENHANCED);
    u8* vp = reinterpret_cast<u8*>(&m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.u_VP);
    const u8 enhanced[7] = {0x02, 60, 0, 0, 0, 0, 0};
    std::memcpy(vp, enhanced, 7);
    spm4_005EncodeUDHAndUDFromBasicFormat(m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.a_UserData, SPM_ALPHABET_7_BIT, nullptr,
                                          Text("hello"));
    cases.push_back({"SUBMIT, 7-bit, enhanced validity", m,
                     "-e gsm_sms.tp-vpf -e gsm_sms.vp.validity_period_format -e gsm_sms.tp-da -e "
                     "gsm_sms.tp.user_data_length -e gsm_sms.sms_text",
                     "1\t2\t1234\t5\thello"});
  }
  {
    t_spm_Sms m = Submit(Number(0x81, "5551234"), SPM_ALPHABET_UCS2, SPM_VPF_NONE, 1);
    spm4_005EncodeUDHAndUDFromBasicFormat(m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage.a_UserData, SPM_ALPHABET_UCS2, nullptr,
                                          Ucs2(H("0416 20ac 0041")));
    cases.push_back(
        {"SUBMIT, UCS-2, class 1", m,
         "-e gsm_sms.tp-dcs -e gsm_sms.dcs.message_class -e gsm_sms.tp.user_data_length -e gsm_sms.sms_text",
         "25\t0x01\t6\t\xD0\x96\xE2\x82\xAC"
         "A"});
  }
  {
    t_spm_Sms m = Submit(Number(0x81, "1234"), SPM_ALPHABET_8_BIT_DATA, SPM_VPF_NONE);
    t_spm_SubmitMessageTPDU& s = m.u_SmsTPDU.u_MsgTPDU.s_SubmitMessage;
    s.v_BitFieldByte1.v_Octet |= SPM_B1_UDHI;
    const u8 udh[7] = {6, 5, 4, 0x3E, 0x80, 0x3E, 0x81};  // 16-bit ports 16000 from 16001
    spm4_006EncodeUserDataWithHeader(s.a_UserData, SPM_ALPHABET_8_BIT_DATA, udh, 7, Data(H("0106")));
    s.s_PID = {SPM_NONE, 0x12};
    cases.push_back({"SUBMIT, 8-bit, port header, telematic PID", m,
                     "-e gsm_sms.tp-dcs -e gsm_sms.tp-pid -e gsm_sms.destination_port -e gsm_sms.originator_port -e "
                     "gsm_sms.tp.user_data_length",
                     "4\t50\t16000\t16001\t9"});
  }
  {
    t_spm_Sms m = Deliver(Number(0xD0, "TestName", 255), SPM_ALPHABET_7_BIT);
    t_spm_DeliverMessageTPDU& d = m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
    d.v_BitFieldByte1.v_Octet = SPM_B1_SRI | SPM_B1_MMS;
    spm4_005EncodeUDHAndUDFromBasicFormat(d.a_UserData, SPM_ALPHABET_7_BIT, nullptr, Text("Meet at 8?"));
    cases.push_back({"DELIVER from an alphanumeric originator", m,
                     "-e gsm_sms.tp-mti -e gsm_sms.tp-oa -e gsm_sms.tp-sri -e gsm_sms.scts.year -e gsm_sms.scts.month "
                     "-e gsm_sms.scts.hour -e gsm_sms.scts.timezone -e gsm_sms.sms_text",
                     "0\tTestName\t1\t12\t3\t15\t4\tMeet at 8?"});
  }
  {
    t_spm_Sms m = Deliver(Number(0x91, "+4915112345678"), SPM_ALPHABET_7_BIT, 0);
    t_spm_DeliverMessageTPDU& d = m.u_SmsTPDU.u_MsgTPDU.s_DeliverMessage;
    d.s_PID = {1, SPM_NONE};  // replace short message type 1
    const std::string text(160, 'x');
    spm4_005EncodeUDHAndUDFromBasicFormat(d.a_UserData, SPM_ALPHABET_7_BIT, nullptr, Text(text));
    // Class 0 is written as no class (0x00), the form the handset has always sent.
    cases.push_back({"DELIVER, international, class 0, replace type, 160 characters", m,
                     "-e gsm_sms.tp-oa -e gsm_sms.tp-pid -e gsm_sms.tp-dcs -e gsm_sms.tp.user_data_length -e "
                     "gsm_sms.sms_text",
                     "4915112345678\t65\t0\t160\t" + text});
  }
  {
    t_spm_Sms m = {};
    m.v_Status = SPM_STATUS_SR_TO_BE_READ;
    m.s_ServCentAdd = Number(0x91, "+123456");
    t_spm_StatusReportTPDU& r = m.u_SmsTPDU.u_MsgTPDU.s_StatusReport;
    r.v_MsgRef = 42;
    r.s_RecipAdd = Number(0x81, "1234");
    SetTime(&r.u_SCTS.s_AbsTime);
    SetTime(&r.u_DT.s_AbsTime);
    r.v_PreviousMsgStatus = 0x00;
    cases.push_back({"STATUS-REPORT", m,
                     "-e gsm_sms.tp-mti -e gsm_sms.tp-mr -e gsm_sms.tp-ra -e gsm_sms.dis_field.st_error",
                     "2\t42\t1234\t0"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    u8 pdu[SPM_PDU_SIZE];
    ASSERT_EQ(spm2_35EncodeSms(&c.msg, pdu), SPM_OK);
    const Bytes rp = RpData(pdu);
    std::string out = tshark::read_pdus({rp}, "gsm_a_rp", "-T fields " + c.fields);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    EXPECT_EQ(out, c.expected) << Hex(rp);
    const std::string text = tshark::dissect(rp, "gsm_a_rp");
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
    EXPECT_EQ(text.find("Extraneous"), std::string::npos) << text;
    // And back through the codec: the same encoding.
    t_spm_Sms back;
    ASSERT_EQ(spm2_3DecodeLengthLed(pdu, static_cast<u16>(pdu[0] + 1), &back, c.msg.v_Status), SPM_OK);
    u8 again[SPM_PDU_SIZE];
    ASSERT_EQ(spm2_35EncodeSms(&back, again), SPM_OK);
    EXPECT_EQ(Bytes(again, again + 1 + again[0]), Bytes(pdu, pdu + 1 + pdu[0]));
  }
}

TEST_F(SpmPeers, SevenBitPackingIsLibosmogsms) {
  for (const std::string& text :
       std::vector<std::string>{"hello", "12345678", "How are you?", std::string(160, 'z'), "Hi, 1+2=3."}) {
    SCOPED_TRACE(text);
    u8 ud[SPM_USER_DATA_SIZE];
    ASSERT_EQ(spm4_005EncodeUDHAndUDFromBasicFormat(ud, SPM_ALPHABET_7_BIT, nullptr, Text(text)), SPM_OK);
    EXPECT_EQ(ud[0], text.size());
    const Bytes osmo = osmo_numbers::encode_7bit(text);
    EXPECT_EQ(Bytes(ud + 1, ud + 1 + osmo.size()), osmo);
  }
  // Behind a header of n octets the text starts at the next septet boundary: (7 - 8n mod 7)
  // mod 7 fill bits (GSM 03.40 9.2.3.24).
  struct Case {
    u8 udh_octets;
    unsigned fill;
  };
  for (const Case& c : {Case{5, 2}, Case{6, 1}, Case{7, 0}, Case{12, 2}}) {
    SCOPED_TRACE(int(c.udh_octets));
    Bytes udh(c.udh_octets, 0);
    udh[0] = static_cast<u8>(c.udh_octets - 1);
    udh[1] = 0x70;  // one element (an IEI of no meaning) filling the header
    udh[2] = static_cast<u8>(c.udh_octets - 3);
    u8 ud[SPM_USER_DATA_SIZE];
    ASSERT_EQ(spm4_006EncodeUserDataWithHeader(ud, SPM_ALPHABET_7_BIT, udh.data(), c.udh_octets, Text("fill bits")),
              SPM_OK);
    EXPECT_EQ(ud[0], (c.udh_octets * 8 + c.fill) / 7 + 9);
    const Bytes osmo = osmo_numbers::encode_7bit_padded("fill bits", c.fill);
    EXPECT_EQ(Bytes(ud + 1 + c.udh_octets, ud + 1 + c.udh_octets + osmo.size()), osmo);
    // And the text comes back from the septet after the header.
    t_spm_ConcatInfo concat;
    u8 out[SPM_USER_DATA_SIZE];
    ASSERT_EQ(spm4_100DecodeUDHAndUDInBasicFormat(ud, SPM_USER_DATA_SIZE, SPM_ALPHABET_7_BIT, true, true, &concat, out,
                                                  false),
              SPM_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(out), "fill bits");
  }
}

}  // namespace
