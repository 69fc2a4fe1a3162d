/*
 * Looks for one key line in a file that arrives in pieces. The current line, the skip flag and the
 * CR flag live between calls, so a key, a value or a CR LF pair may be split across two pieces.
 * Each line is dropped as soon as it cannot match, and the first match ends the scan for good. The
 * result is asked for last, because the end of the file may also end a matching line.
 */
#include "monitor/core/hostini.h"

#include "platform/dde/ddewire.h"

namespace monitor {
namespace {
constexpr QByteArrayView kKey = "MON_DDE_ENABLED=";
} // namespace

bool HostIniProbe::endLine() {
    // A line shorter than the key was never compared while it was fed, so the prefix is tested
    // again here.
    if (!skipping_ && line_.startsWith(kKey)) {
        found_ = true;
        value_ = line_.mid(kKey.size());
    }
    line_.clear();
    skipping_ = false;
    return found_;
}

bool HostIniProbe::feed(QByteArrayView bytes) {
    // The first key line wins: bytes fed after it change nothing.
    if (found_)
        return true;
    for (const char c : bytes) {
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            if (endLine())
                return true;
            continue;
        }
        if (skipping_)
            continue;
        line_.append(c);
        // Only a line that begins with the key is kept beyond its length.
        if (line_.size() == kKey.size() && line_ != kKey) {
            skipping_ = true;
            line_.clear();
        }
    }
    return false;
}

QByteArray HostIniProbe::result(const QByteArray& before) const {
    QByteArray value;
    bool found = found_;
    if (found) {
        value = value_;
    } else if (!skipping_ && line_.startsWith(kKey)) {
        found = true; // the last line, without a line end
        value = line_.mid(kKey.size());
    }
    if (!found)
        return before;
    return value.isEmpty() ? errorMode() : value;
}

QByteArray hostMonitorModeFrom(QByteArrayView content, const QByteArray& before) {
    HostIniProbe probe;
    probe.feed(content);
    return probe.result(before);
}

const char* hostLinkItem(QByteArrayView monitorDdeMode) {
    // The comparison is exact, so "True" or "TRUE" with a trailing space gives the text item.
    return monitorDdeMode == QByteArrayView("TRUE") ? platform::dde::kHostPortItem
                                                    : platform::dde::kHostTextItem;
}

} // namespace monitor
