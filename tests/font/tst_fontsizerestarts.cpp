// A font size chosen once comes back at every later start, whichever view is
// shown: the settings file is read, the window closes and writes it, again
// and again, with the real window, dialog and host font.
#include "tests/monitor/fixture_window.h"

#include "font/core/fontsizesetting.h"
#include "font/frmfont.h"
#include "monitor/settingsfile.h"

#include <QRadioButton>

namespace {

constexpr int kRestarts = 3;

QByteArray fileWith(bool wrapping, const QByteArray& fontSize) {
    return QByteArray("TOP=1500\r\nLEFT=3000\r\nHEIGHT=4500\r\nWIDTH=9000\r\nWORD_WRAP=") +
           (wrapping ? "FALSE" : "TRUE") + "\r\nFONT_SIZE=" + fontSize + "\r\n";
}

std::array<std::pair<float, QRadioButton*>, 6> optionsOf(const font::frmfont& d) {
    return {{{8, d.Option1},
             {9, d.Option2},
             {11, d.Option3},
             {12, d.Option4},
             {17, d.Option5},
             {20, d.Option6}}};
}

// The size the font size dialog shows selected for the window's setting; 0
// for none.
float dialogSelection(monitor::frmfilt& w) {
    font::frmfont d(&w, *w.Text2, *w.Text4, w.state.FontSizeSetting);
    d.load();
    float selected = 0;
    for (const auto& [size, button] : optionsOf(d))
        if (button->isChecked())
            selected = size;
    return selected;
}

} // namespace

class TstFontSizeRestarts : public QObject {
    Q_OBJECT
private slots:
    void survivesRestarts_data();
    void survivesRestarts();
};

void TstFontSizeRestarts::survivesRestarts_data() {
    QTest::addColumn<QByteArray>("firstFile");
    QTest::addColumn<float>("choose"); // chosen in the dialog on the first run; 0: none
    QTest::addColumn<bool>("wrapping");
    QTest::addColumn<float>("expected");

    for (bool wrapping : {true, false}) {
        const char* view = wrapping ? "wrapping" : "plain";
        for (float size : {8.0f, 9.0f, 11.0f, 12.0f, 17.0f, 20.0f})
            QTest::addRow("%s view, %g chosen in the dialog", view, double(size))
                << fileWith(wrapping, "") << size << wrapping << size;
        // Files that an earlier start left with the size the wrapping view
        // really showed (96 dpi).
        const std::pair<const char*, float> realised[] = {
            {"7.5", 8}, {"10.5", 11}, {"16.5", 17}, {"20.25", 20}};
        for (const auto& [text, size] : realised)
            QTest::addRow("%s view, %s already in the file", view, text)
                << fileWith(wrapping, text) << 0.0f << wrapping << size;
    }
}

void TstFontSizeRestarts::survivesRestarts() {
    QFETCH(QByteArray, firstFile);
    QFETCH(float, choose);
    QFETCH(bool, wrapping);
    QFETCH(float, expected);
    WindowFixture fx;
    const double shown = fx.shownSize(expected);
    fx.writeFile(fx.iniPath(), firstFile);

    for (int start = 0; start <= kRestarts; ++start) {
        auto w = fx.makeWindow();
        QVERIFY(monitor::ReadSettingsFile(*w));
        QCOMPARE(w->Text4->isVisibleTo(w.get()), wrapping);
        if (start == 0 && choose > 0) {
            font::frmfont d(w.get(), *w->Text2, *w->Text4, w->state.FontSizeSetting);
            d.load();
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            for (const auto& [size, button] : optionsOf(d))
                if (size == choose)
                    QTest::mouseClick(button, Qt::LeftButton);
            d.close(); // closing applies the selected size
            QCOMPARE(w->Text4->font().pointSizeF(), shown);
        } else {
            QCOMPARE(w->Text4->font().pointSizeF(), shown);
            QCOMPARE(w->Text2->font().pointSizeF(), shown);
            QCOMPARE(dialogSelection(*w), expected);
        }
        w->close(); // the exit path writes the file
        QCOMPARE(fx.ends, start + 1);

        // The file keeps its six lines and its form.
        const QList<QByteArray> lines = WindowFixture::readFile(fx.iniPath()).split('\n');
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[5].startsWith("FONT_SIZE=") && lines[5].endsWith('\r'));
        const QByteArray value = lines[5].mid(10).chopped(1);
        QVERIFY2(font::FontSizeSetting::parseNumber(QString::fromLatin1(value)), value.constData());
        QVERIFY(lines[6].isEmpty());
    }
}

QTEST_MAIN(TstFontSizeRestarts)
#include "tst_fontsizerestarts.moc"
