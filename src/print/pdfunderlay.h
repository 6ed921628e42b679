#pragma once

#include <QByteArray>

// Draws the pages of one PDF under those of another, page by page: page i of the base draws
// the content of underlay page i first (with its resources, renamed apart), then its own, as if
// both had been drawn on one page in that order. The base is changed by an incremental update
// (objects appended, nothing rewritten), so a long PDF is not copied.
//
// Both PDFs must come from QPdfWriter: a classic cross-reference table, no object streams, one
// page tree, every page with its own resources. The streamed print engine draws the page
// contents first and the views that need the page count (footers "Seite X von Y") afterwards.
class PdfUnderlay
{
public:
    // False, with the base unchanged, when either PDF is not of that kind or the page counts
    // differ.
    static bool apply(QByteArray &base, const QByteArray &underlay);
};
