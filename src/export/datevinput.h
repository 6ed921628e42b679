#pragma once

class QObject;
class QValidator;

// What the DATEV fields of the settings and of an entry let be typed: digits only, as DATEV
// refuses a batch over any other character in an account, a contra account or a booking key.
// Letters and pasted text with them are not taken; an empty field stays allowed.
namespace DatevInput {

// An account or contra account: up to nine digits (an account of eight and a personal account
// of one digit more).
QValidator *accountValidator(QObject *parent);
// The length of the account numbers: one or two digits.
QValidator *lengthValidator(QObject *parent);
// A booking key: up to four digits.
QValidator *keyValidator(QObject *parent);

} // namespace DatevInput
