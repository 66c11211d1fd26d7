// Bearer links: a second application on the NSAPI of a link that is up shares its driver, is
// told at once, and leaves it up for the first one.
#include <gtest/gtest.h>

#include <cstring>

#include "bsd.h"
#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "rtkconf.h"

namespace {

t_tcpip_SockNotificationInd Notification(const task_rig::Received& r) {
  t_tcpip_SockNotificationInd n{};
  if (r.bytes.size() >= sizeof(t_MsgHeader) + sizeof n) std::memcpy(&n, &r.bytes[sizeof(t_MsgHeader)], sizeof n);
  return n;
}

TEST(IpStackBearer, ASecondApplicationSharesTheLinkAndItsLeavingKeepsIt) {
  ip_rig::run([] {
    const ip_link::Link l = ip_link::open();  // the first application on NSAPI 5, link up
    ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    t_IPNetDesc d{};
    d.ipn_ntype = ENIP_NTYPE_GPRS;
    d.ipn_nsapi = 5;
    d.ipn_appId = {ip_rig::kApp2, 0};
    d.ipn_dcmId = {PROCESS_DCM, 2};
    u16 inst = BSD_NO_INSTANCE;
    ASSERT_EQ(_bsd_stack_up(&d, &inst), 0);
    ASSERT_LT(inst, ENIP_NB_APPLICATIONS);
    EXPECT_NE(inst, l.instance);
    ip_rig::wait_ms(10);
    auto got = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().receiver, Rtk_Identity(2, PROCESS_DCM));
    EXPECT_EQ(Notification(got.back()).v_Event, IPSTACK_EV_LINK_UP) << "the link is up with its address";
    EXPECT_EQ(Notification(got.back()).v_AppInstance, inst);

    // The same application again: its entry, error 223.
    u16 again = BSD_NO_INSTANCE;
    EXPECT_EQ(_bsd_stack_up(&d, &again), -1);
    EXPECT_EQ(again, inst);
    EXPECT_EQ(_bsd_getlasterror(again), 223);

    // It leaves: told so, its entry free, the link still up for the first one.
    const std::size_t before = got.size();
    EXPECT_EQ(_bsd_stack_down(inst), 0);
    ip_rig::wait_ms(10);
    got = ip_rig::received(IPSTACK_NOTIFICATION_IND, PROCESS_DCM);
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().receiver, Rtk_Identity(2, PROCESS_DCM));
    EXPECT_EQ(Notification(got.back()).v_Event, IPSTACK_EV_LINK_FAILURE);
    EXPECT_EQ(gStackTaskId[inst].ipa_pid, ENIP_NO_PID);
    ASSERT_NE(gPPP[l.slot], nullptr);
    EXPECT_EQ(enip_module_class(&gPPP[l.slot]->itsModule), ENIP_CLASS_UP);
    EXPECT_EQ(gStackTaskId[l.instance].ipa_pid, ip_rig::kApp1);

    // Bad arguments and a free entry.
    EXPECT_EQ(_bsd_stack_up(nullptr, &again), -1);
    d.ipn_ntype = 3;
    EXPECT_EQ(_bsd_stack_up(&d, &again), -1);
    EXPECT_EQ(_bsd_stack_down(inst), -1);
    EXPECT_EQ(_bsd_stack_down(ENIP_NB_APPLICATIONS), -1);
  });
}

}  // namespace
