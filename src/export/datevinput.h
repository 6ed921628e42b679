#pragma once

class QObject;
class QValidator;

// What the DATEV fields of the settings and of an entry let be typed: digits only, as DATEV
// refuses a batch over any other character in an account, a contra account or a booking key.
// Letters, blanks and pasted text with them are not taken; an empty field stays allowed while
// typing (the export refuses it).
namespace DatevInput {

// An account or contra account: up to nine digits (an account of eight and a personal account
// of one digit more).
QValidator *accountValidator(QObject *parent);
// The length of the account numbers: one digit from 4 to 8, the lengths DATEV takes.
QValidator *lengthValidator(QObject *parent);
// The consultant number: up to seven digits (DATEV's 1001 to 9999999).
QValidator *consultantNumberValidator(QObject *parent);
// The client number: up to five digits (DATEV's 1 to 99999).
QValidator *clientNumberValidator(QObject *parent);
// A booking key: up to four digits.
QValidator *keyValidator(QObject *parent);

} // namespace DatevInput
