// packet-host: serves monitor text over our DDE layer, from demo traffic, a
// replayed log, standard input or a real channel; optionally records it.
#include "packethost/monitorhost.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("packet-host"));
    return packethost::runPacketHost(app.arguments());
}
