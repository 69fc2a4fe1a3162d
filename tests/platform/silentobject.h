#pragma once
// A bus object that takes every call and never answers: a host that hangs.
#include <QDBusVirtualObject>

class SilentObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};
