// Handling one Viseme event: composing the frame (mouth under face and eyes, the background colour in the
// mask) and handing it to the window, for a small (78 x 55) and a big (312 x 220) style. Target: at most
// 0.2 ms for the big style, and no allocation per frame once the frame set is built. Every operator new
// is counted; "allocs/frame" reports those made inside the measured loop.
//
// Beside the pure handler, the same event with the frame handed on as Qt would show it: wrapped in a
// QImage (no pixel copy) and turned into a QPixmap, as a QLabel needs.

#include "animation/FrameSet.h"
#include "animation/LipSync.h"
#include "animation/qt/QtAnimation.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPixmap>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace quorp::animation;

constexpr std::uint32_t Mask = 0xFFFF00FF;

// A frame set of the given size shaped like the real art: faces with a mask-coloured mouth window and a
// mask-coloured backdrop, mouths that are mask colour outside the muzzle.
FrameSet syntheticSet(int width, int height) {
    std::uint32_t seed = 12345;
    auto noise = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0x3F3F3F; };
    auto inMouth = [&](int x, int y) {
        return x > width * 3 / 10 && x < width * 7 / 10 && y > height * 6 / 10;
    };
    auto inHead = [&](int x, int y) {
        const double dx = (x - width / 2.0) / (width * 0.4), dy = (y - height / 2.0) / (height * 0.48);
        return dx * dx + dy * dy < 1.0;
    };
    auto face = [&](std::uint32_t eyeShade) {
        Image image(width, height, Mask);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (inHead(x, y) && !inMouth(x, y)) image.setPixel(x, y, 0xFF40A040u + eyeShade + noise());
        return image;
    };
    auto mouth = [&](std::uint32_t shade) {
        Image image(width, height, Mask);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (inMouth(x, y) && (x + y) % 7 != 0) image.setPixel(x, y, 0xFF802020u + shade + noise());
        return image;
    };
    FrameSet frames;
    frames.setBackColor(0xFFFFFF);
    frames.add(face(0), std::string(KeyFull));
    std::shared_ptr<const Image> mouths[6];
    for (int i = 0; i < 6; ++i)
        mouths[i] = std::make_shared<const Image>(mouth(static_cast<std::uint32_t>(i) * 0x10));
    for (int entry = 2; entry <= 22; ++entry)
        frames.add(mouths[MouthPictureOfEntry(entry) - 1]);
    const std::string_view eyes[] = {KeyEyeClosed, KeyEyeNarrow, KeyLookLeft, KeyLookDown, KeyLookUp};
    for (std::size_t i = 0; i < std::size(eyes); ++i)
        frames.add(face(static_cast<std::uint32_t>(i + 1) * 0x0101), std::string(eyes[i]));
    return frames;
}

// The pointer wanders around the window, so every gaze rule is taken.
class WanderingCursor final : public CursorSource {
public:
    bool GetCursorPos(ScreenPoint& pos) override {
        static constexpr ScreenPoint spots[] = {{10, 10}, {900, 900}, {900, 0}, {900, 60}, {141, 60}};
        pos = spots[next_++ % std::size(spots)];
        return true;
    }

private:
    std::size_t next_ = 0;
};

class NoSpeech final : public SpeechStatus {
public:
    bool Purging() const override { return false; }
    const std::string& SpokenText() const override { return text_; }

private:
    std::string text_;
};

// The window's side of showFrame: nothing, or the frame as a QLabel would take it.
enum class Handoff { Pure, QPixmap };

class BenchView final : public CharacterView {
public:
    explicit BenchView(Handoff handoff) : handoff_(handoff) {}
    void showFrame(const Image& frame) override {
        if (handoff_ == Handoff::QPixmap) {
            QPixmap pixmap = QPixmap::fromImage(qt::wrapImage(frame));
            benchmark::DoNotOptimize(pixmap);
        } else {
            benchmark::DoNotOptimize(frame.pixels.data());
        }
        benchmark::ClobberMemory();
    }
    double innerWidthPx() const override { return 82; }
    void showCaption(const std::string&) override {}

private:
    Handoff handoff_;
};

void visemeEvent(benchmark::State& state, int width, int height, Handoff handoff) {
    quorp::settings::Settings settings;
    const FrameSet frames = syntheticSet(width, height);
    const PixelEdges edges{100.0f, 50, 109.5};
    WanderingCursor cursor;
    BenchView view(handoff);
    NoSpeech speech;
    LipSync lipSync(settings, frames, edges, LipSync::Ports{cursor, view, speech, [] {}, [] {}});
    lipSync.StartStream();
    lipSync.Viseme(0); // the first frame allocates the frame buffer

    int viseme = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        lipSync.Viseme(viseme);
        viseme = viseme == 21 ? 0 : viseme + 1;
    }
    const long made = allocations.load() - before;
    state.counters["allocs/frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.counters["pixels"] = width * height;
}

void BM_VisemeSmall(benchmark::State& state) {
    visemeEvent(state, 78, 55, Handoff::Pure);
}
void BM_VisemeBig(benchmark::State& state) {
    visemeEvent(state, 312, 220, Handoff::Pure);
}
void BM_VisemeZando(benchmark::State& state) {
    visemeEvent(state, 320, 240, Handoff::Pure);
}
void BM_VisemeBigToQPixmap(benchmark::State& state) {
    visemeEvent(state, 312, 220, Handoff::QPixmap);
}

BENCHMARK(BM_VisemeSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisemeBig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisemeZando)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisemeBigToQPixmap)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv); // QPixmap needs one
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
