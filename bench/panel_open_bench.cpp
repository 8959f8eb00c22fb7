// Opening the control panel offscreen: building its window and filling it from the settings, with the real
// espeak-ng voice list (its 131 or so languages), beside opening the about box, a window of the same kind;
// and the preview of each style as a click on the style list draws it.
#include "about/qt/frmQuorpAbout.h"
#include "panel/qt/frmQuorpPanel.h"
#include "platform/posix/XdgAutostart.h"
#include "settings/SettingsFile.h"
#include "speech/espeak/EspeakSpeechEngine.h"

#include <QApplication>
#include <QListWidget>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace quorp;

// Settings effects that do nothing, so reading the settings file changes no window color, opacity
// or switch.
class NoEffects : public settings::SettingsEffects {
public:
    void setMayInterrupt(bool) override {}
    void setBackColor(std::uint32_t) override {}
    void clearOpacity() override {}
    void setOpacity(int) override {}
    void setSecuritySwitches(const settings::SecuritySwitches&) override {}
};

struct Fixture {
    Fixture() {
        // The default settings are saved into a file in the temporary folder, so the settings
        // loader that open() hands the panel always finds a file to read.
        mod.ProgramFolder = std::filesystem::temp_directory_path();
        settings::SaveSettings(mod.file("quorp-panel-bench.ini"), mod.Settings);
        // The espeak-ng voice list is read once here, so each opened panel gets the cached names
        // and the timing leaves out the engine's enumeration.
        for (const platform::VoiceToken& token :
             platform::EspeakSpeechEngineFactory().create()->getVoices("", ""))
            voices.push_back(token.name);
    }
    // Returns a new panel that the caller must delete.
    panel::frmQuorpPanel* open() {
        panel::ControlPanel::Parts parts{
            mod,
            random,
            [](const std::string&) {},
            {},
            [this] { settings::LoadSettings(mod.file("quorp-panel-bench.ini"), mod.Settings, effects); },
            {},
            {},
            {},
            {},
            [this] { return voices; },
            [] { return false; },
            {},
            {},
            {},
            {},
            {},
            autostart,
            "/usr/bin/quorp",
            ""};
        return new panel::frmQuorpPanel({std::move(parts), "5.1", {}});
    }
    core::ProgramState mod;
    core::Random random;
    NoEffects effects;
    platform::XdgAutostart autostart{std::filesystem::temp_directory_path() / "quorp-panel-bench.desktop"};
    std::vector<std::string> voices;
};

void BM_OpenPanel(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        panel::frmQuorpPanel* panel = fixture.open();
        panel->show();
        // Lets the events queued by show() run inside the timed region, so the first layout and
        // paint are counted.
        QApplication::processEvents();
        delete panel;
    }
    // Records how many voices the panel's list was filled with.
    state.counters["voices"] = static_cast<double>(fixture.voices.size());
}
BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond);

void BM_OpenAboutBox(benchmark::State& state) {
    core::ProgramState mod;
    for (auto _ : state) {
        about::frmQuorpAbout::Parts parts{{mod, [](const std::string&) {}, {}, {}}, {}};
        auto* box = new about::frmQuorpAbout(std::move(parts));
        box->show();
        QApplication::processEvents();
        delete box;
    }
}
BENCHMARK(BM_OpenAboutBox)->Unit(benchmark::kMillisecond);

// One style's entry clicked, from the entry before it; the argument is the entry's row.
void BM_StylePreview(benchmark::State& state) {
    Fixture fixture;
    panel::frmQuorpPanel* panel = fixture.open();
    auto* list = panel->findChild<QListWidget*>(QStringLiteral("lstanimations"));
    const int row = static_cast<int>(state.range(0));
    // Row 1 stands in when row 0 is measured, so the current row always changes and the click's
    // preview is drawn.
    const int before = row == 0 ? 1 : 0;
    for (auto _ : state) {
        // Moving back to the row before also draws a preview, so that move is left out of the
        // time.
        state.PauseTiming();
        list->setCurrentRow(before);
        state.ResumeTiming();
        list->setCurrentRow(row);
    }
    state.SetLabel(list->item(row)->text().toStdString());
    delete panel;
}
// Measures rows 0 through 6, so the style list needs at least seven entries; each run is labelled
// with its entry's text.
BENCHMARK(BM_StylePreview)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Points the sound server at a socket path that does not exist, so no sound server is reached
    // while panels open.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorp-bench-has-no-sound");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
