/*
 * Describes two columns of an entries table by binding each to a record key and replacing its text
 * or image with a function of the record. For images, a transformer turns the record's value into
 * an image name, which ControlImages turns into the picture.
 */
#include "controls/entryrowcolumns.h"

#include "controls/controlimages.h"
#include "controls/qxisattachmenttransformer.h"
#include "controls/qxitemtoinfocolortransformer.h"
#include "controls/qxitemtotaxtransformer.h"

#include <QCoreApplication>

const QString EntryRowColumns::amountKey = QStringLiteral("finalAmountWith");
const QString EntryRowColumns::filePathKey = QStringLiteral("filePath");
const QString EntryRowColumns::taxTagKey = QStringLiteral("taxTag");

ListController::Column EntryRowColumns::attachmentColumn()
{
    ListController::Column column(filePathKey, QString());
    // The column is bound to the path for its image; the empty text keeps the path itself out of
    // the cell.
    column.text = [](const Record &) { return QString(); };
    column.image = &EntryRowColumns::attachmentImage;
    return column;
}

ListController::Column EntryRowColumns::taxMarkColumn()
{
    ListController::Column column(taxTagKey,
                                  QCoreApplication::translate("EntryRowColumns", "USt."),
                                  Value::Kind::Int);
    column.text = [](const Record &entry) {
        // The transformer gets all the entry's properties, not just the tag value that the
        // column's key names.
        return QXItemToTaxTransformer::transformedValue(&entry.properties());
    };
    return column;
}

QImage EntryRowColumns::infoImage(const Record &entry)
{
    return ControlImages::named(QXItemToInfoColorTransformer::transformedValue(entry.value(amountKey)));
}

QImage EntryRowColumns::attachmentImage(const Record &entry)
{
    return ControlImages::named(QXIsAttachmentTransformer::transformedValue(entry.value(filePathKey)));
}
