#pragma once
// The user's font size choice: no value, the text of a FONT_SIZE line, or a
// number. Every comparison with a size compares numbers, so "17" and "17.0"
// equal 17.
#include <QString>
#include <optional>
#include <span>

namespace font {

class FontSizeSetting {
public:
    FontSizeSetting() = default;
    static FontSizeSetting fromText(const QString& text);
    static FontSizeSetting fromNumber(double number);

    bool hasValue() const { return has_; }
    // The text form, as the settings file writes it (empty for no value).
    QString text() const { return text_; }
    // The value as a number, or nothing when it is not a number.
    std::optional<double> number() const;
    bool equals(double size) const;
    // The one of `sizes` that this setting stands for: the size it equals as
    // a number, else the first whose realised size on the host face at that
    // resolution it equals. A file written while the wrapping view was shown
    // holds the size the view really showed (16.5 for a choice of 17 at
    // 96 dpi); read back, it brings that choice back rather than none.
    std::optional<float> choiceAmong(std::span<const float> sizes, double twipsPerPixel) const;

    // Plain decimal: optional blanks, an optional sign, digits with an
    // optional fraction after a point. No exponents, no other separators.
    static std::optional<double> parseNumber(const QString& text);
    // Plain decimal with a point, no exponent, no trailing zeros.
    static QString formatNumber(double value);

private:
    bool has_ = false;
    QString text_;
};

} // namespace font
