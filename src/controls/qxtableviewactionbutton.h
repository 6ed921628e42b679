#pragma once

#include "platform/record.h"

#include <QImage>
#include <QModelIndex>
#include <functional>

class QAbstractItemView;

// A button in the first cell of an entry row. A click selects the row, as a click on the row
// would, and then, for tag 1 (info) or 2 (attachment), posts SHOWTABLEINFONF or
// SHOWTABLEATTACHMENTNF 0.1 seconds later, once the selection has settled; the main window
// answers with the popover of the selected entry. Any other tag only selects.
class QXTableViewActionButton
{
public:
    using ImageFunction = std::function<QImage(const Record &)>;

    explicit QXTableViewActionButton(int tag, ImageFunction image = ImageFunction(),
                                     bool templateImage = false);

    int tag() const { return m_tag; }
    // The button's picture for the row's entry; null draws nothing.
    QImage image(const Record &entry) const;
    // The picture is a shape drawn as a template (etched, blue on the focused selection).
    bool isTemplateImage() const { return m_templateImage; }

    void mouseDown(QAbstractItemView *view, const QModelIndex &index) const;

    static void delayedNotification1();
    static void delayedNotification2();

private:
    int m_tag;
    ImageFunction m_image;
    bool m_templateImage;
};
