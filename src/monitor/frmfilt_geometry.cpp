// The main window's outer geometry in twips, through OuterGeometry, and its
// return onto the screens.
#include "monitor/core/onscreen.h"
#include "monitor/frmfilt.h"
#include "monitor/outergeometry.h"

#include "platform/graphics/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

namespace monitor {

namespace {
int px(double twips) {
    return platform::twipsToPixels(twips);
}
double tw(int pixels) {
    return platform::pixelsToTwips(pixels);
}
} // namespace

// The null test covers calls made before the constructor's last statement creates outer_.
bool frmfilt::applyingOuterGeometry() const {
    return outer_ && outer_->applying();
}

// Where the program cannot place its window, the answer is the value kept in twips, not one
// converted back from pixels.
double frmfilt::outerLeft() const {
    return outer_->placeable() ? tw(outer_->current().x()) : outer_->left();
}
double frmfilt::outerTop() const {
    return outer_->placeable() ? tw(outer_->current().y()) : outer_->top();
}
double frmfilt::outerWidth() const {
    return tw(outer_->current().width());
}
double frmfilt::outerHeight() const {
    return tw(outer_->current().height());
}

// QRect::moveLeft shifts the whole rectangle; setLeft would move one edge and change the width.
void frmfilt::setOuterLeft(double twips) {
    if (outer_->placeable())
        outer_->set(&QRect::moveLeft, px(twips));
    else
        outer_->keepLeft(twips);
}
void frmfilt::setOuterTop(double twips) {
    if (outer_->placeable())
        outer_->set(&QRect::moveTop, px(twips));
    else
        outer_->keepTop(twips);
}
// Only the position depends on placeable(); width and height are set either way.
void frmfilt::setOuterWidth(double twips) {
    outer_->set(&QRect::setWidth, px(twips));
}
void frmfilt::setOuterHeight(double twips) {
    outer_->set(&QRect::setHeight, px(twips));
}

void frmfilt::keepOnScreen() {
    if (!outer_->placeable())
        return; // the compositor places the window
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    // Works in pixels throughout, so the comparison below is exact and no twip rounding can make
    // an unmoved window look moved.
    const QRect saved = outer_->current();
    const QRect restored = monitor::keepOnScreen(saved, areas);
    if (restored == saved)
        return;
    // setWidth and setHeight keep the top left corner and the two moves keep the size, so no step
    // undoes an earlier one.
    outer_->set(&QRect::setWidth, restored.width());
    outer_->set(&QRect::setHeight, restored.height());
    outer_->set(&QRect::moveLeft, restored.x());
    outer_->set(&QRect::moveTop, restored.y());
}

} // namespace monitor
