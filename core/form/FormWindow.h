#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/form/BatchWindow.h"

namespace tesmadil {

// A file chosen in the save dialog, and the file type chosen with it (its index in
// kSaveTypes).
struct SaveChoice {
    std::filesystem::path file;
    int type = 0;
};

// What the form's start-up, its clicks, its files and its links need of a window besides the
// conversions: each front end (Qt, Win32) implements it over its own controls. Texts are GBK.
class FormWindow : public BatchWindow {
  public:
    // The per-user folder the dictionary files go to, as the platform names it (it need not
    // exist yet); empty when there is none.
    virtual std::filesystem::path userDataFolder() = 0;
    // Fills the two list boxes, item for item.
    virtual void showLists(const std::vector<std::string>& simplified,
                           const std::vector<std::string>& traditional) = 0;
    // The dictionary's size in its four places: Label3, GroupBoxJ, GroupBoxF and panel 0.
    virtual void showDictionarySize(std::string_view label3, std::string_view groupJ,
                                    std::string_view groupF, std::string_view panel0) = 0;

    // The source box: how many bytes it can hold, and its whole text replaced.
    virtual std::size_t sourceCapacity() = 0;
    virtual void setSourceText(std::string_view text) = 0;

    // The dialogs: the chosen file, or nothing when the user cancels. `suggestedType` is the
    // save type to select, or -1 for the one chosen last time.
    virtual std::optional<std::filesystem::path> runOpenDialog() = 0;
    virtual std::optional<SaveChoice> runSaveDialog(int suggestedType) = 0;

    // Hands an address (ASCII) to the user's browser; false when nothing could be started.
    virtual bool openUrl(std::string_view address) = 0;

    // Runs a click's handler once the message loop gets to it again, inside the default
    // handler.
    virtual void deferClick(std::function<void()> click) = 0;
    // Shows a failure as the default handler does (the full stop appended by the window).
    virtual void reportFailure(std::string_view message) = 0;
    // The immediate pass is over: what it wrote is shown now, not a frame later.
    virtual void passFinished() {}
};

}  // namespace tesmadil
