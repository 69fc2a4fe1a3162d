#pragma once
// Writing the settings file: always six lines in one order, CR LF after each.
#include "font/core/fontsizesetting.h"

#include <QByteArray>

namespace monitor {

struct SettingsSnapshot {
    double top = 0; // outer window geometry in twips
    double left = 0;
    double height = 0;
    double width = 0;
    bool text4Visible = false;
    double text4PointSize = 0; // the size the wrapping view really shows
    font::FontSizeSetting fontSizeSetting;
};

// While the wrapping view is shown the FONT_SIZE line carries the size it
// really shows; otherwise the stored choice, empty when there is none.
QByteArray formatSettings(const SettingsSnapshot& s);

} // namespace monitor
