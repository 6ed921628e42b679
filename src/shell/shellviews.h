#pragma once

class KolvarAppDelegate;
class QListView;
class QTableView;
class QWidget;

// The views the shell hosts but does not own the behaviour of: the entries table, the years
// and periods lists and the lists of the "Kategorien", "Konten" and "Vorlagen" panes. They are
// made here, in one place, so a richer view replaces one function.
namespace ShellViews {

QTableView *createEntriesView(KolvarAppDelegate &delegate);
QListView *createYearsView(KolvarAppDelegate &delegate);
QListView *createPeriodsView(KolvarAppDelegate &delegate);
QWidget *createCategoriesPane(KolvarAppDelegate &delegate);
QWidget *createAccountsPane(KolvarAppDelegate &delegate);
QWidget *createTemplatesPane(KolvarAppDelegate &delegate);

} // namespace ShellViews
