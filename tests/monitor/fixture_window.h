#pragma once
// A main window in a program directory of its own, with message boxes and
// the program's end answered by the test.
#include "filesizelimit.h"
#include "font/hostfont.h"
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/graphics/twips.h"
#include "platform/system/endprogram.h"
#include "platform/widgets/messagebox.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct Message {
    QString text;
    QString caption;
    int visibleWindows = 0; // top-level windows on the screen when it was shown
};

class WindowFixture {
public:
    WindowFixture() {
        platform::setTwipsPerPixelForTesting(15);
        platform::setProgramDirectoryForTesting(dir.path());
        platform::setEndProgramHandlerForTesting([this](int) { ++ends; });
        platform::setMessageHandlerForTesting([this](QWidget*, const QString& t, const QString& c) {
            int visible = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                visible += w->isVisible() ? 1 : 0;
            messages.append({t, c, visible});
        });
    }
    ~WindowFixture() {
        platform::setMessageHandlerForTesting({});
        platform::setEndProgramHandlerForTesting({});
        platform::setProgramDirectoryForTesting({});
        platform::setTwipsPerPixelForTesting(0);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString iniPath() const { return path(QStringLiteral("skimbrel.ini")); }

    void writeFile(const QString& p, const QByteArray& bytes) const {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // A main window whose views have the host face, as after the startup's
    // font step; the host's font file lies in the program directory.
    std::unique_ptr<monitor::frmfilt> makeWindow() {
        QFile::copy(QStringLiteral(TOLVANE_FON), path(QStringLiteral("tolvane.fon")));
        auto w = std::make_unique<monitor::frmfilt>();
        font::LoadHostFont(*w->Text2, *w->Text4);
        return w;
    }

    // The point size that the views really show after SetFontSize(size).
    double shownSize(float size) {
        auto w = makeWindow();
        font::SetFontSize(*w->Text2, *w->Text4, size);
        return w->Text4->font().pointSizeF();
    }

    QTemporaryDir dir;
    QList<Message> messages;
    int ends = 0;
};
