#include <QTest>

class TestEntrypanes : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestEntrypanes)
#include "tst_entrypanes.moc"
