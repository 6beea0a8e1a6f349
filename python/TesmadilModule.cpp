// tesmadil._tesmadil, the module behind the Python package: str in, str out; bytes-like in, in
// the encoding named, bytes out.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/encoding/CodePointName.h"
#include "core/encoding/DefaultEncoding.h"
#include "core/encoding/EncodingNames.h"
#include "lib/PublicEncoding.h"
#include "tesmadil/tesmadil.h"

namespace py = pybind11;

namespace {

// Texts at least this long are converted with the interpreter's lock released; a shorter one
// costs less than taking the lock back.
constexpr std::size_t kReleaseFrom = 4096;

// The encoding of bytes nobody names, for the functions and Converter alike (core's rule:
// GBK); named "auto", bytes are found out.
const std::string kDefaultEncoding(tesmadil::defaultEncodingName(tesmadil::BytesCaller::Python));

// The encoding of bytes by its name, from core's table of the names Python's codecs take.
struct BytesEncoding {
    tesmadil::Encoding encoding;
    bool byMark;  // "utf-16": a mark FE FF makes it big-endian
};

BytesEncoding encodingOrRaise(const std::string& name) {
    const tesmadil::NamedEncoding named = tesmadil::lookupEncodingName(name);
    switch (named.kind) {
    case tesmadil::NamedEncoding::Automatic:
        return {tesmadil::Encoding::Auto, false};
    case tesmadil::NamedEncoding::Text:
        return {tesmadil::publicEncoding(named.encoding), false};
    case tesmadil::NamedEncoding::Utf16ByMark:
        return {tesmadil::Encoding::Utf16Le, true};
    case tesmadil::NamedEncoding::Unsupported:
    case tesmadil::NamedEncoding::Unknown:
        break;
    }
    throw py::value_error(tesmadil::refusedEncodingMessage(name, named, true));
}

// Python's own rule for names: a str, never bytes.
std::string encodingArgument(const py::handle& name) {
    if (!PyUnicode_Check(name.ptr()))
        throw py::type_error(std::string("encoding must be str, not ") + Py_TYPE(name.ptr())->tp_name);
    return name.cast<std::string>();
}

tesmadil::Target targetNamed(const std::string& name) {
    if (name == "traditional") return tesmadil::Target::Traditional;
    if (name == "simplified") return tesmadil::Target::Simplified;
    throw py::value_error("to must be 'traditional' or 'simplified', not '" + name + "'");
}

// tesmadil.ConversionError, a ValueError with the offset of the byte (in the text's encoding;
// for a str, in its UTF-8 form) and, from convert_many, the index of the text.
PyObject* conversionError = nullptr;

[[noreturn]] void raise(const tesmadil::ConversionError& error, std::optional<std::size_t> index) {
    std::string message = error.what();
    if (index) message = "text " + std::to_string(*index) + ": " + message;
    py::object instance = py::reinterpret_borrow<py::object>(conversionError)(py::str(message));
    instance.attr("offset") = error.offset();
    instance.attr("index") = index ? py::object(py::int_(*index)) : py::object(py::none());
    PyErr_SetObject(conversionError, instance.ptr());
    throw py::error_already_set();
}

// A str's characters written as UTF-8, appended to `out`, from its own 1-, 2- or 4-byte form:
// never through PyUnicode_AsUTF8, which would keep a UTF-8 copy inside the str for as long as
// it lives. Needs no lock (a str never changes). Throws ConversionError at a lone surrogate,
// which UTF-8 cannot hold.
template <typename Unit>
void appendUtf8(const Unit* units, std::size_t length, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + length * (sizeof(Unit) == 1 ? 2 : sizeof(Unit) == 2 ? 3 : 4));
    char* to = out.data() + start;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t c = units[i];
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *to++ = static_cast<char>(0xC0 | c >> 6);
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c < 0xE000) {
                const std::size_t offset = static_cast<std::size_t>(to - (out.data() + start));
                out.resize(start);
                throw tesmadil::ConversionError(
                    "The lone surrogate " + tesmadil::codePointName(c) + " at byte offset " +
                        std::to_string(offset) + " of the text's UTF-8 form is no character",
                    offset);
            }
            *to++ = static_cast<char>(0xE0 | c >> 12);
            *to++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | c >> 18);
            *to++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            *to++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

// A text as the converter reads it, taken with the lock held and read without it: the bytes of
// an ASCII str or of a bytes object; the characters of any other str, written as UTF-8 when it
// is converted; any other buffer held (not copied) until it is released with the lock held
// again, so that it can be neither resized nor freed meanwhile.
class Input {
  public:
    Input() = default;
    explicit Input(PyObject* object) {
        if (PyUnicode_Check(object)) {
            isStr_ = true;
            kind_ = PyUnicode_KIND(object);
            data_ = PyUnicode_DATA(object);
            length_ = static_cast<std::size_t>(PyUnicode_GET_LENGTH(object));
            if (PyUnicode_IS_ASCII(object)) kind_ = 0;
        } else if (PyBytes_Check(object)) {
            data_ = PyBytes_AS_STRING(object);
            length_ = static_cast<std::size_t>(PyBytes_GET_SIZE(object));
        } else if (PyObject_CheckBuffer(object)) {
            if (PyObject_GetBuffer(object, &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
            held_ = true;
            data_ = view_.buf;
            length_ = static_cast<std::size_t>(view_.len);
        } else {
            throw py::type_error(std::string("text must be str or a bytes-like object, not ") +
                                 Py_TYPE(object)->tp_name);
        }
    }
    Input(Input&& other) noexcept { *this = std::move(other); }
    Input& operator=(Input&& other) noexcept {
        if (this != &other) {
            release();
            data_ = other.data_;
            length_ = other.length_;
            kind_ = other.kind_;
            isStr_ = other.isStr_;
            held_ = other.held_;
            view_ = other.view_;
            other.held_ = false;
        }
        return *this;
    }
    ~Input() { release(); }

    bool isStr() const { return isStr_; }
    std::size_t length() const { return length_; }
    // The bytes to convert: the text's own, or its UTF-8 form written into `scratch`.
    std::string_view bytes(std::string& scratch) const {
        if (!isStr_ || kind_ == 0) return {static_cast<const char*>(data_), length_};
        scratch.clear();
        if (kind_ == PyUnicode_1BYTE_KIND) appendUtf8(static_cast<const Py_UCS1*>(data_), length_, scratch);
        else if (kind_ == PyUnicode_2BYTE_KIND) appendUtf8(static_cast<const Py_UCS2*>(data_), length_, scratch);
        else appendUtf8(static_cast<const Py_UCS4*>(data_), length_, scratch);
        return scratch;
    }

  private:
    // With the lock held.
    void release() {
        if (held_) PyBuffer_Release(&view_);
        held_ = false;
    }

    const void* data_ = nullptr;
    std::size_t length_ = 0;
    int kind_ = 0;  // a str's form; 0 for ASCII, whose bytes are its UTF-8
    bool isStr_ = false;
    bool held_ = false;
    Py_buffer view_{};
};

py::object resultOf(std::string_view out, bool isStr) {
    if (isStr) {
        PyObject* str = PyUnicode_DecodeUTF8(out.data(), static_cast<Py_ssize_t>(out.size()), "strict");
        if (!str) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(str);
    }
    return py::bytes(out.data(), out.size());
}

// A round of convert_many: texts taken with the lock held, converted without it in slices, by
// the calling thread and the workers together; each slice's results in one buffer.
struct Round {
    std::size_t first = 0;  // the index of its first text in the whole list
    std::vector<Input> inputs;
    // Whether the workers lay str results out: worth it where they share the work; one thread
    // alone does better with the interpreter's own decoder.
    bool laidOut = false;
    // A str result laid out by the worker as the str will hold it, so that with the lock held
    // it is only copied in: its length, its largest character (which decides the str's form)
    // and where its characters are (in `out` when all are ASCII, else in `forms`).
    struct StrForm {
        std::size_t at = 0, length = 0;
        std::uint32_t maxChar = 0;
    };
    struct Slice {
        std::size_t begin = 0, end = 0;
        std::string out, scratch, forms;
        std::vector<std::size_t> ends;
        std::vector<StrForm> strForms;  // one for each text, for a str
        std::optional<std::size_t> failed;  // the text, within the round
        std::optional<tesmadil::ConversionError> failure;
        const Round* round = nullptr;
    };
    std::vector<Slice> slices;
};

// The threads of one convert_many call besides the caller, each taking the next slice of the
// round in hand until none is left. They live for the call (no pool outlives it, so a fork
// finds none), and touch no Python object but the texts' bytes, which hold still.
class Workers {
  public:
    Workers(std::size_t count, const std::function<void(Round::Slice&)>& work) : work_(work) {
        for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { serve(); });
    }
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // Starts the round's slices on the workers; the caller then takes slices too, in finish().
    void start(Round& round) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            round_ = &round;
            next_ = 0;
            busy_ = 0;
        }
        wake_.notify_all();
    }
    // Takes slices until none is left, then waits for those the workers took.
    void finish() {
        while (Round::Slice* slice = take()) {
            work_(*slice);
            done();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return busy_ == 0; });
        round_ = nullptr;
    }

  private:
    Round::Slice* take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!round_ || next_ == round_->slices.size()) return nullptr;
        ++busy_;
        return &round_->slices[next_++];
    }
    void done() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--busy_ == 0 && next_ == round_->slices.size()) finished_.notify_all();
    }
    void serve() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] {
                    return stopping_ || (round_ && next_ < round_->slices.size());
                });
                if (stopping_) return;
            }
            while (Round::Slice* slice = take()) {
                work_(*slice);
                done();
            }
        }
    }

    std::function<void(Round::Slice&)> work_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    Round* round_ = nullptr;
    std::size_t next_ = 0, busy_ = 0;
    bool stopping_ = false;
};

// The settings of a conversion by words, as Python gives them: phrases=True, region='tw' or
// 'hk' (None: the standard forms), region_words=True, words=[(simplified, traditional), ...].
struct WordSettings {
    bool phrases = false;
    std::optional<std::string> region;
    bool regionWords = false;
    std::vector<tesmadil::Word> words;

    static WordSettings of(bool phrases, const py::object& region, const py::object& words,
                           bool regionWords) {
        WordSettings settings;
        settings.phrases = phrases;
        settings.regionWords = regionWords;
        if (!region.is_none()) {
            if (!PyUnicode_Check(region.ptr()))
                throw py::type_error(std::string("region must be str or None, not ") + Py_TYPE(region.ptr())->tp_name);
            const std::string name = region.cast<std::string>();
            if (name != "tw" && name != "hk") throw py::value_error("region must be 'tw', 'hk' or None, not '" + name + "'");
            settings.region = name;
        }
        if (!words.is_none()) {
            for (const py::handle item : py::iter(words)) {
                const bool pair = PyTuple_Check(item.ptr()) || PyList_Check(item.ptr());
                if (!pair || py::len(item) != 2)
                    throw py::type_error("words must be pairs (simplified, traditional) of str");
                const py::handle simplified = item[py::int_(0)], traditional = item[py::int_(1)];
                if (!PyUnicode_Check(simplified.ptr()) || !PyUnicode_Check(traditional.ptr()))
                    throw py::type_error("words must be pairs (simplified, traditional) of str");
                settings.words.emplace_back(simplified.cast<std::string>(), traditional.cast<std::string>());
            }
        }
        // As the converter's --region and --words go with --phrases.
        if (!phrases && settings.region) throw py::value_error("region goes with phrases=True");
        if (regionWords && (!phrases || !settings.region))
            throw py::value_error("region_words goes with phrases=True and a region");
        if (!phrases && !settings.words.empty()) throw py::value_error("words go with phrases=True");
        return settings;
    }

    tesmadil::Options options() const {
        tesmadil::Options options;
        options.phrases(phrases).words(words).regionWords(regionWords);
        if (region) options.region(*region == "tw" ? tesmadil::Region::Taiwan : tesmadil::Region::HongKong);
        return options;
    }
    py::object regionObject() const { return region ? py::object(py::str(*region)) : py::object(py::none()); }
    py::tuple wordsTuple() const {
        py::tuple tuple(words.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            tuple[i] = py::make_tuple(py::str(words[i].first), py::str(words[i].second));
        return tuple;
    }
};

// tesmadil.Uncertain, a named tuple: where a character of several forms that no word decided
// is (the index in a str, the byte offset in bytes), the character, the form chosen, the others.
PyObject* uncertainType = nullptr;

// The settings of a tesmadil.Converter; the converters for str and for bytes share the tables.
class Converter {
  public:
    Converter(const std::string& to, bool annotate, const std::string& encoding, bool mark,
              const WordSettings& words = {})
        : Converter(to, annotate, encoding, mark, encodingOrRaise(encoding), words) {}

    const std::string& to() const { return to_; }
    bool annotate() const { return forStr_.options().annotate(); }
    const std::string& encoding() const { return encodingName_; }
    bool mark() const { return forBytes_.options().mark(); }
    // What makes two converters convert alike: the codec the name stands for, not its spelling.
    bool phrases() const { return words_.phrases; }
    py::object region() const { return words_.regionObject(); }
    bool regionWords() const { return words_.regionWords; }
    py::tuple words() const { return words_.wordsTuple(); }
    py::tuple key() const {
        return py::make_tuple(to_, annotate(), codec_, mark(), phrases(), region(), words(), regionWords());
    }

    // The characters of several forms that no word decided, in order.
    py::list uncertain(py::object text) const {
        if (!words_.phrases) throw py::value_error("uncertain characters come with phrases=True");
        const Input input(text.ptr());
        std::string out, scratch;
        std::vector<tesmadil::Uncertain> found;
        const auto run = [&] {
            const std::string_view bytes = input.bytes(scratch);
            converterFor(input, bytes).convert(bytes, out, found);
            return bytes;
        };
        std::string_view bytes;
        try {
            if (input.length() < kReleaseFrom) {
                bytes = run();
            } else {
                py::gil_scoped_release unlocked;
                bytes = run();
            }
        } catch (const tesmadil::ConversionError& error) {
            raise(error, std::nullopt);
        }
        py::list list;
        // A str's places are its characters: the UTF-8 bytes before each, counted once through.
        std::size_t byte = 0, index = 0;
        const py::handle type(uncertainType);
        for (const tesmadil::Uncertain& u : found) {
            std::size_t at = static_cast<std::size_t>(u.offset);
            if (input.isStr()) {
                for (; byte < at; ++byte) index += (static_cast<unsigned char>(bytes[byte]) & 0xC0) != 0x80;
                at = index;
            }
            py::list others;
            for (const std::string& other : u.others) others.append(py::str(other));
            list.append(type(at, py::str(u.character), py::str(u.chosen), py::tuple(others)));
        }
        return list;
    }

    py::object convert(py::object text) const {
        const Input input(text.ptr());
        std::string out, scratch;
        try {
            if (input.length() < kReleaseFrom) {
                const std::string_view bytes = input.bytes(scratch);
                converterFor(input, bytes).convert(bytes, out);
            } else {
                py::gil_scoped_release unlocked;
                const std::string_view bytes = input.bytes(scratch);
                converterFor(input, bytes).convert(bytes, out);
            }
        } catch (const tesmadil::ConversionError& error) {
            raise(error, std::nullopt);
        }
        return resultOf(out, input.isStr());
    }

    // The texts a round at a time: taken with the lock held (which lets Ctrl-C in between
    // rounds), converted without it, by `threads` threads, each text while it is still in the
    // processor's caches from being read.
    py::list convertMany(const py::iterable& texts, std::size_t threads) const {
        const auto items = py::reinterpret_steal<py::list>(PySequence_List(texts.ptr()));
        if (!items) throw py::error_already_set();
        const auto count = static_cast<std::size_t>(PyList_GET_SIZE(items.ptr()));
        py::list results(count);
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
        // No more threads than slices of some size to give them.
        threads = std::max<std::size_t>(1, std::min(threads, count / kSliceTexts));
        const std::size_t roundTexts = kRoundTexts * threads, roundBytes = kRoundBytes * threads;
        const auto convertSlice = [this](Round::Slice& slice) { convertSlice_(slice); };
        std::optional<Workers> workers;
        if (threads > 1) workers.emplace(threads - 1, convertSlice);

        Round round;
        round.laidOut = threads > 1;
        for (std::size_t first = 0; first < count; first += round.inputs.size()) {
            round.first = first;
            round.inputs.clear();
            // So many texts, or so many bytes, whichever comes first: the results stay in the
            // caches until they are taken out.
            for (std::size_t bytes = 0; first + round.inputs.size() < count &&
                                        round.inputs.size() < roundTexts && bytes < roundBytes;) {
                const auto at = static_cast<Py_ssize_t>(first + round.inputs.size());
                bytes += round.inputs.emplace_back(PyList_GET_ITEM(items.ptr(), at)).length();
            }
            const std::size_t n = round.inputs.size();
            const std::size_t sliceCount = threads == 1 ? 1 : std::min(n, threads * 4);
            round.slices.resize(sliceCount);
            for (std::size_t k = 0; k < sliceCount; ++k) {
                Round::Slice& slice = round.slices[k];
                slice.begin = n * k / sliceCount;
                slice.end = n * (k + 1) / sliceCount;
                slice.round = &round;
            }
            {
                py::gil_scoped_release unlocked;
                if (workers) {
                    workers->start(round);
                    workers->finish();
                } else {
                    convertSlice_(round.slices[0]);
                }
            }
            for (const Round::Slice& slice : round.slices) {
                if (slice.failed) raise(*slice.failure, first + *slice.failed);
            }
            for (const Round::Slice& slice : round.slices) {
                std::size_t start = 0;
                for (std::size_t i = slice.begin; i < slice.end; ++i) {
                    const std::size_t end = slice.ends[i - slice.begin];
                    py::object result =
                        round.laidOut && round.inputs[i].isStr()
                            ? strOf(slice, slice.strForms[i - slice.begin], start)
                            : resultOf(std::string_view(slice.out).substr(start, end - start),
                                       round.inputs[i].isStr());
                    PyList_SET_ITEM(results.ptr(), static_cast<Py_ssize_t>(first + i), result.release().ptr());
                    start = end;
                }
            }
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        }
        return results;
    }

  private:
    // Texts that each thread takes at least, and the texts or bytes that one round takes per
    // thread: enough to spread the cost of waking the workers, few enough to let Ctrl-C in soon
    // and to keep a round's results in the processor's caches.
    static constexpr std::size_t kSliceTexts = 64;
    static constexpr std::size_t kRoundTexts = 4096, kRoundBytes = 256 * 1024;

    Converter(const std::string& to, bool annotate, const std::string& encoding, bool mark,
              BytesEncoding bytesEncoding, const WordSettings& words)
        : to_(to),
          encodingName_(encoding),
          codec_(tesmadil::lookupEncodingName(encoding).codec),
          byMark_(bytesEncoding.byMark),
          words_(words),
          forStr_(made(to, words.options().annotate(annotate).encoding(tesmadil::Encoding::Utf8))),
          forBytes_(made(to, words.options().annotate(annotate).encoding(bytesEncoding.encoding).mark(mark))),
          forBigEndian_(made(to, words.options().annotate(annotate).encoding(tesmadil::Encoding::Utf16Be).mark(mark))) {}

    // A user's word that is not Han characters is Python's ValueError.
    static tesmadil::Converter made(const std::string& to, const tesmadil::Options& options) {
        try {
            return tesmadil::Converter(targetNamed(to), options);
        } catch (const std::invalid_argument& error) {
            throw py::value_error(error.what());
        }
    }

    const tesmadil::Converter& converterFor(const Input& input, std::string_view bytes) const {
        if (input.isStr()) return forStr_;
        if (byMark_ && tesmadil::utf16OrderOfMark(bytes) == tesmadil::TextEncoding::Utf16Be)
            return forBigEndian_;
        return forBytes_;
    }

    // The str of a result the worker laid out.
    static py::object strOf(const Round::Slice& slice, const Round::StrForm& form, std::size_t start) {
        PyObject* str = PyUnicode_New(static_cast<Py_ssize_t>(form.length), form.maxChar);
        if (!str) throw py::error_already_set();
        const char* from = form.maxChar < 0x80 ? slice.out.data() + start : slice.forms.data() + form.at;
        std::memcpy(PyUnicode_DATA(str), from, form.length * PyUnicode_KIND(str));
        return py::reinterpret_steal<py::object>(str);
    }

    // The result's characters (valid UTF-8, from a str) in the form the str will have.
    static Round::StrForm layOut(std::string_view utf8, std::string& forms) {
        Round::StrForm form;
        const auto next = [&](std::size_t& i) -> std::uint32_t {
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < 0x80) return i += 1, b;
            const auto c = [&](std::size_t k) { return static_cast<std::uint32_t>(utf8[i + k]) & 0x3F; };
            std::uint32_t cp;
            if (b < 0xE0) cp = (b & 0x1Fu) << 6 | c(1), i += 2;
            else if (b < 0xF0) cp = (b & 0x0Fu) << 12 | c(1) << 6 | c(2), i += 3;
            else cp = (b & 0x07u) << 18 | c(1) << 12 | c(2) << 6 | c(3), i += 4;
            return cp;
        };
        for (std::size_t i = 0; i < utf8.size();) {
            form.maxChar = std::max(form.maxChar, next(i));
            ++form.length;
        }
        if (form.maxChar < 0x80) return form;
        const std::size_t unit = form.maxChar < 0x100 ? 1 : form.maxChar < 0x10000 ? 2 : 4;
        form.at = forms.size();
        forms.resize(form.at + form.length * unit);
        char* to = forms.data() + form.at;
        for (std::size_t i = 0; i < utf8.size();) {
            const std::uint32_t cp = next(i);
            if (unit == 1) *to++ = static_cast<char>(cp);
            else if (unit == 2) { const auto u = static_cast<std::uint16_t>(cp); std::memcpy(to, &u, 2); to += 2; }
            else { std::memcpy(to, &cp, 4); to += 4; }
        }
        return form;
    }

    void convertSlice_(Round::Slice& slice) const {
        slice.out.clear();
        slice.forms.clear();
        slice.strForms.clear();
        slice.ends.clear();
        slice.failed.reset();
        slice.failure.reset();
        const Round& round = *slice.round;
        for (std::size_t i = slice.begin; i < slice.end; ++i) {
            try {
                const Input& input = round.inputs[i];
                const std::string_view bytes = input.bytes(slice.scratch);
                const std::size_t start = slice.out.size();
                converterFor(input, bytes).convert(bytes, slice.out);
                if (round.laidOut)
                    slice.strForms.push_back(input.isStr()
                                                 ? layOut(std::string_view(slice.out).substr(start), slice.forms)
                                                 : Round::StrForm{});
            } catch (const tesmadil::ConversionError& error) {
                slice.failed = i;
                slice.failure.emplace(error);
                return;
            }
            slice.ends.push_back(slice.out.size());
        }
    }

    std::string to_, encodingName_;
    std::string_view codec_;
    bool byMark_;
    WordSettings words_;
    tesmadil::Converter forStr_, forBytes_, forBigEndian_;
};

}  // namespace

PYBIND11_MODULE(_tesmadil, m) {
    m.doc() = "Chinese text between simplified and traditional characters, with Tesmadil's "
              "table of 2,553 character pairs.";
    conversionError = PyErr_NewExceptionWithDoc(
        "tesmadil.ConversionError",
        "A text that is not valid in its encoding, or whose result that encoding cannot hold. "
        "`offset` is the byte at fault (for a str, in its UTF-8 form); `index` is the text's "
        "place in convert_many, else None.",
        PyExc_ValueError, nullptr);
    m.add_object("ConversionError", py::handle(conversionError));
    {
        py::object namedtuple = py::module_::import("collections").attr("namedtuple");
        py::object type = namedtuple("Uncertain", py::make_tuple("offset", "character", "chosen", "others"),
                                     py::arg("module") = "tesmadil");
        type.attr("__doc__") =
            "A character of several forms that no word decided, in a conversion by words: offset "
            "(its index in a str, its byte offset in bytes), the character, the form chosen and "
            "the others.";
        uncertainType = type.release().ptr();
        m.add_object("Uncertain", py::handle(uncertainType));
    }

    py::class_<Converter>(m, "Converter",
                          "A conversion set up once and used for many texts. Any number of "
                          "threads may share one; it pickles, for other processes and machines, "
                          "and two with the same settings are equal and hash alike.")
        .def(py::init([](const std::string& to, bool annotate, const py::object& encoding, bool mark,
                         bool phrases, const py::object& region, const py::object& words, bool regionWords) {
                 return Converter(to, annotate, encodingArgument(encoding), mark,
                                  WordSettings::of(phrases, region, words, regionWords));
             }),
             py::arg("to") = "traditional", py::arg("annotate").noconvert() = false,
             py::arg("encoding") = kDefaultEncoding, py::arg("mark").noconvert() = true,
             py::arg("phrases").noconvert() = false, py::arg("region") = py::none(),
             py::arg("words") = py::none(), py::arg("region_words").noconvert() = false,
             "to: 'traditional' or 'simplified'. annotate: write each converted character as "
             "国(國) followed by a space. encoding: that of bytes given to convert, 'gbk' unless "
             "named ('auto' finds it from the text: a byte-order mark; else the encoding whose "
             "reading is clearly the most likely as Chinese text, or ConversionError when that "
             "is unclear); a str is always a str. mark=False: UTF-16 results start with a "
             "byte-order mark only where the text did (for texts converted piece by piece). "
             "phrases=True: by words, each word in the form its meaning takes (头发 -> 頭髮), "
             "with region='tw' or 'hk' for Taiwan's or Hong Kong's forms (region_words=True: its "
             "own words too, 软件 -> 軟體) and words=[(simplified, traditional), ...] the user's "
             "own words, which win.")
        .def_property_readonly("to", &Converter::to)
        .def_property_readonly("annotate", &Converter::annotate)
        .def_property_readonly("encoding", &Converter::encoding)
        .def_property_readonly("mark", &Converter::mark)
        .def_property_readonly("phrases", &Converter::phrases)
        .def_property_readonly("region", &Converter::region)
        .def_property_readonly("region_words", &Converter::regionWords)
        .def_property_readonly("words", &Converter::words)
        .def("uncertain", &Converter::uncertain, py::arg("text"),
             "By words: the characters of several forms that no word decided in the text, in order, "
             "as tesmadil.Uncertain(offset, character, chosen, others), so that a person checks just "
             "those. ValueError without phrases=True.")
        .def("convert", &Converter::convert, py::arg("text"),
             "The text converted: a str for a str, bytes in the same encoding for bytes-like.")
        .def("convert_many", &Converter::convertMany, py::arg("texts"), py::kw_only(),
             py::arg("threads") = 1,
             "A list of the texts converted, in order, with the interpreter's lock released "
             "while they convert (taken back between rounds of a few thousand texts, so Ctrl-C "
             "stops it). threads: how many threads convert them, 0 for one per processor.")
        .def("__repr__",
             [](const Converter& c) {
                 std::string words;
                 if (c.phrases()) {
                     words = ", phrases=True";
                     if (!c.region().is_none()) words += ", region='" + c.region().cast<std::string>() + "'";
                     if (c.regionWords()) words += ", region_words=True";
                     if (py::len(c.words()) != 0)
                         words += ", words=" + py::repr(py::list(c.words())).cast<std::string>();
                 }
                 return "tesmadil.Converter(to='" + c.to() + "', annotate=" +
                        (c.annotate() ? "True" : "False") + ", encoding='" + c.encoding() + "'" +
                        (c.mark() ? "" : ", mark=False") + words + ")";
             })
        .def("__eq__",
             [](const Converter& a, const py::object& b) -> py::object {
                 if (!py::isinstance<Converter>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(a.key().equal(b.cast<const Converter&>().key()));
             })
        .def("__hash__", [](const Converter& c) { return py::hash(c.key()); })
        // Rebuilt from its settings by the class itself, which every pickle protocol can do; the
        // default reduction of protocols 0 and 1 would make a bare instance that has no converter.
        .def("__reduce__", [](py::object self) {
            const Converter& c = self.cast<const Converter&>();
            return py::make_tuple(py::type::of(self),
                                  py::make_tuple(c.to(), c.annotate(), c.encoding(), c.mark(), c.phrases(),
                                                 c.region(), py::list(c.words()), c.regionWords()));
        });

    static const std::string conversions[2][2] = {
        {"traditional", "Simplified to traditional characters."},
        {"simplified", "Traditional to simplified characters."}};
    static std::string docs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& to = conversions[i][0];
        docs[i] = conversions[i][1] +
                  " A str gives a str; bytes-like text is GBK unless `encoding` says otherwise "
                  "(named as Python's codecs name them: 'auto', 'gbk', 'gb2312', 'gb18030', "
                  "'utf-8', 'utf-16', 'utf-16le', 'utf-16be', 'big5', and their aliases) and gives "
                  "bytes in the same encoding. With annotate=True each converted character is "
                  "written as 国(國) followed by a space; mark=False: a UTF-16 result starts with "
                  "a byte-order mark only where the text did. phrases=True converts by words "
                  "(头发 -> 頭髮), with region='tw' or 'hk', region_words=True and "
                  "words=[(simplified, traditional), ...] as for Converter.";
        m.def(
            ("to_" + to).c_str(),
            [&to](py::object text, bool annotate, const py::object& encoding, bool mark, bool phrases,
                  const py::object& region, const py::object& words, bool regionWords) {
                return Converter(to, annotate, encodingArgument(encoding), mark,
                                 WordSettings::of(phrases, region, words, regionWords))
                    .convert(text);
            },
            py::arg("text"), py::kw_only(), py::arg("annotate").noconvert() = false,
            py::arg("encoding") = kDefaultEncoding, py::arg("mark").noconvert() = true,
            py::arg("phrases").noconvert() = false, py::arg("region") = py::none(),
            py::arg("words") = py::none(), py::arg("region_words").noconvert() = false,
            docs[i].c_str());
    }
    m.attr("__version__") = tesmadil::version();
}
