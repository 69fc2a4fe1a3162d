// A per-user station without the host font: the views get the host face
// from the installed copy, and the station itself stays without one.
// A process of its own, since a font added to the program stays added.
#include "font/hostfont.h"
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/fonts/fontresources.h"
#include "platform/widgets/textbox.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

class TstHostFontInstalled : public QObject {
    Q_OBJECT
private slots:
    void fromInstalledDataDirectory() {
        QTemporaryDir tmp;
        QDir d(tmp.path());
        QVERIFY(d.mkpath(QStringLiteral("station")) && d.mkpath(QStringLiteral("share")));
        QVERIFY(QFile::copy(QStringLiteral(TOLVANE_FON),
                            d.filePath(QStringLiteral("share/tolvane.fon"))));
        platform::setProgramDirectoryForTesting(d.filePath(QStringLiteral("station")),
                                                d.filePath(QStringLiteral("share")));
        QVERIFY(!platform::isFontFaceInstalled(QStringLiteral("TOLVANE")));
        monitor::frmfilt w;
        font::LoadHostFont(*w.Text2, *w.Text4);
        QVERIFY(platform::isFontFaceInstalled(QStringLiteral("TOLVANE")));
        for (platform::TextBox* v : {w.Text2, w.Text4})
            QCOMPARE(QFontInfo(v->font()).family().toUpper(), QStringLiteral("TOLVANE"));
        QVERIFY(!QFile::exists(d.filePath(QStringLiteral("station/tolvane.fon"))));
        platform::setProgramDirectoryForTesting({});
    }
};

QTEST_MAIN(TstHostFontInstalled)
#include "tst_hostfont_installed.moc"
