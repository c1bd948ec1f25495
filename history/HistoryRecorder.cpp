#include "history/HistoryRecorder.h"

#include "app/TForm1.h"
#include "history/HistoryError.h"
#include "history/HistoryTexts.h"
#include "platform/DispatchGuard.h"

#include <utility>

namespace history {

HistoryRecorder::HistoryRecorder(QString path)
    : m_path(std::move(path)) {}

void HistoryRecorder::open() {
    try {
        m_store = std::make_unique<HistoryStore>(m_path, HistoryStore::Access::ReadWrite);
    } catch (const EHistoryError& error) {
        giveUp(error);
    }
}

void HistoryRecorder::record(const ShownCall& call) {
    if (!m_store)
        return;
    try {
        m_store->append(call);
    } catch (const EHistoryError& error) {
        giveUp(error);
    }
}

void HistoryRecorder::giveUp(const EHistoryError& error) {
    m_store.reset();
    throw EHistoryError(texts::Unavailable + error.message());
}

std::shared_ptr<HistoryRecorder> attachHistory(TForm1& form, const QString& path) {
    auto recorder = std::make_shared<HistoryRecorder>(path);
    dispatch::guarded([&] { recorder->open(); });
    form.onCallShown = [recorder](const ShownCall& call) { recorder->record(call); };
    return recorder;
}

} // namespace history
