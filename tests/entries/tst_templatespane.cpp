#include <QTest>

class TestTemplatespane : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestTemplatespane)
#include "tst_templatespane.moc"
