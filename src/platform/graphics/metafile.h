#pragma once
// A player for placeable Windows metafiles (the Aldus header followed by a
// standard metafile). It draws filled polygons and poly-polygons with the
// pens and brushes they select, under the window origin and extent; every
// other record is skipped. Sizes and counts are bounded and every read is
// checked against the buffer, so a damaged file is rejected or drawn in part,
// never read past its end.
#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <QSizeF>
#include <vector>

class QPainter;
class QRectF;

namespace platform {

class Metafile {
public:
    enum class Error {
        None,
        TooShort,    // smaller than the two headers
        TooLarge,    // more bytes or records than a picture may have
        BadKey,      // no placeable key
        BadChecksum, // the placeable header's checksum does not match
        BadBounds,   // empty bounding box or no units per inch
        BadHeader,   // the metafile header is not one
        BadRecord,   // a record shorter than its own header or running past the end
        NoEnd,       // the data ends without an end-of-file record
    };

    static constexpr qsizetype kPlaceableHeaderBytes = 22;
    static constexpr qsizetype kMetaHeaderBytes = 18;
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxRecords = 1 << 18;

    // A null picture (error() None but isNull() true).
    Metafile() = default;
    // Checks the headers and the record framing; on failure the picture is
    // null and error() says why.
    static Metafile fromData(QByteArrayView data);

    bool isNull() const { return records_.empty(); }
    Error error() const { return error_; }
    // The placeable bounding box in the picture's own units.
    QRect bounds() const { return bounds_; }
    int unitsPerInch() const { return inch_; }
    QSizeF sizeInTwips() const;
    // Records after the metafile header, the end-of-file record included.
    int recordCount() const { return int(records_.size()); }

    struct PlayStats {
        int drawn = 0;   // polygons and poly-polygons painted
        int handled = 0; // state records applied (objects, window, modes)
        int skipped = 0; // records not understood or with bad parameters
    };
    // Draws the picture so that its bounding box fills target (device units
    // of the painter). The painter's state is restored afterwards.
    PlayStats play(QPainter& painter, const QRectF& target) const;

private:
    struct Record {
        qsizetype offset; // of the record's first byte
        qsizetype words;  // its whole size in 16-bit words
        quint16 function;
    };

    QByteArray data_;
    std::vector<Record> records_;
    QRect bounds_;
    int inch_ = 0;
    int objectCount_ = 0;
    Error error_ = Error::None;
};

} // namespace platform
