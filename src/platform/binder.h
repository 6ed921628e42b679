#pragma once

#include "platform/value.h"

#include <QString>

class ListController;
class QAbstractItemView;
class QObject;
class QWidget;
class Settings;

// Ties input widgets to record keys and settings keys, so a field shows the value and every edit
// writes it back at once.
//
// Widgets: QLineEdit and QPlainTextEdit (their text), QCheckBox (checked), QComboBox (its text:
// the edit text of an editable box, else the item of that text), QSpinBox, QDoubleSpinBox,
// QDateEdit (the day; the record's time of day is kept) and QDateTimeEdit.
//
// `kind` is the kind written: an edit is read as a text, a float, a bool, an int, an integer or
// a date and stored as a new value of that kind. Number texts are read in the user's locale
// ("12,5"); a text that is no number is not written (the record keeps its value until the text
// reads as one), an emptied field writes 0.
//
// A binding lives as long as its widget; deleting the returned object ends it earlier.
class Binder
{
public:
    // The widget shows `key` of the controller's first selected record and follows the
    // selection and changes of the record (made through the controller). Without a selected
    // record the widget is empty and disabled.
    static QObject *bind(QWidget *widget, ListController *controller, const QString &key,
                         Value::Kind kind);
    // The widget shows the setting `key` of `settings` (the program's store when null) and
    // follows its changes.
    static QObject *bindSetting(QWidget *widget, const QString &key, Value::Kind kind,
                                Settings *settings = nullptr);
    // Shows the controller's rows in the view and shares its selection.
    static void attachView(QAbstractItemView *view, ListController *controller);
};
