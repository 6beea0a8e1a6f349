#include "cli/FileConversion.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "cli/StandardStreams.h"
#include "cli/StopReport.h"
#include "core/engine/CharDictionary.h"
#include "core/encoding/EncodingDetector.h"
#include "core/Errors.h"
#include "core/files/EscapedName.h"
#include "core/files/FileBytes.h"
#include "core/files/NativeFile.h"
#include "core/stream/PieceSink.h"
#include "core/stream/ParallelByteConversion.h"
#include "core/stream/PieceSource.h"
#include "core/stream/PositionedSource.h"
#include "core/stream/StreamDriver.h"
#include "core/words/UncertainText.h"
#include "core/words/UserWords.h"
#include "data/BuiltInTable.h"

namespace fs = std::filesystem;

namespace tesmadil::cli {
namespace {

constexpr std::size_t kPieceBytes = 1 << 17;
// A file on a disk is converted in larger pieces, for fewer reads and writes: they still stay in
// the processor's nearer caches between the read and the walk (finding the encoding reads the
// usual pieces, as the library feeds its detector).
constexpr std::size_t kFilePieceBytes = 1 << 18;
// A file on a disk this long or longer, GBK converted byte for byte, is converted on several
// threads: below it, starting them costs more than they give. Its pieces are a sixty-fourth of
// it, between 128 KB and 1 MB: large pieces cost fewer reads and hand-overs between threads,
// small ones fewer pages touched for the first time, which a file of a few megabytes feels.
constexpr std::uint64_t kThreadedFrom = std::uint64_t{8} << 20;
std::size_t threadedPieceBytes(std::uint64_t length) {
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(length / 64, kPieceBytes, 1 << 20));
}
constexpr unsigned kMostConvertingThreads = 4;

// 1 GiB, 500 MiB, 4096 bytes: as a size is read back.
std::string sizeText(std::uint64_t bytes) {
    for (const auto& [unit, bits] : {std::pair{"TiB", 40}, std::pair{"GiB", 30},
                                     std::pair{"MiB", 20}, std::pair{"KiB", 10}}) {
        if (bytes >= (std::uint64_t{1} << bits) && bytes % (std::uint64_t{1} << bits) == 0)
            return std::to_string(bytes >> bits) + " " + unit;
    }
    return std::to_string(bytes) + " bytes";
}

// The input, read from its start more than once, or once and then again from a place.
class InputSource final : public PieceSource, public PositionedSource {
  public:
    InputSource(const std::optional<std::string>& path, std::uint64_t spoolLimit)
        : spoolLimit_(spoolLimit) {
        if (path && *path != "-") {
            path_ = *path;
            file_ = NativeFile::openForReading(pathFromArgument(*path));
            if (!file_.isOpen()) throw fileError("Cannot open file", pathFromArgument(*path),
                                                 lastSystemError());
            handle_ = file_.get();
        } else {
            handle_ = standardHandle(StandardStream::Input);
            if (standardStreamClosed(StandardStream::Input)) fail(kErrorBadHandle);
        }
        FileKind kind{};
        if (!fileKind(handle_, kind)) fail(lastSystemError());
        if (kind == FileKind::Folder)
            throw fileError("Cannot open file", pathFromArgument(path_), kErrorIsDirectory);
        seekable_ = kind == FileKind::Seekable;
        if (seekable_ && !currentOffset(handle_, start_)) fail(lastSystemError());
        if (seekable_ && !path_.empty()) {
            state_.emplace();
            if (!fileState(handle_, *state_)) fail(lastSystemError());
        }
    }

    // A file another program wrote while it was read would give a text that was never there,
    // or one that loses what it wrote: a same-length change included, that the lengths of the
    // readings do not show.
    void checkUnchanged() const {
        FileState now;
        if (!state_ || (fileState(handle_, now) && now == *state_)) return;
        throw FileError("Another program changed \"" + fullPathText(pathFromArgument(path_)) +
                        "\" while it was being converted; nothing is replaced");
    }

    // A file on a disk can be read again from any place; a pipe or a terminal only what was
    // kept of it.
    bool seekable() const { return seekable_; }
    // Whether every reading can start anywhere: a file on a disk, or a pipe kept from its start.
    bool rereadable() const override { return seekable_ || (spool_.isOpen() && spoolFrom_ == 0); }

    // A pipe or a terminal cannot be read again: what comes from here on (after `before`, the
    // bytes already read that the next reading needs) is kept in a scratch file meanwhile,
    // which goes when the program does. A file on a disk needs nothing kept, nor a pipe kept
    // whole already.
    void keepFrom(std::string_view before) override {
        if (rereadable()) return;
        spool_ = NativeFile::openScratch();
        if (!spool_.isOpen()) {
            const int error = lastSystemError();
            throw FileError("Cannot create a temporary file. " + systemReasonText(error),
                            "Cannot create a temporary file", "", nativeReasonText(error));
        }
        spoolFrom_ = readingFrom_ + readingBytes_ - before.size();
        keep(before);
    }
    // The next piece, or false at the end. It lies in the source's own buffer, until the next
    // read; the buffer is not cleared first, so a small text touches no more memory than it fills.
    bool read(std::string_view& piece) override {
        if (!buffer_) buffer_.reset(new char[pieceBytes_]);
        const NativeHandle from = rereading_ && spool_.isOpen() ? spool_.get() : handle_;
        const std::ptrdiff_t n = readSome(from, buffer_.get(), pieceBytes_);
        if (n < 0) fail(lastSystemError());
        piece = std::string_view(buffer_.get(), static_cast<std::size_t>(n));
        if (!rereading_) keep(piece);
        readingBytes_ += piece.size();
        if (n == 0) ended();
        return n > 0;
    }

    // The size of the pieces read from here on.
    void readPiecesOf(std::size_t bytes) {
        if (bytes == pieceBytes_) return;
        pieceBytes_ = bytes;
        buffer_.reset();
    }

    // A new reading, from `offset` in the text on (for a pipe, no sooner than where
    // keepFrom() was called).
    void rewind(std::uint64_t offset) override {
        rereading_ = true;
        const bool moved = spool_.isOpen() ? seekTo(spool_.get(), offset - spoolFrom_)
                                           : seekTo(handle_, start_ + offset);
        if (!moved) fail(lastSystemError());
        readingFrom_ = offset;
        readingBytes_ = 0;
    }

    // A file on a disk read at any place by several threads: its length from the reading
    // position it was opened at; nothing for a pipe or a terminal.
    std::optional<std::uint64_t> positionedLength() {
        FileState now;
        if (!seekable_ || !fileState(handle_, now) || now.size < start_) return std::nullopt;
        positionedLength_ = now.size - start_;
        return positionedLength_;
    }
    std::uint64_t length() const override { return positionedLength_; }
    void readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        for (std::size_t got = 0; got < size;) {
            const std::ptrdiff_t n =
                readSomeAt(handle_, start_ + offset + got, buffer + got, size - got);
            if (n < 0) fail(lastSystemError());
            if (n == 0) shorter(offset + got);
            got += static_cast<std::size_t>(n);
        }
    }
    // After positioned reads: the text must not have grown meanwhile either.
    void checkPositionedEnd() const {
        char byte = 0;
        const std::ptrdiff_t n = readSomeAt(handle_, start_ + positionedLength_, &byte, 1);
        if (n < 0) fail(lastSystemError());
        if (n > 0) {
            throw FileError("The input changed while it was being converted (" +
                            std::to_string(positionedLength_) + " bytes, then more)");
        }
        checkUnchanged();
    }

    void close() {
        file_ = NativeFile();
        spool_ = NativeFile();
    }

  private:
    // Every reading that got to the end must have seen the same text.
    void ended() {
        checkUnchanged();
        const std::uint64_t length = readingFrom_ + readingBytes_;
        if (length_ && *length_ != length) {
            throw FileError("The input changed while it was being converted (" +
                            std::to_string(*length_ - readingFrom_) + " bytes, then " +
                            std::to_string(readingBytes_) + ")");
        }
        length_ = length;
    }

    // A positioned read found the end before `offset`: the file is shorter now, by its size
    // (the pieces are read out of order, so where a read ended says less).
    [[noreturn]] void shorter(std::uint64_t offset) const {
        FileState now;
        const std::uint64_t length = fileState(handle_, now) && now.size >= start_ &&
                                             now.size - start_ < offset
                                         ? now.size - start_
                                         : offset;
        throw FileError("The input changed while it was being converted (" +
                        std::to_string(positionedLength_) + " bytes, then " +
                        std::to_string(length) + ")");
    }

    void keep(std::string_view bytes) {
        if (!spool_.isOpen()) return;
        spooled_ += bytes.size();
        if (spoolLimit_ != 0 && spooled_ > spoolLimit_) {
            throw FileError("Standard input is longer than the " + sizeText(spoolLimit_) +
                            " that may be kept of it for a second reading (--spool-limit sets "
                            "that); give the text as a file, or name its encoding with -e gbk if "
                            "it is GBK, which is read once");
        }
        if (writeAll(spool_.get(), bytes)) return;
        const int error = lastSystemError();
        throw FileError("Cannot keep standard input in a temporary file. " + systemReasonText(error),
                        "Cannot keep standard input in a temporary file", "",
                        nativeReasonText(error));
    }

    [[noreturn]] void fail(int error) const {
        if (path_.empty()) {
            throw FileError("Cannot read standard input. " + systemReasonText(error),
                            "Cannot read standard input", "", nativeReasonText(error));
        }
        throw fileError("Cannot read file", pathFromArgument(path_), error);
    }

    std::string path_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pieceBytes_ = kPieceBytes;
    NativeFile file_, spool_;
    NativeHandle handle_{};
    std::uint64_t start_ = 0, spoolFrom_ = 0;
    bool seekable_ = false;
    bool rereading_ = false;
    std::uint64_t readingFrom_ = 0, readingBytes_ = 0;
    std::optional<std::uint64_t> length_;  // of the text, once a reading got to its end
    std::optional<FileState> state_;       // of a file, as it was opened
    std::uint64_t spoolLimit_, spooled_ = 0;
    std::uint64_t positionedLength_ = 0;
};

// Standard output, or a file replaced once everything is written; made when opened.
class OutputSink final : public PieceSink {
  public:
    explicit OutputSink(const std::optional<std::string>& path) : path_(path) {}
    ~OutputSink() override { unregisterOutput(slot_); }
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    void open() override {
        if (opened_) return;
        opened_ = true;
        if (!path_) return;
        // Registered before its temporary file exists, so that a stop from then on is told.
        slot_ = registerOutput(*path_, true);
        try {
            file_ = std::make_unique<FileReplacement>(pathFromArgument(*path_));
        } catch (...) {
            unregisterOutput(slot_);
            slot_ = -1;
            throw;
        }
        setOutputWhole(slot_, file_->undoable());
    }
    void write(std::string_view bytes) override {
        if (file_) {
            file_->write(bytes);
        } else {
            writeStandardOutput(bytes);
        }
    }
    // A stop that comes meanwhile waits for the file to be in place, and then says so.
    void commit() {
        if (!file_) return;
        if (!beginCommit()) {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));  // the stop is under way
        }
        try {
            file_->commit();
        } catch (...) {
            endCommit(slot_, false);
            throw;
        }
        endCommit(slot_, true);
    }
    // Whether what is written can still be taken back: nothing of it is left unless committed.
    bool undoable() const override { return file_ && file_->undoable(); }

  private:
    std::optional<std::string> path_;
    std::unique_ptr<FileReplacement> file_;
    int slot_ = -1;
    bool opened_ = false;
};

// The encoding found from the text itself, read whole for it (a pipe kept meanwhile) and
// checked to its end in that encoding. The input is left at its start again.
TextEncoding detectFirst(InputSource& source) {
    source.keepFrom("");
    EncodingDetector detector;
    std::string_view piece;
    for (bool more = true; more && detector.wantsMore();) {
        more = source.read(piece);
        detector.feed(piece, !more);
    }
    const TextEncoding found = detector.encoding();
    source.rewind(0);
    return found;
}

// Whether the output is the input file itself, under its name or another.
bool convertsOverItself(const ConvertOptions& options) {
    if (!options.input || !options.output || *options.input == "-") return false;
    std::error_code error;
    return fs::equivalent(pathFromArgument(*options.input), pathFromArgument(*options.output), error);
}

// The converter by words for the options: shared, or made once per list of the user's words
// (many files share it).
const words::WordConverter& wordConverter(const ConvertOptions& options) {
    if (!options.wordsFile)
        return words::WordConverter::shared(options.direction, options.annotate, options.region,
                                            options.regionWords);
    static std::mutex making;
    static std::map<std::string, std::unique_ptr<words::WordConverter>> made;
    const std::lock_guard<std::mutex> one(making);
    const std::string key = *options.wordsFile + '\0' + char(options.direction == Direction::JTF) +
                            char(options.annotate) + char(options.region) + char(options.regionWords);
    auto& converter = made[key];
    if (!converter) {
        std::ifstream in(pathFromArgument(*options.wordsFile), std::ios::binary);
        if (!in) throw fileError("Cannot open file", pathFromArgument(*options.wordsFile), lastSystemError());
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        words::WordOptions wordOptions;
        wordOptions.direction = options.direction;
        wordOptions.annotate = options.annotate;
        wordOptions.region = options.region;
        wordOptions.regionWords = options.regionWords;
        wordOptions.userWords = words::parseUserWords(bytes, options.direction);
        converter = std::make_unique<words::WordConverter>(wordOptions);
    }
    return *converter;
}

// The built-in table's one-pass forms, made once for each direction and annotation.
const ExpansionCache& builtInForms(Direction direction, bool annotate) {
    static const ExpansionCache caches[2][2] = {
        {ExpansionCache(builtInTable(), Direction::JTF, false),
         ExpansionCache(builtInTable(), Direction::JTF, true)},
        {ExpansionCache(builtInTable(), Direction::FTJ, false),
         ExpansionCache(builtInTable(), Direction::FTJ, true)}};
    return caches[direction == Direction::FTJ][annotate];
}

// A large file on a disk, GBK going out byte for byte, on several threads; false when it goes
// the usual way instead (nothing is written then).
bool convertedOnThreads(InputSource& source, PieceSink& sink, TextEncoding input,
                        const ConvertOptions& options, unsigned threads) {
    if (threads < 2 || options.phrases) return false;
    const std::optional<std::uint64_t> length = source.positionedLength();
    if (!length || *length < kThreadedFrom) return false;
    const ExpansionCache& forms = builtInForms(options.direction, options.annotate);
    if (!ParallelByteConversion::suits(forms, input, options.outputEncoding)) return false;
    ParallelByteConversion parallel(forms, threads - 1, threadedPieceBytes(*length));
    if (!parallel.run(source, sink)) {
        source.rewind(0);
        return false;
    }
    source.checkPositionedEnd();
    return true;
}

// Threads for one file: as many as the processor has, up to a few, or as TESMADIL_THREADS says
// (1: the whole conversion on one thread, as where it does not pay; the benchmarks set the two
// side by side).
unsigned threadsForOneFile() {
    if (const char* told = std::getenv("TESMADIL_THREADS")) {
        const unsigned long n = std::strtoul(told, nullptr, 10);
        if (n >= 1) return static_cast<unsigned>(std::min<unsigned long>(n, 64));
    }
    return std::min(kMostConvertingThreads + 1, std::max(1u, std::thread::hardware_concurrency()));
}

void convertWith(const CharDictionary& dictionary, const ConvertOptions& options,
                 unsigned threads) {
    OutputSink sink(options.output);
    // A file converted over itself is taken first, before a byte of it is read: one that is
    // written over is locked, so that a second conversion of it waits and then reads this one's
    // result, instead of reading the old text while this one writes the new.
    if (convertsOverItself(options)) sink.open();
    InputSource source(options.input, options.spoolLimit);
    // A text whose encoding is not named is converted as if it had been, once found; finding it
    // reads the text to its end and checks it there in that encoding, so it is known valid.
    const bool detected = !options.encoding;
    const TextEncoding input = detected ? detectFirst(source) : *options.encoding;
    std::optional<StreamDriver> driver;
    if (options.phrases) {
        driver.emplace(wordConverter(options), input, options.outputEncoding);
    } else {
        driver.emplace(dictionary, options.direction, options.annotate, input, options.outputEncoding);
    }
    setStandardOutputEncoding(driver->outputEncoding());
    // Lives as long as the conversion that reports with it.
    const std::string name = options.input && *options.input != "-" ? *options.input : "-";
    if (options.phrases && options.reportUncertain) {
        driver->onUncertain([&name](const words::WordStream::Place& p) {
            writeStandardError(words::uncertainText(name, p));
        });
    }
    if (!convertedOnThreads(source, sink, input, options, threads)) {
        if (source.seekable()) source.readPiecesOf(kFilePieceBytes);
        driver->run(source, sink, detected);
    }
    source.checkUnchanged();
    // Windows renames nothing over a file that is open, and --in-place does just that.
    source.close();
    sink.commit();
}

// The output folder, made when it is missing, as an output file would be: only the last part
// of its path, so that a mistyped folder above it is reported once rather than made, and
// rather than once for every file.
void makeOutputFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return;
    if (fs::exists(fs::symlink_status(folder, error)))
        throw fileError("Cannot create folder", folder, kErrorNotDirectory);
    if (!fs::create_directory(folder, error) && error)
        throw fileError("Cannot create folder", folder, error.value());
}

}  // namespace

void convertFile(const ConvertOptions& options) {
    convertWith(builtInTable(), options, threadsForOneFile());
}

int convertFiles(const ConvertOptions& options,
                 const std::function<void(const std::exception&, const std::string& input)>& report) {
    // Where each file goes; two files may not go to the same place.
    std::vector<ConvertOptions> jobs;
    std::set<fs::path> targets;
    for (const std::string& input : options.inputs) {
        ConvertOptions job = options;
        job.inputs.clear();
        job.input = input;
        job.output = options.inPlace
                         ? input
                         : argumentFromPath(pathFromArgument(*options.outputFolder) /
                                            pathFromArgument(input).filename());
        if (!targets.insert(fs::absolute(pathFromArgument(*job.output)).lexically_normal()).second)
            throw UsageError("two files would be written to '" + escapedName(*job.output) + "'");
        std::error_code same;
        if (!options.inPlace && fs::equivalent(pathFromArgument(input), pathFromArgument(*job.output), same))
            throw UsageError("'" + escapedName(input) + "' and '" + escapedName(*job.output) +
                             "' are the same file (--in-place converts files over themselves)");
        jobs.push_back(std::move(job));
    }

    if (options.outputFolder) makeOutputFolder(pathFromArgument(*options.outputFolder));

    // Both cores: each worker takes the next file; a failure is reported and the rest go on.
    const CharDictionary& dictionary = builtInTable();
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex reporting;
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            try {
                convertWith(dictionary, jobs[i], jobs.size() == 1 ? threadsForOneFile() : 1);
            } catch (const std::exception& error) {
                ++failures;
                const std::lock_guard<std::mutex> one(reporting);
                report(error, *jobs[i].input);
            }
        }
    };
    const std::size_t workers =
        std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();
    return failures;
}

}  // namespace tesmadil::cli
