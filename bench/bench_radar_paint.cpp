// One paint of the 2D view's radar item at the finest ring step (10 mm: 6400 rings per half
// side) with 50,000 points spread over the visible area, into a 1920 x 1080 image, as the view
// repaints it five times a second.
//
// Goal: under 16 ms per paint. Printed beside the literal paint (the whole grid and every label,
// one pen per point) measured in the same run; the tests check that both give the same pixels.

#include "graphics_item_data.h"
#include "radarpaint_reference.h"
#include "ratioreporter.h"

#include <QGraphicsSceneWheelEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// An item zoomed in to the finest step, holding 50,000 points within the picture.
class FinestItem {
public:
    FinestItem()
    {
        item.setGridMode(1);
        // The wheel is the only way in: 32 steps from 1000 mm down to 10 mm.
        for (int i = 0; i < 40; ++i) {
            QGraphicsSceneWheelEvent ev(QEvent::GraphicsSceneWheel);
            ev.setDelta(120);
            wheel(ev);
        }
        std::mt19937 rng(5489);
        const double halfW = kWidth / 2 / item.factor() / 1000.0; // metres
        const double halfH = kHeight / 2 / item.factor() / 1000.0;
        std::uniform_real_distribution<float> x(float(-halfW), float(halfW));
        std::uniform_real_distribution<float> y(float(-halfH), float(halfH));
        std::uniform_int_distribution<int> intensity(0, 255);
        std::vector<UserPointData> frame(50000);
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i].x = x(rng);
            frame[i].y = y(rng);
            frame[i].intensity = uint16_t(intensity(rng));
            frame[i].selected = i % 50 == 0;
        }
        item.setPoints(frame);
        item.setAlarm(3, "Alarm");
        item.cursorX_ = 12.5;
        item.cursorY_ = 40.25;
    }

    void wheel(QGraphicsSceneWheelEvent &ev)
    {
        // wheelEvent is the item's own handler; reach it as the scene would.
        struct Open : Graphics_Item_Data {
            using Graphics_Item_Data::wheelEvent;
        };
        static_cast<Open &>(item).wheelEvent(&ev);
    }

    Graphics_Item_Data item;
};

FinestItem &finest()
{
    static FinestItem f;
    return f;
}

void paint_into(QImage &img, bool literal)
{
    Graphics_Item_Data &item = finest().item;
    img.fill(Qt::black);
    QPainter p(&img);
    p.translate(kWidth / 2, kHeight / 2);
    if (literal) {
        radar_paint_reference(item, &p, QRect(0, 0, kWidth, kHeight));
    } else {
        QStyleOptionGraphicsItem option;
        item.paint(&p, &option, nullptr);
    }
}

void BM_RadarPaint_Finest50k(benchmark::State &state)
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paint_into(img, false);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["step_mm"] = finest().item.step();
}

void BM_RadarPaintLiteral_Finest50k(benchmark::State &state)
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paint_into(img, true);
        benchmark::DoNotOptimize(img.constBits());
    }
}

BENCHMARK(BM_RadarPaint_Finest50k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RadarPaintLiteral_Finest50k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("paint time, clipped to the picture and batched by colour, to the literal paint "
                           "(goal: under 16 ms per paint)",
                           {{"BM_RadarPaint_Finest50k", "BM_RadarPaintLiteral_Finest50k"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
