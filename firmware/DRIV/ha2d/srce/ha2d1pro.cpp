// ADC request handler HA2D (process 8, task 4): one conversion at a time,
// the other requests queued in order, results converted and answered.
#include "basictypes.h"
#include <algorithm>
#include <cstring>

#include "bai.h"
#include "din3def.h"
#include "ha2d_priv.h"

// Read requests arrive as messages in ha2d1_1ReadReq, which either starts a conversion at once or
// appends to the queue. The codec's interrupt posts the reading back to this same process, where
// ha2d1_21SsmeHa2dReadCnf takes it as the result of the queue's head, answers and starts the next
// entry. A one-shot timer runs beside each conversion and ends in ha2d1_31ConversionTimeout.
// Queue, count and v_ha2d_RequestCheck belong together and are changed by the process's handlers,
// not at interrupt level. ha2d1_0Init must run first, since it creates the process instance.
u8 v_ha2d_QueueCount;
u8 v_ha2d_RequestCheck;
u16 v_hbat_TemperatureADC;
u8 v_ha2d_L1TempAdcRequest, v_ha2d_AudioAdcRequest;

namespace {

constexpr u8 PROCESS_L1 = 0;

// Coefficients of the battery section: microvolts per count for the battery
// voltage and the accessory input, microamperes per count for the charge current.
constexpr s64 HA2D_BATTERY_COEF = 2500, HA2D_BATTERY_OFFSET = 0;
constexpr s64 HA2D_AUDIO_COEF = 1000, HA2D_AUDIO_OFFSET = 0;
constexpr s64 HA2D_CURRENT_COEF = 1000, HA2D_CURRENT_OFFSET = 0;

// The pending requests, oldest first; the head is being converted.
t_ha2d_ReadReq a_ha2d_Queue[HA2D_QUEUE_MAX];

s32 ha2d_Clamp(s64 v) { return static_cast<s32>(std::clamp<s64>(v, INT32_MIN, INT32_MAX)); }

void ha2d_Send(u8 v_To, u16 v_Type, const void* p_Body, u16 v_Length) {
  auto* p_Msg = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + v_Length)));
  // Without memory nothing is sent and the caller is not told; if a measurement indication is lost
  // this way, the conversion timer still moves the queue on.
  if (p_Msg == nullptr) return;
  std::memcpy(p_Msg + 1, p_Body, v_Length);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_HA2D_NUMBER), Rtk_Identity(0, v_To), v_Type, p_Msg);
}

const u8* ha2d_Body(const t_RtkObject* pp_Obj, u16 v_Need) {
  const t_MsgHeader* p_Msg = pp_Obj->u_ReceivedObj.p_Message;
  // v_Length counts the header too, so the body needed is added to the header's size.
  if (p_Msg == nullptr || p_Msg->v_Length < sizeof(t_MsgHeader) + v_Need) return nullptr;
  return reinterpret_cast<const u8*>(p_Msg + 1);
}

u8 v_ha2d_Retries;  // restarts of the head's conversion after a time-out

t_TimerID ha2d_Timer() { return Rtk_TimerId(Rtk_Identity(0, PROCESS_HA2D_NUMBER), HA2D_TIM_CONVERSION); }

void ha2d_StartConversion(u32 v_Channel) {
  // All conversions share one timer identity, so the previous run is stopped before the full 22
  // ticks start again.
  RtkStopTimer(ha2d_Timer());
  RtkStartTimer(ha2d_Timer(), HA2D_TASK, HA2D_CONVERSION_TICKS, RTK_TIMER_ONE_SHOT, 0);
  BAI2_0ReadADCLevel(static_cast<u8>(v_Channel), 1);  // module 1: the result comes back through p_BAI_ADC_RESULT
}

// Removes the head and starts the next conversion, if any.
void ha2d_NextRequest() {
  // The caller must have a head in the queue: with a count of 0 the decrement below would wrap to
  // 255.
  for (u8 i = 1; i < v_ha2d_QueueCount; ++i) a_ha2d_Queue[i - 1] = a_ha2d_Queue[i];
  --v_ha2d_QueueCount;
  // With nothing left to convert the value stays 2, and the next read request then starts at once,
  // as from 0.
  v_ha2d_RequestCheck = 2;
  v_ha2d_Retries = 0;
  RtkStopTimer(ha2d_Timer());
  if (v_ha2d_QueueCount > 0) {
    v_ha2d_RequestCheck = 1;
    ha2d_StartConversion(a_ha2d_Queue[0].v_Channel);
  }
}

// The request identity is left out on purpose of the comparison: a repeat under a new identity
// still counts as the same. Channel 4 in mode 0 equals channel 0 in mode 0.
bool ha2d_SameRequest(const t_ha2d_ReadReq& a, const t_ha2d_ReadReq& b) {
  auto v_Ch = [](u32 c) { return c == HA2D_CH_BURST ? HA2D_CH_BATTERY : c; };
  return a.v_Requester == b.v_Requester && v_Ch(a.v_Channel) == v_Ch(b.v_Channel) && a.v_Mode == b.v_Mode &&
         a.v_Conversion == b.v_Conversion;
}

s32 ha2d_Temperature(s32 v_Raw) {
  unsigned i = 0;
  while (i < HA2D_TEMP_POINTS && a_TempAdcTable[i] > v_Raw) ++i;
  // Keeps a pair of neighbours i-1 and i inside the table; readings beyond either end are
  // extrapolated from the outermost pair.
  i = std::clamp(i, 1u, HA2D_TEMP_POINTS - 1);
  const s64 a0 = a_TempAdcTable[i - 1], a1 = a_TempAdcTable[i];
  const s64 d0 = a_TempDegreeTable[i - 1], d1 = a_TempDegreeTable[i];
  // Straight line between the two points, cut to thousandths of a degree, then scaled to
  // millionths. Raw 536 lies between 580 (10 degrees) and 491 (20 degrees): (440 + 890) * 1000 /
  // 89 = 14943, so the result is 14943000.
  return ha2d_Clamp(((v_Raw * (d0 - d1) - (a0 * (d0 - d1) - d0 * (a0 - a1))) * 1000 / (a0 - a1)) * 1000);
}

}  // namespace

void ha2d1_0Init() {
  u8 v_Instance = 0;
  Rtk05_3CreateProcessInstance(PROCESS_HA2D_NUMBER, &v_Instance);
  v_ha2d_QueueCount = 0;
  v_ha2d_RequestCheck = 0;
  // 1 means that the next reading is thrown away, 2 that the next one counts.
  v_ha2d_L1TempAdcRequest = 1;
  v_ha2d_AudioAdcRequest = 1;
  p_BAI_ADC_RESULT = BAI2_1AdcConversionEnd;
}

void ha2d1_20HwlAdcReadCnf(u16 v_Raw, u8 v_Channel) {
  s32 a_Body[2] = {static_cast<s32>(v_Channel), 0};
  u16 v_Bits = v_Raw & 0x0FFF;
  // Bit 11 is the sign: 0x07FF gives 2047, 0x0800 gives -2048 and 0x0FFF gives -1.
  a_Body[1] = (v_Bits & 0x0800) ? static_cast<s32>(v_Bits) - 0x1000 : static_cast<s32>(v_Bits);
  ha2d_Send(PROCESS_HA2D_NUMBER, MOBI_HA2D_ADC_MEAS_IND, a_Body, sizeof(a_Body));
}
const t_bai_AdcReadCnf p_bai_AdcReadCnf = ha2d1_20HwlAdcReadCnf;

// A raw value of 1480 gives 3700000 microvolts. The product is formed in 64 bits and limited to
// the 32-bit range.
s32 ha2d1_101AdcBatVoltConvert(s32 v_Raw, u8) { return ha2d_Clamp(v_Raw * HA2D_BATTERY_COEF + HA2D_BATTERY_OFFSET); }

s32 ha2d1_100AdcParamConvert(s32 v_Raw, u32 v_Channel) {
  switch (v_Channel) {
    case HA2D_CH_BATTERY:
    case HA2D_CH_BURST:
      return ha2d1_101AdcBatVoltConvert(v_Raw, 0);
    case HA2D_CH_AUDIO:
      return ha2d_Clamp(v_Raw * HA2D_AUDIO_COEF + HA2D_AUDIO_OFFSET);
    case HA2D_CH_TEMPERATURE:
      // Side effect: the raw value is kept here for conversions to physical units only; a
      // temperature read with v_Conversion 0 leaves it as it was.
      v_hbat_TemperatureADC = static_cast<u16>(v_Raw);
      return ha2d_Temperature(v_Raw);
    case HA2D_CH_CURRENT:
      return ha2d_Clamp(v_Raw * HA2D_CURRENT_COEF + HA2D_CURRENT_OFFSET);
    default:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_CHANNEL);
      return v_Raw;
  }
}

t_RtkState ha2d1_1ReadReq(t_RtkObject* pp_Obj) {
  const u8* p = ha2d_Body(pp_Obj, HA2D_READ_REQ_LENGTH);
  if (p == nullptr) {  // too short to name a requester: nobody to answer
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_REQUEST);
    return nullptr;
  }
  t_ha2d_ReadReq s_Req{};
  // Fields are copied one by one because the message body is 9 bytes long, while the structure is
  // padded to 12.
  std::memcpy(&s_Req.v_Channel, p, 4);
  std::memcpy(&s_Req.v_RequestId, p + 4, 2);
  s_Req.v_Requester = p[6];
  s_Req.v_Conversion = p[7];
  s_Req.v_Mode = p[8];
  // The requester is the address of the later answer, so it must be a valid process number before
  // anything is queued.
  if (s_Req.v_Requester >= RTK_NB_PROCESS) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_REQUEST);
    return nullptr;
  }
  if (s_Req.v_Mode > 2) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_REQUEST);  // still served
  // Done before the range check and the queue, so that the burst measurement has its own channel
  // inside; the answers turn 4 back into 0.
  if (s_Req.v_Channel == HA2D_CH_BATTERY && s_Req.v_Mode == 2) s_Req.v_Channel = HA2D_CH_BURST;
  if (s_Req.v_Channel > HA2D_CH_BURST) {
    t_ha2d_ReadErr s_Err{s_Req.v_Channel, HA2D_CAUSE_INVALID_CHANNEL, s_Req.v_RequestId};
    ha2d_Send(s_Req.v_Requester, MOBI_HA2D_READ_ERR, &s_Err, 10);
    return nullptr;
  }
  if (v_ha2d_RequestCheck != 1 || v_ha2d_QueueCount == 0) {
    v_ha2d_Retries = 0;
    a_ha2d_Queue[0] = s_Req;
    v_ha2d_QueueCount = 1;
    v_ha2d_RequestCheck = 1;
    ha2d_StartConversion(s_Req.v_Channel);
    return nullptr;
  }
  // The search starts at the head, so a repeat of the request being converted is refused too. The
  // repeat gets no answer of its own.
  for (u8 i = 0; i < v_ha2d_QueueCount; ++i) {
    if (ha2d_SameRequest(a_ha2d_Queue[i], s_Req)) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_REQUEST);
      return nullptr;
    }
  }
  // The limit of 11 includes the head: one converting and ten waiting.
  if (v_ha2d_QueueCount >= HA2D_QUEUE_MAX) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_REQUEST);
    return nullptr;
  }
  a_ha2d_Queue[v_ha2d_QueueCount++] = s_Req;
  return nullptr;
}

t_RtkState ha2d1_21SsmeHa2dReadCnf(t_RtkObject* pp_Obj) {
  const u8* p = ha2d_Body(pp_Obj, 8);
  // The channel in the body is not compared; the reading is taken as the head's.
  if (p == nullptr || v_ha2d_QueueCount == 0 || v_ha2d_RequestCheck != 1) {  // no conversion was asked for
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_UNEXPECTED);
    return nullptr;
  }
  s32 v_Raw = 0;
  std::memcpy(&v_Raw, p + 4, 4);
  const t_ha2d_ReadReq s_Head = a_ha2d_Queue[0];

  // The first reading after the input was switched is discarded: the second conversion counts.
  u8* p_Flag = nullptr;
  if (s_Head.v_Channel == HA2D_CH_TEMPERATURE && s_Head.v_Requester == PROCESS_L1)
    p_Flag = &v_ha2d_L1TempAdcRequest;
  else if (s_Head.v_Channel == HA2D_CH_AUDIO)
    p_Flag = &v_ha2d_AudioAdcRequest;
  if (p_Flag != nullptr) {
    if (*p_Flag == 1) {
      *p_Flag = 2;
      // The head stays in the queue and v_ha2d_Retries is not reset, so both conversions share one
      // restart.
      ha2d_StartConversion(s_Head.v_Channel);
      return nullptr;
    }
    *p_Flag = 1;
  }

  s32 v_Value = v_Raw;
  if (s_Head.v_Conversion == 1)
    v_Value = ha2d1_100AdcParamConvert(v_Raw, s_Head.v_Channel);
  else if (s_Head.v_Conversion != 0)
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_CONVERSION_FLAG);
  t_ha2d_ReadCnf s_Cnf{s_Head.v_Channel == HA2D_CH_BURST ? HA2D_CH_BATTERY : s_Head.v_Channel, v_Value,
                       s_Head.v_RequestId, s_Head.v_Mode};
  // 11 is the sum of the fields, 4 + 4 + 2 + 1, without the tail padding.
  ha2d_Send(s_Head.v_Requester, MOBI_HA2D_READ_CNF, &s_Cnf, 11);

  ha2d_NextRequest();
  return nullptr;
}

// The codec ended no conversion in time: start it once more, then answer the
// requester with an error and go on with the queue (no restart of the handset).
t_RtkState ha2d1_31ConversionTimeout(t_RtkObject*) {
  if (v_ha2d_QueueCount == 0 || v_ha2d_RequestCheck != 1) return nullptr;
  const t_ha2d_ReadReq s_Head = a_ha2d_Queue[0];
  // A head that yields no reading at all is answered with the error after two periods, 22 + 22 =
  // 44 ticks.
  if (v_ha2d_Retries == 0) {
    v_ha2d_Retries = 1;
    ha2d_StartConversion(s_Head.v_Channel);
    return nullptr;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_NO_RESULT);
  t_ha2d_ReadErr s_Err{s_Head.v_Channel == HA2D_CH_BURST ? HA2D_CH_BATTERY : s_Head.v_Channel, HA2D_CAUSE_NO_RESULT,
                       s_Head.v_RequestId};
  ha2d_Send(s_Head.v_Requester, MOBI_HA2D_READ_ERR, &s_Err, 10);
  ha2d_NextRequest();
  return nullptr;
}

// Works on the value in the message without touching queue or codec, so it is answered even while
// a conversion runs. Channel 2 also updates v_hbat_TemperatureADC, and an unknown channel is
// reported and its value returned unchanged.
t_RtkState ha2d1_30ConvertToAdcReq(t_RtkObject* pp_Obj) {
  const u8* p = ha2d_Body(pp_Obj, 9);
  if (p == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_UNEXPECTED);
    return nullptr;
  }
  u32 v_Channel = 0;
  s32 v_Raw = 0;
  std::memcpy(&v_Channel, p, 4);
  std::memcpy(&v_Raw, p + 4, 4);
  s32 a_Cnf[2] = {v_Channel == HA2D_CH_BATTERY || v_Channel == HA2D_CH_BURST
                      ? ha2d1_101AdcBatVoltConvert(v_Raw, 0)
                      : ha2d1_100AdcParamConvert(v_Raw, v_Channel),
                  0};
  // The answer goes to the message's sender, as this body names no requester.
  u8 v_To = Rtk_IdentityProcess(pp_Obj->u_ReceivedObj.p_Message->s_Transmitter);
  if (v_To < RTK_NB_PROCESS) ha2d_Send(v_To, MOBI_HA2D_CONVERT_TO_ADC_CNF, a_Cnf, sizeof(a_Cnf));
  return nullptr;
}

// Reached through the table's default row, for messages and timers that no other row takes.
t_RtkState ha2d1_99Unexpected(t_RtkObject*) {
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, HA2D_ERR_UNEXPECTED);
  return nullptr;
}
