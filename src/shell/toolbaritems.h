#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The main window's toolbar items: their table, the default and allowed orders and the stored
// arrangement. The items trigger the feature action of the same hidden button the menus use.
namespace ToolbarItems {

// The arrangement the user chose, as a list of identifiers.
inline const QString storageKey = QStringLiteral("com.zeltrona.Kolvar_1.4.toolbar");
inline const QString space = QStringLiteral("NSToolbarSpaceItem");
inline const QString flexibleSpace = QStringLiteral("NSToolbarFlexibleSpaceItem");
inline const QString separator = QStringLiteral("NSToolbarSeparatorItem");

struct Item
{
    QString identifier;
    QString label;
    QString image;
    // The feature action (hidden button) the item triggers.
    QString action;
    QString toolTip;
};

const QList<Item> &items();
// Nothing for an identifier outside the table.
const Item *item(const QString &identifier);
QStringList defaultIdentifiers();
QStringList allowedIdentifiers();
bool isSpacer(const QString &identifier);
// The desktop icon theme's name for an item's picture (`image`); empty for an unknown image.
QString themeIconName(const QString &image);
// The picture that comes with the program under the item's image name.
QString bundledIconPath(const QString &image);
// The stored arrangement: identifiers the toolbar knows (items, spaces, separators) in their
// stored order; no stored list gives the default order.
QStringList identifiersFromStored(const QVariant &stored);

} // namespace ToolbarItems
