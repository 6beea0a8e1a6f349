#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/form/Form.h"
#include "core/form/FormLayout.h"
#include "core/form/FormWindow.h"

// The controls' ids, by which their notifications come and tests find them.
enum TForm1Id : int {
    IdImage1 = 100, IdLabel7, IdPageControl1, IdMemoHZ, IdButtonopen, IdEditJT, IdEditFT,
    IdButtonsave, IdMemoEND, IdRadioJTF, IdRadioFTJ, IdCheckBoxallJF, IdButtonhtop, IdNum,
    IdStart, IdButtonstup, IdTzhouqi, IdListBoxjdic, IdListBoxFdic, IdButtonclose,
    IdButtonabout, IdStatusBar, IdStatic,
};

// A text box of the window (EDIT) as the form reads it: its text in GBK, read from the
// control once per change and kept; the count of its changes, written or typed.
class GbkBox {
  public:
    HWND hwnd = nullptr;
    // Shown at most once a frame: the conversions write every entry into the two fields, and
    // drawing each would take longer than the conversion. Set by the window, with the call that
    // asks it for a flush().
    std::function<void()> paced;
    // A box whose text may be long (the result box) is shown less often still: at most once in
    // nine times what showing it took last, so that showing a megabyte (seconds under Wine)
    // takes at most a tenth of a long pass; the pass's end shows it at once.
    bool costly = false;
    const std::string& bytes();
    void setBytes(std::string_view bytes);
    // Shows what was written last, if the control does not show it yet; for a costly box only
    // once it is due, unless `now`. False when something is left to show.
    bool flush(bool now = true);
    // The control said its text changed (EN_CHANGE): typed or pasted (a write of ours counts
    // itself). What the user typed is what the box holds; a write not yet shown is dropped.
    void changed() {
        if (writing_) return;
        ++revision_;
        known_ = false;
        unshown_ = false;
    }
    std::uint64_t revision() const { return revision_; }

  private:
    std::string bytes_;
    bool known_ = false;
    bool writing_ = false;
    bool unshown_ = false;
    std::uint64_t revision_ = 0;
    std::chrono::steady_clock::time_point due_{};  // of a costly box's next showing
};

// The main window on Windows' own controls: every control at the place the program gives it,
// the conversion tab and the dictionary tab, over the form's behaviour (tesmadil::Form).
class TForm1 : private tesmadil::FormWindow {
  public:
    explicit TForm1(HINSTANCE instance);
    ~TForm1() override;
    HWND handle() const { return hwnd_; }
    // Shows the window and runs the message loop until the program is told to end.
    int run(int show);
    // A control by its name in the window's layout, for tests.
    HWND controlHandle(tesmadil::ControlName name) const { return byName_[static_cast<std::size_t>(name)]; }

  private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void buildControls();
    // The parts of buildControls, in the order it runs them.
    void buildBannerAndLink();
    void buildTabs();
    void buildConversionTab();
    void buildDictionaryTab();
    void buildFoot();  // the window's two buttons and its status bar
    void paceFields();
    // A control made with its caption, place, font and area from the layout, in this kind's style.
    HWND control(tesmadil::ControlName name, DWORD style, int id);
    const tesmadil::ControlLayout* layoutOf(HWND hwnd) const;
    void command(int id, int code);
    void showTab(int index);
    // The default handler: runs a handler and shows any failure that escapes it.
    void runHandler(const std::function<void()>& handler);
    // Dispatches what waits in the queue; a quit is kept for the loop.
    bool dispatchWaiting();

    // What the conversions read and write.
    const std::string& sourceText() override { return MemoHZ.bytes(); }
    const std::string& resultText() override { return MemoEND.bytes(); }
    void setResultText(std::string_view text) override { MemoEND.setBytes(text); }
    void clearResult() override { MemoEND.setBytes({}); }
    void setShownSimplified(std::string_view text) override { EditJT.setBytes(text); }
    void setShownTraditional(std::string_view text) override { EditFT.setBytes(text); }
    const std::string& shownSimplified() override { return EditJT.bytes(); }
    const std::string& shownTraditional() override { return EditFT.bytes(); }
    void clearEntryFields() override;
    bool annotateChecked() override;
    bool jtfChecked() override;
    bool ftjChecked() override;
    const tesmadil::CharDictionary& dictionary() override { return form_.dictionary(); }
    void setStatus(std::string_view text) override;
    void pumpMessages() override;
    void showMessage(std::string_view text) override;
    std::optional<std::uint64_t> sourceRevision() override { return MemoHZ.revision(); }
    std::optional<std::uint64_t> resultRevision() override { return MemoEND.revision(); }
    const std::string& cursorText() override { return num.bytes(); }
    void setCursorText(std::string_view text) override;
    const std::string& intervalText() override { return Tzhouqi.bytes(); }
    void setTimerEnabled(bool enabled) override;
    void setTimerInterval(std::uint32_t milliseconds) override;

    std::filesystem::path userDataFolder() override;
    void showLists(const std::vector<std::string>& simplified,
                   const std::vector<std::string>& traditional) override;
    void showDictionarySize(std::string_view label3, std::string_view groupJ,
                            std::string_view groupF, std::string_view panel0) override;
    std::size_t sourceCapacity() override { return 64u << 20; }
    void setSourceText(std::string_view text) override { MemoHZ.setBytes(text); }
    std::optional<std::filesystem::path> runOpenDialog() override;
    std::optional<tesmadil::SaveChoice> runSaveDialog(int suggestedType) override;
    bool openUrl(std::string_view address) override;
    void deferClick(std::function<void()> click) override;
    void reportFailure(std::string_view message) override;
    void passFinished() override;

    void updateTimer();
    // Shows what the boxes were written; the result box only once it is due, unless `now`.
    void flushFields(bool now = true);
    // Designed pixels at the scale of the window's monitor.
    int scaled(int pixels) const { return ::MulDiv(pixels, dpi_, 96); }
    HFONT songti(int pixels) const;
    void makeFonts();
    void scaleListsAndPanels();
    // Every control, the fonts, the banner and the tab sheets at a monitor's dots per inch.
    void applyScale(int dpi);
    void placeSheets();
    void showBanner();
    void fitLabel3();

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    // Each control with its place at 96 dots per inch, and whether it has the larger font.
    struct Placed {
        HWND hwnd;
        RECT designed;
        bool large;
    };
    std::vector<Placed> placed_;
    std::wstring label3Caption_;
    HFONT font12_ = nullptr, font14_ = nullptr;
    HBITMAP banner_ = nullptr;
    HICON icon_ = nullptr, smallIcon_ = nullptr;
    HBRUSH face_ = nullptr;

    HWND Label3 = nullptr, Image1 = nullptr, Label7 = nullptr, PageControl1 = nullptr;
    HWND Label1 = nullptr, Buttonopen = nullptr, Label4 = nullptr, Label5 = nullptr;
    HWND Buttonsave = nullptr, Label2 = nullptr, RadioButtonJTF = nullptr, RadioButtonFTJ = nullptr;
    HWND CheckBoxallJF = nullptr, Buttonhtop = nullptr, start = nullptr, Buttonstup = nullptr;
    HWND Label6 = nullptr, GroupBoxJ = nullptr, ListBoxjdic = nullptr, GroupBoxF = nullptr;
    HWND ListBoxFdic = nullptr, Buttonclose = nullptr, Buttonabout = nullptr, StatusBar = nullptr;
    GbkBox MemoHZ, EditJT, EditFT, MemoEND, num, Tzhouqi;
    std::vector<HWND> tab1_, tab2_;
    std::array<HWND, tesmadil::kControlCount> byName_{};

    bool timerEnabled_ = false;
    std::uint32_t timerInterval_ = 0;
    std::string statusText_;
    int handlers_ = 0;        // handlers running, nested through pumped messages
    bool quitNoted_ = false;  // a quit came while a handler pumped messages
    std::vector<std::function<void()>> deferred_;
    // Deferred clicks that came up while a handler pumped messages: they wait for it to return,
    // since one run inside it would find it still running and defer itself again, for ever.
    int heldClicks_ = 0;
    std::wstring lastOpen_, lastSave_;
    int lastSaveType_ = 1;

    tesmadil::Form form_{*this};
};
