#include "monitor/settingsfile.h"

#include "font/hostfont.h"
#include "monitor/core/settingskeys.h"
#include "monitor/core/settingsreader.h"
#include "monitor/core/settingswriter.h"
#include "monitor/frmfilt.h"
#include "platform/files/atomicfile.h"
#include "platform/files/programdir.h"
#include "platform/files/regularfile.h"
#include "platform/graphics/twips.h"
#include "platform/widgets/messagebox.h"
#include "platform/widgets/textbox.h"

#include <QDir>
#include <QFontInfo>

namespace monitor {
namespace {

const QString kFileName = QStringLiteral("skimbrel.ini");
const QString kCaption = QStringLiteral("SKIMBREL");
const QString kFirstRunMessage =
    QStringLiteral("There Was No .INI File.  I Have Now Made One, Please Start Me Again So That I "
                   "May Check The DDE Link To Tolvane.");

// Six short lines; anything far larger is no settings file of ours.
constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

QString settingsPath() {
    return platform::programFile(kFileName);
}

class WindowTarget final : public SettingsTarget {
public:
    explicit WindowTarget(frmfilt& w) : w_(w) {}
    void setTop(double twips) override { w_.setOuterTop(twips); }
    void setLeft(double twips) override { w_.setOuterLeft(twips); }
    void setHeight(double twips) override { w_.setOuterHeight(twips); }
    void setWidth(double twips) override { w_.setOuterWidth(twips); }
    void setText4Visible(bool visible) override { w_.Text4->setVisible(visible); }
    void setFontSizeSetting(const font::FontSizeSetting& s) override {
        w_.state.FontSizeSetting = s;
    }
    void setFontSize(float points) override { font::SetFontSize(*w_.Text2, *w_.Text4, points); }
    double twipsPerPixel() const override { return platform::twipsPerPixel(); }

private:
    frmfilt& w_;
};

// The size the wrapping view shows. SetFontSize leaves the size it snapped
// to on the view's font; a font given in pixels has no point size there.
double shownPointSize(const platform::TextBox& view) {
    const double points = view.font().pointSizeF();
    return points > 0 ? points : QFontInfo(view.font()).pointSizeF();
}

void takeFirstRunPath(frmfilt& w) {
    w.setOuterTop(kDefaultTop);
    w.setOuterLeft(kDefaultLeft);
    w.setOuterHeight(kDefaultHeight);
    w.setOuterWidth(kDefaultWidth);
    w.Text4->setVisible(false);
    font::SetFontSize(*w.Text2, *w.Text4, kDefaultFontSize);
    // A font size that is no number would be written back and send every
    // later start down this path again; the fresh file drops it. A number
    // read before the fault is the user's choice and stays.
    if (w.state.FontSizeSetting.hasValue() && !w.state.FontSizeSetting.number())
        w.state.FontSizeSetting = font::FontSizeSetting();
    // Write the defaults now, so that the message says what really happened;
    // the exit path writes the same bytes again.
    if (WriteSettingsFile(w)) {
        platform::showMessage(nullptr, kFirstRunMessage, kCaption);
    } else {
        platform::showMessage(nullptr,
                              QStringLiteral("There Was No .INI File, And I Could Not Make One.  "
                                             "The Settings File Could Not Be Created As %1")
                                  .arg(QDir::toNativeSeparators(settingsPath())),
                              kCaption);
    }
    w.close(); // the exit path writes the file and ends the program
}

} // namespace

bool ReadSettingsFile(frmfilt& w) {
    // A file that is no regular file, or too large, reads as unreadable.
    const std::optional<QByteArray> data =
        platform::readRegularFile(settingsPath(), kMaxSettingsBytes);
    bool ok = data.has_value();
    if (ok) {
        WindowTarget target(w);
        ok = readSettings(*data, target);
    }
    if (!ok) {
        takeFirstRunPath(w);
        return false;
    }
    return true;
}

bool WriteSettingsFile(const frmfilt& w) {
    SettingsSnapshot s;
    s.top = w.outerTop();
    s.left = w.outerLeft();
    s.height = w.outerHeight();
    s.width = w.outerWidth();
    // Asked of the window, not the screen: before the window is first shown
    // the view is not on the screen yet but is the one that will be.
    s.text4Visible = w.Text4->isVisibleTo(&w);
    if (s.text4Visible)
        s.text4PointSize = shownPointSize(*w.Text4);
    s.fontSizeSetting = w.state.FontSizeSetting;

    return platform::writeFileAtomically(settingsPath(), formatSettings(s));
}

} // namespace monitor
