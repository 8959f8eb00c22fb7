// The bird race's cost per 20 ms tick: the model's step, and the window painting one frame of the track
// with its five birds (offscreen, into an image of the drawing area's size). A race is about 80 ticks.
#include "birdrace/qt/BirdRaceWindow.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace quorp;

void BM_RaceTick(benchmark::State& state) {
    core::Random random(7);
    birdrace::RaceModel race(random);
    race.ResetBirds();
    race.Start();
    for (auto _ : state) {
        if (race.Tick()) {
            race.ResetBirds();
            race.Start();
        }
    }
}
BENCHMARK(BM_RaceTick);

void BM_PaintRaceFrame(benchmark::State& state) {
    core::Random random(7);
    birdrace::GameMemory memory;
    birdrace::BirdRaceWindow window({random, memory, [](const std::string&) {}});
    birdrace::BirdRaceGame& game = window.game();
    game.NewGame(1);
    birdrace::PlayerRow& player = game.screen.players[0];
    player.name = "Ann";
    player.bet = "10";
    player.bird = game.race().lane(1).name;
    game.Race();
    QWidget* track = window.findChild<QWidget*>(QStringLiteral("picTrack"));
    QImage frame(track->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        game.Tick();
        if (!game.race().running()) {
            game.Continue();
            game.screen.players[0].bird = game.race().lane(1).name;
            game.Race();
        }
        track->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PaintRaceFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
