#pragma once

#include <optional>

#include "core/engine/CharDictionary.h"
#include "core/files/TextFile.h"
#include "core/form/FormWindow.h"
#include "core/form/ImmediatePass.h"
#include "core/form/PacedBatch.h"

namespace tesmadil {

// The save dialog's types, "description|pattern" pairs: the type decides the file's encoding,
// GBK first (the default), as kSaveTypeEncodings gives them. UTF-8.
extern const char* const kSaveTypes;
extern const FileEncoding kSaveTypeEncodings[8];
// The open dialog's types.
extern const char* const kOpenTypes;

// The maker's pages. The host is set when the program is built.
std::string homePageAddress();
std::string donationPageAddress();

// TForm1's behaviour, whatever draws it: start-up (FormCreate), the clicks and the batch's
// events, opening and saving, and the links. Each front end builds its controls, implements
// FormWindow over them and calls these handlers inside its default handler.
class Form {
  public:
    explicit Form(FormWindow& window) : window_(window) {}

    void FormCreate();
    void ButtonhtopClick();
    void startClick();
    void TimerTimer() { batch_.TimerTimer(); }
    void numChange() { batch_.numChange(); }
    void ButtonstupClick() { batch_.ButtonstupClick(); }
    void ButtonopenClick();
    void ButtonsaveClick();
    void Image1Click();
    void ButtonaboutClick();
    void Label7Click();

    void JTOF() { pass_.JTOF(); }
    void FTOJ() { pass_.FTOJ(); }
    void Big_JTOF() { batch_.Big_JTOF(); }
    void Big_FTOJ() { batch_.Big_FTOJ(); }

    const CharDictionary& dictionary() const { return dictionary_; }

  private:
    // The folder for the dictionary files, made where it is missing.
    std::filesystem::path GetSpecialFolderPath(int folder);
    // The shell's folder identifier for the user's history folder, which the dictionary files
    // go to; each platform stands its per-user data folder in for it.
    static constexpr int CSIDL_HISTORY = 0x22;
    // Opens a maker's page in the browser, or shows its address where none can be started.
    void openPage(const std::string& address);

    FormWindow& window_;
    CharDictionary dictionary_;
    // The encoding of the file last opened, which a save suggests; nothing before any.
    std::optional<FileEncoding> openedEncoding_;
    ImmediatePass pass_{window_};
    PacedBatch batch_{window_};
};

}  // namespace tesmadil
