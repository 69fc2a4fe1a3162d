/*
 * Runs a modal save dialog and returns the chosen path, or nothing when it is cancelled or no
 * usable file name results. The options are applied first, with the filter string turned into Qt's
 * name filters; then either the installed handler or exec() decides the result. Patterns of "*.*"
 * are corrected on the dialog's file model, once at setup and again whenever a file type is
 * picked.
 */
#include "platform/widgets/saveasdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>

namespace platform {
namespace {

SaveAsHandler g_handler;

// The patterns of a name filter: the part in the last parentheses.
QStringList filterPatterns(const QString& nameFilter) {
    // "Text (*.txt *.log)" gives "*.txt" and "*.log"; a filter without closing parentheses is
    // itself read as the patterns.
    static const QRegularExpression re(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const auto m = re.match(nameFilter);
    const QString patterns = m.hasMatch() ? m.captured(1) : nameFilter;
    return patterns.split(QRegularExpression(QStringLiteral("[ ;]+")), Qt::SkipEmptyParts);
}

// On Windows "*.*" lists every file; Qt takes it literally and would hide
// names without a dot. The dialog's own model gets "*" in its place.
void listEveryFileForStarDotStar(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return;
    QStringList patterns = filterPatterns(dialog.selectedNameFilter());
    if (!patterns.contains(QStringLiteral("*.*")))
        return;
    // The anchors limit this to entries that are exactly "*.*"; one such as "a*.*" stays as it is.
    patterns.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")),
                              QStringLiteral("*"));
    model->setNameFilters(patterns);
}

void configure(QFileDialog& dialog, const SaveAsOptions& o) {
    // Qt's own dialog everywhere: the same filters, prompts and keys on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(o.title);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.overwritePrompt);
    dialog.setDefaultSuffix(o.defaultExtension);
    // A folder that is empty or does not exist leaves the dialog at its default directory.
    if (!o.initialFolder.isEmpty() && QDir(o.initialFolder).exists())
        dialog.setDirectory(o.initialFolder);
    const QStringList filters = saveAsNameFilters(o.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    // Must follow selectNameFilter, since it reads the selected filter and replaces the patterns
    // set on the model.
    listEveryFileForStarDotStar(dialog);
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        // Runs after the dialog's own handler, which sets the patterns.
        QObject::connect(types, &QComboBox::activated, &dialog,
                         [&dialog] { listEveryFileForStarDotStar(dialog); });
    }
}

} // namespace

QStringList saveAsNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, so "Text|*.txt;*.log|All" gives just "Text (*.txt *.log)": the
    // unpaired "All" is dropped. A description already ending in its patterns does not get them
    // twice.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
        out.append(description.endsWith(suffix) ? description
                                                : description + QLatin1Char(' ') + suffix);
    }
    return out;
}

std::optional<QString> showSaveAs(QWidget* parent, const SaveAsOptions& options) {
    QFileDialog dialog(parent);
    configure(dialog, options);
    // The handler receives the fully configured dialog and returns a dialog code in place of
    // exec().
    const int result = g_handler ? g_handler(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty() || QFileInfo(files.first()).isDir())
        return std::nullopt;
    return files.first();
}

void setSaveAsHandlerForTesting(SaveAsHandler handler) {
    g_handler = std::move(handler);
}

} // namespace platform
