// The window's conversions beside the core on the same texts: the immediate pass over short
// and long texts, and one batch step on a large text, which must stay well inside the default
// 50 ms tick so that the window keeps answering.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <memory>

#include "SampleText.h"
#include "core/engine/ReplacePair.h"
#include "core/engine/TextConversion.h"
#include "data/BuiltInTable.h"
#include "ui/GbkEdit.h"
#include "ui/GbkMemo.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"

namespace {

using tesmadil::CharDictionary;

class SilentBoxes : public MessageBoxes {
  public:
    void showMessage(const QString&) override {}
    void showFailure(const QString&) override {}
};

const CharDictionary& dictionary() { return tesmadil::builtInTable(); }

// One window for every benchmark, made at first use. It must go before the application
// object does, so main() ends it.
std::unique_ptr<TForm1> benchmarkWindow;

TForm1& window() {
    if (!benchmarkWindow) {
        benchmarkWindow = std::make_unique<TForm1>(TForm1Services{
            std::make_shared<SilentBoxes>(), [] { return QDir::tempPath() + "/tesmadil-bench"; }});
        benchmarkWindow->show();
    }
    return *benchmarkWindow;
}

// Characters, not bytes: most of the text is two-byte.
std::string textOfCharacters(std::size_t characters) {
    return tesmadil::bench::sampleText(dictionary(), characters * 2 - characters / 5);
}

void windowImmediatePass(benchmark::State& state) {
    auto& form = window();
    form.MemoHZ->setBytes(textOfCharacters(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        form.ButtonhtopClick();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * form.MemoHZ->bytes().size()));
}

void coreImmediatePass(benchmark::State& state) {
    const std::string text = textOfCharacters(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tesmadil::convertEntryByEntry(dictionary(), text, tesmadil::Direction::JTF, false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// One step of the batch: each tick moves the cursor on and applies that entry. The text holds
// every entry's character, so every step rewrites the result box.
void windowBatchStep(benchmark::State& state) {
    auto& form = window();
    std::string text =
        tesmadil::bench::sampleText(dictionary(), static_cast<std::size_t>(state.range(0)));
    form.MemoHZ->setBytes(text);
    form.Tzhouqi->setBytes("0");  // no ticks of its own: the benchmark ticks
    form.startClick();
    int applied = 0;
    for (auto _ : state) {
        if (++applied == 2552) {
            state.PauseTiming();
            form.startClick();
            applied = 1;
            state.ResumeTiming();
        }
        form.TimerTimer();
    }
}

void coreBatchStep(benchmark::State& state) {
    const std::string source =
        tesmadil::bench::sampleText(dictionary(), static_cast<std::size_t>(state.range(0)));
    std::string working = source;
    std::size_t entry = 0;
    for (auto _ : state) {
        entry = (entry + 1) % dictionary().size();
        if (auto changed = tesmadil::ReplacePair(source, working, dictionary().simplified()[entry],
                                                 dictionary().traditional()[entry],
                                                 tesmadil::Direction::JTF, false)) {
            working = std::move(*changed);
        }
    }
}

// The one-pass engine alone on the same text: what the pass costs beyond showing the entries.
void coreWholeText(benchmark::State& state) {
    const std::string text = textOfCharacters(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tesmadil::convertWholeText(dictionary(), text, tesmadil::Direction::JTF, false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// 2,600,000 characters are 5 MB; 582,542 are 1 MiB, the Windows window's benchmark's text
// (bench/window_benchmark.sh runs both).
BENCHMARK(windowImmediatePass)->Arg(1000)->Arg(100000)->Arg(582542)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK(coreWholeText)->Arg(1000)->Arg(100000)->Arg(2600000)->Unit(benchmark::kMillisecond);
BENCHMARK(coreImmediatePass)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(windowBatchStep)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(coreBatchStep)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tesmadil"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchmarkWindow.reset();
    return 0;
}
