#pragma once

#include "platform/Exceptions.h"

#include <QObject>

#include <functional>

// Receives every error that escapes a handler (through the dispatch guard) and rebuilds the
// regional time format when the system announces a change of its settings.
class TApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit TApplicationEvents(QObject* parent = nullptr);
    ~TApplicationEvents() override;

    std::function<void(QObject* Sender, const Exception& E)> OnException;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
