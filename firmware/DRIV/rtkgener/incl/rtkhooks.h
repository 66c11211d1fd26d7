// Per-call trace hooks: every kernel call first calls the hook named after
// it (trace_ followed by the call's name) with its own arguments. The hooks are
// empty in this system and compile to nothing; a debugging build may give one
// a body to see a call. The list also names calls this kernel does not have,
// so that code written against a kernel with them compiles unchanged.
#pragma once

template <class... A>
inline void trace_Rtk00Go(const A&...) {}
template <class... A>
inline void trace_RtkInitKernel(const A&...) {}
template <class... A>
inline void trace_RtkInitTask(const A&...) {}
template <class... A>
inline void trace_RtkStartTask(const A&...) {}
template <class... A>
inline void trace_RtkInitMailBox(const A&...) {}
template <class... A>
inline void trace_Rtk06_1CreateRamProcessTable(const A&...) {}
template <class... A>
inline void trace_Rtk06_2ReplaceProcess(const A&...) {}
template <class... A>
inline void trace_Rtk06_3DetermineTaskNumber(const A&...) {}
template <class... A>
inline void trace_RtkCurrentTask(const A&...) {}
template <class... A>
inline void trace_Rtk50_10UnusedStack(const A&...) {}
template <class... A>
inline void trace_Rtk05_2SendMsgToProcess(const A&...) {}
template <class... A>
inline void trace_Rtk05_5SendMsgPrioToProcess(const A&...) {}
template <class... A>
inline void trace_Rtk05_10SendFilledMsgToProcess(const A&...) {}
template <class... A>
inline void trace_Rtk05_11SendFilledMsgPrioToProcess(const A&...) {}
template <class... A>
inline void trace_RtkSend(const A&...) {}
template <class... A>
inline void trace_RtkSendWithPrio(const A&...) {}
template <class... A>
inline void trace_RtkTimerSend(const A&...) {}
template <class... A>
inline void trace_Rtk05_1RunProcess(const A&...) {}
template <class... A>
inline void trace_RtkWaitEvSysMsg(const A&...) {}
template <class... A>
inline void trace_RtkReceive(const A&...) {}
template <class... A>
inline void trace_RtkSaveMsgQueue(const A&...) {}
template <class... A>
inline void trace_RtkRestoreMsgQueue(const A&...) {}
template <class... A>
inline void trace_RtkSetEvent(const A&...) {}
template <class... A>
inline void trace_RtkClearEvents(const A&...) {}
template <class... A>
inline void trace_Rtk05_3CreateProcessInstance(const A&...) {}
template <class... A>
inline void trace_Rtk05_6SetProcessInstanceUserData(const A&...) {}
template <class... A>
inline void trace_Rtk05_7GetProcessInstance(const A&...) {}
template <class... A>
inline void trace_Rtk05_8GetPrecedentProcessState(const A&...) {}
template <class... A>
inline void trace_Rtk05_9GetActiveProcessState(const A&...) {}
template <class... A>
inline void trace_Rtk05_13GetCurrentInstanceState(const A&...) {}
template <class... A>
inline void trace_Rtk05_12GetCurrentProcessIdentity(const A&...) {}
template <class... A>
inline void trace_RtkNumberMsgInMailBox(const A&...) {}
template <class... A>
inline void trace_Rtk70_11MaxMsgInMailbox(const A&...) {}
template <class... A>
inline void trace_RtkGetMemory(const A&...) {}
template <class... A>
inline void trace_RtkGetPoolMemory(const A&...) {}
template <class... A>
inline void trace_RtkGetPoolMemoryNoTrap(const A&...) {}
template <class... A>
inline void trace_RtkReleaseMemory(const A&...) {}
template <class... A>
inline void trace_RtkLinkMemory(const A&...) {}
template <class... A>
inline void trace_Rtk50_11GetDynMemory(const A&...) {}
template <class... A>
inline void trace_Rtk50_12DynReallocBlock(const A&...) {}
template <class... A>
inline void trace_RtkIsMemory(const A&...) {}
template <class... A>
inline void trace_Rtk50_16GetPoolIdentifier(const A&...) {}
template <class... A>
inline void trace_Rtk50_7UnusedCluster(const A&...) {}
template <class... A>
inline void trace_Rtk50_8MinSizeUsedClusters(const A&...) {}
template <class... A>
inline void trace_Rtk50_9MaxSizeUsedClusters(const A&...) {}
template <class... A>
inline void trace_Rtk50_13AvailableDynPoolSize(const A&...) {}
template <class... A>
inline void trace_Rtk50_14InitialDynPoolSize(const A&...) {}
template <class... A>
inline void trace_RtkStartTimer(const A&...) {}
template <class... A>
inline void trace_RtkStopTimer(const A&...) {}
template <class... A>
inline void trace_RtkTimerExtractValue(const A&...) {}
template <class... A>
inline void trace_RtkDetermineSleep(const A&...) {}
template <class... A>
inline void trace_RtkUpdateTimerAfterSleep(const A&...) {}
template <class... A>
inline void trace_Rtk80_13SetTickCounterValue(const A&...) {}
template <class... A>
inline void trace_Rtk80_14GetTickCounterValue(const A&...) {}
template <class... A>
inline void trace_RtkEnterRegion(const A&...) {}
template <class... A>
inline void trace_RtkLeaveRegion(const A&...) {}
template <class... A>
inline void trace_Rtk30_PreemptionAsked(const A&...) {}
template <class... A>
inline void trace_RtkInitSem(const A&...) {}
template <class... A>
inline void trace_RtkSemConsume(const A&...) {}
template <class... A>
inline void trace_RtkSemProduce(const A&...) {}
template <class... A>
inline void trace_RtkSemTest(const A&...) {}
template <class... A>
inline void trace_RtkInitQueue(const A&...) {}
template <class... A>
inline void trace_RtkQueue(const A&...) {}
template <class... A>
inline void trace_RtkQueueFirst(const A&...) {}
template <class... A>
inline void trace_RtkInsertQueue(const A&...) {}
template <class... A>
inline void trace_RtkDeQueue(const A&...) {}
template <class... A>
inline void trace_RtkDeleteQueue(const A&...) {}
template <class... A>
inline void trace_RtkTopQueue(const A&...) {}
template <class... A>
inline void trace_RtkNextQueue(const A&...) {}
template <class... A>
inline void trace_RtkInitQueueEnv(const A&...) {}
template <class... A>
inline void trace_RtkQueueEnv(const A&...) {}
template <class... A>
inline void trace_RtkQueueEnvFirst(const A&...) {}
template <class... A>
inline void trace_RtkInsertQueueEnv(const A&...) {}
template <class... A>
inline void trace_RtkDeQueueEnv(const A&...) {}
template <class... A>
inline void trace_RtkDeleteQueueEnv(const A&...) {}
template <class... A>
inline void trace_RtkTopQueueEnv(const A&...) {}
template <class... A>
inline void trace_RtkNextQueueEnv(const A&...) {}
template <class... A>
inline void trace_Rtk05_4DeleteProcessInstance(const A&...) {}
template <class... A>
inline void trace_RtkWaitEvents(const A&...) {}
template <class... A>
inline void trace_RtkTestWaitEvent(const A&...) {}
template <class... A>
inline void trace_RtkObjQueue(const A&...) {}
template <class... A>
inline void trace_RtkObjQueueEnv(const A&...) {}
template <class... A>
inline void trace_RtkSaveMessage(const A&...) {}
template <class... A>
inline void trace_RtkTestReceive(const A&...) {}
template <class... A>
inline void trace_RtkReceiveAll(const A&...) {}
template <class... A>
inline void trace_RtkGetHeadTimer(const A&...) {}
template <class... A>
inline void trace_RtkUpdateHeadTimer(const A&...) {}
template <class... A>
inline void trace_RtkDeleteTask(const A&...) {}
template <class... A>
inline void trace_RtkSuspendTask(const A&...) {}
template <class... A>
inline void trace_RtkResumeTask(const A&...) {}
template <class... A>
inline void trace_Rtk50_12DynReduceBlockSize(const A&...) {}
