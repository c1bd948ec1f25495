#pragma once

#include <QObject>

// Ends the message loop right after the first show of a window that `isWatched` picks: the quit is
// queued from the show event, so it runs once the loop has taken over. Both start-up benchmarks
// stop this way, so their times end at the same point.
class FirstShowQuit : public QObject {
public:
    using Predicate = bool (*)(QObject* object);
    explicit FirstShowQuit(Predicate isWatched, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Predicate m_isWatched;
    bool m_seen = false;
};
