#pragma once

#include <QImage>
#include <QString>

// The application's own images by name ("tableRedImage", "miniYearTemplate", …), as the value
// transformers name them. Each is drawn once at four times its 16-point size and kept; its
// device pixel ratio makes it 16 × 16 points wherever it is shown as it is.
class ControlImages
{
public:
    // The image of that name; a null image for an empty name and for a name the resources do
    // not hold (logged once per name).
    static QImage named(const QString &name);
};
