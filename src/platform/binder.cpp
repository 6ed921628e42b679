/*
 * Keeps a widget and a stored value in step in both directions. A change signal from the
 * controller or the settings leads to reload(), which fetches the value and puts it into the
 * widget through show(). An edit arrives through watch(), is converted by BoundValue to the
 * binding's kind and goes to write() in the derived class. Two flags in Binding break the circle:
 * one ignores widget signals while a value is being shown, the other ignores reloads while an edit
 * is being written. Construction, start() and the first reload() follow in that order.
 */
#include "platform/binder.h"

#include "platform/boundvalue.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>

#include <functional>

Q_LOGGING_CATEGORY(lcBinder, "kolvar.binder")

namespace {

// The text a text field shows for a value read as `kind`; nothing for an absent value.
QString fieldText(const Value &value, Value::Kind kind)
{
    if (value.isNull())
        return QString();
    if (kind == Value::Kind::Text)
        return BoundValue::editData(value, kind).toString();
    // The value is converted to `kind` before formatting, so the field shows it as that kind and
    // not in the form it happens to be stored in. A kind that cannot be converted, or an invalid
    // date, gives an empty text.
    const auto asKind = BoundValue::fromVariant(BoundValue::editData(value, kind), kind, value);
    return asKind ? BoundValue::displayText(*asKind) : QString();
}

// Puts a value into the widget; a widget that already shows it is left alone, so the cursor of
// a field being typed in stays where it is.
void show(QWidget *widget, const Value &value, Value::Kind kind)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        const QString text = fieldText(value, kind);
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
        const QString text = fieldText(value, kind);
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        box->setChecked(value.boolValue());
    } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
        const QString text = fieldText(value, kind);
        if (box->isEditable()) {
            if (box->currentText() != text)
                box->setEditText(text);
        } else {
            // findText() returns -1 when no item has this text, and index -1 leaves the box with
            // nothing selected.
            box->setCurrentIndex(box->findText(text));
        }
    } else if (auto *box = qobject_cast<QSpinBox *>(widget)) {
        box->setValue(int(value.intValue()));
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget)) {
        box->setValue(value.floatValue());
    } else if (auto *edit = qobject_cast<QDateEdit *>(widget)) {
        // QDateEdit derives from QDateTimeEdit, so it has to be tested first here and in watch();
        // in the other order the QDateTimeEdit branch would catch date-only fields too.
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isValid())
            edit->setDate(dateTime.toLocalTime().date());
    } else if (auto *edit = qobject_cast<QDateTimeEdit *>(widget)) {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isValid())
            edit->setDateTime(dateTime.toLocalTime());
    }
}

// Calls `edited` with the widget's new content whenever it changes.
bool watch(QWidget *widget, QObject *context, std::function<void(const QVariant &)> edited)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // textEdited is emitted for the user's typing only, not for setText(). Most other signals
        // connected below also fire on changes made by show(), which is why Binding needs
        // m_showing.
        QObject::connect(edit, &QLineEdit::textEdited, context,
                         [edited](const QString &text) { edited(text); });
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
        // This signal carries no text, so the content is read from the widget at the time of the
        // change.
        QObject::connect(edit, &QPlainTextEdit::textChanged, context,
                         [edited, edit] { edited(edit->toPlainText()); });
    } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        QObject::connect(box, &QCheckBox::toggled, context,
                         [edited](bool checked) { edited(checked); });
    } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
        QObject::connect(box, &QComboBox::currentTextChanged, context,
                         [edited](const QString &text) { edited(text); });
    } else if (auto *box = qobject_cast<QSpinBox *>(widget)) {
        QObject::connect(box, &QSpinBox::valueChanged, context,
                         [edited](int value) { edited(value); });
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget)) {
        QObject::connect(box, &QDoubleSpinBox::valueChanged, context,
                         [edited](double value) { edited(value); });
    } else if (auto *edit = qobject_cast<QDateEdit *>(widget)) {
        // Passing a QDate and not a QDateTime tells BoundValue::fromVariant() that only the day
        // was edited, so it keeps the time of day of the current value.
        QObject::connect(edit, &QDateEdit::dateChanged, context,
                         [edited](QDate date) { edited(date); });
    } else if (auto *edit = qobject_cast<QDateTimeEdit *>(widget)) {
        QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, context,
                         [edited](const QDateTime &dateTime) { edited(dateTime); });
    } else {
        // The caller learns that this widget type is unsupported; nothing has been connected.
        return false;
    }
    return true;
}

// One tie between a widget and a value somewhere. It is a child of the widget, so it ends with it.
class Binding : public QObject
{
public:
    Binding(QWidget *widget, Value::Kind kind)
        : QObject(widget)
        , m_widget(widget)
        , m_kind(kind)
    {}

    // Shows the current value; the widget's own change signals are ignored meanwhile.
    void reload()
    {
        // A change signal that comes back while write() runs must not touch the widget: after
        // typing "12," the stored number would be shown as "12" and the separator just typed would
        // vanish.
        if (m_writing)
            return;
        m_showing = true;
        showCurrent();
        m_showing = false;
    }

    bool start()
    {
        // The binding is the context object of the connection, so deleting it also ends the
        // watching and `this` stays valid inside the lambda.
        return watch(m_widget, this, [this](const QVariant &input) {
            if (m_showing)
                return;
            // The current value goes along because a date edit takes its time of day from it. No
            // result means the input does not read as this kind, such as a half-typed "-" in a
            // number field, and the stored value stays.
            const auto value = BoundValue::fromVariant(input, m_kind, current());
            if (!value)
                return;
            m_writing = true;
            write(*value);
            m_writing = false;
        });
    }

protected:
    virtual void showCurrent() = 0;
    virtual Value current() const = 0;
    virtual void write(const Value &value) = 0;

    QWidget *m_widget;
    Value::Kind m_kind;

private:
    bool m_showing = false;
    bool m_writing = false;
};

class RecordBinding final : public Binding
{
public:
    RecordBinding(QWidget *widget, ListController *controller, const QString &key, Value::Kind kind)
        : Binding(widget, kind)
        , m_controller(controller)
        , m_key(key)
    {
        connect(controller, &ListController::selectionChanged, this, [this] { reload(); });
        connect(controller, &ListController::contentChanged, this, [this] { reload(); });
        connect(controller, &ListController::objectChanged, this,
                [this](const RecordPtr &record, const QString &key) {
                    // A null record stands for any record and an empty key for any key, so a broad
                    // change signal reloads this field as well, while changes to other records or
                    // keys are skipped.
                    if ((!record || record == m_record) && (key.isEmpty() || key == m_key))
                        reload();
                });
    }

protected:
    void showCurrent() override
    {
        // The record is remembered here and used by current() and write(), so an edit goes to the
        // record on display and not to whatever is selected at that moment.
        m_record = m_controller ? m_controller->selectedObject() : RecordPtr();
        m_widget->setEnabled(bool(m_record));
        show(m_widget, m_record ? m_record->value(m_key) : Value(), m_kind);
    }
    Value current() const override { return m_record ? m_record->value(m_key) : Value(); }
    void write(const Value &value) override
    {
        if (m_record && m_controller)
            m_controller->setValue(m_record, m_key, value);
    }

private:
    // Becomes null when the controller is destroyed first; the widget may outlive it, and
    // showCurrent() and write() then find no controller.
    QPointer<ListController> m_controller;
    QString m_key;
    RecordPtr m_record; // the record the widget shows, which edits go to
};

class SettingBinding final : public Binding
{
public:
    SettingBinding(QWidget *widget, Settings *settings, const QString &key, Value::Kind kind)
        : Binding(widget, kind)
        , m_settings(settings)
        , m_key(key)
    {
        connect(settings, &Settings::changed, this, [this](const QString &key) {
            if (key == m_key)
                reload();
        });
    }

protected:
    void showCurrent() override { show(m_widget, current(), m_kind); }

    Value current() const override
    {
        // A key that was never set gives a null value, so a text field shows nothing instead of a
        // default such as 0.
        if (!m_settings || !m_settings->contains(m_key))
            return Value();
        // The store is read by the binding's kind, because a setting does not carry a Value kind
        // of its own; the same key bound with another kind is read through another getter.
        switch (m_kind) {
        case Value::Kind::Float:
            return Value::fromFloat(m_settings->floatForKey(m_key));
        case Value::Kind::Double:
            return Value::fromDouble(m_settings->doubleForKey(m_key));
        case Value::Kind::Bool:
            return Value::fromBool(m_settings->boolForKey(m_key));
        case Value::Kind::Int:
        case Value::Kind::Integer:
            return Value::fromInteger(m_settings->integerForKey(m_key));
        case Value::Kind::Date: {
            // A stored entry that is not a date counts as absent.
            const QDateTime dateTime = m_settings->valueForKey(m_key).toDateTime();
            return dateTime.isValid() ? Value::date(dateTime) : Value();
        }
        default:
            return Value::text(m_settings->stringForKey(m_key));
        }
    }

    void write(const Value &value) override
    {
        if (!m_settings)
            return;
        // Here the kind comes from the new value, which fromVariant() has already built to match
        // m_kind. Int and Integer share one setter, just as they share one getter in current().
        switch (value.kind()) {
        case Value::Kind::Float:
            m_settings->setFloat(m_key, float(value.floatValue()));
            break;
        case Value::Kind::Double:
            m_settings->setDouble(m_key, value.floatValue());
            break;
        case Value::Kind::Bool:
            m_settings->setBool(m_key, value.boolValue());
            break;
        case Value::Kind::Int:
        case Value::Kind::Integer:
            m_settings->setInteger(m_key, value.integerValue());
            break;
        case Value::Kind::Date:
            m_settings->setValue(m_key, value.toDateTime());
            break;
        default:
            m_settings->setString(m_key, value.toString());
            break;
        }
    }

private:
    QPointer<Settings> m_settings;
    QString m_key;
};

QObject *started(Binding *binding, QWidget *widget)
{
    // start() and reload() end up in virtual functions that only the derived classes define, so
    // they run here, after construction, and not in the constructor of Binding.
    if (!binding->start()) {
        qCWarning(lcBinder) << "cannot bind a" << widget->metaObject()->className();
        // The binding is already a child of the widget and would otherwise stay until the widget
        // goes.
        delete binding;
        return nullptr;
    }
    binding->reload();
    return binding;
}

} // namespace

QObject *Binder::bind(QWidget *widget, ListController *controller, const QString &key,
                      Value::Kind kind)
{
    // Without both ends there is nothing to tie, and the caller gets null, the same answer as for
    // an unsupported widget.
    if (!widget || !controller)
        return nullptr;
    return started(new RecordBinding(widget, controller, key, kind), widget);
}

QObject *Binder::bindSetting(QWidget *widget, const QString &key, Value::Kind kind,
                             Settings *settings)
{
    if (!widget)
        return nullptr;
    return started(new SettingBinding(widget, settings ? settings : &Settings::shared(), key, kind),
                   widget);
}

void Binder::attachView(QAbstractItemView *view, ListController *controller)
{
    // Remembered so that the check at the end can tell a selection model made by setModel() from
    // one the view had before.
    QItemSelectionModel *own = view->selectionModel();
    view->setModel(controller);
    // The view made a selection model of its own with setModel; the controller's replaces it.
    QItemSelectionModel *made = view->selectionModel();
    // This must follow setModel(), since a view refuses a selection model that works on a
    // different model from its own.
    view->setSelectionModel(controller->selectionModel());
    // If the controller was already the view's model, setModel() may leave the old selection model
    // in place. That one is not deleted, as it can belong to someone else.
    if (made && made != own && made != controller->selectionModel())
        made->deleteLater();
}
