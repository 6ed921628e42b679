#pragma once

#include "platform/keyedarchive.h"
#include "platform/properties.h"

#include <QList>
#include <memory>

// A child list of a record. Lists are objects of their own: some setters keep the list given,
// so that a record and its caller share it; others store a copy.
template<class T> using RecordList = std::shared_ptr<QList<std::shared_ptr<T>>>;

template<class T> RecordList<T> makeList(const QList<std::shared_ptr<T>> &elements = {})
{
    return std::make_shared<QList<std::shared_ptr<T>>>(elements);
}

// A new list holding the records of the list given (an empty list for none): the setters that
// copy rather than keep the caller's list.
template<class T> RecordList<T> copiedList(const RecordList<T> &list)
{
    return list ? makeList<T>(*list) : makeList<T>();
}

// The shape all records share: every attribute lives in one dictionary, `properties`, under a
// text key. Records have identity semantics: no equality or copy of their own; duplicates are
// made through the keyed archive (see Model::duplicate).
class Record : public Coding
{
public:
    // Marks the constructor that makes a record without its default keys (for decoding).
    struct Empty
    {
    };

    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    Properties &properties() { return m_properties; }
    const Properties &properties() const { return m_properties; }
    // Stores a dictionary of its own holding the given pairs (the values are shared).
    void setProperties(const Properties &properties) { m_properties = properties; }

    // Shorthands for the views of one attribute.
    Value value(const QString &key) const { return m_properties.value(key); }
    void setValue(const QString &key, const Value &value) { m_properties.set(key, value); }
    QString text(const QString &key) const { return m_properties.text(key); }
    double floatValue(const QString &key) const { return m_properties.floatValue(key); }
    qint64 integerValue(const QString &key) const { return m_properties.integerValue(key); }
    bool boolValue(const QString &key) const { return m_properties.boolValue(key); }

    static QString staticClassName() { return QString(); } // any record class

    void encodeWithCoder(KeyedEncoder &coder) const override;
    bool initWithCoder(KeyedDecoder &coder) override;

protected:
    Record() = default;

    // Reads a child list for a setter that copies: a missing list gives an empty one.
    template<class T>
    static bool decodeCopiedList(KeyedDecoder &coder, const QString &key, RecordList<T> &out)
    {
        std::optional<QList<std::shared_ptr<T>>> list;
        if (!coder.decodeList(key, list))
            return false;
        out = makeList<T>(list.value_or(QList<std::shared_ptr<T>>()));
        return true;
    }
    // Reads a child list for a setter that keeps: a missing list stays absent.
    template<class T>
    static bool decodeKeptList(KeyedDecoder &coder, const QString &key, RecordList<T> &out)
    {
        std::optional<QList<std::shared_ptr<T>>> list;
        if (!coder.decodeList(key, list))
            return false;
        out = list ? makeList<T>(*list) : RecordList<T>();
        return true;
    }

    // One default attribute of a class: key, kind and value ("now" for dates is filled in
    // when a record is made).
    struct Default
    {
        QByteArray key;
        Value::Kind kind;
        const char *text = "";
        double number = 0;
    };
    using Template = QList<std::pair<Properties::KeyId, Value>>;
    static Template makeTemplate(std::initializer_list<Default> defaults);
    // The keys of the form "prefix1" … "prefixN" (the spare "misc" and "float" keys).
    static QList<Default> numbered(const char *prefix, int count, Value::Kind kind);
    static Template makeTemplate(const QList<Default> &defaults);
    // The nine float sums that years, periods and cash books share ("payment" … "atSum").
    static QList<Default> periodSums();
    // Fills the properties from a class's template, with the current time in every date.
    void applyTemplate(const Template &defaults);

    Properties m_properties;
};
using RecordPtr = std::shared_ptr<Record>;
