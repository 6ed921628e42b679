#pragma once

#include <QColor>
#include <QWidget>

// A background panel: a two-colour gradient from its bottom edge up (from its top edge down
// when `flipped`) with a faint noise grain over it.
class TexturedGradientBox : public QWidget
{
    Q_OBJECT

public:
    TexturedGradientBox(const QColor &startingColor, const QColor &endingColor, bool flipped,
                        qreal textureStrength, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_startingColor;
    QColor m_endingColor;
    bool m_flipped;
    qreal m_textureStrength;
};
