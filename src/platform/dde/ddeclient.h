#pragma once
// The client side of our DDE layer: one conversation with an application's
// topic, on a bus connection of its own, and hot advise loops on its items.
// Data is accepted only from the server that answered Initiate (its unique
// bus name) and only for an advised item, and is handed on in each loop's
// order. Every call waits at most kCallTimeoutMs.
//
// Updates come off the bus on a thread of the conversation's own (see
// ConversationBus) into a bounded backlog and are handed on from this
// object's thread in batches, so a window far behind a flood loses nothing
// and holds a bounded amount.
#include "platform/dde/conversationbus.h"
#include "platform/dde/updatebacklog.h"
#include "platform/dde/updatesequencer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace platform::dde {

class DdeClient : public QObject {
    Q_OBJECT
public:
    explicit DdeClient(QObject* parent = nullptr);
    ~DdeClient() override; // ends the conversation

    // Opens the conversation. Fails, with a reason, when there is no bus, no
    // owner of the application's name and no service installed that the bus
    // could start for it, no such topic, or no answer in time.
    bool initiate(const QString& application, const QString& topic, QString* error = nullptr);
    // Starts a hot loop on a text item. Fails when the server refuses the
    // item or does not answer in time.
    bool advise(const QString& item, QString* error = nullptr);
    // Both at once without waiting for any answer: the conversation and a hot
    // loop on item, with the same checks and time limits. Ends in opened()
    // or in openFailed(); updates are handed on only after opened().
    void open(const QString& application, const QString& topic, const QString& item);
    // A hot loop on an item that the server may not serve, without waiting:
    // ends in adviseAnswered(). A refusal leaves the conversation as it was.
    void adviseLater(const QString& item);
    // Ends the conversation; nothing more arrives.
    void terminate();

    bool isLinked() const { return linked_ && !serverGone_; }
    // The unique bus name of the server that answered Initiate.
    QString serverName() const { return server_; }
    // This client's own unique bus name.
    QString clientName() const { return bus_ ? bus_->uniqueName() : QString(); }
    // Updates that came before an earlier one of their loop, so far.
    quint64 reorderedCount() const { return reordered_; }
    // Updates taken off the bus so far, handed on or not yet.
    quint64 receivedCount() const { return bus_ ? bus_->receivedCount() : 0; }
    // Hands on, now, every update taken off the bus so far: what comes
    // after this call was received after it. Not while open() is under way.
    void takeReceived();
    // Updates of item that wanted refuses are handed on only with the next
    // one it takes, or a little later (UpdateBacklog's screen); none: every
    // update comes at once. wanted is called on the receiving thread.
    void setScreen(const QString& item, std::function<bool(QByteArrayView)> wanted);

signals:
    // One update of an advised item, in order.
    void data(const QString& item, const QByteArray& text);
    // The server left the bus, after every update it sent was handed on;
    // nothing more arrives.
    void terminated();
    // A line for the operator, such as updates given up as missed.
    void status(const QString& line);
    // The end of open().
    void opened();
    void openFailed(const QString& why);
    // The end of adviseLater(): the loop runs (ok), or why not.
    void adviseAnswered(const QString& item, bool ok, const QString& why);

protected:
    bool event(QEvent* e) override;

private:
    using Call = ConversationBus::Call;
    using Reply = ConversationBus::Reply;
    Call message(const QString& method, const QStringList& args = {}) const;
    static Call busMessage(const QString& method, const QString& name);
    static bool answered(const Reply& reply, const QString& method, QString* error);
    // The steps of initiate before and after the server's answer.
    bool connectBus(const QString& application, const QString& topic, Call* initiate,
                    QString* error);
    bool takeAnswer(const Reply& reply, QString* error);
    bool startHost(const QString& name, QString* error);
    // open(), a step per answer, each on this object's thread.
    void await(const Call& call, void (DdeClient::*next)(const Reply&));
    void openInitiated(const Reply& reply);
    void openServerChecked(const Reply& reply);
    void openAdvised(const Reply& reply);
    void openFail(const QString& why);
    void drain();
    // One batch of up to max; false when nothing more may be handed on now.
    bool drainBatch(std::size_t max);
    void release();
    void giveUpGaps();
    void armGapTimer();
    void reportMissed(const QString& item, quint64 missed);
    void serverLeft();

    QString server_;
    QString path_;
    QHash<QString, UpdateSequencer> loops_;
    std::shared_ptr<UpdateBacklog> backlog_;
    std::unique_ptr<ConversationBus> bus_;
    QElapsedTimer clock_;
    QTimer gapTimer_;
    bool linked_ = false;
    bool serverGone_ = false;
    bool releasing_ = false;
    bool draining_ = false;
    bool holding_ = false; // open() under way: updates wait in the backlog
    QString openItem_;
    quint64 reordered_ = 0;
};

} // namespace platform::dde
