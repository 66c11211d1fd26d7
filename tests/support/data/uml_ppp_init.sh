# Sourced by the init scripts run inside user-mode Linux (uml_ppp_*.sh): /proc and /sys, tmpfs over
# the directories pppd writes (the host's root is mounted read-only), the PPP modules of the UML
# kernel's module tree, and pppd's options file emptied.
mount -t proc proc /proc; mount -t sysfs sys /sys
for d in /run /var/run /var/log /etc/ppp /tmp; do mount -t tmpfs tmp $d 2>/dev/null; done
M=/usr/lib/uml/modules/$(ls /usr/lib/uml/modules | head -n 1)/kernel
for m in lib/crc-ccitt.ko drivers/net/slip/slhc.ko drivers/net/ppp/ppp_generic.ko drivers/net/ppp/ppp_async.ko; do insmod $M/$m; done
: > /etc/ppp/options
