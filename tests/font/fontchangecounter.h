#pragma once
// Counts the font-change notifications that reach the object it filters.
#include "platform/fonts/fontresources.h"

#include <QObject>

class FontChangeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == platform::fontChangeEventType())
            ++count;
        return false;
    }
};
