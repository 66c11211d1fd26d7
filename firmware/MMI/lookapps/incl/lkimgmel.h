// The messaging application's PC-link file services as the look reaches them: the PC tool's
// image and melody requests (APPI_IMGMEL_*, from the AT parser through process 53) answered
// from process 51 with the records of atpi.h. A stand-in until the messaging application is
// built: its two media folders are the file volume's directories "/app/mms/mmsimage" (the
// PC's "Downloaded images") and "/app/mms/mmssound" (the PC's "Sounds/My sounds").
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// Answers the request when vp_Op is an image and melody request (true: the look takes it,
// whatever its body), else false. pp_Body is what follows the request's kernel header.
bool lkimgmel_Request(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len);
// A new look: no current directory, no listing, no read buffer held.
void lkimgmel_Init();
