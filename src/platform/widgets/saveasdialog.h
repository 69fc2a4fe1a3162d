#pragma once
// The Save As dialog: asks the user for a file to write, modally.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace platform {

struct SaveAsOptions {
    QString title;
    // Windows filter form: "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
    // the first pair is in effect when the dialog opens.
    QString filter;
    bool overwritePrompt = true; // ask before an existing file is chosen
    QString initialFolder;       // the dialog's own choice when it does not exist
    QString defaultExtension;    // empty: the name is taken exactly as typed
};

// Shows the dialog; the full path chosen, or nothing when the user cancelled
// or the dialog could not be shown. The dialog has no read-only check box.
std::optional<QString> showSaveAs(QWidget* parent, const SaveAsOptions& options);

// The dialog's name filters for a Windows filter string: each description,
// with its patterns appended in parentheses unless it already ends in them.
QStringList saveAsNameFilters(const QString& filter);

// Test seam: answers the dialog without a person. The handler receives the
// dialog set up as it would be shown, may select a file in it, and returns
// QDialog::Accepted or QDialog::Rejected instead of running it.
using SaveAsHandler = std::function<int(QFileDialog& dialog)>;
void setSaveAsHandlerForTesting(SaveAsHandler handler);

} // namespace platform
