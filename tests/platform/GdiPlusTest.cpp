#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Recording.h"
#include "platform/gdiplus/GifWriter.h"
#include "support/MemorySurface.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Gdiplus;

std::vector<ImageCodecInfo> Encoders() {
    UINT count = 0, size = 0;
    EXPECT_EQ(GetImageEncodersSize(&count, &size), Ok);
    std::vector<ImageCodecInfo> list(count);
    EXPECT_EQ(GetImageEncoders(count, size, list.data()), Ok);
    return list;
}

CLSID EncoderFor(const wchar_t* mime) {
    for (const auto& info : Encoders()) {
        if (std::wcscmp(info.MimeType, mime) == 0) {
            return info.Clsid;
        }
    }
    ADD_FAILURE() << "no encoder";
    return {};
}

uint32_t Crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

void AppendPngChunk(std::string& png, const char* type, const unsigned char* data, size_t size) {
    std::string body(type, 4);
    if (size != 0) {
        body.append(reinterpret_cast<const char*>(data), size);
    }
    auto bigEndian = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(char((v >> shift) & 0xFF));
        }
    };
    bigEndian(uint32_t(size));
    png += body;
    bigEndian(Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// The left half red, the right half blue.
void PaintRedBlue(Bitmap& bitmap) {
    for (int y = 0; y < int(bitmap.GetHeight()); ++y) {
        for (int x = 0; x < int(bitmap.GetWidth()); ++x) {
            bitmap.SetPixel(x, y, x < int(bitmap.GetWidth()) / 2 ? 0xFFFF0000 : 0xFF0000FF);
        }
    }
}

TEST(GdiPlusCodecs, EncoderListNamesFormatsByMimeAndExtension) {
    const auto list = Encoders();
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(std::wstring(list[0].MimeType), L"image/bmp");
    EXPECT_EQ(std::wstring(list[0].FilenameExtension), L"*.BMP;*.DIB;*.RLE");
    bool jpeg = false, png = false;
    for (const auto& info : list) {
        jpeg |= std::wstring(info.MimeType) == L"image/jpeg";
        png |= std::wstring(info.FilenameExtension) == L"*.PNG";
    }
    EXPECT_TRUE(jpeg);
    EXPECT_TRUE(png);
    UINT count = 0, size = 0;
    GetImageEncodersSize(&count, &size);
    EXPECT_EQ(GetImageEncoders(count, size - 1, std::vector<ImageCodecInfo>(count).data()),
              InsufficientBuffer);
}

TEST(GdiPlusCodecs, EncodedPicturesDecodeFromMemory) {
    struct Case {
        const wchar_t* mime;
        bool exact;
    } cases[] = {
        {L"image/png", true},
        {L"image/bmp", true},
        {L"image/jpeg", false},
        {L"image/gif", true},
    };
    for (auto c : cases) {
        Bitmap source(16, 8, PixelFormat32bppRGB);
        PaintRedBlue(source);
        const CLSID clsid = EncoderFor(c.mime);
        CString bytes;
        ASSERT_EQ(source.Save(&bytes, &clsid), Ok);
        ASSERT_GT(bytes.GetLength(), 0);
        Bitmap decoded(bytes);
        ASSERT_EQ(decoded.GetLastStatus(), Ok);
        EXPECT_EQ(decoded.GetWidth(), 16u);
        EXPECT_EQ(decoded.GetHeight(), 8u);
        ARGB left = 0, right = 0;
        decoded.GetPixel(2, 4, &left);
        decoded.GetPixel(13, 4, &right);
        if (c.exact) {
            EXPECT_EQ(left, 0xFFFF0000u);
            EXPECT_EQ(right, 0xFF0000FFu);
        } else {
            EXPECT_GT((left >> 16) & 0xFF, 200u);
            EXPECT_GT(right & 0xFF, 200u);
        }
    }
}

TEST(GdiPlusCodecs, BrokenAndOversizedPicturesFailCleanly) {
    const char garbage[] = "\x89PNG\r\n\x1a\n this is not a picture at all";
    Bitmap broken(garbage, sizeof garbage);
    EXPECT_NE(broken.GetLastStatus(), Ok);
    EXPECT_EQ(broken.GetWidth(), 0u);
    Bitmap empty(nullptr, 0);
    EXPECT_NE(empty.GetLastStatus(), Ok);

    // A PNG whose header declares 100000 x 100000 pixels, with an empty data chunk.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    const unsigned char header[] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0};
    AppendPngChunk(bytes, "IHDR", header, sizeof header);
    AppendPngChunk(bytes, "IDAT", nullptr, 0);
    AppendPngChunk(bytes, "IEND", nullptr, 0);
    Bitmap huge(bytes.data(), bytes.size());
    EXPECT_EQ(huge.GetLastStatus(), ValueOverflow);

    Bitmap missing(L"/nonexistent/picture.png");
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    Graphics graphics(dc.m_hDC);
    const Point points[3] = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_NE(graphics.DrawImage(&broken, points, 3), Ok);
}

TEST(GdiPlusCodecs, PngChunksThatWouldInflateOrOverrunAreLeftOut) {
    // A real PNG, then a text chunk that claims 1.8 GB where the file ends: the decoder would
    // allocate what the chunk claims. The picture itself still decodes.
    Bitmap source(16, 8, PixelFormat32bppRGB);
    PaintRedBlue(source);
    const CLSID clsid = EncoderFor(L"image/png");
    CString encoded;
    ASSERT_EQ(source.Save(&encoded, &clsid), Ok);
    std::string bytes(encoded.GetString(), size_t(encoded.GetLength()));
    const size_t end = bytes.size() - 12; // the IEND chunk
    const std::string text("\x6D\x6E\x6F\x25tEXtComment", 15);
    bytes.insert(end, text);
    Bitmap decoded(bytes.data(), bytes.size());
    ASSERT_EQ(decoded.GetLastStatus(), Ok);
    EXPECT_EQ(decoded.GetWidth(), 16u);
    ARGB left = 0;
    decoded.GetPixel(2, 4, &left);
    EXPECT_EQ(left, 0xFFFF0000u);
}

// The picture export writes a 32-bit BMP from GetDIBits with no colour table and then re-encodes
// it through the decoder; the unused fourth byte of each pixel must not be taken as alpha.
TEST(GdiPlusCodecs, ThirtyTwoBitBmpFromGetDIBitsKeepsItsColours) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 6, 3);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 6, 3, RGB(255, 255, 255));
    dc.SetPixel(1, 0, RGB(255, 0, 0));
    BITMAP bm;
    bitmap.GetBitmap(&bm);
    BITMAPINFOHEADER info;
    info.biWidth = bm.bmWidth;
    info.biHeight = bm.bmHeight;
    info.biBitCount = bm.bmBitsPixel;
    const DWORD pixelBytes = DWORD(bm.bmWidthBytes) * bm.bmHeight;
    std::vector<uint8_t> pixels(pixelBytes);
    ASSERT_EQ(GetDIBits(dc.m_hDC, bitmap, 0, bm.bmHeight, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              3);
    BITMAPFILEHEADER file;
    file.bfOffBits = 54;
    file.bfSize = 54 + pixelBytes;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());

    Bitmap decoded(bytes.data(), bytes.size());
    ASSERT_EQ(decoded.GetLastStatus(), Ok);
    ARGB red = 0, white = 0;
    decoded.GetPixel(1, 0, &red);
    decoded.GetPixel(4, 2, &white);
    EXPECT_EQ(red, 0xFFFF0000u);
    EXPECT_EQ(white, 0xFFFFFFFFu);
    const CLSID jpeg = EncoderFor(L"image/jpeg");
    CString encoded;
    ASSERT_EQ(decoded.Save(&encoded, &jpeg), Ok);
    Bitmap again(encoded);
    ARGB light = 0;
    again.GetPixel(4, 2, &light);
    EXPECT_GT(light & 0xFF, 200u) << "white stays white, not black";
}

// Qt reads GIF but writes none: the encoder list offers it all the same and our writer makes it.
// Past 256 colours the halftone palette takes over; every channel stays within its error, and
// the standard colours a drawing is made of come back exact.
TEST(GdiPlusCodecs, GifOfManyColoursComesBackWithinThePalettesError) {
    bool listed = false;
    for (const auto& info : Encoders()) {
        listed |= std::wstring(info.FilenameExtension) == L"*.GIF";
    }
    EXPECT_TRUE(listed);
    Bitmap source(96, 64, PixelFormat32bppRGB);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            source.SetPixel(x, y, 0xFF000000u | uint32_t(x * 8 / 3) << 16 | uint32_t(y * 4) << 8 |
                                      uint32_t((x + y) * 255 / 158));
        }
    }
    const ARGB standard[] = {0xFF800000, 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFF000000, 0xFFFFFFFF};
    for (int i = 0; i < 6; ++i) {
        source.SetPixel(i, 0, standard[i]);
    }
    const CLSID gif = EncoderFor(L"image/gif");
    CString bytes;
    ASSERT_EQ(source.Save(&bytes, &gif), Ok);
    ASSERT_EQ(std::string(bytes.GetString(), 3), "GIF");
    Bitmap decoded(bytes);
    ASSERT_EQ(decoded.GetLastStatus(), Ok);
    ASSERT_EQ(decoded.GetWidth(), 96u);
    ASSERT_EQ(decoded.GetHeight(), 64u);
    int worst = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            ARGB a = 0, b = 0;
            source.GetPixel(x, y, &a);
            decoded.GetPixel(x, y, &b);
            for (int shift : {0, 8, 16}) {
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            }
        }
    }
    EXPECT_LE(worst, GifPaletteError);
    EXPECT_GT(worst, 0) << "the picture has more colours than a palette holds";
    for (int i = 0; i < 6; ++i) {
        ARGB c = 0;
        decoded.GetPixel(i, 0, &c);
        EXPECT_EQ(c, standard[i]) << i;
    }
}

TEST(GdiPlusCodecs, GifRefusesWhatItCannotHold) {
    QImage tooWide(70000, 1, QImage::Format_RGB32);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(WriteGif(QImage(), buffer));
    EXPECT_FALSE(WriteGif(tooWide, buffer));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WriteGif(QImage(4, 4, QImage::Format_RGB32), buffer)) << "a device that takes no bytes";
}

using Surface = MemorySurface;

TEST(GdiPlusDraw, ThreePointsPlaceThePictureUprightOrMirrored) {
    Bitmap picture(4, 2, PixelFormat32bppRGB);
    PaintRedBlue(picture);
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    struct Case {
        Point points[3];
        POINT probeLeft, probeRight; // device pixels expected red and blue
    } cases[] = {
        {{{0, 0}, {20, 0}, {0, 10}}, {3, 5}, {17, 5}},        // upright, scaled by 5
        {{{20, 0}, {0, 0}, {20, 10}}, {17, 5}, {3, 5}},       // mirrored left to right
        {{{10, 30}, {10, 10}, {20, 30}}, {15, 27}, {15, 13}}, // turned: x runs upwards
    };
    for (const auto& c : cases) {
        Surface surface;
        Graphics graphics(surface.dc.m_hDC);
        graphics.SetPageUnit(UnitPixel);
        ASSERT_EQ(graphics.DrawImage(&picture, c.points, 3), Ok);
        EXPECT_EQ(surface.dc.GetPixel(c.probeLeft), red) << c.points[0].X;
        EXPECT_EQ(surface.dc.GetPixel(c.probeRight), blue) << c.points[0].X;
        EXPECT_EQ(surface.dc.GetPixel(35, 35), RGB(255, 255, 255));
    }
}

// What a caller asks before making a picture is what drawing it answers: points beyond the exact
// range or not numbers are refused, and nothing is drawn.
TEST(GdiPlusDraw, PlacesTellsWhichPointsTheDrawingRefuses) {
    Bitmap picture(4, 2, PixelFormat32bppRGB);
    PaintRedBlue(picture);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        PointF points[3];
        bool placed;
    } cases[] = {
        {{{0, 0}, {20, 0}, {0, 10}}, true},
        {{{-1e7f, 0}, {1e7f, 0}, {0, 10}}, true},
        {{{0, 0}, {2e7f, 0}, {0, 10}}, false},
        {{{0, 0}, {20, 0}, {0, -2e8f}}, false},
        {{{nan, 0}, {20, 0}, {0, 10}}, false},
        {{{0, 0}, {20, inf}, {0, 10}}, false},
    };
    for (const auto& c : cases) {
        Surface surface;
        Graphics graphics(surface.dc.m_hDC);
        EXPECT_EQ(Graphics::Places(c.points), c.placed) << c.points[1].X;
        EXPECT_EQ(graphics.DrawImage(&picture, c.points, 3), c.placed ? Ok : ValueOverflow) << c.points[1].X;
        if (!c.placed) {
            EXPECT_EQ(surface.dc.GetPixel(5, 5), RGB(255, 255, 255));
        }
    }
}

TEST(GdiPlusDraw, RecordingDrawnOntoThreePoints) {
    Surface reference;
    CMetaFileDC recorder;
    ASSERT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
    CBrush red(RGB(255, 0, 0));
    RECT box{0, 0, 10, 10};
    recorder.FillRect(&box, &red);
    // A picture drawn into the recording lands where its three points say, mirrored here.
    Bitmap picture(4, 2, PixelFormat32bppRGB);
    PaintRedBlue(picture);
    {
        Graphics into(recorder.m_hDC);
        const Point mirrored[3] = {{10, 0}, {0, 0}, {10, 10}};
        ASSERT_EQ(into.DrawImage(&picture, mirrored, 3), Ok);
    }
    Metafile metafile(recorder.CloseEnhanced(), TRUE);
    ASSERT_EQ(metafile.GetLastStatus(), Ok);
    Surface target;
    Graphics graphics(target.dc.m_hDC);
    const Point points[3] = {{10, 10}, {30, 10}, {10, 30}};
    ASSERT_EQ(graphics.DrawImage(&metafile, points, 3), Ok);
    // The recording spans 0..10 and is played twice as large from (10, 10): the mirrored picture
    // has its blue half on the left.
    EXPECT_EQ(target.dc.GetPixel(13, 15), RGB(0, 0, 255));
    EXPECT_EQ(target.dc.GetPixel(27, 15), RGB(255, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(5, 5), RGB(255, 255, 255));
}

// A recording made again with only the lines that can reach a target, placed by the whole
// recording's frame, keeps that frame and shows on the target what the whole recording shows: thin,
// wide, dashed and turned pens, lines far off and lines across the target's edge.
TEST(GdiPlusDraw, RecordingCutToWhatReachesTheTargetShowsWhatTheWholeOneShows) {
    using Figure = std::function<void(CDC&)>;
    const auto lines = [](int style, int width) {
        return [=](CDC& dc) {
            CPen pen(style, width, RGB(200, 0, 0));
            CPen* old = dc.SelectObject(&pen);
            // Rows and columns across the figure: most miss the target, some cross it.
            for (int y = -30; y <= 300; y += 7) {
                dc.MoveTo(-50, y);
                dc.LineTo(400, y + 3);
            }
            for (int x = -50; x <= 400; x += 11) {
                dc.MoveTo(x, -30);
                dc.LineTo(x - 2, 300);
            }
            dc.MoveTo(300, 250);
            dc.LineTo(300, 250);
            dc.SelectObject(old);
        };
    };
    struct Case {
        const char* name;
        Figure figure;
    } cases[] = {
        {"thin", lines(PS_SOLID, 0)},
        {"wide", lines(PS_SOLID, 9)},
        {"wide-flat-ends", lines(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 12)},
        {"dashed", lines(PS_DASH, 1)},
        {"turned",
         [&](CDC& dc) {
             dc.SetGraphicsMode(GM_ADVANCED);
             const XFORM turn{0.96f, 0.28f, -0.28f, 0.96f, 13.5f, -4.25f};
             dc.SetWorldTransform(&turn);
             lines(PS_SOLID, 5)(dc);
         }},
    };
    const Point placements[][3] = {
        {{-60, -40}, {400, -10}, {-45, 300}}, // far larger than the target, turned a little
        {{80, -40}, {-40, -40}, {80, 80}},    // mirrored, three times the target
    };
    Surface reference;
    const auto record = [&](const Figure& figure, const RECT* reach, const RECT* frame) {
        CMetaFileDC recorder;
        EXPECT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
        if (reach != nullptr) {
            recorder.KeepOnlyReaching(*reach, frame);
        }
        figure(recorder);
        return recorder.CloseEnhanced();
    };
    const auto show = [](HENHMETAFILE recording, const Point(&points)[3], Surface* target) {
        Metafile image(recording, TRUE);
        Graphics graphics(target->dc.m_hDC);
        EXPECT_EQ(graphics.DrawImage(&image, points, 3), Ok);
    };
    for (const Case& c : cases) {
        for (const auto& points : placements) {
            HENHMETAFILE whole = record(c.figure, nullptr, nullptr);
            RECT frame{};
            ASSERT_TRUE(GetEnhMetaFileBounds(whole, &frame));
            Surface wholeShown;
            const PointF corners[3] = {{float(points[0].X), float(points[0].Y)},
                                       {float(points[1].X), float(points[1].Y)},
                                       {float(points[2].X), float(points[2].Y)}};
            RECT reach{};
            ASSERT_TRUE(Graphics(wholeShown.dc.m_hDC).ReachOfSource(frame, corners, &reach)) << c.name;
            EXPECT_FALSE(reach.left <= frame.left && reach.top <= frame.top && reach.right >= frame.right &&
                         reach.bottom >= frame.bottom)
                << c.name << ": the target shows only a part of the figure";
            const size_t allLines = EnhMetaFileLineCount(whole);
            show(whole, points, &wholeShown);

            HENHMETAFILE cut = record(c.figure, &reach, &frame);
            RECT cutFrame{};
            ASSERT_TRUE(GetEnhMetaFileBounds(cut, &cutFrame));
            EXPECT_EQ(std::vector<LONG>({cutFrame.left, cutFrame.top, cutFrame.right, cutFrame.bottom}),
                      std::vector<LONG>({frame.left, frame.top, frame.right, frame.bottom}))
                << c.name;
            EXPECT_EQ(EnhMetaFileLineCount(cut), allLines) << c.name;
            Surface cutShown;
            show(cut, points, &cutShown);
            const int differing = cutShown.Differing(wholeShown), ink = wholeShown.Ink();
            EXPECT_EQ(differing, 0) << c.name;
            EXPECT_GT(ink, 10) << c.name << " placed at " << points[0].X;
        }
    }
}

// Lines that cannot touch the image a recording is played onto are passed over, with the pixels of
// a replay that strokes them all, also for pens the placement magnifies fifty times.
TEST(GdiPlusDraw, ARecordingPlayedPassesOverLinesAwayFromTheImageWithTheSamePixels) {
    const auto figure = [](int style, int width, bool turned) {
        return [=](CDC& dc) {
            if (turned) {
                dc.SetGraphicsMode(GM_ADVANCED);
                const XFORM turn{0.96f, 0.28f, -0.28f, 0.96f, 13.5f, -4.25f};
                dc.SetWorldTransform(&turn);
            }
            CPen pen(style, width, RGB(200, 0, 0));
            CPen* old = dc.SelectObject(&pen);
            // Short strokes all over, some just beyond the image's edges.
            for (int y = -30; y <= 300; y += 5) {
                for (int x = -50; x <= 400; x += 5) {
                    dc.MoveTo(x, y);
                    dc.LineTo(x + 2, y + 1);
                }
            }
            dc.SelectObject(old);
        };
    };
    const std::function<void(CDC&)> figures[] = {
        figure(PS_SOLID, 0, false), figure(PS_SOLID, 9, false), figure(PS_DASH, 1, true),
        figure(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 12, true)};
    const PointF placements[][3] = {
        {{-60, -40}, {400, -10}, {-45, 300}},            // larger than the image, turned a little
        {{80, -40}, {-40, -40}, {80, 80}},               // mirrored
        {{-9000, -7000}, {14000, -7000}, {-9000, 9000}}, // pens fifty times as wide
        {{-20000, 10}, {20000, 10}, {-20000, 10.6f}},    // ninety times as wide, a few hundredths as tall
        {{-20000, 20}, {20000, 20}, {-20000, 20.02f}},   // wide pens squeezed between two rows of centres
        {{-20000, 20.4f}, {20000, 20.4f}, {-20000, 20.42f}}, // the same a twelfth of a pixel from one
        {{0, 20.3f}, {40, 20.3f}, {0, 20.3001f}},        // all pens thinner than a pixel
        {{0, 20}, {40, 20}, {0, 20.0001f}},
    };
    int magnifiedInk = 0;
    for (size_t f = 0; f < std::size(figures); ++f) {
        for (const auto& points : placements) {
            const bool magnified = &points >= &placements[2];
            Surface reference;
            CMetaFileDC recorder;
            ASSERT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
            figures[f](recorder);
            Metafile image(recorder.CloseEnhanced(), TRUE);
            Surface passing, stroking;
            ASSERT_EQ(Graphics(passing.dc.m_hDC).DrawImage(&image, points, 3), Ok);
            Recording::PassOverUnseenLines(false);
            ASSERT_EQ(Graphics(stroking.dc.m_hDC).DrawImage(&image, points, 3), Ok);
            Recording::PassOverUnseenLines(true);
            const int differing = passing.Differing(stroking), ink = passing.Ink();
            EXPECT_EQ(differing, 0) << "figure " << f << " placed at " << points[0].X;
            if (magnified) {
                magnifiedInk += ink; // a thin pen's lines lie far apart there
            } else {
                EXPECT_GT(ink, 10) << "figure " << f << " placed at " << points[0].X;
            }
        }
    }
    EXPECT_GT(magnifiedInk, 100);
}

TEST(GdiPlusDraw, HighQualityScalingIntoANewBitmap) {
    Bitmap source(400, 300, PixelFormat32bppRGB);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            source.SetPixel(x, y, (x / 2 + y / 2) % 2 ? 0xFFFFFFFF : 0xFF000000);
        }
    }
    Bitmap scaled(100, 75, source.GetPixelFormat());
    Graphics graphics(&scaled);
    graphics.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    ASSERT_EQ(graphics.DrawImage(&source, 0, 0, 100, 75), Ok);
    ARGB pixel = 0;
    scaled.GetPixel(50, 37, &pixel);
    // A fine checkerboard averages to grey instead of aliasing to black or white.
    EXPECT_GT(pixel & 0xFF, 60u);
    EXPECT_LT(pixel & 0xFF, 200u);
}

} // namespace
