/*
 * Tries a plain network namespace first, which needs privilege, and falls back to one inside a new
 * user namespace. A new network namespace starts with its loopback down, so it is brought up
 * before success is reported. The returned text tells the outcomes apart.
 */
#include "tests/host/kissnetns.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kisstest {

namespace {

bool writeFile(const char* path, const QByteArray& text) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Without root, a user namespace of our own grants the right to make a
// network namespace. Our ids map onto themselves, so that the session bus
// still knows us.
bool unshareAsUser() {
    // Read before unsharing: until the maps are written, the new namespace shows overflow ids
    // instead.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    // The kernel refuses an unprivileged gid_map until setgroups is denied, so this comes first.
    writeFile("/proc/self/setgroups", "deny");
    return writeFile("/proc/self/uid_map",
                     QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") &&
           writeFile("/proc/self/gid_map",
                     QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1");
}

bool loopbackUp() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the current flags so that setting the two new ones keeps the rest.
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
}

} // namespace

QString enterPrivateNetwork() {
    if (::unshare(CLONE_NEWNET) != 0 && !unshareAsUser())
        return QStringLiteral("the machine's network (no private network namespace: %1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!loopbackUp())
        return QStringLiteral("a private network namespace whose loopback would not come up");
    return QStringLiteral("a private network namespace");
}

} // namespace kisstest
