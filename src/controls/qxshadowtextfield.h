#pragma once

#include <QLabel>

// A text whose letters carry a white shadow one point below them: raised, as if embossed.
class QXShadowTextField : public QLabel
{
    Q_OBJECT

public:
    explicit QXShadowTextField(QWidget *parent = nullptr);
    explicit QXShadowTextField(const QString &text, QWidget *parent = nullptr);
};
