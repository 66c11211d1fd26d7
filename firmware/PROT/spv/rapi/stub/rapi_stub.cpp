// Stand-in while the application-interface router is not built: no
// application has registered for broadcasts, so every message goes point to
// point to the named receiver, as the router delivers a confirmation.
#include "rap.h"

u8 rap1_1SendAppiMessage(u8 vp_TransmitterProcess, u8 vp_TransmitterInstance, u8 vp_ReceiverProcess,
                         u8 vp_ReceiverInstance, t_OperationType vp_OperationType, t_MsgHeader* pp_Message) {
  return static_cast<u8>(Rtk05_2SendMsgToProcess(Rtk_Identity(vp_TransmitterInstance, vp_TransmitterProcess),
                                                 Rtk_Identity(vp_ReceiverInstance, vp_ReceiverProcess),
                                                 vp_OperationType, pp_Message));
}
// No broadcast table to clear while the router is not built.
void rap1_7Init() {}
