#include "monitor/commands.h"

#include "font/frmfont.h"
#include "help/frmhelp.h"
#include "monitor/frmfilt.h"
#include "platform/files/atomicfile.h"
#include "platform/files/programdir.h"
#include "platform/widgets/messagebox.h"
#include "platform/widgets/saveasdialog.h"
#include "platform/widgets/textbox.h"

#include <QDir>
#include <QLineEdit>

namespace monitor {
namespace {

void focusInput(frmfilt& w) {
    w.Text3->setFocus(Qt::OtherFocusReason);
}

platform::SaveAsOptions captureDialog() {
    platform::SaveAsOptions o;
    o.title = QStringLiteral("Save To File");
    o.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    o.overwritePrompt = true;
    o.initialFolder = platform::programFile(QStringLiteral("text"));
    o.defaultExtension.clear(); // the file gets exactly the name chosen
    return o;
}

} // namespace

void cmdClear(frmfilt& w) {
    w.takeArrivals();
    w.Text2->setText({});
    focusInput(w);
}

void cmdHelp(frmfilt& w) {
    help::showHelpWindow(&w);
}

void cmdWrap(frmfilt& w) {
    w.Text4->setVisible(!w.Text4->isVisibleTo(&w));
    focusInput(w);
}

void cmdCapt(frmfilt& w) {
    const auto path = platform::showSaveAs(&w, captureDialog());
    w.takeArrivals(); // what came up to the choice is in the file
    // At once or not at all: an earlier capture is never left half-replaced.
    if (path && !platform::writeFileAtomically(*path, w.Text4->text() + "\r\n")) {
        platform::showMessage(
            &w,
            QStringLiteral("I Could Not Write The Text To %1").arg(QDir::toNativeSeparators(*path)),
            QStringLiteral("SKIMBREL"));
    }
    focusInput(w);
}

void cmdFont(frmfilt& w) {
    font::showFontDialog(&w, *w.Text2, *w.Text4, w.state.FontSizeSetting);
}

void cmdExit(frmfilt& w) {
    w.close();
}

} // namespace monitor
