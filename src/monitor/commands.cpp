#include "monitor/commands.h"

#include "font/frmfont.h"
#include "help/frmhelp.h"
#include "monitor/frmfilt.h"
#include "platform/textbox.h"

#include <QLineEdit>

namespace monitor {

void CmdClear(frmfilt& w) {
    w.Text2->setText({});
    w.Text3->setFocus(Qt::OtherFocusReason);
}

void CmdHelp(frmfilt& w) { help::ShowHelpWindow(&w); }

void CmdWrap(frmfilt& w) {
    w.Text4->setVisible(!w.Text4->isVisible());
    w.Text3->setFocus(Qt::OtherFocusReason);
}

void CmdCapt(frmfilt& w) { w.Text3->setFocus(Qt::OtherFocusReason); }

void CmdFont(frmfilt& w) {
    font::ShowFontDialog(&w, *w.Text2, *w.Text4, w.state.FontSizeSetting);
}

void CmdExit(frmfilt& w) { w.close(); }

} // namespace monitor
