#include "font/hostfont.h"

#include "font/core/nearestfontsize.h"
#include "platform/files/programdir.h"
#include "platform/fonts/fontresources.h"
#include "platform/graphics/twips.h"
#include "platform/system/doevents.h"
#include "platform/widgets/textbox.h"

#include <QFontInfo>
#include <cmath>

namespace font {
namespace {

const QString kHostFace = QStringLiteral("TOLVANE");
const QString kHostFaceText2 = QStringLiteral("TolVane");
const QString kHostFaceText4 = QStringLiteral("Tolvane");
const QString kHostFontFile = QStringLiteral("tolvane.fon");
// Skimbrel's own strikes of the host face for scaled screens; used only
// where they agree with the host's file.
const QString kCompanionFontFile = QStringLiteral("tolvane-hidpi.fon");
const QString kFallbackFace = QStringLiteral("terminal");
constexpr float kFallbackSize = 6;

// Setting a face fails when no installed font has it.
bool setFace(platform::TextBox& view, const QString& face) {
    if (!platform::isFontFaceInstalled(face))
        return false;
    QFont f = view.font();
    f.setFamily(face);
    view.setFont(f);
    return true;
}

// The face that the view really draws with.
QString reportedFace(const platform::TextBox& view) {
    return QFontInfo(view.font()).family();
}

// Setting a size fails on one that no font can take.
bool setSize(platform::TextBox& view, float points) {
    if (!std::isfinite(points) || points <= 0)
        return false;
    QFont f = view.font();
    f.setPointSizeF(points);
    view.setFont(f);
    return true;
}

void setBoldOff(platform::TextBox& view) {
    QFont f = view.font();
    f.setBold(false);
    view.setFont(f);
}

bool applyHostSize(platform::TextBox& text2, platform::TextBox& text4, float size) {
    if (!setFace(text2, kHostFace) || !setFace(text4, kHostFace))
        return false;
    const double tpp = platform::twipsPerPixel();
    if (!setSize(text2, NearestFontSize(size, reportedFace(text2), tpp)))
        return false;
    return setSize(text4, NearestFontSize(size, reportedFace(text4), tpp));
}

} // namespace

void LoadHostFont(platform::TextBox& text2, platform::TextBox& text4) {
    if (!setFace(text2, kHostFace) || !setFace(text4, kHostFace)) {
        if (platform::addFontResource(platform::shippedFile(kHostFontFile)) == 0)
            return; // the views keep their layout face
        platform::broadcastFontChange();
        platform::doEvents();
        // A file that held some other face leaves the views as they were,
        // both on the same usable face.
        if (!platform::isFontFaceInstalled(kHostFace))
            return;
    }
    setFace(text2, kHostFaceText2);
    setFace(text4, kHostFaceText4);
    setBoldOff(text2);
    setBoldOff(text4);
    platform::addCompanionStrikes(platform::shippedFile(kCompanionFontFile));
}

void SetFontSize(platform::TextBox& text2, platform::TextBox& text4, float size) {
    if (applyHostSize(text2, text4, size))
        return;
    for (platform::TextBox* view : {&text2, &text4}) {
        QFont f = view->font();
        f.setFamily(kFallbackFace); // always there: the platform substitutes it
        view->setFont(f);
    }
    setSize(text2, kFallbackSize);
    setSize(text4, kFallbackSize);
}

} // namespace font
