#include <QTest>

class TestEntrypages : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestEntrypages)
#include "tst_entrypages.moc"
