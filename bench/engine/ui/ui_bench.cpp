// What the UI costs per frame on a catalogue-sized screen: the layout and draw-list rebuild after
// onLateFrame, a hit test, and a whole frame with a finger dragging a scroll view.

#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Member order matters: ui is initialised by installUi(rt), so rt must be declared above it. The
// benchmarks build one Screen each, outside their timed loops.
struct Screen {
    Runtime rt;
    UiSystem& ui = installUi(rt);
    SceneObject* view = nullptr;

    /// A scroll view with a grid of `tiles` tiles, each an image with a button and two labels.
    explicit Screen(int tiles) {
        rt.clock().useFixedFrameTime(0.02f);
        auto& canvas = rt.scene().createObject("Canvas", nullptr, true);
        canvas.addComponent<Canvas>().referenceResolution = {1080, 1920};
        view = &rt.scene().createObject("View", &canvas, true);
        view->rectTransform()->setSizeDelta({1000, 1600});
        view->addComponent<Image>();
        auto& content = rt.scene().createObject("Content", view, true);
        auto* cr = content.rectTransform();
        // Both anchors and the pivot name the same corner, so the size set after the loop
        // stretches the content away from that corner.
        cr->setAnchors({0, 1}, {0, 1});
        cr->setPivot({0, 1});
        auto& grid = content.addComponent<GridLayoutGroup>();
        grid.cellSize = {300, 300};
        grid.spacing = {20, 20};
        grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        // Three 300-wide columns with two 20 gaps take 940 of the view's 1000. Ten tiles make 4
        // rows, 4 × 300 + 3 × 20 = 1260, shorter than the 1600 view; 100 tiles make 34 rows,
        // 10860.
        grid.constraintCount = 3;
        for (int i = 0; i < tiles; ++i) {
            auto& tile = rt.scene().createObject("Tile", &content, true);
            tile.addComponent<Image>();
            auto& b = rt.scene().createObject(std::to_string(i), &tile, true);
            // Alpha 0 leaves the tile's own image visible beneath the button.
            b.addComponent<Image>().color = {1, 1, 1, 0};
            b.addComponent<Button>();
            for (int k = 0; k < 2; ++k) {
                auto& l = rt.scene().createObject("Label", &tile, true);
                l.addComponent<Text>().text = "Product name " + std::to_string(i);
            }
        }
        // Asked for only once the tiles exist, because the preferred size depends on their number.
        cr->setSizeDelta(grid.preferredSize());
        auto& sr = view->addComponent<ScrollRect>();
        sr.content = Ref<RectTransform>(cr);
        sr.horizontal = false;
        // BM_UiHitTest never refreshes the layout itself, so it relies on this frame.
        rt.frame();
    }
};

void BM_UiRefresh(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Called directly, so the rest of a frame stays out of the timing.
        s.ui.refresh(s.rt);
        benchmark::DoNotOptimize(s.ui.drawList().items.size());
    }
    state.counters["items"] = static_cast<double>(s.ui.drawList().items.size());
}
BENCHMARK(BM_UiRefresh)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UiHitTest(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ui.raycast({540, 1000}));
}
BENCHMARK(BM_UiHitTest)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWhileDraggingAList(benchmark::State& state) {
    Screen s(static_cast<int>(state.range(0)));
    // The press gets its own untimed frame; the loop then only moves finger 0, which is never
    // lifted.
    s.rt.input().touchBegin(0, {540, 900});
    s.rt.frame();
    float y = 900;
    for (auto _ : state) {
        // Runs 907, 914 and so on to 1404, the first value above 1400, then jumps back to 900: a
        // cycle of 73 frames.
        y = y > 1400 ? 900 : y + 7;
        s.rt.input().touchMove(0, {540, y});
        s.rt.frame();
    }
}
BENCHMARK(BM_FrameWhileDraggingAList)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
