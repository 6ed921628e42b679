#pragma once

#include <QStyleOptionViewItem>
#include <QWidget>

// Whether an item is drawn on the emphasized selection: selected in a view that has the keyboard
// focus in the active window. Texts on it turn white.
inline bool isSelectionEmphasized(const QStyleOptionViewItem &option)
{
    return (option.state & QStyle::State_Selected) && (option.state & QStyle::State_Active) &&
           option.widget && option.widget->hasFocus();
}
