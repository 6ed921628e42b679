#pragma once

#include <QList>
#include <QSlider>
#include <QStyleOptionSlider>

class QAbstractButton;

// A slider for textured window areas: it follows the scroll wheel, and indicator styles 2 and 3
// give it a button at each end of its track that jumps to the minimum or the maximum. The
// buttons have no pictures, so they take no room and cannot be hit.
class QXTexturedSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int indicatorIndex READ indicatorIndex WRITE setIndicatorIndex)
    Q_PROPERTY(int trackHeight READ trackHeight WRITE setTrackHeight)

public:
    explicit QXTexturedSlider(Qt::Orientation orientation = Qt::Horizontal,
                              QWidget *parent = nullptr);

    int indicatorIndex() const { return m_indicatorIndex; }
    // 0 none; 2 and 3 widen the slider by the buttons' margins on both sides so that the track
    // keeps its place, and add a pair of buttons (each call adds one; earlier pairs stay).
    void setIndicatorIndex(int index);

    QAbstractButton *minButton() const { return m_minButton; }
    QAbstractButton *maxButton() const { return m_maxButton; }

    int trackHeight() const { return m_trackHeight; }
    // Where the fill of the track is drawn, in the slider's coordinates: from the minimum's end
    // to the knob's centre.
    QRect fillRect() const;
    void setTrackHeight(int height);

public Q_SLOTS:
    void setSliderToMinimum();
    void setSliderToMaximum();

protected:
    // The track is drawn, and hit, inside the buttons' margins.
    void initStyleOption(QStyleOptionSlider *option) const override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QAbstractButton *makeButton(const QRect &frame);
    // The option as drawn: the track moved to the origin (see paintEvent).
    QStyleOptionSlider drawnOption() const;

    int m_indicatorIndex = 0;
    int m_trackHeight = 0;
    QAbstractButton *m_minButton = nullptr;
    QAbstractButton *m_maxButton = nullptr;
};
