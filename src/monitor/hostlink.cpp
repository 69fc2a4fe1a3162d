/*
 * Reads the host's monitor mode from its settings file and opens the link with an item chosen from
 * that mode, so ReadHostMonitorMode has to run before OpenHostLink. The file goes to a probe block
 * by block until the probe is satisfied, the file ends or the size limit is passed. A file that
 * cannot be read only gives the probe's error mode, and startup goes on; a link that cannot be
 * opened ends the program.
 */
#include "monitor/hostlink.h"

#include "monitor/core/hostini.h"
#include "monitor/frmfilt.h"
#include "platform/dde/ddewire.h"
#include "platform/files/programdir.h"
#include "platform/files/regularfile.h"
#include "platform/system/ansi.h"
#include "platform/system/doevents.h"
#include "platform/system/endprogram.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/messagebox.h"

#include <QFile>
#include <QTextStream>
#include <optional>

namespace monitor {
namespace {

const QString kLinkFailed = QStringLiteral(
    "Sorry, An error occurred establishing the link to TolVane. Skimbrel Will Have To Close "
    "Down.  Please Check That Tolvane Is Running.");
// A host's settings file is small; one without the key line past this size
// counts as unreadable rather than being read without end.
constexpr qint64 kMaxHostIniBytes = 16 * 1024 * 1024;

// The probe's value, or nothing on any error of opening, reading or closing.
std::optional<QByteArray> probeHostIni(const QByteArray& before) {
    QFile file(platform::programFile(QStringLiteral("packet.ini")));
    if (!platform::openRegularFile(file)) // a FIFO or device is never read
        return std::nullopt;
    HostIniProbe probe;
    char buffer[16384];
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        total += n;
        if (probe.feed(QByteArrayView(buffer, n)))
            break;
        // Tested after feed: 1024 full blocks make exactly 16 MiB and pass, and block 1025 is
        // still searched before the file is given up.
        if (total > kMaxHostIniBytes)
            return std::nullopt;
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return probe.result(before);
}

} // namespace

void ReadHostMonitorMode(QString& monitorDdeMode) {
    // The old value is only the probe's starting point; on a failure it is replaced by errorMode,
    // not kept.
    const auto mode = probeHostIni(platform::unicodeToAnsi(monitorDdeMode));
    monitorDdeMode = platform::ansiToUnicode(mode.value_or(HostIniProbe::errorMode()));
}

bool OpenHostLink(frmfilt& w) {
    w.show();
    platform::doEvents();
    w.state.CrChar = QByteArray(1, '\r');
    w.state.LfChar = QByteArray(1, '\n');
    QObject::connect(w.Text1, &platform::LinkBox::status, &w, [](const QString& line) {
        QTextStream(stderr) << "skimbrel: " << line << Qt::endl;
    });
    w.Text1->setLinkTopic(platform::dde::hostLinkTopic());
    w.Text1->setLinkItem(
        QLatin1String(hostLinkItem(platform::unicodeToAnsi(w.state.MonitorDdeMode))));
    w.Text1->setStatusItem(QLatin1String(platform::dde::kHostStatusItem));
    // The screen is in place before setLinkMode opens the link, so that the first arrivals already
    // meet it.
    w.updateScreen();
    if (w.Text1->setLinkMode(platform::LinkBox::LinkAutomatic))
        return true;
    platform::showMessage(&w, kLinkFailed, QStringLiteral("SKIMBREL"));
    platform::endProgram(1);
    return false;
}

} // namespace monitor
