#pragma once

#include "history/HistoryError.h"
#include "history/HistoryStore.h"

#include <QString>

#include <memory>

class TForm1;

namespace history {

// Keeps each call the window shows in the history. The first failure, opening the file or
// storing a call, is thrown once for the program's error path; from then on the recorder leaves
// the history alone and the program goes on without it.
class HistoryRecorder {
public:
    explicit HistoryRecorder(QString path);

    // Opens the history for writing; throws EHistoryError where it cannot.
    void open();
    // Stores the call; throws EHistoryError on the first call that cannot be stored.
    void record(const ShownCall& call);
    // The open history, the publisher's queue; null once the recorder has given up on it.
    HistoryStore* store() const { return m_store.get(); }

private:
    [[noreturn]] void giveUp(const EHistoryError& error);

    QString m_path;
    std::unique_ptr<HistoryStore> m_store;
};

// Gives the window a recorder at path: the history is opened now, and an error reaches the message
// panel through the dispatch guard; then every call the window shows is stored in the same event.
// The recorder is answered for the publisher, which reads its queue from the same history.
std::shared_ptr<HistoryRecorder> attachHistory(TForm1& form,
                                               const QString& path = HistoryStore::defaultPath());

} // namespace history
