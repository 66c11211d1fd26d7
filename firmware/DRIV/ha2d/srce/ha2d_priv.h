// ADC request handler: shared between its table and its handlers.
#pragma once

#include "basictypes.h"

#include "ha2d.h"

// Links the state table to the handlers it names, and gives the temperature conversion its table.
inline constexpr u8 HA2D_TASK = 4;
inline constexpr unsigned HA2D_TEMP_POINTS = 9;
// Readings must fall strictly: ha2d_Temperature divides by the difference of neighbours.
extern const u16 a_TempAdcTable[HA2D_TEMP_POINTS];
extern const s8 a_TempDegreeTable[HA2D_TEMP_POINTS];

t_RtkState ha2d1_1ReadReq(t_RtkObject* pp_Obj);
t_RtkState ha2d1_21SsmeHa2dReadCnf(t_RtkObject* pp_Obj);
t_RtkState ha2d1_30ConvertToAdcReq(t_RtkObject* pp_Obj);
t_RtkState ha2d1_31ConversionTimeout(t_RtkObject* pp_Obj);
t_RtkState ha2d1_99Unexpected(t_RtkObject* pp_Obj);
