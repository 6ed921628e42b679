#pragma once

#include <QString>

#include <functional>

class QWidget;
class StatementController;

// What the export sheet takes from the period statement and the period overview, made anew for
// the selected period as a long job of `window`: the statement "Abrechnung.pdf", the overview
// "PDFPreviewTab.html" and the overview printed as the sheet's preview into `previewPath`.
// `done` learns whether all were written; it gets false for a job that was stopped, which writes
// nothing. False (and nothing started) without a statement controller.
bool runStatementForExport(StatementController *statement, QWidget *window,
                           const QString &previewPath, std::function<void(bool written)> done);
