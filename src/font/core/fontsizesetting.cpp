/*
 * Keeps a font size as text and parses it anew for each comparison, so text that is not a number
 * is kept but matches no size. A size given as a number is first written as text by formatNumber,
 * so both kinds follow the same path afterwards.
 */
#include "font/core/fontsizesetting.h"

#include "font/core/nearestfontsize.h"

#include <QRegularExpression>
#include <cmath>

namespace font {

FontSizeSetting FontSizeSetting::fromText(const QString& text) {
    FontSizeSetting s;
    s.has_ = true;
    s.text_ = text;
    return s;
}

FontSizeSetting FontSizeSetting::fromNumber(double number) {
    return fromText(formatNumber(number));
}

std::optional<double> FontSizeSetting::number() const {
    if (!has_)
        return std::nullopt;
    return parseNumber(text_);
}

bool FontSizeSetting::equals(double size) const {
    const auto n = number();
    return n && *n == size;
}

std::optional<float> FontSizeSetting::choiceAmong(std::span<const float> sizes,
                                                  double twipsPerPixel) const {
    const auto n = number();
    if (!n)
        return std::nullopt;
    // Exact matches are tried over the whole list first, so a size that is itself a choice never
    // goes to another choice realised at that size.
    for (float size : sizes)
        if (*n == size)
            return size;
    // Written with six decimals from a single-precision size: equal within
    // far less than any two candidates lie apart.
    constexpr double kWrittenPrecision = 1e-4;
    // At 15 twips per pixel 20 is realised as 20.25 (27 pixels of 0.75 point), so a setting of
    // 20.25 gives 20.
    for (float size : sizes)
        if (std::fabs(*n - NearestFontSize(size, QStringLiteral("TOLVANE"), twipsPerPixel)) <
            kWrittenPrecision)
            return size;
    return std::nullopt;
}

std::optional<double> FontSizeSetting::parseNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^ *[+-]?(\\d+\\.?\\d*|\\.\\d+) *$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Hundreds of digits pass the pattern but overflow a double.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString FontSizeSetting::formatNumber(double value) {
    QString s = QString::number(value, 'f', 6);
    // 17.500000 becomes 17.5 and 20.000000 becomes 20: chopping stops once the point is gone, so
    // the zero of 20 stays.
    while (s.contains(QLatin1Char('.')) &&
           (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative value such as -0.0000001 rounds to -0.000000, which is cut to -0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

} // namespace font
