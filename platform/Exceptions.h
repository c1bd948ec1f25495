#pragma once

#include <QString>

#include <exception>

// Errors are exceptions of this small hierarchy. They are thrown where they arise and caught in one
// place only, the dispatch guard, which hands them to the application's exception event.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends an operation quietly: the dispatch guard drops it without a word.
class EAbort : public Exception {
public:
    EAbort()
        : Exception(QStringLiteral("Operation aborted")) {}
};

// Text that does not hold what it should (a number, say).
class EConvertError : public Exception {
    using Exception::Exception;
};

// Signed arithmetic that left its range.
class EIntOverflow : public Exception {
public:
    EIntOverflow()
        : Exception(QStringLiteral("Integer overflow")) {}
};

// A failing status from the caller-ID control or its creation.
class EControlError : public Exception {
    using Exception::Exception;
};
