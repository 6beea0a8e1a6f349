#include "cli/FileConversion.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "cli/StandardStreams.h"
#include "core/CharDictionary.h"
#include "core/Errors.h"
#include "core/FileBytes.h"
#include "core/NativeFile.h"
#include "core/TwoPassConversion.h"
#include "data/EmbeddedResources.h"

namespace fs = std::filesystem;

namespace tesmadil::cli {
namespace {

constexpr std::size_t kPieceBytes = 1 << 20;

// The input, read from its start twice, or once and then again from a place.
class InputSource {
  public:
    // `keepStream`: a pipe or a terminal is kept from the start for a second reading; else
    // only from keepFrom() on.
    InputSource(const std::optional<std::string>& path, bool keepStream) {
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
        if (seekable_) {
            if (!currentOffset(handle_, start_)) fail(lastSystemError());
        } else if (keepStream) {
            keepFrom("");
        }
    }

    // A pipe or a terminal cannot be read again: what comes from here on (after `before`, the
    // bytes already read that the second reading needs) is kept in a scratch file meanwhile,
    // which goes when the program does. A file on a disk needs nothing kept.
    void keepFrom(std::string_view before) {
        if (seekable_) return;
        spool_ = NativeFile::openScratch();
        if (!spool_.isOpen()) {
            const int error = lastSystemError();
            throw FileError("Cannot create a temporary file. " + systemReasonText(error),
                            "Cannot create a temporary file", "", nativeReasonText(error));
        }
        keep(before);
    }
    // The next piece, or false at the end. It lies in the source's own buffer, until the next
    // read; the buffer is not cleared first, so a small text touches no more memory than it fills.
    bool read(std::string_view& piece) {
        if (!buffer_) buffer_.reset(new char[kPieceBytes]);
        const NativeHandle from = second_ && spool_.isOpen() ? spool_.get() : handle_;
        const std::ptrdiff_t n = readSome(from, buffer_.get(), kPieceBytes);
        if (n < 0) fail(lastSystemError());
        piece = std::string_view(buffer_.get(), static_cast<std::size_t>(n));
        if (!second_) keep(piece);
        (second_ ? secondBytes_ : firstBytes_) += piece.size();
        return n > 0;
    }

    // The second reading, from `offset` in the text on (where keepFrom() was called, for a
    // pipe).
    void rewind(std::uint64_t offset = 0) {
        second_ = true;
        from_ = offset;
        const bool moved =
            spool_.isOpen() ? seekTo(spool_.get(), 0) : seekTo(handle_, start_ + offset);
        if (!moved) fail(lastSystemError());
    }

    // Both readings must have seen the same text.
    void checkUnchanged() const {
        if (firstBytes_ - from_ != secondBytes_) {
            throw FileError("The input changed while it was being converted (" +
                            std::to_string(firstBytes_ - from_) + " bytes, then " +
                            std::to_string(secondBytes_) + ")");
        }
    }

    void close() {
        file_ = NativeFile();
        spool_ = NativeFile();
    }

  private:
    void keep(std::string_view bytes) {
        if (!spool_.isOpen() || writeAll(spool_.get(), bytes)) return;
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
    NativeFile file_, spool_;
    NativeHandle handle_{};
    std::uint64_t start_ = 0, from_ = 0;
    bool seekable_ = false;
    bool second_ = false;
    std::uint64_t firstBytes_ = 0, secondBytes_ = 0;
};

// Standard output, or a file replaced once everything is written.
class OutputSink {
  public:
    explicit OutputSink(const std::optional<std::string>& path) {
        if (path) file_ = std::make_unique<FileReplacement>(pathFromArgument(*path));
    }
    void write(std::string_view bytes) {
        if (file_) {
            file_->write(bytes);
        } else {
            writeStandardOutput(bytes);
        }
    }
    void commit() {
        if (file_) file_->commit();
    }

  private:
    std::unique_ptr<FileReplacement> file_;
};

CharDictionary builtInTable() {
    const auto& resources = embeddedResources();
    return CharDictionary::fromListBytes(resources.load("Jdic", "txt"), resources.load("Fdic", "txt"));
}

void convertWith(const CharDictionary& dictionary, const ConvertOptions& options) {
    TwoPassConversion conversion(dictionary, options.direction, options.annotate,
                                 options.encoding, options.outputEncoding);
    const bool once = conversion.oneReading();
    InputSource source(options.input, !once);
    std::string_view piece;
    std::string out;
    std::optional<OutputSink> sink;
    bool more = true;
    std::uint64_t from = 0;
    if (once) {
        // Every byte string is a valid GBK text, so the output starts with the first piece.
        sink.emplace(options.output);
        bool going = true;
        while (more && going) {
            more = source.read(piece);
            out.clear();
            going = conversion.convertOnce(piece, !more, out);
            if (going) sink->write(out);
        }
        if (going) {
            source.close();
            sink->commit();
            return;
        }
        // A character whose form hangs on the rest of the text: that rest is read first (this
        // piece has been), then converted from that character's piece on.
        from = conversion.restartOffset();
        source.keepFrom(std::string(conversion.carriedAtRestart()) + std::string(piece));
    }
    while (more) {
        more = source.read(piece);
        conversion.scan(piece, !more);
    }
    // Nothing is written, not even a temporary file, before the text has proved valid.
    if (!sink) sink.emplace(options.output);
    source.rewind(from);
    for (more = true; more;) {
        more = source.read(piece);
        out.clear();
        conversion.convert(piece, !more, out);
        sink->write(out);
    }
    source.checkUnchanged();
    // Windows renames nothing over a file that is open, and --in-place does just that.
    source.close();
    sink->commit();
}

}  // namespace

void convertFile(const ConvertOptions& options) {
    convertWith(builtInTable(), options);
}

int convertFiles(const ConvertOptions& options,
                 const std::function<void(const std::exception&)>& report) {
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
            throw UsageError("two files would be written to '" + *job.output + "'");
        jobs.push_back(std::move(job));
    }

    // Both cores: each worker takes the next file; a failure is reported and the rest go on.
    const CharDictionary dictionary = builtInTable();
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex reporting;
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            try {
                convertWith(dictionary, jobs[i]);
            } catch (const std::exception& error) {
                ++failures;
                const std::lock_guard<std::mutex> one(reporting);
                report(error);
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
