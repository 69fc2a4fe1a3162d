// Any bytes as the settings file: every value that reaches the window is a
// finite geometry it can take, or one of the font sizes that apply.
#include "fuzz/fuzzcheck.h"
#include "monitor/core/settingskeys.h"
#include "monitor/core/settingsreader.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

class CheckingTarget final : public monitor::SettingsTarget {
public:
    static void geometry(double twips) {
        FUZZ_CHECK(std::isfinite(twips));
        FUZZ_CHECK(std::fabs(twips) <= 1e9);
    }
    void setTop(double v) override { geometry(v); }
    void setLeft(double v) override { geometry(v); }
    void setHeight(double v) override { geometry(v); }
    void setWidth(double v) override { geometry(v); }
    void setText4Visible(bool) override {}
    void setFontSizeSetting(const font::FontSizeSetting&) override {}
    void setFontSize(float points) override {
        using monitor::kAppliedFontSizes;
        FUZZ_CHECK(std::find(std::begin(kAppliedFontSizes), std::end(kAppliedFontSizes), points) !=
                   std::end(kAppliedFontSizes));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& line : monitor::splitSettingsLines(file))
        FUZZ_CHECK(!line.contains('\r'));
    CheckingTarget target;
    monitor::readSettings(file, target); // either outcome is defined
    return 0;
}
