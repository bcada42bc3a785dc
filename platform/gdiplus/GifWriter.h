#pragma once
// GIF pictures written through giflib, since Qt reads GIF but has no writer for it. The picture
// keeps its own colours when it has at most 256 of them (a drawing of the standard colours always
// does); a picture with more is mapped to the nearest colour of a fixed 256-colour halftone
// palette, without dithering, as the platform's own GIF encoder does: a colour cube of six steps a
// channel, the sixteen standard colours and a grey ramp. No channel then moves by more than
// GifPaletteError.

#include <QImage>

class QIODevice;

// The most any channel of a pixel moves when a picture of more than 256 colours is written.
constexpr int GifPaletteError = 25;

// False when the picture is empty, too large for GIF's 16-bit sides, or the device refuses bytes.
bool WriteGif(const QImage& picture, QIODevice& device);
