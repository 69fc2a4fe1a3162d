// The generated font files as FreeType sees them: one face per strike, named,
// sized and mapped as the views rely on.
#include <QTest>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H
#include FT_FONT_FORMATS_H

class TstTolvaneFon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void faces_data();
    void faces();
    void glyphs();

private:
    // Opened once before the tests and shared by them; each face is created from it and must be
    // released before it is.
    FT_Library lib_ = nullptr;
};

void TstTolvaneFon::initTestCase() {
    // FreeType functions return 0 for success.
    QCOMPARE(FT_Init_FreeType(&lib_), 0);
}
void TstTolvaneFon::cleanupTestCase() {
    FT_Done_FreeType(lib_);
}

// Both files must hold the same strikes; they differ in family name, charset and the charmap that
// follows from it.
void TstTolvaneFon::faces_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("charSet");
    QTest::addColumn<int>("encoding");
    // Charset 77 gets FreeType's straight charmap (reported as Apple Roman);
    // the ANSI charset gets a charmap with no encoding, which Qt passes over.
    QTest::addRow("tolvane.fon") << TOLVANE_FON << "TOLVANE" << 77 << int(FT_ENCODING_APPLE_ROMAN);
    QTest::addRow("ANSI fixture") << ANSI_FON << "ANSIHOST" << 0 << int(FT_ENCODING_NONE);
}

void TstTolvaneFon::faces() {
    QFETCH(QString, path);
    QFETCH(QString, family);
    QFETCH(int, charSet);
    QFETCH(int, encoding);
    const QByteArray file = path.toLocal8Bit();
    FT_Face probe = nullptr;
    // A negative index opens no particular face; it only checks the format and fills in num_faces.
    QCOMPARE(FT_New_Face(lib_, file.constData(), -1, &probe), 0);
    QCOMPARE(probe->num_faces, 6);
    FT_Done_Face(probe);

    // Pixel heights in the order of the face index. The point sizes offered to the views derive
    // from them: 14 pixels are 10.5 points at 96 dpi.
    const int heights[] = {10, 12, 14, 16, 22, 27};
    for (int i = 0; i < 6; ++i) {
        FT_Face face = nullptr;
        QCOMPARE(FT_New_Face(lib_, file.constData(), i, &face), 0);
        // A failed check returns from the function at once, so the guard releases the face on that
        // path too.
        auto done = qScopeGuard([face] { FT_Done_Face(face); });
        QCOMPARE(QString::fromLatin1(FT_Get_Font_Format(face)), "Windows FNT");
        QCOMPARE(QString::fromLatin1(face->family_name), family);
        QVERIFY(!FT_IS_SCALABLE(face));
        QVERIFY(FT_IS_FIXED_WIDTH(face));
        QVERIFY(!(face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC)));
        QCOMPARE(face->num_fixed_sizes, 1);
        QCOMPARE(int(face->available_sizes[0].height), heights[i]);
        // y_ppem is in 26.6 fixed point: 22 pixels are stored as 1408, and the shift drops the
        // fraction.
        QCOMPARE(int(face->available_sizes[0].y_ppem >> 6), heights[i]);
        QCOMPARE(face->num_charmaps, 1);
        QCOMPARE(int(face->charmaps[0]->encoding), encoding);

        FT_WinFNT_HeaderRec h;
        QCOMPARE(FT_Get_WinFNT_Header(face, &h), 0);
        QCOMPARE(int(h.charset), charSet);
        QCOMPARE(int(h.pixel_height), heights[i]);
        // Without internal leading the em height equals the cell height, so asking for a pixel
        // size asks for a cell of that height.
        QCOMPARE(int(h.internal_leading), 0);
        // At 72 dpi a point is one pixel, so the nominal size repeats the height.
        QCOMPARE(int(h.nominal_point_size), heights[i]);
        QCOMPARE(int(h.vertical_resolution), 72);
        QCOMPARE(int(h.first_char), 0x20);
        QCOMPARE(int(h.last_char), 0xFF);
        // Strict on both sides: the baseline leaves at least one row below it.
        QVERIFY(h.ascent > 0 && h.ascent < h.pixel_height);
    }
}

// Every strike has ink where a character has it and none in the space.
void TstTolvaneFon::glyphs() {
    const QByteArray file = QByteArray(TOLVANE_FON);
    for (int i = 0; i < 6; ++i) {
        FT_Face face = nullptr;
        QCOMPARE(FT_New_Face(lib_, file.constData(), i, &face), 0);
        auto done = qScopeGuard([face] { FT_Done_Face(face); });
        QCOMPARE(FT_Set_Charmap(face, face->charmaps[0]), 0);
        // The space, plain letters with and without a descender, an accented letter and the last
        // code of the range.
        for (unsigned code : {unsigned(' '), unsigned('A'), unsigned('g'), 0xE9u, 0xFFu}) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            // Index 0 stands for a missing glyph.
            QVERIFY2(index != 0, qPrintable(QString::number(code, 16)));
            QCOMPARE(FT_Load_Glyph(face, index, FT_LOAD_RENDER), 0);
            const FT_Bitmap& bm = face->glyph->bitmap;
            // The bitmap covers the whole cell, blank rows included.
            QCOMPARE(int(bm.rows), int(face->available_sizes[0].height));
            int ink = 0;
            // One bit per pixel, leftmost in the highest bit, with pitch bytes per row: column 10
            // is bit 5 of the row's second byte.
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                    ink += (bm.buffer[r * unsigned(bm.pitch) + c / 8] >> (7 - c % 8)) & 1;
            QCOMPARE(ink > 0, code != ' ');
        }
    }
}

QTEST_GUILESS_MAIN(TstTolvaneFon)
#include "tst_tolvanefon.moc"
