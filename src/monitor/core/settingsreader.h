#pragma once
// Reading the settings file: lines end at a CR or a CR LF pair; each line is
// tested against the six keys in order, case-sensitively and "=" included,
// and every key met is applied at once, so a repeated key wins last.
#include "font/core/fontsizesetting.h"

#include <QByteArray>
#include <QList>

namespace monitor {

// What a settings line can change. The window implements it; tests record it.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;
    virtual void setTop(double twips) = 0;
    virtual void setLeft(double twips) = 0;
    virtual void setHeight(double twips) = 0;
    virtual void setWidth(double twips) = 0;
    virtual void setText4Visible(bool visible) = 0;
    virtual void setFontSizeSetting(const font::FontSizeSetting& setting) = 0;
    virtual void setFontSize(float points) = 0;
    // The screen's twips per pixel, against which a realised font size in
    // the file is read back as the choice behind it.
    virtual double twipsPerPixel() const { return 15; }
};

// The file's lines without their line ends. A lone LF is part of a line.
QList<QByteArray> splitSettingsLines(const QByteArray& data);

// Applies the file's lines to the target in order. Returns false at the
// first value that cannot be applied (a number that is not one, or a
// geometry value no window can take); lines after it are not read.
bool readSettings(const QByteArray& data, SettingsTarget& target);

} // namespace monitor
