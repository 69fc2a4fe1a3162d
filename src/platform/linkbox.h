#pragma once
// The hidden link box: holds the latest text received over the host link as
// bytes. Every update replaces the text and counts as one change, even when
// it equals the text before (a repeated beacon is still a new arrival).
#include <QByteArray>
#include <QWidget>

namespace platform {

class LinkBox : public QWidget {
    Q_OBJECT
public:
    explicit LinkBox(QWidget* parent = nullptr);

    const QByteArray& text() const { return text_; }
    void setText(const QByteArray& text);

signals:
    void changed();

private:
    QByteArray text_;
};

} // namespace platform
