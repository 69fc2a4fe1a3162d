#pragma once
// Values shared across the monitor window's handlers for the whole run.
#include "font/core/fontsizesetting.h"

#include <QByteArray>
#include <QString>

namespace monitor {

struct MonitorState {
    QByteArray WatchText; // empty: no watch
    QString MonitorDdeMode = QStringLiteral("false");
    QByteArray CrChar; // set just before the link opens
    QByteArray LfChar;
    font::FontSizeSetting FontSizeSetting; // no value at start
};

} // namespace monitor
