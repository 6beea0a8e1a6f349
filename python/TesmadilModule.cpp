// tesmadil._tesmadil, the module behind the Python package: str in, str out; bytes-like in, in
// the encoding named, bytes out.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/EncodingNames.h"
#include "tesmadil/tesmadil.h"

namespace py = pybind11;

namespace {

// Texts at least this long are converted with the interpreter's lock released; a shorter one
// costs less than taking the lock back.
constexpr std::size_t kReleaseFrom = 4096;

// The encoding of bytes by its name, from core's table of the names Python's codecs take.
struct BytesEncoding {
    tesmadil::Encoding encoding;
    bool byMark;  // "utf-16": a mark FE FF makes it big-endian
};

tesmadil::Encoding publicEncoding(tesmadil::TextEncoding encoding) {
    switch (encoding) {
    case tesmadil::TextEncoding::Gbk:
        return tesmadil::Encoding::Gbk;
    case tesmadil::TextEncoding::Gb18030:
        return tesmadil::Encoding::Gb18030;
    case tesmadil::TextEncoding::Utf16Le:
        return tesmadil::Encoding::Utf16Le;
    case tesmadil::TextEncoding::Utf16Be:
        return tesmadil::Encoding::Utf16Be;
    case tesmadil::TextEncoding::Big5:
        return tesmadil::Encoding::Big5;
    case tesmadil::TextEncoding::Utf8:
        break;
    }
    return tesmadil::Encoding::Utf8;
}

BytesEncoding encodingOrRaise(const std::string& name) {
    const tesmadil::NamedEncoding named = tesmadil::lookupEncodingName(name);
    switch (named.kind) {
    case tesmadil::NamedEncoding::Automatic:
        return {tesmadil::Encoding::Auto, false};
    case tesmadil::NamedEncoding::Text:
        return {publicEncoding(named.encoding), false};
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

// A text as the converter reads it: a str's UTF-8 form (kept by the str itself), or the bytes
// of a bytes object, or a copy of any other buffer (which another thread could change).
struct Input {
    std::string_view borrowed;
    std::string copy;
    bool copied = false;
    bool isStr = false;
    std::string_view bytes() const { return copied ? std::string_view(copy) : borrowed; }
};

Input inputOf(py::handle text) {
    Input input;
    PyObject* object = text.ptr();
    if (PyUnicode_Check(object)) {
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
        if (!utf8) throw py::error_already_set();  // a lone surrogate
        input.borrowed = std::string_view(utf8, static_cast<std::size_t>(size));
        input.isStr = true;
    } else if (PyBytes_Check(object)) {
        input.borrowed = std::string_view(PyBytes_AS_STRING(object),
                                       static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
    } else if (PyObject_CheckBuffer(object)) {
        Py_buffer view;
        if (PyObject_GetBuffer(object, &view, PyBUF_SIMPLE) != 0) throw py::error_already_set();
        input.copy.assign(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
        PyBuffer_Release(&view);
        input.copied = true;
    } else {
        throw py::type_error(std::string("text must be str or a bytes-like object, not ") +
                             Py_TYPE(object)->tp_name);
    }
    return input;
}

py::object resultOf(std::string_view out, bool isStr) {
    if (isStr) {
        PyObject* str = PyUnicode_DecodeUTF8(out.data(), static_cast<Py_ssize_t>(out.size()), "strict");
        if (!str) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(str);
    }
    return py::bytes(out.data(), out.size());
}

// The settings of a tesmadil.Converter; the converters for str and for bytes share the tables.
class Converter {
  public:
    Converter(const std::string& to, bool annotate, const std::string& encoding)
        : Converter(to, annotate, encoding, encodingOrRaise(encoding)) {}

    const std::string& to() const { return to_; }
    bool annotate() const { return forStr_.options().annotate; }
    const std::string& encoding() const { return encodingName_; }

    py::object convert(py::object text) const {
        const Input input = inputOf(text);
        std::string out;
        try {
            if (input.isStr && input.bytes().size() < kReleaseFrom) {
                forStr_.convert(input.bytes(), out);
            } else {
                py::gil_scoped_release unlocked;
                converterFor(input).convert(input.bytes(), out);
            }
        } catch (const tesmadil::ConversionError& error) {
            raise(error, std::nullopt);
        }
        return resultOf(out, input.isStr);
    }

    // The texts converted with the lock released, a chunk at a time, so that each text is
    // converted while it is still in the processor's caches from being read; the results of a
    // chunk in one buffer.
    py::list convertMany(const py::iterable& texts) const {
        constexpr std::size_t kChunk = 256;
        const auto items = py::reinterpret_steal<py::list>(PySequence_List(texts.ptr()));
        if (!items) throw py::error_already_set();
        const auto count = static_cast<std::size_t>(PyList_GET_SIZE(items.ptr()));
        py::list results(count);
        std::vector<Input> inputs(std::min(count, kChunk));
        std::vector<std::size_t> ends(inputs.size());
        std::string outs;
        for (std::size_t first = 0; first < count; first += kChunk) {
            const std::size_t n = std::min(kChunk, count - first);
            for (std::size_t i = 0; i < n; ++i)
                inputs[i] = inputOf(PyList_GET_ITEM(items.ptr(), static_cast<Py_ssize_t>(first + i)));
            outs.clear();
            std::optional<std::size_t> failed;
            std::optional<tesmadil::ConversionError> failure;
            {
                py::gil_scoped_release unlocked;
                for (std::size_t i = 0; i < n; ++i) {
                    try {
                        converterFor(inputs[i]).convert(inputs[i].bytes(), outs);
                    } catch (const tesmadil::ConversionError& error) {
                        failed = first + i;
                        failure.emplace(error);
                        break;
                    }
                    ends[i] = outs.size();
                }
            }
            if (failed) raise(*failure, failed);
            for (std::size_t i = 0, start = 0; i < n; start = ends[i++]) {
                py::object result = resultOf(std::string_view(outs).substr(start, ends[i] - start),
                                             inputs[i].isStr);
                PyList_SET_ITEM(results.ptr(), static_cast<Py_ssize_t>(first + i), result.release().ptr());
            }
        }
        return results;
    }

  private:
    Converter(const std::string& to, bool annotate, const std::string& encoding,
              BytesEncoding bytesEncoding)
        : to_(to),
          encodingName_(encoding),
          byMark_(bytesEncoding.byMark),
          forStr_(targetNamed(to), {annotate, tesmadil::Encoding::Utf8}),
          forBytes_(targetNamed(to), {annotate, bytesEncoding.encoding}),
          forBigEndian_(targetNamed(to), {annotate, tesmadil::Encoding::Utf16Be}) {}

    const tesmadil::Converter& converterFor(const Input& input) const {
        if (input.isStr) return forStr_;
        if (byMark_ && tesmadil::utf16OrderOfMark(input.bytes()) == tesmadil::TextEncoding::Utf16Be)
            return forBigEndian_;
        return forBytes_;
    }

    std::string to_, encodingName_;
    bool byMark_;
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

    py::class_<Converter>(m, "Converter",
                          "A conversion set up once and used for many texts. Any number of "
                          "threads may share one; it pickles, for other processes and machines.")
        .def(py::init([](const std::string& to, bool annotate, const py::object& encoding) {
                 return Converter(to, annotate, encodingArgument(encoding));
             }),
             py::arg("to") = "traditional", py::arg("annotate").noconvert() = false,
             py::arg("encoding") = "auto",
             "to: 'traditional' or 'simplified'. annotate: write each converted character as "
             "国(國) followed by a space. encoding: that of bytes given to convert ('auto' finds "
             "it from the text: a byte-order mark; else the encoding whose reading is clearly the "
             "most likely as Chinese text, or ConversionError when that is unclear); a str is "
             "always a str.")
        .def_property_readonly("to", &Converter::to)
        .def_property_readonly("annotate", &Converter::annotate)
        .def_property_readonly("encoding", &Converter::encoding)
        .def("convert", &Converter::convert, py::arg("text"),
             "The text converted: a str for a str, bytes in the same encoding for bytes-like.")
        .def("convert_many", &Converter::convertMany, py::arg("texts"),
             "A list of the texts converted, in order, with the interpreter's lock released for "
             "the whole batch.")
        .def("__repr__",
             [](const Converter& c) {
                 return "tesmadil.Converter(to='" + c.to() + "', annotate=" +
                        (c.annotate() ? "True" : "False") + ", encoding='" + c.encoding() + "')";
             })
        // Rebuilt from its settings by the class itself, which every pickle protocol can do; the
        // default reduction of protocols 0 and 1 would make a bare instance that has no converter.
        .def("__reduce__",
             [](py::object self) {
                 const Converter& c = self.cast<const Converter&>();
                 return py::make_tuple(py::type::of(self),
                                       py::make_tuple(c.to(), c.annotate(), c.encoding()));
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
                  "written as 国(國) followed by a space.";
        m.def(
            ("to_" + to).c_str(),
            [&to](py::object text, bool annotate, const py::object& encoding) {
                return Converter(to, annotate, encodingArgument(encoding)).convert(text);
            },
            py::arg("text"), py::kw_only(), py::arg("annotate").noconvert() = false,
            py::arg("encoding") = "gbk", docs[i].c_str());
    }
    m.attr("__version__") = tesmadil::version();
}
