#pragma once

#include "print/printeritem.h"
#include "print/printerview.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QSizeF>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcPrint)

class PrinterDocument;
class QPainter;

// One page of a PrinterDocument: a page-sized surface holding copies of the document's header
// and footer and one text view per block that fits, top to bottom. The pagination rule lives
// in fillWithItems().
class PrinterPage
{
public:
    explicit PrinterPage(const QSizeF &pageSize);
    ~PrinterPage();

    PrinterView *view() const { return m_view.get(); }
    void setView(std::unique_ptr<PrinterView> view) { m_view = std::move(view); }

    // Where the first block may start.
    double topMargin() const { return m_topMargin; }
    void setTopMargin(double points) { m_topMargin = points; }
    // No block may end below page height − this value.
    double bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(double points) { m_bottomMargin = points; }

    // Places the header and footer copies and as many items as fit; returns the items left for
    // the next page, starting with the one that stopped this page (empty when all were placed).
    // A block taller than a whole page is split at a line boundary and its rest handed on as a
    // new record, so no item can hold the document up.
    PrinterItems fillWithItems(const PrinterItems &items, const PrinterDocument &document);

    void substituteVariables(const QVariantMap &variables);

    // The page drawn with the painter's origin at its top left corner.
    void draw(QPainter *painter) const;
    // The page as a one-page PDF.
    QByteArray PDFPage() const;

private:
    std::unique_ptr<PrinterView> m_view;
    double m_topMargin = 0;
    double m_bottomMargin = 0;
};
