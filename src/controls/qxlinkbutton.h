#pragma once

#include <QPushButton>

// A link: its title drawn blue and underlined without a bezel, a pointing-hand cursor, and a
// click opens the web address held in its tooltip in the desktop's browser. A tooltip that is
// empty or not an http or https address opens nothing.
class QXLinkButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QXLinkButton(QWidget *parent = nullptr);
    explicit QXLinkButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

public Q_SLOTS:
    void openURLInBrowser();

protected:
    void paintEvent(QPaintEvent *event) override;
};
