// The start-up's work that initif's services hand on (each registered by
// din0_3RegisterServices, din0init.h).
#pragma once

// The error entry's trace record, test-tool copy and blocking sequence (din3def.cpp).
void din3_22RegisterReportHandlers();
// The routing tables behind the kernel's interrupt entry (din1exce.cpp).
void din1_34RegisterRouting();
// The frame treatments of layer 1's sleep allowance (dpw2sleep.cpp).
void dpw0_6RegisterFrameTreatments();
