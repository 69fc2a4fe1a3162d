#include "help/frmhelp.h"

namespace help {

void ShowHelpWindow(QWidget*) {}
void CloseHelpWindowIfOpen() {}

} // namespace help
