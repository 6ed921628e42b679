#include "app/startupsequence.h"

#include <QTest>

// The start-up runs its steps in their order; a refusing step ends it before anything later is
// scheduled; later steps run when their condition held at the end of the immediate ones.
class TestStartupSequence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stepsRunInOrder_data();
    void stepsRunInOrder();
};

void TestStartupSequence::stepsRunInOrder_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("through") << false << QStringList{"first", "second", "third", "soon", "late"};
    QTest::newRow("refused") << true << QStringList{"first", "second"};
}

void TestStartupSequence::stepsRunInOrder()
{
    QFETCH(bool, refuse);
    QFETCH(QStringList, expected);
    QStringList ran;
    bool condition = false;
    StartupSequence sequence;
    const auto step = [&ran](const char *name) {
        return [&ran, name] {
            ran.append(QString::fromLatin1(name));
            return true;
        };
    };
    sequence.add(QStringLiteral("first"), step("first"));
    sequence.addLater(
        QStringLiteral("late"), 40, [] { return true; }, [&ran] { ran.append("late"); });
    sequence.add(QStringLiteral("second"), [&] {
        ran.append(QStringLiteral("second"));
        return !refuse;
    });
    sequence.addLater(
        QStringLiteral("soon"), 10, [&condition] { return condition; },
        [&ran] { ran.append("soon"); });
    sequence.addLater(
        QStringLiteral("never"), 10, [] { return false; }, [&ran] { ran.append("never"); });
    // The conditions are asked once the immediate steps are done: this one sets it.
    sequence.add(QStringLiteral("third"), [&] {
        condition = true;
        ran.append(QStringLiteral("third"));
        return true;
    });

    QObject context;
    QCOMPARE(sequence.run(&context), !refuse);
    QTest::qWait(120);
    QCOMPARE(ran, expected);
    QCOMPARE(sequence.names().at(1), QStringLiteral("late (+40 ms)"));
}

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startupsequence.moc"
