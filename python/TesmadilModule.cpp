// tesmadil for Python: str in, str out; bytes are GBK (or the encoding named), bytes out.
#include <pybind11/pybind11.h>

#include <string>
#include <tuple>

#include "tesmadil/tesmadil.h"

namespace py = pybind11;

namespace {

tesmadil::Encoding encodingNamed(const std::string& name) {
    if (name == "gbk" || name == "cp936") return tesmadil::Encoding::Gbk;
    if (name == "gb18030") return tesmadil::Encoding::Gb18030;
    if (name == "utf-8" || name == "utf8") return tesmadil::Encoding::Utf8;
    if (name == "utf-16le" || name == "utf16le") return tesmadil::Encoding::Utf16Le;
    if (name == "utf-16be" || name == "utf16be") return tesmadil::Encoding::Utf16Be;
    if (name == "big5" || name == "cp950") return tesmadil::Encoding::Big5;
    throw py::value_error(
        "encoding must be 'gbk', 'gb18030', 'utf-8', 'utf-16le', 'utf-16be' or 'big5', not '" +
        name + "'");
}

using Call = std::string (*)(std::string_view, const tesmadil::Options&);

py::str convertStr(Call call, const py::str& text, bool annotate) {
    const std::string utf8 = text;  // pybind11 encodes as UTF-8 (refuses lone surrogates)
    std::string out;
    {
        py::gil_scoped_release unlocked;
        out = call(utf8, tesmadil::Options{annotate, tesmadil::Encoding::Utf8});
    }
    return py::str(out);
}

py::bytes convertBytes(Call call, const py::bytes& text, bool annotate, const std::string& encoding) {
    const std::string bytes = text;
    const tesmadil::Options options{annotate, encodingNamed(encoding)};
    std::string out;
    {
        py::gil_scoped_release unlocked;
        out = call(bytes, options);
    }
    return py::bytes(out);
}

}  // namespace

PYBIND11_MODULE(tesmadil, m) {
    m.doc() = "Chinese text between simplified and traditional characters, with Tesmadil's "
              "table of 2,553 character pairs.";
    py::register_exception<tesmadil::ConversionError>(m, "ConversionError", PyExc_ValueError);

    for (const auto& [name, call, doc] :
         {std::tuple<const char*, Call, const char*>{
              "to_traditional", &tesmadil::toTraditional,
              "Simplified to traditional characters. A str gives a str; bytes are GBK unless "
              "`encoding` says otherwise ('gbk', 'gb18030', 'utf-8', 'utf-16le', 'utf-16be', "
              "'big5') and give bytes in the same "
              "encoding. With annotate=True each converted character is written as 国(國) "
              "followed by a space."},
          std::tuple<const char*, Call, const char*>{
              "to_simplified", &tesmadil::toSimplified,
              "Traditional to simplified characters; the same arguments as to_traditional."}}) {
        // bytes first: a str argument does not convert to bytes, but bytes would to std::string.
        m.def(
            name,
            [call = call](const py::bytes& text, bool annotate, const std::string& encoding) {
                return convertBytes(call, text, annotate, encoding);
            },
            py::arg("text"), py::kw_only(), py::arg("annotate") = false,
            py::arg("encoding") = "gbk", doc);
        m.def(
            name,
            [call = call](const py::str& text, bool annotate) {
                return convertStr(call, text, annotate);
            },
            py::arg("text"), py::kw_only(), py::arg("annotate") = false, doc);
    }
    m.attr("__version__") = tesmadil::version();
}
