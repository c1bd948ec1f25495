#include "platform/DispatchGuard.h"
#include "platform/Exceptions.h"
#include "platform/TApplicationEvents.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

Q_DECLARE_METATYPE(std::function<void()>)

// What escapes a handler reaches the application's exception event, once, with its message;
// EAbort is dropped; nothing at all leaves the guard.
class DispatchTest : public QObject {
    Q_OBJECT
private slots:
    void handsErrorsToTheExceptionEvent_data();
    void handsErrorsToTheExceptionEvent();
    void keepsWhatTheHandlerDidBeforeTheError();
    void survivesAThrowingExceptionEvent();
    void dropsErrorsWithoutAnExceptionEvent();
};

void DispatchTest::handsErrorsToTheExceptionEvent_data() {
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("no error") << std::function<void()>([] {}) << QStringList();
    QTest::newRow("EAbort is dropped")
        << std::function<void()>([] { throw EAbort(); }) << QStringList();
    QTest::newRow("Exception") << std::function<void()>([] {
        throw Exception(QStringLiteral("Invalid argument"));
    }) << QStringList{"Invalid argument"};
    QTest::newRow("derived error keeps its message") << std::function<void()>([] {
        throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
    }) << QStringList{"'x' is not a valid integer value"};
    QTest::newRow("integer overflow")
        << std::function<void()>([] { throw EIntOverflow(); }) << QStringList{"Integer overflow"};
    QTest::newRow("empty message")
        << std::function<void()>([] { throw Exception(QString()); }) << QStringList{""};
    QTest::newRow("message with a line break")
        << std::function<void()>([] { throw EControlError(QStringLiteral("bir\r\niki")); })
        << QStringList{"bir\r\niki"};
    QTest::newRow("std::exception")
        << std::function<void()>([] { throw std::runtime_error("disk dolu"); })
        << QStringList{"disk dolu"};
    QTest::newRow("out of memory")
        << std::function<void()>([] { throw std::bad_alloc(); }) << QStringList{"Out of memory"};
    QTest::newRow("anything else")
        << std::function<void()>([] { throw 42; }) << QStringList{"Unknown error"};
}

void DispatchTest::handsErrorsToTheExceptionEvent() {
    QFETCH(std::function<void()>, handler);
    QFETCH(QStringList, reported);
    TApplicationEvents events;
    QStringList messages;
    QList<QObject*> senders;
    events.OnException = [&](QObject* sender, const Exception& error) {
        senders.append(sender);
        messages.append(error.message());
    };
    dispatch::guarded(handler);
    QCOMPARE(messages, reported);
    for (QObject* sender : senders)
        QCOMPARE(sender, &events);
}

void DispatchTest::keepsWhatTheHandlerDidBeforeTheError() {
    TApplicationEvents events;
    int reported = 0;
    events.OnException = [&](QObject*, const Exception&) { ++reported; };
    QStringList steps;
    dispatch::guarded([&] {
        steps.append(QStringLiteral("before"));
        throw Exception(QStringLiteral("failed"));
        steps.append(QStringLiteral("after"));
    });
    QCOMPARE(steps, QStringList{"before"});
    QCOMPARE(reported, 1);
}

void DispatchTest::survivesAThrowingExceptionEvent() {
    TApplicationEvents events;
    events.OnException = [](QObject*, const Exception&) { throw std::runtime_error("again"); };
    bool escaped = false;
    try {
        dispatch::guarded([] { throw Exception(QStringLiteral("first")); });
    } catch (...) {
        escaped = true;
    }
    QVERIFY(!escaped);
}

void DispatchTest::dropsErrorsWithoutAnExceptionEvent() {
    {
        TApplicationEvents events;
        events.OnException = [](QObject*, const Exception&) { QFAIL("reported after removal"); };
    }
    // The component is gone, so its event no longer receives anything.
    bool escaped = false;
    try {
        dispatch::guarded([] { throw Exception(QStringLiteral("unseen")); });
    } catch (...) {
        escaped = true;
    }
    QVERIFY(!escaped);
}

QTEST_GUILESS_MAIN(DispatchTest)
#include "tst_platform_dispatch.moc"
