#pragma once
// The host's monitor mode from its settings file "packet.ini": the value of
// the first line that begins with exactly "MON_DDE_ENABLED=". Fed in pieces,
// so reading stops at that line and a file of any size is read in bounded
// memory.
#include <QByteArray>
#include <QByteArrayView>

namespace monitor {

class HostIniProbe {
public:
    // The mode when the file is missing or cannot be read.
    static QByteArray errorMode() { return QByteArrayLiteral("FALSE"); }

    // Takes the next bytes of the file. Returns true once the key line was
    // found: nothing after it is needed.
    bool feed(QByteArrayView bytes);
    // After the end of the file: the mode the file gives, or `before` when it
    // has no key line. An empty value gives "FALSE".
    QByteArray result(const QByteArray& before) const;

private:
    bool endLine();

    // Lines end at CR LF, LF or CR; the line end is not part of the line.
    QByteArray line_;       // the current line, up to the key's length unless it matches
    bool skipping_ = false; // the current line cannot match; wait for its end
    bool afterCr_ = false;  // an LF next completes a CR LF pair
    bool found_ = false;
    QByteArray value_;
};

// The whole probe over a file's content, for callers that hold it all.
QByteArray hostMonitorModeFrom(QByteArrayView content, const QByteArray& before);

// The host's monitor item for a mode: "labMonDDE" for exactly "TRUE", else "txtDDE".
const char* hostLinkItem(QByteArrayView monitorDdeMode);

} // namespace monitor
