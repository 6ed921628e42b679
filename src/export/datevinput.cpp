/*
 * Builds the input validators of the DATEV number fields, each a pattern the whole field text must
 * match, as children of the given parent, which deletes them.
 */
#include "export/datevinput.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace DatevInput {
namespace {

// The lower bound 0 keeps an empty field acceptable; a `most` of 4 gives “[0-9]{0,4}”.
QValidator *digits(int most, QObject *parent)
{
    // ASCII digits only: \d would let other scripts' digits through.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(most)), parent);
}

} // namespace

QValidator *accountValidator(QObject *parent)
{
    return digits(9, parent);
}

QValidator *lengthValidator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[4-8]?")), parent);
}

QValidator *consultantNumberValidator(QObject *parent)
{
    return digits(7, parent);
}

QValidator *clientNumberValidator(QObject *parent)
{
    return digits(5, parent);
}

QValidator *keyValidator(QObject *parent)
{
    return digits(4, parent);
}

} // namespace DatevInput
