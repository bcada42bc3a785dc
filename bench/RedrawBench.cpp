// A redraw of a mixed A4 drawing (lines, polylines, rectangles, circles, arcs, texts) through zp7107
// into a page-sized memory DC, side by side with raw QPainter drawing the same geometry as cosmetic
// lines and drawText on a QImage. The counters give both times (CPU time of the drawing thread,
// medians of nine runs with the sides taking turns to go first) and their ratio.

#include "BenchStreams.h"
#include "Delvane.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Kind { Line, Polyline, Rectangle, Circle, Arc, Text };

struct Element {
    Kind kind;
    std::vector<tagPOINTF> points; // line: 2, polyline: n, rectangle: 2 corners, circle: centre and rim,
                                   // arc: start, middle, end, text: anchor
    std::string text;
};

// The user's mix: 15 % circles, 15 % texts, 10 % arcs, the rest lines, polylines and rectangles.
Kind MixedKind(int i) {
    static const Kind mix[20] = {Kind::Circle,   Kind::Circle,    Kind::Circle,    Kind::Text,
                                 Kind::Text,     Kind::Text,      Kind::Arc,       Kind::Arc,
                                 Kind::Line,     Kind::Line,      Kind::Line,      Kind::Line,
                                 Kind::Line,     Kind::Line,      Kind::Polyline,  Kind::Polyline,
                                 Kind::Polyline, Kind::Rectangle, Kind::Rectangle, Kind::Rectangle};
    return mix[i % 20];
}

std::vector<Element> Drawing(int count, int onlyKind) {
    std::mt19937 random(7107);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    std::vector<Element> elements;
    elements.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Element e;
        e.kind = onlyKind >= 0 ? static_cast<Kind>(onlyKind) : MixedKind(i);
        const float x = uniform(60, bench::kPageWidth - 60.0f), y = uniform(60, bench::kPageHeight - 60.0f);
        switch (e.kind) {
        case Kind::Line:
            e.points = {{x, y}, {x + uniform(-50, 50), y + uniform(-50, 50)}};
            break;
        case Kind::Polyline:
            e.points = {{x, y}};
            for (int k = 0; k < 4; ++k) {
                e.points.push_back(
                    {e.points.back().x + uniform(-20, 20), e.points.back().y + uniform(-20, 20)});
            }
            break;
        case Kind::Rectangle:
            e.points = {{x, y}, {x + uniform(5, 50), y + uniform(5, 40)}};
            break;
        case Kind::Circle:
            e.points = {{x, y}, {x + uniform(3, 40), y}};
            break;
        case Kind::Arc: {
            const float r = uniform(5, 40), a = uniform(0, 3), b = a + uniform(0.5f, 2.5f);
            e.points = {{x + r * std::cos(a), y - r * std::sin(a)},
                        {x + r * std::cos((a + b) / 2), y - r * std::sin((a + b) / 2)},
                        {x + r * std::cos(b), y - r * std::sin(b)}};
            break;
        }
        case Kind::Text:
            e.points = {{x, y}};
            char label[32];
            std::snprintf(label, sizeof label, "P%d DN50", i % 1000);
            e.text = label;
            break;
        }
        elements.push_back(std::move(e));
    }
    return elements;
}

std::unique_ptr<CMemFile> StreamOf(const std::vector<Element>& elements) {
    bench::StreamBytes stream;
    for (const Element& e : elements) {
        const uint8_t colour = static_cast<uint8_t>(1 + (&e - elements.data()) % 12);
        switch (e.kind) {
        case Kind::Line: {
            LineRecord r{};
            r.pen = {LineThinSolid, colour};
            r.from = e.points[0];
            r.to = e.points[1];
            stream.Add(ElementLine, r);
            break;
        }
        case Kind::Polyline: {
            PointListRecord r{};
            r.pen = {LineThinSolid, colour};
            r.pointCount = static_cast<uint32_t>(e.points.size());
            stream.Add(ElementFreehand, r, e.points.data(), e.points.size() * sizeof(tagPOINTF));
            break;
        }
        case Kind::Rectangle: {
            RectangleRecord r{};
            r.pen = {LineThinSolid, colour};
            r.fill = {FillNone, 0};
            const tagPOINTF a = e.points[0], b = e.points[1];
            r.corners[0] = a;
            r.corners[1] = {a.x, b.y};
            r.corners[2] = b;
            r.corners[3] = {b.x, a.y};
            stream.Add(ElementRectangle, r);
            break;
        }
        case Kind::Circle: {
            CircleRecord r{};
            r.pen = {LineThinSolid, colour};
            r.fill = {FillNone, 0};
            r.centre = e.points[0];
            r.rim = e.points[1];
            stream.Add(ElementCircle, r);
            break;
        }
        case Kind::Arc: {
            ThreePointRecord r{};
            r.pen = {LineThinSolid, colour};
            r.fill = {FillNone, 0};
            for (int k = 0; k < 3; ++k) {
                r.points[k] = e.points[size_t(k)];
            }
            stream.Add(ElementArc, r);
            break;
        }
        case Kind::Text: {
            TextRecord r{};
            r.font = bench::Font(100);
            r.anchor = e.points[0];
            r.textLength = static_cast<uint32_t>(e.text.size());
            stream.Add(ElementText, r, e.text.data(), e.text.size());
            break;
        }
        }
    }
    return stream.File();
}

// The same geometry as cosmetic lines and plain text on a QImage.
void DrawRaw(QPainter& painter, const std::vector<Element>& elements, const QFont& font) {
    painter.setFont(font);
    for (const Element& e : elements) {
        const QColor colour = QColor::fromHsv(int((&e - elements.data()) % 12) * 30, 255, 200);
        painter.setPen(QPen(colour, 0));
        const auto& p = e.points;
        switch (e.kind) {
        case Kind::Line:
            painter.drawLine(QPointF(p[0].x, p[0].y), QPointF(p[1].x, p[1].y));
            break;
        case Kind::Polyline: {
            QPointF line[8];
            for (size_t k = 0; k < p.size(); ++k) {
                line[k] = QPointF(p[k].x, p[k].y);
            }
            painter.drawPolyline(line, int(p.size()));
            break;
        }
        case Kind::Rectangle:
            painter.drawRect(QRectF(QPointF(p[0].x, p[0].y), QPointF(p[1].x, p[1].y)));
            break;
        case Kind::Circle: {
            const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
            painter.drawEllipse(QPointF(p[0].x, p[0].y), r, r);
            break;
        }
        case Kind::Arc: {
            const double r = std::hypot(p[0].x - p[1].x, p[0].y - p[1].y);
            painter.drawArc(QRectF(p[1].x - r, p[1].y - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
            break;
        }
        case Kind::Text:
            painter.drawText(QPointF(p[0].x, p[0].y), QString::fromLatin1(e.text.c_str()));
            break;
        }
    }
}

// The thread's own CPU time: both sides run on this thread, and other work on the machine does not
// count against either.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// range(0): element count; range(1): one kind only (0 to 5) or -1 for the mix. Each iteration draws
// both sides, the engine first in every other one, so that neither always finds the caches the
// other left; the figures are the medians of the iterations' times.
void Redraw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Element> elements = Drawing(count, static_cast<int>(state.range(1)));
    const std::unique_ptr<CMemFile> store = StreamOf(elements);
    bench::Page page;
    QImage raw(bench::kPageWidth, bench::kPageHeight, QImage::Format_RGB32);
    QFont font("Sans");
    font.setPixelSize(13);
    // The first paint makes the application object that fonts need, for both sides.
    zp7107(0, 0, &page.dc, store.get(), 1.0, bench::kTenthsMmPerPixel96, bench::kTenthsMmPerPixel96, 1);
    auto engineSide = [&] {
        page.Clear();
        const double start = ThreadSeconds();
        zp7107(0, 0, &page.dc, store.get(), 1.0, bench::kTenthsMmPerPixel96, bench::kTenthsMmPerPixel96, 1);
        return ThreadSeconds() - start;
    };
    auto rawSide = [&] {
        raw.fill(Qt::white);
        const double start = ThreadSeconds();
        {
            QPainter painter(&raw);
            painter.setRenderHint(QPainter::Antialiasing, false);
            DrawRaw(painter, elements, font);
        }
        return ThreadSeconds() - start;
    };
    std::vector<double> engineTimes, rawTimes;
    for (auto _ : state) {
        double engine = 0;
        if (engineTimes.size() % 2 == 0) {
            engine = engineSide();
            rawTimes.push_back(rawSide());
        } else {
            rawTimes.push_back(rawSide());
            engine = engineSide();
        }
        engineTimes.push_back(engine);
        state.SetIterationTime(engine);
    }
    const double engine = Median(engineTimes), rawMedian = Median(rawTimes);
    state.counters["runs"] = double(engineTimes.size());
    state.counters["engine_ms"] = engine * 1e3;
    state.counters["raw_ms"] = rawMedian * 1e3;
    state.counters["engine_us_per_element"] = engine / count * 1e6;
    state.counters["raw_us_per_element"] = rawMedian / count * 1e6;
    state.counters["ratio"] = engine / rawMedian;
}

// The mix at 1k, 10k and 100k elements, then each kind alone at 10k.
BENCHMARK(Redraw)
    ->ArgNames({"elements", "kind"})
    ->Args({1000, -1})
    ->Args({10000, -1})
    ->Args({100000, -1})
    ->Args({10000, int(Kind::Line)})
    ->Args({10000, int(Kind::Polyline)})
    ->Args({10000, int(Kind::Rectangle)})
    ->Args({10000, int(Kind::Circle)})
    ->Args({10000, int(Kind::Arc)})
    ->Args({10000, int(Kind::Text)})
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
