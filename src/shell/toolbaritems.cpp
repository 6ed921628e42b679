/*
 * Holds the toolbar's fixed data and turns a stored arrangement into a usable one. A static table
 * ties each item identifier to its texts, picture name and action name; the two order lists refer
 * to its rows by identifier and mix in the three spacer identifiers, which have no row. A stored
 * value runs through identifiersFromStored, which asks isSpacer and item what to keep. From a
 * row's picture name the way leads to a theme icon name or a resource path. Nothing here changes
 * after it is built, so the functions can be called in any order.
 */
#include "shell/toolbaritems.h"

#include <QHash>

namespace ToolbarItems {

const QList<Item> &items()
{
    // Built on the first call and kept until the program ends, which is what keeps the pointers
    // from item() valid. The five strings of a row follow the field order of Item; as all are
    // QString, two swapped ones would still compile.
    static const QList<Item> table = {
        {QStringLiteral("NewEntryItemIdentifier"), QStringLiteral("Neue Abrechnung"),
         QStringLiteral("tabTemplate"), QStringLiteral("listButton"),
         QStringLiteral("Hier klicken um einen neuen Abrechnungszeitraum anzulegen")},
        {QStringLiteral("JahrItemIdentifier"), QStringLiteral("Neues Jahr"),
         QStringLiteral("yearTemplate"), QStringLiteral("yearButton"),
         QStringLiteral("Hier klicken um einen neues Jahr anzulegen")},
        {QStringLiteral("PostenItemIdentifier"), QStringLiteral("Neuer Posten"),
         QStringLiteral("toolbarNewTemplate"), QStringLiteral("addItemButton"),
         QStringLiteral("Hier klicken um einen neuen Posten anzulegen")},
        {QStringLiteral("DeleteItemIdentifier"), QStringLiteral("Posten löschen"),
         QStringLiteral("toolbarDeleteTemplate"), QStringLiteral("deleteItemButton"),
         QStringLiteral("Hier klicken um ausgewählten Posten zu löschen")},
        {QStringLiteral("RechnerItemIdentifier"), QStringLiteral("Rechner"),
         QStringLiteral("calculatorTemplate"), QStringLiteral("calculatorButton"),
         QStringLiteral("Hier klicken um den Taschnrechner zu öffnen")},
        {QStringLiteral("PrintItemIdentifier"), QStringLiteral("Drucken"),
         QStringLiteral("printTemplate"), QStringLiteral("printButton"),
         QStringLiteral("Hier klicken um Übersicht Abrechnungszeitraum zu drucken")},
        {QStringLiteral("ExportItemIdentifier"), QStringLiteral("Exportieren"),
         QStringLiteral("exportTemplate"), QStringLiteral("exportButton"),
         QStringLiteral("Hier klicken um Übersicht Abrechnungszeitraum zu exportieren")},
        {QStringLiteral("JournalItemIdentifier"), QStringLiteral("Berichte"),
         QStringLiteral("statisticsTemplate"), QStringLiteral("journalButton"),
         QStringLiteral("Hier klicken um Berichte zu erstellen, drucken und exportieren")},
        {QStringLiteral("SearchItemIdentifier"), QStringLiteral("Suche"),
         QStringLiteral("showTemplate"), QStringLiteral("searchButton"),
         QStringLiteral("Hier klicken um nach Posten zu suchen")},
        {QStringLiteral("VoranmeldungItemIdentifier"), QStringLiteral("Voranmeldung"),
         QStringLiteral("taxTemplate"), QStringLiteral("voranmeldungButton"),
         QStringLiteral("Hier klicken um Voranmeldung vorzubereiten und zu verwalten")},
        {QStringLiteral("KassenbuchItemIdentifier"), QStringLiteral("Kassenbuch"),
         QStringLiteral("cashTemplate"), QStringLiteral("kassenBuchButton"),
         QStringLiteral("Hier klicken um das Kassenbuch einzusehen und auszudrucken")},
        {QStringLiteral("UebersichtItemIdentifier"), QStringLiteral("Übersicht"),
         QStringLiteral("overviewTemplate"), QStringLiteral("uebersichtBuchButton"),
         QStringLiteral("Hier klicken um die Jahresübersicht einzusehen")},
    };
    return table;
}

const Item *item(const QString &identifier)
{
    // The loop variable has to be a reference: the address returned must point into the static
    // table, not at a copy that ends with the loop. The comparison is exact, including case.
    for (const Item &entry : items())
        if (entry.identifier == identifier)
            return &entry;
    return nullptr;
}

QStringList defaultIdentifiers()
{
    // Spacers may repeat: this order holds space three times and flexibleSpace twice, so the list
    // must not be treated as a set.
    return {QStringLiteral("RechnerItemIdentifier"),
            space,
            QStringLiteral("JahrItemIdentifier"),
            QStringLiteral("NewEntryItemIdentifier"),
            flexibleSpace,
            QStringLiteral("PostenItemIdentifier"),
            QStringLiteral("DeleteItemIdentifier"),
            flexibleSpace,
            space,
            QStringLiteral("SearchItemIdentifier"),
            QStringLiteral("VoranmeldungItemIdentifier"),
            space,
            QStringLiteral("UebersichtItemIdentifier"),
            QStringLiteral("KassenbuchItemIdentifier"),
            QStringLiteral("JournalItemIdentifier")};
}

QStringList allowedIdentifiers()
{
    // The table's print and export items are not in this list, yet identifiersFromStored still
    // keeps them, because it checks against the table and not against this list.
    return {QStringLiteral("JahrItemIdentifier"),
            QStringLiteral("NewEntryItemIdentifier"),
            QStringLiteral("PostenItemIdentifier"),
            QStringLiteral("DeleteItemIdentifier"),
            QStringLiteral("VoranmeldungItemIdentifier"),
            QStringLiteral("RechnerItemIdentifier"),
            QStringLiteral("UebersichtItemIdentifier"),
            QStringLiteral("KassenbuchItemIdentifier"),
            QStringLiteral("JournalItemIdentifier"),
            QStringLiteral("SearchItemIdentifier"),
            separator,
            space,
            flexibleSpace};
}

QString themeIconName(const QString &image)
{
    // The keys must match the image column of the table letter for letter; a new item with a new
    // picture needs an entry here as well.
    static const QHash<QString, QString> names = {
        {QStringLiteral("tabTemplate"), QStringLiteral("document-new")},
        {QStringLiteral("yearTemplate"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("toolbarNewTemplate"), QStringLiteral("list-add")},
        {QStringLiteral("toolbarDeleteTemplate"), QStringLiteral("edit-delete")},
        {QStringLiteral("calculatorTemplate"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("printTemplate"), QStringLiteral("document-print")},
        {QStringLiteral("exportTemplate"), QStringLiteral("document-export")},
        {QStringLiteral("statisticsTemplate"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("showTemplate"), QStringLiteral("edit-find")},
        {QStringLiteral("taxTemplate"), QStringLiteral("mail-send")},
        {QStringLiteral("cashTemplate"), QStringLiteral("wallet-open")},
        {QStringLiteral("overviewTemplate"), QStringLiteral("view-list-details")},
    };
    return names.value(image);
}

QString bundledIconPath(const QString &image)
{
    // A path into the Qt resources: "tabTemplate" becomes ":/toolbar/tabTemplate.svg". Whether
    // such a resource exists is not checked here.
    return QStringLiteral(":/toolbar/") + image + QStringLiteral(".svg");
}

bool isSpacer(const QString &identifier)
{
    return identifier == space || identifier == flexibleSpace || identifier == separator;
}

QStringList identifiersFromStored(const QVariant &stored)
{
    // The type decides, not the content: an invalid variant or a plain string gives the default
    // order, while an empty list counts as an arrangement and stays empty.
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return defaultIdentifiers();
    QStringList result;
    for (const QVariant &entry : stored.toList()) {
        // Skipped rather than converted, since toString() would turn a number into text as well.
        if (entry.typeId() != QMetaType::QString)
            continue;
        const QString identifier = entry.toString();
        // Unknown identifiers drop out one by one and repeats stay: a stored calculator item,
        // "Foo", space, space gives the calculator item, space, space. If nothing is known, the
        // result is empty, not the default order.
        if (isSpacer(identifier) || item(identifier))
            result.append(identifier);
    }
    return result;
}

} // namespace ToolbarItems
