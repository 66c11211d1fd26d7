#include "task_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace task_rig {
namespace {

std::vector<Received> g_received;
std::function<void()> g_body;
OnMessage g_on_message;
bool g_ended = false;

void Record(t_RtkObject* o) {
  if (o->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  t_MsgHeader* h = o->u_ReceivedObj.p_Message;
  const auto* b = reinterpret_cast<const std::uint8_t*>(h);
  g_received.push_back({h->v_OperationType,
                        h->s_Transmitter,
                        h->s_Receiver,
                        static_cast<std::uint8_t>(h->s_Receiver & 0xFF),
                        {b, b + h->v_Length},
                        {}});
  if (g_on_message) g_on_message(h, g_received.back());
  // The kernel releases the message after the handler.
}

std::array<t_ProcessDescriptor, kMaxRecorded> g_processes;
t_TaskDescriptor g_recorder = {g_processes.data(), kRecorderTask, kRecorderTask, 0};

void RecorderBody() { Rtk05_1RunProcess(&g_recorder); }

void DriverBody() {
  g_body();
  g_ended = true;
  kh::finish();
  for (;;) RtkSemConsume(kIdleSem);
}

}  // namespace

kh::Task recorder_task(std::vector<std::uint8_t> processes, OnMessage on_message, std::uint8_t priority) {
  EXPECT_LE(processes.size(), kMaxRecorded) << "processes for one recorder";
  processes.resize(std::min(processes.size(), kMaxRecorded));
  g_received.clear();
  g_on_message = std::move(on_message);
  for (std::size_t i = 0; i < processes.size(); ++i)
    g_processes[i] = {{.p_Function = Record}, nullptr, RTK_PROCESS_PLAIN, processes[i]};
  g_recorder.v_NbProcessDescriptors = static_cast<std::uint8_t>(processes.size());
  return {kRecorderTask, priority, RecorderBody};
}

void bind_recorder() {
  for (std::uint8_t i = 0; i < g_recorder.v_NbProcessDescriptors; ++i)
    kh::bind(g_processes[i].v_ProcessName, &g_recorder, i);
}

void run_in_task(const Setup& setup, std::function<void()> body) {
  g_ended = false;
  g_body = std::move(body);
  std::vector<kh::Task> tasks = {recorder_task(setup.recorded, setup.on_message),
                                 {setup.driver_task, kDriverPriority, DriverBody}};
  tasks.insert(tasks.end(), setup.more_tasks.begin(), setup.more_tasks.end());
  kh::init(tasks);
  bind_recorder();
  RtkInitSem(kIdleSem, 0, 1);
  if (setup.after_init) setup.after_init();
  kh::run(setup.limit);
  for (const kh::KernelError& e : kh::errors()) ADD_FAILURE() << "kernel error 0x" << std::hex << e.word;
  EXPECT_TRUE(g_ended) << "the driver task ran its body to the end";
  g_on_message = nullptr;
}

std::vector<Received>& received() { return g_received; }

std::vector<Received> of(t_OperationType op) {
  std::vector<Received> v;
  for (const Received& r : g_received)
    if (r.op == op) v.push_back(r);
  return v;
}

}  // namespace task_rig
