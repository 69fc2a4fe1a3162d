/*
 * Judges whether Qt can open a window before an application object is built, and keeps Qt's
 * start-up messages in hand meanwhile. currentWindowSystem gathers the facts, windowSystemProblem
 * draws its verdict from that record alone, and startWindowSystem runs the construction under a
 * temporary message handler. A Qt message handler takes no user pointer, so two file-level
 * pointers carry its state; they are set only while startWindowSystem is constructing.
 */
#include "platform/system/windowsystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Plugins that open windows on a display server; the others (offscreen,
// minimal, vnc, linuxfb, eglfs) need none.
bool needsDisplay(const QString& name) {
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

// Keeps the order and drops empty entries: " XCB:a=b;;wayland" gives "xcb", "wayland".
QStringList platformNames(const QString& list) {
    QStringList names;
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "name:option=value,..." carries options after the name.
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QStringList installedPlatforms() {
    // The variable names plugin directories directly, whereas the library paths below need the
    // platforms subdirectory added.
    QStringList dirs = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                           .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : QCoreApplication::libraryPaths())
        dirs << dir + QStringLiteral("/platforms");
    QStringList keys;
    for (const QString& dir : dirs) {
        for (const QString& file : QDir(dir).entryList(QDir::Files)) {
            // The metadata is read from the file; nothing is loaded.
            const QJsonObject meta = QPluginLoader(dir + QLatin1Char('/') + file)
                                         .metaData()
                                         .value(QLatin1String("MetaData"))
                                         .toObject();
            // One plugin may list several keys; a file without plugin metadata adds none. Lower
            // case matches what platformNames produces, so the two lists can be compared.
            for (const QJsonValue key : meta.value(QLatin1String("Keys")).toArray())
                keys << key.toString().toLower();
        }
    }
    keys.removeDuplicates();
    return keys;
}

QString shown(const QString& value) {
    return value.isEmpty() ? QStringLiteral("unset") : value;
}

struct Held {
    QtMsgType type;
    // A copy, because the context's pointer need not outlive the handler call.
    QByteArray category;
    QString message;
};
std::vector<Held>* held = nullptr;
const WindowSystem* starting = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Messages held so far are lost on this path, as the replay in startWindowSystem is never
    // reached.
    if (type == QtFatalMsg) {
        const WindowSystem& ws = *starting;
        const QString line =
            QStringLiteral("skimbrel: cannot open a window: no Qt platform plugin could start "
                           "(platform %1, DISPLAY %2, WAYLAND_DISPLAY %3)\n")
                .arg(ws.requested.isEmpty() ? QStringLiteral("default")
                                            : ws.requested.join(QLatin1Char(';')),
                     shown(ws.display), shown(ws.waylandDisplay));
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        _exit(1); // Qt would abort; half a QApplication has nothing to save
    }
    held->push_back({type, QByteArray(context.category ? context.category : ""), message});
}

} // namespace

// Call it before the application object exists: Qt removes the options it recognises from argv.
WindowSystem currentWindowSystem(int argc, char** argv) {
    WindowSystem ws;
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    ws.display = qEnvironmentVariable("DISPLAY");
    ws.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    // QGuiApplication's own options win over the environment.
    for (int i = 1; i + 1 < argc; ++i) {
        // The loop's bound guarantees a value after the option; when an option is repeated, the
        // last one wins.
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            platform = QString::fromLocal8Bit(argv[i + 1]);
        else if (arg == "-display" || arg == "--display")
            ws.display = QString::fromLocal8Bit(argv[i + 1]);
    }
    ws.requested = platformNames(platform);
    ws.installed = installedPlatforms();
    return ws;
}

// Returns an empty string when nothing speaks against starting. One installed plugin among those
// requested is enough.
QString windowSystemProblem(const WindowSystem& ws) {
    QStringList usable;
    for (const QString& name : ws.requested)
        if (ws.installed.contains(name))
            usable << name;
    if (!ws.requested.isEmpty() && usable.isEmpty()) {
        QString line =
            QStringLiteral("cannot open a window: no Qt platform plugin \"%1\" is installed")
                .arg(ws.requested.join(QLatin1Char(';')));
        for (const QString& name : ws.requested) {
            if (name.startsWith(QLatin1String("wayland"))) {
                line += QStringLiteral(" (the package qt6-wayland has it)");
                break;
            }
        }
        return line;
    }
    // Qt's default on this system opens windows on a display server.
    const bool displayNeeded =
        usable.isEmpty() || std::all_of(usable.cbegin(), usable.cend(), needsDisplay);
    // Nothing requested counts as needing a display. With "xcb;offscreen" both installed, none is
    // needed, since offscreen can serve; with "xcb" alone, either variable being set is enough.
    if (displayNeeded && ws.display.isEmpty() && ws.waylandDisplay.isEmpty())
        return QStringLiteral("cannot open a window: no display (neither DISPLAY nor "
                              "WAYLAND_DISPLAY is set)");
    return QString();
}

void startWindowSystem(const WindowSystem& ws, const std::function<void()>& construct) {
    std::vector<Held> messages;
    held = &messages;
    starting = &ws;
    // Both pointers must be set before this, since holdMessage dereferences them unchecked.
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    construct();
    // The earlier handler returns before the pointers are cleared and before the replay, which
    // would otherwise land in holdMessage again.
    qInstallMessageHandler(previous);
    held = nullptr;
    starting = nullptr;
    for (const Held& m : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        // Passes through the handler now installed, in order of arrival; type and category
        // survive, file and line do not.
        qt_message_output(m.type, context, m.message);
    }
}

} // namespace platform
