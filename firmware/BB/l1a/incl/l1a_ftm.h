// Field-test getters of layer 1: what the layer-1 information screen of the
// factory test tools shows. They run in the caller's task and read layer-1
// state without a lock (a pair of values may come from different frames, which
// a display accepts). Texts are constant and NUL-terminated.
#pragma once

#include <cstddef>
#include "basictypes.h"

u8 l1a14_0State();
u8 l1a14_1LastEvent();
u8 l1a14_2EventCounter();
u16 l1a14_3ServArfcn();
u8 l1a14_4ServRxlev();
u8 l1a14_5ServRxqual();
u8 l1a14_6CipheringFlag();
u8 l1a14_7HoppingFlag();
u16 l1a14_8MaLength();
const char* l1a14_9State01();
const char* l1a14_10spchmode();
u8 l1a14_11SdcchComb();
const char* l1a14_12LastEvent();
u8 l1s20_0TxPower();
u16 l1s20_1RLTC();
u8 l1s20_2OrderedTa();
u16 l1s20_3TCHFreq();
// The AFC line: DeltaF and AdjustFoi ("%5d %5d", or " ****  ****" when DeltaF
// is 30000), then CumFoi and NbAfcCorr ("%5d %5d"): 22 characters and the NUL.
// A value that does not fit in its five characters shows as "*****".
inline constexpr std::size_t L1A_AFC_LINE_CHARS = 22;
void l1a2_30DisplayAFC(char (&pp_Text)[L1A_AFC_LINE_CHARS + 1]);
