#include "core/form/Form.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "core/Errors.h"
#include "core/encoding/GbkCodec.h"
#include "core/encoding/TextCodec.h"
#include "core/files/FileBytes.h"
#include "core/files/LineBreaks.h"
#include "core/files/ListLoader.h"
#include "core/form/DictionaryCaptions.h"
#include "core/form/IntegerText.h"
#include "core/form/res.h"
#include "data/BuiltInTable.h"

#ifndef TESMADIL_HOME_HOST
#error "TESMADIL_HOME_HOST names the host of the maker's pages; the build sets it"
#endif

namespace tesmadil {

const char* const kSaveTypes =
    "*.txt GBK|*.txt|*.txt UTF-8|*.txt|*.txt UTF-8 BOM|*.txt|*.txt UTF-16LE|*.txt|"
    "*.txt UTF-16BE|*.txt|*.txt GB18030|*.txt|*.txt Big5|*.txt|所有文件|*.*";
const char* const kOpenTypes = "txt|*.txt|所有文件|*.*";

// The save dialog's types in order, by the encoding each writes.
const FileEncoding kSaveTypeEncodings[8] = {
    {TextEncoding::Gbk, false},     {TextEncoding::Utf8, false},    {TextEncoding::Utf8, true},
    {TextEncoding::Utf16Le, true},  {TextEncoding::Utf16Be, true},  {TextEncoding::Gb18030, false},
    {TextEncoding::Big5, false},    {TextEncoding::Gbk, false},
};

std::string homePageAddress() {
    return "http://" TESMADIL_HOME_HOST "/?Tesmadil=Tesmadil";
}

std::string donationPageAddress() {
    return "http://" TESMADIL_HOME_HOST "/pellumoindex/onlinepay.asp?Tesmadil=Tesmadil";
}

std::filesystem::path Form::GetSpecialFolderPath(int /*folder: one per-user folder here*/) {
    const std::filesystem::path folder = window_.userDataFolder();
    if (folder.empty()) throw Error("The folder for the dictionary files cannot be determined");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw FileError(fileErrorText("Cannot create folder", folder, error.value()));
    return folder;
}

void Form::FormCreate() {
    try {
        ExtractResToFile("Jdic", "txt", GetSpecialFolderPath(CSIDL_HISTORY) / "Jdic.txt");
        ExtractResToFile("Fdic", "txt", GetSpecialFolderPath(CSIDL_HISTORY) / "Fdic.txt");
        dictionary_.setSimplified(loadListFromFile(GetSpecialFolderPath(CSIDL_HISTORY) / "Jdic.txt"));
        dictionary_.setTraditional(loadListFromFile(GetSpecialFolderPath(CSIDL_HISTORY) / "Fdic.txt"));
    } catch (const ResourceNotFoundError&) {
        throw;  // no table to fall back on
    } catch (const std::exception& error) {
        // The files could not be written or read back (a home that may not be written, a full
        // disk): the table the program carries, which they would hold, is used, and the user is
        // told once what failed. Without it every conversion would be a silent no-op.
        window_.reportFailure(std::string(error.what()) + "; the built-in table is used");
        dictionary_ = builtInTable();
    }
    window_.showLists(dictionary_.simplified(), dictionary_.traditional());

    const DictionaryCaptions captions =
        dictionaryCaptions(dictionary_.simplified().size(), dictionary_.traditional().size());
    window_.showDictionarySize(gbk::fromUtf8(captions.size), gbk::fromUtf8(captions.simplified),
                               gbk::fromUtf8(captions.traditional), gbk::fromUtf8(captions.status));
}

// One conversion at a time: a start that arrives while a pass or a step pumps messages would
// run on the half-done result. A second click on the running pass (a double click) asks for
// what is already happening; any other start waits until the running conversion returns.
void Form::ButtonhtopClick() {
    if (pass_.running()) return;
    if (batch_.stepping()) return window_.deferClick([this] { ButtonhtopClick(); });
    pass_.ButtonhtopClick();
    window_.passFinished();
}

void Form::startClick() {
    if (pass_.running() || batch_.stepping()) return window_.deferClick([this] { startClick(); });
    batch_.startClick();
}

namespace {

// "64 MiB, about 33 million Chinese characters": what the box holds, as a user counts it.
std::string capacityText(std::size_t bytes) {
    std::string size;
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        size = std::to_string(bytes >> 20) + " MiB";
    else if (bytes >= 1024 && bytes % 1024 == 0)
        size = std::to_string(bytes >> 10) + " KiB";
    else
        size = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const std::size_t chars = bytes / 2;  // two bytes each, as the box holds them
    const std::string count = chars >= 1000000 ? std::to_string(chars / 1000000) + " million"
                                               : std::to_string(chars);
    return size + ", about " + count + " Chinese characters";
}

// A failure about the file's text (its encoding, its size, a character a save cannot write)
// says which file, as the system's failures do.
FileError aboutFile(std::string_view what, const std::filesystem::path& file,
                    const std::string& reason) {
    return FileError(std::string(what) + " \"" + fullPathText(file) + "\". " + reason,
                     std::string(what), argumentFromPath(file), reason);
}

}  // namespace

void Form::ButtonopenClick() {
    const auto file = window_.runOpenDialog();
    if (!file) return;
    // Nothing past the box's capacity can be shown, so no more than that is read (the text is
    // cut at its first NUL, which may lie early in a huge file). A UTF-16 file takes up to
    // twice the bytes of the text it holds, and UTF-8 at most one and a half; a byte more
    // tells whether the file goes on.
    const std::size_t capacity = window_.sourceCapacity();
    const std::size_t limit = 2 * capacity + 4;
    std::string bytes = readFileBytes(*file, limit + 1);
    const bool cut = bytes.size() > limit;
    if (cut) bytes.resize(limit);
    OpenedText opened;
    try {
        try {
            opened = readTextFile(bytes);
        } catch (const EncodingError& error) {
            // The read stopped inside a character: that is where the file was cut, no fault of
            // the file's. The text before it is read; past the box it will not fit anyway.
            if (!cut || error.offset() + 4 < bytes.size()) throw;
            bytes.resize(static_cast<std::size_t>(error.offset()));
            opened = readTextFile(bytes);
        }
    } catch (const FileError&) {
        throw;
    } catch (const Error& error) {
        throw aboutFile("Cannot open file", *file, error.what());
    }
    std::string text = adjustLineBreaks(opened.text);
    text.resize(std::min(text.size(), text.find('\0')));
    if (text.size() > capacity) {
        throw aboutFile("Cannot open file", *file,
                        "Its text is too large for the box, which holds at most " +
                            capacityText(capacity));
    }
    window_.setSourceText(text);
    openedEncoding_ = opened.encoding;
    // Taken as GBK, as a file whose encoding is not known is; the user is told it may be wrong.
    if (!opened.notice.empty()) window_.showMessage(opened.notice);
}

void Form::ButtonsaveClick() {
    // The type of the encoding the source came in is suggested; GBK unless a file said other.
    int suggested = -1;
    if (openedEncoding_) {
        for (int i = 0; i < static_cast<int>(std::size(kSaveTypeEncodings)); ++i) {
            // Only UTF-8 has a type with a mark and one without.
            if (kSaveTypeEncodings[i].encoding == openedEncoding_->encoding &&
                (kSaveTypeEncodings[i].byteOrderMark == openedEncoding_->byteOrderMark ||
                 openedEncoding_->encoding != TextEncoding::Utf8)) {
                suggested = i;
                break;
            }
        }
    }
    const auto choice = window_.runSaveDialog(suggested);
    if (!choice) return;
    FileEncoding type = kSaveTypeEncodings[0];
    if (choice->type >= 0 && choice->type < static_cast<int>(std::size(kSaveTypeEncodings)))
        type = kSaveTypeEncodings[choice->type];
    // UTF-8 has a type with a mark and one without; the other types leave it to the file.
    const FileEncoding encoding = savedFileEncoding(
        type.encoding, type.encoding == TextEncoding::Utf8 ? std::optional<bool>(type.byteOrderMark) : std::nullopt,
        openedEncoding_);
    // GBK is the box's own bytes; a character GBK cannot hold refuses the save before anything
    // is written. Replaced as a whole: a write that fails half-way leaves the old file as it was.
    std::string bytes;
    try {
        bytes = writeTextFile(window_.resultText(), encoding);
    } catch (const Error& error) {
        throw aboutFile("Cannot write file", choice->file, error.what());
    }
    replaceFileBytes(choice->file, bytes);
}

void Form::openPage(const std::string& address) {
    // With no browser a click would do nothing visible: the address is shown, to be copied.
    if (!window_.openUrl(address))
        window_.showMessage(gbk::fromUtf8("无法打开网页，请把地址复制到浏览器中：\n" + address));
}

void Form::Image1Click() {
    openPage(homePageAddress());
}

void Form::ButtonaboutClick() {
    openPage(homePageAddress());
}

void Form::Label7Click() {
    openPage(donationPageAddress());
}

}  // namespace tesmadil
