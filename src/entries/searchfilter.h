#pragma once

#include <QString>
#include <QStringList>

class ListController;

// The search fields over the client's accounts, categories and templates: what a typed text is
// matched against, and the filter it puts on the list's controller.
namespace SearchFilter {

// The keys searched in records of `className`: an account by number and title, a category by
// title, a template by title, account and category. Unknown classes are searched by title.
QStringList keysFor(const QString &className);

// Narrows the controller to the records whose searched keys contain `text`, ignoring case; an
// empty text removes the filter.
void apply(ListController &controller, const QString &text);

} // namespace SearchFilter
